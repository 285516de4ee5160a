// The blight storm's marks: which creatures a storm marks, the way to the caster their marks
// take, when the marks start, and how the later hits share out the tick look's marks.

#include <gtest/gtest.h>

#include "presentation/world/blight_marks.h"

namespace {

std::shared_ptr<BlightStormArt> storm() {
    auto art = std::make_shared<BlightStormArt>();
    art->front_from_msec = 100;
    art->front_msec = 300;
    art->front_tiles = 3;
    art->hits = 3;
    art->tick_msec = 1000;
    art->tick_on = MagicEffect::Kind::POISON;
    return art;
}

}  // namespace

TEST(BlightMarksTest, TargetsGetTheirWayToTheCasterAndTheFrontsTime) {
    EXPECT_EQ(BlightMarks::way_of(0, 1), 0);   // the caster south of the creature
    EXPECT_EQ(BlightMarks::way_of(1, 0), 2);   // east
    EXPECT_EQ(BlightMarks::way_of(0, -1), 4);  // north
    EXPECT_EQ(BlightMarks::way_of(-1, 0), 6);  // west
    EXPECT_EQ(BlightMarks::way_of(1, 1), 1);
    BlightMarks marks;
    const Position caster{100, 100, 7};
    const auto targets = marks.strike(storm(), caster,
                                      {{1, {100, 100, 7}}, {2, {101, 100, 7}}, {3, {100, 97, 7}}, {4, {101, 100, 6}}},
                                      5000);
    ASSERT_EQ(targets.size(), 2u);  // not the caster, not another floor
    EXPECT_EQ(targets[0].creature_id, 2u);
    EXPECT_EQ(targets[0].cue.among, 6);  // the caster lies west of it
    EXPECT_EQ(targets[0].cue.caster, (engine::Vec2{-32, 0}));
    EXPECT_EQ(targets[0].start_msec, 5000 + 200);
    EXPECT_EQ(targets[1].cue.among, 0);  // south
    EXPECT_EQ(targets[1].start_msec, 5000 + 400);
    EXPECT_TRUE(marks.mark_of(2));
    EXPECT_FALSE(marks.mark_of(1));
}

TEST(BlightMarksTest, HitsShareTheMarksAndStaleOrSpentMarksAreForgotten) {
    BlightMarks marks;
    marks.strike(storm(), {100, 100, 7}, {{2, {101, 100, 7}}, {3, {99, 100, 7}}}, 1000);
    EXPECT_FALSE(marks.tick(2, MagicEffect::Kind::FIRE, 1500, 6));  // not the storm's hits
    EXPECT_EQ(marks.tick(2, MagicEffect::Kind::POISON, 1500, 6), 0);
    EXPECT_EQ(marks.tick(2, MagicEffect::Kind::POISON, 2500, 6), 2);
    EXPECT_EQ(marks.tick(2, MagicEffect::Kind::POISON, 3500, 6), 4);
    EXPECT_FALSE(marks.mark_of(2));  // its last hit
    EXPECT_FALSE(marks.tick(2, MagicEffect::Kind::POISON, 3600, 6));
    // Two tick lengths without a hit: forgotten, and the effect plays as usual.
    EXPECT_FALSE(marks.tick(3, MagicEffect::Kind::POISON, 3001, 6));
    EXPECT_FALSE(marks.mark_of(3));
    marks.strike(storm(), {100, 100, 7}, {{3, {99, 100, 7}}}, 10000);
    marks.strike(storm(), {200, 200, 7}, {}, 12001);  // a later storm forgets the stale marks
    EXPECT_TRUE(marks.empty());
}
