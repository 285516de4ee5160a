/*
 * Checks how long a step takes and where its ground speed comes from. A missing tile gives 0,
 * which the duration then treats as 150.
 */
#include <gtest/gtest.h>

#include "model/step_duration.h"
#include "world_fixture.h"

namespace {

TEST(StepTiming, StraightAndDiagonalSteps) {
    struct Case {
        int64_t speed, ground, beat;
        bool diagonal;
        int64_t msec;
    };
    // 1000 * 150 / 220 is 681 in whole numbers, or 700 on a beat of 50. The diagonal case triples
    // the rounded value: 3 * 700 = 2100, whereas rounding last would give 2050. A speed of 0 or
    // less gives 0.
    const Case cases[] = {
        {220, 150, 50, false, 700},  // 681 rounded up to the beat
        {220, 150, 50, true, 2100}, {220, 150, 1, false, 681},
        {220, 0, 50, false, 700},  // ground speed 0 counts as 150
        {0, 150, 50, false, 0},     {-5, 150, 50, true, 0},
        {220, 150, 0, false, 681},  // a beat of 0 from the server counts as 1
        {220, 150, -7, false, 681},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepDuration::of_step(c.speed, c.ground, c.beat, c.diagonal), c.msec)
            << c.speed << " " << c.ground << " " << c.beat;
    }
}

TEST(StepTiming, GroundSpeedOfTiles) {
    WorldTypes types;
    EXPECT_EQ(StepDuration::ground_speed_of(nullptr), 0);
    auto bare = tile_of(Position(1, 1, 7), {item_of(types.common)});
    EXPECT_EQ(StepDuration::ground_speed_of(bare.get()), StepDuration::NO_GROUND_SPEED);
    auto slow = tile_of(Position(1, 1, 7), {item_of(types.slow_ground), item_of(types.ground)});
    EXPECT_EQ(StepDuration::ground_speed_of(slow.get()), 300);  // the bottom thing decides
}

}  // namespace
