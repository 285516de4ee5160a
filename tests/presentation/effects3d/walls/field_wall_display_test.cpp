// The field wall stage off-screen on the software GL, with the shipped walls: a force wall, vines,
// and the energy and poison fields each in its slot of the one picture, standing on their own
// tile; a rising force wall; and a tolerant golden picture of the four slots over a plain ground.
// Drawn a slot at a time as the slots change, the picture stays the picture drawn whole.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "offscreen.h"
#include "presentation/effects3d/field_wall_stage.h"

TEST(FieldWallOffscreen, ShippedWallsStandOnTheirTiles) {
    engine::VideoDisplay* display = offscreen_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    const EffectLooks looks = EffectLooks::load_from(paths);
    ASSERT_EQ(looks.problem, "");
    FieldWallArt art = FieldWallArt::load_from(paths);
    art.check_looks(looks);
    ASSERT_EQ(art.problem, "");
    FieldWallStage stage(&display->canvas(), std::move(art), &looks);
    ASSERT_TRUE(stage.view());
    EXPECT_EQ(stage.view()->width(), 576);
    EXPECT_EQ(stage.view()->height(), 466);
    // Force wall, vines, energy field, poison field; first painted fully raised and grown.
    const uint32_t items[] = {1005, 1004, 1002, 1003};
    std::vector<WallDraw> draws;
    for (int i = 0; i < 4; i++) {
        const std::optional<WallDraw> d = stage.wall_of(items[i], {100 + i, 100, 7}, 5000);
        ASSERT_TRUE(d) << items[i];
        EXPECT_EQ(d->picture, &stage.view()->texture());
        draws.push_back(*d);
    }
    stage.update(5000);
    EXPECT_EQ(stage.view()->update(), engine::TargetUpdate::ONCE);
    EXPECT_TRUE(stage.view()->due());
    ASSERT_TRUE(renderer->render_now(*stage.view()));
    const engine::Image picture = renderer->read_back(*stage.view());
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    engine::Image laid = engine::Image::make(4 * 96, 78, engine::PixelFormat::RGBA8, {70, 96, 52, 255});
    for (int i = 0; i < 4; i++) {
        const engine::RectF r = draws[size_t(i)].region;
        const engine::Rect region = {int(r.x), int(r.y), int(r.w), int(r.h)};
        // Each wall stands over its own tile (32 to 64 px across its slot), not beside it.
        const int on_tile = covered(picture, {region.x + 30, region.y, 36, region.h});
        EXPECT_GT(on_tile, 250) << items[i];
        EXPECT_LT(covered(picture, {region.x, region.y, 20, region.h}), on_tile / 10 + 1) << items[i];
        for (int x = 32; x < 64; x++) laid.set_pixel(i * 96 + x, 42 + 26, {62, 86, 46, 255});
        lay_over(laid, picture, i * 96, 0, {region.x, region.y, region.w, std::min(region.h, 78)});
    }
    expect_like_golden(laid, "field_walls.png", "walls/golden");
    // A force wall added in view rises from the ground: lower half its rise in.
    stage.appeared({100, 100, 7}, 1005, 10000);
    stage.update(10000 + 225);
    renderer->render_now(*stage.view());
    const int rising = covered(renderer->read_back(*stage.view()), {0, 0, 96, 40});
    stage.update(10000 + 2000);
    renderer->render_now(*stage.view());
    EXPECT_GT(covered(renderer->read_back(*stage.view()), {0, 0, 96, 40}), rising);

    // At render scale 2 the picture doubles and the walls stand where they stood.
    stage.set_density(2);
    EXPECT_EQ(stage.view()->width(), 1152);
    EXPECT_EQ(stage.view()->height(), 932);
    stage.update(20000);
    renderer->render_now(*stage.view());
    const engine::Image twice = renderer->read_back(*stage.view());
    EXPECT_GT(covered(twice, {0, 0, 192, 155}), 4 * 250);
}

TEST(FieldWallOffscreen, SlotsDrawnAsTheyChangeMakeThePictureDrawnWhole) {
    engine::VideoDisplay* display = offscreen_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    const EffectLooks looks = EffectLooks::load_from(paths);
    FieldWallArt art = FieldWallArt::load_from(paths);
    art.check_looks(looks);
    ASSERT_EQ(art.problem, "");
    FieldWallStage stage(&display->canvas(), std::move(art), &looks);
    const uint32_t items[] = {1005, 1004, 1002, 1003};
    for (int i = 0; i < 8; i++) ASSERT_TRUE(stage.wall_of(items[i % 4], {200 + i, 100, 7}, 1000));
    // Two of them appear now: a force wall rising and vines growing.
    stage.appeared({200, 100, 7}, 1005, 1000);
    stage.appeared({201, 100, 7}, 1004, 1000);
    int64_t now = 1000;
    stage.update(now);
    ASSERT_TRUE(renderer->render(*stage.view()));
    int drawn = 0, frames = 0, asked = 0;
    for (; now < 3000; now += 16, frames++) {
        stage.update(now);
        asked += int(stage.view()->regions.size());
        if (renderer->render(*stage.view())) drawn++;
    }
    // Not every slot every frame, but the rising, growing and looping ones.
    EXPECT_GT(drawn, 0);
    EXPECT_LT(asked, frames * 8 / 2);
    const engine::Image parts = renderer->read_back(*stage.view());
    ASSERT_TRUE(stage.view()->regions.empty());
    renderer->render_now(*stage.view());  // no regions: whole
    const engine::Image whole = renderer->read_back(*stage.view());
    ASSERT_EQ(parts.width(), whole.width());
    ASSERT_EQ(parts.height(), whole.height());
    long off = 0;
    for (int y = 0; y < whole.height(); y++)
        for (int x = 0; x < whole.width(); x++) off += !(parts.pixel(x, y) == whole.pixel(x, y));
    EXPECT_EQ(off, 0);
    EXPECT_GT(covered(whole, {0, 0, 576, 156}), 8 * 250);
}
