// How many threads a display asks a software GL for: a few when the user chose none, the user's
// own count (even an empty one) always, and the driver's choice on a machine with few cores.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "engine/display_video.h"
#include "engine/log.h"

using namespace engine;

// Zero means that nothing is asked of the driver. The machine must have strictly more threads than
// the chosen few: one more gives the few, an equal number gives 0. Any set value, the empty one
// included, gives 0 whatever the hardware.
TEST(SoftwareGlThreads, AFewUnlessTheUserChoseOrTheMachineHasFewer) {
    const int few = VideoDisplay::SOFTWARE_GL_THREADS;
    struct Case {
        const char* set;
        unsigned hardware;
        int asked;
    } cases[] = {
        {nullptr, 32, few},
        {nullptr, 15, few},
        {nullptr, unsigned(few) + 1, few},
        {nullptr, unsigned(few), 0},
        {nullptr, 2, 0},
        {nullptr, 0, 0},  // count unknown
        {"12", 32, 0},
        {"1", 32, 0},
        {"", 32, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoDisplay::software_gl_threads(c.set, c.hardware), c.asked)
            << (c.set ? c.set : "(unset)") << " on " << c.hardware << " threads";
    }
}

// The variable belongs to the whole process, so it is cleared first and then outlives each
// display. The first opening sets it; the second finds it set, takes it for a user's count and
// logs nothing.
TEST(SoftwareGlThreads, AnOffscreenDisplayAsksOnceAndKeepsTheUsersCount) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("LP_NUM_THREADS");
    // The expectation follows the machine the test runs on, so both branches below are valid
    // outcomes.
    const bool asks =
        VideoDisplay::software_gl_threads(nullptr, std::thread::hardware_concurrency()) > 0;
    WindowOptions o;
    o.width = 64;
    o.height = 48;
    for (int round = 0; round < 2; ++round) {
        // A fresh capture for each round, so a line logged in the first cannot count for the
        // second.
        LogCapture log;
        std::string problem;
        auto display = VideoDisplay::open(DisplayMode::OFFSCREEN, o, &problem);
        ASSERT_TRUE(display) << problem;
        const char* now = std::getenv("LP_NUM_THREADS");
        bool said = false;
        for (const std::string& line : log.progress())
            said = said || line.find("Display: a software GL draws on at most") == 0;
        if (asks) {
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(std::string(now), std::to_string(VideoDisplay::SOFTWARE_GL_THREADS));
            EXPECT_EQ(said, round == 0) << "said once, when it set the count";
        } else {
            EXPECT_EQ(now, nullptr);
            EXPECT_FALSE(said);
        }
    }
    setenv("LP_NUM_THREADS", "3", 1);
    std::string problem;
    auto display = VideoDisplay::open(DisplayMode::OFFSCREEN, o, &problem);
    ASSERT_TRUE(display) << problem;
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
}
