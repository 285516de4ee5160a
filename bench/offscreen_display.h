#pragma once
// The off-screen display the drawn benchmarks render on, and a screen that asks nothing of a
// frame, for ending frames by hand.

#include <cstdlib>
#include <memory>

#include "engine/display_video.h"
#include "engine/frame_loop.h"

namespace bench_display {

struct StillScreen : engine::Screen {
    void update(const engine::FrameTime&) override {}
};

inline std::unique_ptr<engine::VideoDisplay> open(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions o;
    o.width = width;
    o.height = height;
    return engine::VideoDisplay::open(engine::DisplayMode::OFFSCREEN, o);
}

}  // namespace bench_display
