// Item pictures fitted into a tile, the tufts' vertex data and followed feet, the wind's clock, and footprints: which steps leave one, on which side and
// turned which way, the ring that keeps them and how they fade.

#include "presentation/world/ground_details.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/canvas.h"

using engine::Material;

namespace {

TEST(FloorPictures, PicturesShrinkIntoTheTileAndNeverGrow) {
    const struct {
        int w, h, density;
        engine::Vec2 px;
        engine::RectF rect;
    } cases[] = {
        {64, 32, 1, {32, 16}, {0, 8, 32, 16}},
        {20, 20, 1, {20, 20}, {6, 6, 20, 20}},
        {64, 32, 2, {64, 32}, {0, 8, 32, 16}},
        {100, 1, 1, {32, 1}, {0, 15.5f, 32, 1}},
        // A picture smaller than a tile keeps its size in the world at every density.
        {20, 20, 2, {20, 20}, {6, 6, 20, 20}},
        {32, 32, 3, {32, 32}, {0, 0, 32, 32}},
    };
    for (const auto& c : cases) {
        const auto [px, rect] = FloorPictures::fit(c.w, c.h, c.density);
        EXPECT_EQ(px, c.px) << c.w << "x" << c.h << " at " << c.density;
        EXPECT_EQ(rect, c.rect) << c.w << "x" << c.h << " at " << c.density;
    }
}

TEST(GroundTufts, TuftsCarryTheirTipsSidesAndRowAndFollowSixteenFeet) {
    WorldCover cover;
    cover.tuft_texture = engine::Texture::from_image(
        engine::Image::make(32, 64, engine::PixelFormat::RGBA8, {60, 140, 50, 255}));
    cover.tuft_cell = {8, 16};
    auto grass = std::make_shared<WorldCover::Tufts>();
    grass->sway_px = 1.5f;
    grass->bend_px = 4;
    grass->bend_reach_tiles = 0.75f;
    cover.growing = {nullptr, nullptr, grass};
    GroundTufts tufts(cover);
    const Material::Param* sway = tufts.material().find("sway_px");
    ASSERT_TRUE(sway);
    ASSERT_EQ(sway->floats.size(), size_t(GroundTufts::MAX_ROWS));
    EXPECT_FLOAT_EQ(sway->floats[2], 1.5f);
    EXPECT_FLOAT_EQ(sway->floats[0], 0.0f);

    engine::Canvas canvas(64, 64);
    engine::CanvasItem& item = canvas.root().add_child();
    tufts.add(item, {});
    EXPECT_TRUE(item.local_vertices().empty());
    tufts.add(item, {20, 30, 1, 2, 40, 30, 0, 2});
    const std::vector<engine::Vertex2D>& v = item.local_vertices();
    ASSERT_EQ(v.size(), 12u);  // two quads of two triangles
    // The first triangle: top-left, top-right, bottom-right of a cell standing on (20, 30).
    EXPECT_EQ(v[0].x, 16);
    EXPECT_EQ(v[0].y, 14);
    EXPECT_EQ(v[0].color, (engine::Color{255, 0, 2, 255}));
    EXPECT_EQ(v[1].color, (engine::Color{255, 255, 2, 255}));
    EXPECT_EQ(v[2].color, (engine::Color{0, 255, 2, 255}));
    EXPECT_FLOAT_EQ(v[0].u, 8.0f / 32);
    EXPECT_FLOAT_EQ(v[0].v, 32.0f / 64);

    std::vector<engine::Vec2> feet;
    for (int i = 0; i < 20; i++) feet.push_back({float(i), float(2 * i)});
    tufts.follow(feet);
    EXPECT_EQ(tufts.followed().size(), 16u);
    EXPECT_EQ(tufts.material().find("figure_count")->ints.at(0), 16);
    const uint64_t version = tufts.material().version();
    tufts.follow(feet);  // the same first sixteen: nothing changes
    EXPECT_EQ(tufts.material().version(), version);
    tufts.follow({});
    EXPECT_EQ(tufts.material().find("figure_count")->ints.at(0), 0);
}

// The wind's clock steps so that no tip moves by more than half a px between two readings: the
// tufts' fastest tip at one picture px a world px (1.8 world px of sway) and at four, and the
// readings fall on whole steps, before the run's start too.
TEST(SwayClock, StepsMoveNoTipByMoreThanHalfAPx) {
    WorldCover cover;
    auto grass = std::make_shared<WorldCover::Tufts>();
    grass->sway_px = 1.8f;
    auto moss = std::make_shared<WorldCover::Tufts>();
    moss->sway_px = 0.8f;
    cover.growing = {moss, grass};
    GroundTufts tufts(cover);
    const struct {
        float scale;
        double speed;  // px a second
    } views[] = {{1, 3.708}, {4, 14.83}};
    for (const auto& v : views) {
        tufts.view({v.scale, v.scale}, {0, 0});
        EXPECT_NEAR(tufts.tip_speed(), v.speed, 0.01) << v.scale;
        const int64_t step = SwayClock::step_msec(tufts.tip_speed());
        EXPECT_LE(double(step) / 1000.0 * tufts.tip_speed(), SwayClock::STEP_PX) << v.scale;
        EXPECT_GT(double(step + 1) / 1000.0 * tufts.tip_speed(), SwayClock::STEP_PX) << v.scale;
    }
    const struct {
        double speed;
        int64_t step;
    } steps[] = {{0, SwayClock::LONGEST_STEP_MSEC},
                 {0.1, SwayClock::LONGEST_STEP_MSEC},
                 {5, 100},
                 {1e9, 1},
                 {-3, SwayClock::LONGEST_STEP_MSEC}};
    for (const auto& c : steps) EXPECT_EQ(SwayClock::step_msec(c.speed), c.step) << c.speed;
    const struct {
        int64_t now, step, shown;
    } readings[] = {{0, 135, 0},     {134, 135, 0},     {135, 135, 135}, {1000, 135, 945},
                    {-1, 135, -135}, {-135, 135, -135}, {7, 0, 7},       {7, 1, 7}};
    for (const auto& c : readings)
        EXPECT_EQ(SwayClock::shown_msec(c.now, c.step), c.shown) << c.now << " by " << c.step;
    // Steps on a grid: whole grid steps, never longer than asked; finer ones keep their own.
    const struct {
        int64_t step, grid, on_grid;
    } grid[] = {{135, 58, 116},  {116, 58, 116}, {63, 58, 58},   {58, 58, 58}, {40, 58, 40},
                {1000, 67, 938}, {135, 0, 135},  {135, -1, 135}, {1, 1, 1}};
    for (const auto& c : grid)
        EXPECT_EQ(SwayClock::on_grid(c.step, c.grid), c.on_grid) << c.step << " on " << c.grid;

    // Pieces: the largest laid sway sets the speed, cut to what the shader can carry.
    WorldSway sway;
    sway.view({2, 2});
    EXPECT_EQ(sway.tip_speed(), 0);
    sway.holds(0.6f);
    sway.holds(0.4f);
    EXPECT_NEAR(sway.tip_speed(), 1.55 * 0.6 * 2, 1e-4);
    sway.holds(100);
    EXPECT_NEAR(sway.tip_speed(), 1.55 * WorldSway::SWAY_SCALE * 2, 1e-4);
}

TEST(Footprints, OneTileStepsLeaveTurnedPrintsFootAfterFoot) {
    WorldCover cover;
    Footprints prints(cover);
    EXPECT_EQ(prints.track(1, {10, 10, 7}), Footprints::NO_STEP);  // first sight
    EXPECT_EQ(prints.track(1, {11, 10, 7}), (Position{10, 10, 7}));
    EXPECT_EQ(prints.track(1, {13, 10, 7}), Footprints::NO_STEP);  // two tiles: a jump
    EXPECT_EQ(prints.track(1, {13, 10, 6}), Footprints::NO_STEP);  // another floor
    EXPECT_EQ(prints.track(1, {13, 10, 6}), Footprints::NO_STEP);  // no move
    prints.keep_only({});
    EXPECT_EQ(prints.track(1, {13, 11, 6}), Footprints::NO_STEP);  // forgotten: seen anew

    Footprints::Stamp east;
    east.towards_x = 1;
    east.foot = Footprints::LEFT;
    EXPECT_EQ(Footprints::offset_of(east), (engine::Vec2{0, -3}));  // 3 px above the middle
    EXPECT_NEAR(Footprints::angle_of(east), M_PI / 2, 1e-9);        // a quarter clockwise
    east.foot = Footprints::RIGHT;
    EXPECT_EQ(Footprints::offset_of(east), (engine::Vec2{0, 3}));
    Footprints::Stamp north;
    north.towards_y = -1;
    EXPECT_NEAR(Footprints::angle_of(north), 0.0, 1e-9);
    east.seconds = 4;
    east.since = 1000;
    EXPECT_DOUBLE_EQ(Footprints::opacity_of(east, 3000), 0.5);
    EXPECT_DOUBLE_EQ(Footprints::opacity_of(east, 5000), 0.0);
}

TEST(Footprints, TheRingKeepsTheNewestOldestFirst) {
    const std::string table = std::string(GAME_SOURCE_DIR);
    WorldCover cover = WorldCover::load_from(engine::Paths(table, "/tmp"));
    ASSERT_EQ(cover.problem, "");
    // A ground type of the shipped world that takes prints.
    int ground = -1;
    for (int id = 100; id < 200 && ground < 0; id++) {
        if (const WorldCover::Prints* p = cover.prints_of(id); p && p->seconds > 0) ground = id;
    }
    ASSERT_GE(ground, 0);
    Footprints prints(cover);
    for (int i = 0; i < Footprints::RING + 1; i++) {
        prints.step(1, {i, 0, 7}, {i + 1, 0, 7}, ground, 1000 + i);
    }
    const std::vector<Footprints::Stamp> live = prints.live(1000 + Footprints::RING);
    ASSERT_EQ(live.size(), size_t(Footprints::RING));
    EXPECT_EQ(live.front().tile.x, 1);  // the first was overwritten by the 97th
    EXPECT_EQ(live.back().tile.x, Footprints::RING);
    EXPECT_EQ(live[0].foot, Footprints::RIGHT);  // feet take turns
    EXPECT_EQ(live[1].foot, Footprints::LEFT);
    EXPECT_TRUE(prints.is_due(1000 + Footprints::RING));
    prints.step(2, {0, 0, 7}, {1, 0, 7}, 99999, 5000);  // a ground without prints
    EXPECT_EQ(prints.live(1000 + Footprints::RING).size(), size_t(Footprints::RING));
}

}  // namespace
