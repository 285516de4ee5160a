// Item pictures fitted into a tile, and footprints: which steps leave one, on which side and
// turned which way, the ring that keeps them and how they fade.

#include "presentation/world/ground_details.h"

#include <gtest/gtest.h>

#include <cmath>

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
