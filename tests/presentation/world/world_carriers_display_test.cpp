// A roll off screen on the software GL: the shipped rat rolls two tiles east by the ground shares
// of its model's roll, turned from its target onto the roll and back; the painter carries its
// figure along, and the figures it is drawn from, taken at five moments of the roll and laid at
// their carried places, stay close to the golden picture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "content/outfit_catalog.h"
#include "engine/display_video.h"
#include "engine/png.h"
#include "engine/render3d.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/rolls_leaps.h"
#include "presentation/world/world_painter.h"
#include "../../engine/display_fixture.h"

namespace {

constexpr Position CAMERA = {100, 100, 7};
constexpr int RAT = 21;
constexpr uint32_t ROLLER = 40;

std::unique_ptr<engine::VideoDisplay> open_offscreen() {
    return test_display::open_offscreen(64, 64);
}

// Compares with tests/presentation/world/carry_golden/<name>, or writes it there when
// GAME_WRITE_GOLDEN is set.
void expect_like_golden(const engine::Image& image, const std::string& name) {
    const std::optional<engine::Image> golden =
        test_display::golden_for(image, "tests/presentation/world/carry_golden/" + name);
    if (!golden) return;
    // The figures cover a small part of the picture: the slack is a share of what they cover.
    long covered = 0;
    for (int y = 0; y < golden->height(); ++y)
        for (int x = 0; x < golden->width(); ++x) covered += golden->pixel(x, y).a > 0;
    EXPECT_GT(covered, 500) << name;
    EXPECT_LE(test_display::pixels_off(image, *golden, {24, true, 0.01}), covered / 8) << name;
}

}  // namespace

// The shipped rat on a patch of grass west of the character, drawn as a 3D figure.
struct RatWorld {
    std::unique_ptr<engine::VideoDisplay> display = open_offscreen();
    engine::Renderer3D* renderer = display ? display->renderer3d() : nullptr;
    const engine::Paths paths{GAME_SOURCE_DIR, ::testing::TempDir()};
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures models{paths};
    Atlas atlas;
    ItemType grass;  // the ground's items point at it while the world lives
    GameState state;
    std::unique_ptr<FigureStage> stage;
    std::unique_ptr<WorldPainter> painter;
    CreaturePtr rat;
    const OutfitModel* model = nullptr;

    // False (with the test failed) when the display or the shipped rat is missing.
    bool ready(const Position& at) {
        EXPECT_TRUE(renderer && renderer->ok());
        EXPECT_TRUE(outfits && outfits->problem.empty());
        if (!renderer || !renderer->ok() || !outfits || !outfits->problem.empty()) return false;
        grass.id = 100;
        grass.flags = ItemType::GROUND;
        for (int y = CAMERA.y - 3; y <= CAMERA.y + 3; y++)
            for (int x = CAMERA.x - 3; x <= CAMERA.x + 3; x++)
                state.map.add_thing({x, y, CAMERA.z}, Thing(std::make_shared<Item>(grass, 0)));
        state.player.id = 7;
        state.player.server_position = CAMERA;
        state.player.has_position = true;
        stage = std::make_unique<FigureStage>([this](const OutfitModel& m) { return models.figure(m); },
                                              &display->canvas(), 1, 1);
        painter = std::make_unique<WorldPainter>(state, nullptr);
        painter->outfits = outfits.get();
        painter->atlas = &atlas;
        painter->figures = stage.get();
        rat = state.get_or_add_creature(ROLLER);
        rat->kind = Creature::Kind::MONSTER;
        rat->outfit.look_type = RAT;
        rat->position = at;
        rat->is_on_map = true;
        state.map.add_thing(at, Thing(rat));
        model = outfits->model_of(RAT);
        EXPECT_TRUE(model);
        if (!model) return false;
        stage->measure(RAT, *model);
        for (int f = 0; f < 8 && stage->measuring(); ++f) stage->frame(renderer);
        EXPECT_TRUE(stage->shows(RAT));
        return stage->shows(RAT);
    }
    // The clip the rat's figure was last posed with ("" without a figure).
    std::string posed_key() const {
        const int slot = stage->slot_index(ROLLER);
        if (slot < 0) return "";
        const auto& posed = stage->slot(slot).posed;
        const auto it = posed.find(RAT);
        return it == posed.end() || !it->second ? "" : it->second->key();
    }
};

