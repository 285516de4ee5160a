#pragma once
// One off-screen display for the whole display test program: the effect pieces share meshes and
// shaders for the run, as the game does with its one display, so a second display would draw
// the first one's stale GPU objects.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/display_video.h"

inline engine::VideoDisplay* effects_display() {
    static std::unique_ptr<engine::VideoDisplay> display = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        engine::WindowOptions o;
        o.width = 64;
        o.height = 64;
        std::string problem;
        auto d = engine::VideoDisplay::open(engine::DisplayMode::OFFSCREEN, o, &problem);
        EXPECT_TRUE(d) << problem;
        return d;
    }();
    return display.get();
}
