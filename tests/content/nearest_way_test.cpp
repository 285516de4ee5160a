#include <gtest/gtest.h>

#include "content/nearest_way.h"

namespace {

// Offsets half way between two ways give the first of them, however the sums round.
TEST(NearestWay, TiesGoToTheFirstWay) {
    enum { NORTH, EAST, SOUTH, WEST };
    const struct {
        double dx, dy;
        int way;
    } cases[] = {
        {1, 1, EAST},   {1, -1, NORTH}, {-1, -1, NORTH}, {-1, 1, SOUTH}, {32, -32, NORTH},
        {0.1, 0.1, EAST}, {3, -1, EAST}, {-5, 0.5, WEST}, {0, 7, SOUTH},  {1e-12, -1e-12, NORTH},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearestWay::of(NearestWay::FOUR, c.dx, c.dy), c.way) << c.dx << ", " << c.dy;
    }
    EXPECT_EQ(NearestWay::of(NearestWay::FOUR, 0, 0, EAST), EAST);  // no offset: the caller's way
    // Eight ways of unequal lengths compare by direction only.
    const NearestWay::Step eight[] = {{-2, -2}, {0, -1}, {3, -3}, {-1, 0},
                                      {1, 0},   {-1, 1}, {0, 5},  {1, 1}};
    EXPECT_EQ(NearestWay::of(eight, 2, -1), 2);  // nearer north-east than east
    EXPECT_EQ(NearestWay::of(eight, 100, -1), 4);
}

TEST(NearestWay, AimsWrapAroundTheTurn) {
    const double aims[] = {0, 90, 180, 270};
    EXPECT_EQ(NearestWay::aim(aims, 45), 0);   // a tie: the first
    EXPECT_EQ(NearestWay::aim(aims, 135), 1);
    EXPECT_EQ(NearestWay::aim(aims, 350), 0);  // 10 degrees across the wrap
    EXPECT_EQ(NearestWay::aim(aims, -100), 3);
    EXPECT_EQ(NearestWay::aim(aims, 314.999), 3);
    EXPECT_EQ(NearestWay::aim(aims, 315.0000000001), 0);  // a tie within rounding: the first
    const double two[] = {30, 210};
    EXPECT_EQ(NearestWay::aim(two, 120), 0);
    EXPECT_EQ(NearestWay::aim({}, 10), 0);
}

}  // namespace
