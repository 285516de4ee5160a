#pragma once
// One off-screen display for the whole display test program: the effect pieces share meshes and
// shaders for the run, as the game does with its one display, so a second display would draw
// the first one's stale GPU objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/display_video.h"
#include "engine/image.h"
#include "model/position.h"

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

namespace display_test {

// The pixels of a picture (or of a rectangle of it) that something covers.
inline int covered(const engine::Image& im, engine::Rect r = {0, 0, 1 << 20, 1 << 20}) {
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(im.height(), r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(im.width(), r.x + r.w); ++x) n += im.pixel(x, y).a > 8;
    return n;
}

// The map px of a tile's drawing corner, 32 px a tile from the map's origin.
inline engine::Vec2 tile_origin(const Position& p) { return {float(p.x * 32), float(p.y * 32)}; }

}  // namespace display_test
