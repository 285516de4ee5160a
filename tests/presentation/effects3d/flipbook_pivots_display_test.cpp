// Packed flipbooks off-screen: a shipped packed book draws through the packed shaders, and a
// book whose pieces stand for arrows with their own ground points (pivots) is seen or hidden by
// the sight of each arrow's ground point, not of the tiles its pieces fly over.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "shared_display.h"

namespace {

using display_test::covered;

// Every tile in sight but the one `dx` tiles east of the look's.
Sight::Mask all_but(int dx) {
    Sight::Mask m;
    m.fill(-1);
    const int bit = Sight::REACH * Sight::SPAN + dx + Sight::REACH;
    m[size_t(bit / 32)] &= ~int32_t(uint32_t(1) << (bit % 32));
    return m;
}

}  // namespace

TEST(FlipbookPivotsOffscreen, PackedArrowsAreSeenByTheirOwnGroundPoint) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    // A shipped packed book the plain flipbook look plays.
    std::string name;
    std::shared_ptr<const FlipbookArt> book;
    for (const auto& [look, art] : looks.arts) {
        const auto packed = std::dynamic_pointer_cast<const FlipbookArt>(art);
        if (!packed || packed->pack <= 0 || packed->stride != packed->pack || packed->one_render) continue;
        if (EffectStage::class_of(look) != "Flipbook") continue;
        name = look;
        book = packed;
        break;
    }
    ASSERT_TRUE(book) << "no packed flipbook shipped";
    ASSERT_FALSE(FlipbookFrames::pivoted(book->pivots));
    // The same book, its one arrow's ground point five tiles east of the look's tile.
    auto arrow = std::make_shared<FlipbookArt>(*book);
    arrow->pivots = {{5, 0}};

    const engine::RectF view = {0, 0, 544, 416};
    const Position tile{8, 6, 7};
    const int age = std::min(300, book->msec / 2);
    const auto drawn = [&](const std::shared_ptr<const FlipbookArt>& art, std::optional<Sight::Mask> sight) {
        EffectStage stage(&display->canvas());
        if (sight) stage.sight_of = [sight](const Position&) { return *sight; };
        EffectCue cue = EffectCue::on(tile);
        EXPECT_TRUE(stage.add(tile, name, art, 1000 - age, &cue)) << name;
        stage.show(view, 7, display_test::tile_origin, 1000);
        renderer->render_now(*stage.ground_view());
        renderer->render_now(*stage.air_view());
        return covered(renderer->read_back(*stage.ground_view())) + covered(renderer->read_back(*stage.air_view()));
    };
    const int plain = drawn(book, std::nullopt);
    EXPECT_GT(plain, 100) << name;  // the packed shaders draw
    // Only the tile five east is out of sight: the plain book, far from it, draws as before;
    // the arrow standing there is hidden whole.
    EXPECT_EQ(drawn(book, all_but(5)), plain) << name;
    EXPECT_EQ(drawn(arrow, all_but(5)), 0) << name;
    // Its own tile out of sight instead: the arrow, seen at its ground point, draws whole.
    EXPECT_EQ(drawn(arrow, all_but(0)), plain) << name;
    EXPECT_FALSE(EffectShaders::flipbook_packed().failed) << EffectShaders::flipbook_packed().problem;
    EXPECT_FALSE(EffectShaders::flipbook_solid_packed().failed) << EffectShaders::flipbook_solid_packed().problem;
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
}
