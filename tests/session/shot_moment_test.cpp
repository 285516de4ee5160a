#include "session/shot_moment.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using L = LaunchOptions;

ShotMoment moment_of(const std::string& steps, int wait_msec) {
    return ShotMoment(
        L::read({"--screenshot-on=" + steps, "--screenshot-on-wait=" + std::to_string(wait_msec)}));
}

// Each step counts its own moments from the step before on, other kinds pass it by, and the
// picture is due the wait after the moment that made the last step.
TEST(ShotMoment, CountsEachStepFromTheOneBefore) {
    ShotMoment m = moment_of("cast:2,answer", 250);
    EXPECT_FALSE(m.reached());
    m.note(L::SHOT_ANSWER, 10, 0);  // before any cast: not counted
    m.note(L::SHOT_CAST, 20, 0);
    EXPECT_TRUE(m.waits_for(L::SHOT_CAST));
    m.note(L::SHOT_CAST, 30, 0);
    EXPECT_FALSE(m.reached());
    EXPECT_TRUE(m.waits_for(L::SHOT_ANSWER));
    m.note(L::SHOT_CAST, 40, 0);  // a third cast counts for nothing
    m.note(L::SHOT_ANSWER, 50, 0);
    ASSERT_TRUE(m.reached());
    EXPECT_EQ(m.due_msec(), 300);
    m.note(L::SHOT_ANSWER, 90, 0);  // later moments move nothing
    EXPECT_EQ(m.due_msec(), 300);
    EXPECT_FALSE(m.waits_for(L::SHOT_ANSWER));
}

TEST(ShotMoment, NoStepsAskedIsReachedFromTheStart) {
    const ShotMoment m(L::read({}));
    EXPECT_TRUE(m.reached());
    EXPECT_EQ(m.due_msec(), std::numeric_limits<int64_t>::min());
}

}  // namespace