TEST(WorldCarriersOffscreen, ARollCarriesTheFigureAlongItsWayAndTurnsIt) {
    RatWorld w;
    const Position from = {99, 100, 7}, to = {101, 100, 7};
    ASSERT_TRUE(w.ready(from));
    FigureStage& stage = *w.stage;
    WorldPainter& painter = *w.painter;
    engine::Renderer3D* renderer = w.renderer;
    const CreaturePtr& rat = w.rat;
    const OutfitModel* model = w.model;

    // The rat's roll from the shipped table: shares of the way every 40 ms, from 0 to all of it.
    const engine::Json* entry = model->strike_of(WorldRolls::GESTURE);
    ASSERT_TRUE(entry);
    std::vector<double> ground;
    for (const engine::Json& share : (*entry)["ground"].elements())
        ground.push_back(share.as_real());
    ASSERT_GE(ground.size(), 2u);
    EXPECT_EQ(ground.front(), 0.0);
    EXPECT_EQ(ground.back(), 1.0);

    std::map<uint32_t, CreatureRoll> rolls;
    CreatureRoll roll(ROLLER, 10000, from, to, ground);
    roll.aim({99, 103, 7});  // its foe south of where it leaves
    rolls.emplace(ROLLER, roll);
    painter.rolls = &rolls;

    const int moments[] = {0, 150, 300, 450, 599};
    constexpr int FRAME = 128;  // a small slot's region at density 1
    const int span = 2 * 32;
    engine::Image strip = engine::Image::make(FRAME + span, FRAME * 5);
    int last_x = -1;
    for (size_t i = 0; i < std::size(moments); ++i) {
        const int64_t now = 10000 + moments[i];
        painter.begin(CAMERA, now);
        const CreatureMotion* motion = painter.motion_of(*rat);
        ASSERT_TRUE(motion);
        EXPECT_TRUE(motion->carried);
        EXPECT_EQ(motion->walk_offset.y, 0);
        const int x = motion->walk_offset.x;
        EXPECT_EQ(x, int(std::round(64 * CreatureRoll::carried(ground, moments[i])))) << moments[i];
        EXPECT_GE(x, last_x);
        last_x = x;
        EXPECT_DOUBLE_EQ(motion->yaw, roll.yaw_at(moments[i]));
        const FigureStage::Figure f =
            stage.figure_of(ROLLER, RAT, *model, *motion, now, model->rig()["stance"]);
        ASSERT_TRUE(f.shown);
        EXPECT_DOUBLE_EQ(stage.turn_of(ROLLER), motion->yaw);
        renderer->render(*stage.view());
        const engine::Image part = renderer->read_back(*stage.view(), f.region);
        ASSERT_EQ(part.width(), FRAME);
        int opaque = 0;
        for (int py = 0; py < part.height(); ++py)
            for (int px = 0; px < part.width(); ++px) opaque += part.pixel(px, py).a > 0;
        EXPECT_GT(opaque, 100) << moments[i];
        for (int py = 0; py < std::min(FRAME, part.height()); ++py)
            for (int px = 0; px < FRAME; ++px)
                strip.set_pixel(x + px, int(i) * FRAME + py, part.pixel(px, py));
    }
    EXPECT_EQ(last_x, span);  // landed
    // Over: the painter lets it stand again.
    rolls.clear();
    painter.begin(CAMERA, 10600);
    EXPECT_FALSE(painter.motion_of(*rat)->carried);
    expect_like_golden(strip, "roll.png");
}

TEST(WorldCarriersOffscreen, TheCarriedFigurePlaysItsRollOrLeapAndALandedMageWaitsUnseen) {
    RatWorld w;
    const Position from = {99, 100, 7}, to = {101, 100, 7};
    ASSERT_TRUE(w.ready(from));
    WorldPainter& painter = *w.painter;
    std::map<uint32_t, CreatureRoll> rolls;
    std::map<uint32_t, CreatureLeap> leaps;
    painter.rolls = &rolls;
    painter.leaps = &leaps;
    // The figure drawn on the tile its motion lists it under, at a moment.
    const auto paint = [&](int64_t now) {
        painter.begin(CAMERA, now);
        const CreatureMotion* m = painter.motion_of(*w.rat);
        EXPECT_TRUE(m);
        std::optional<TileDraw> drawn = painter.paint_tile(m && m->moves() ? m->walking_tile : from);
        return drawn ? drawn->casts.size() : size_t(0);
    };
    EXPECT_EQ(paint(9000), 1u);
    EXPECT_EQ(w.posed_key(), "stand");

    rolls.emplace(ROLLER, CreatureRoll(ROLLER, 10000, from, to, {0.0, 0.5, 1.0}));
    EXPECT_EQ(paint(10100), 1u);
    EXPECT_EQ(w.posed_key(), "roll");
    EXPECT_EQ(painter.carried_strike(ROLLER)->target, to);
    rolls.clear();

    CreatureLeap leap(ROLLER, 12000, from, to, 600, {});
    leap.gesture = "leap";
    leaps.emplace(ROLLER, leap);
    EXPECT_EQ(paint(12300), 1u);
    EXPECT_EQ(w.posed_key(), "leap");
    leaps.clear();
    EXPECT_FALSE(painter.carried_strike(ROLLER));

    // A blinking mage just landed is not drawn until its time, and is forgotten after it.
    painter.unseen[ROLLER] = 14140;
    EXPECT_EQ(paint(14000), 0u);
    EXPECT_EQ(paint(14140), 1u);
    EXPECT_TRUE(painter.unseen.empty());
}
