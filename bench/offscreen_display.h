#pragma once
// The off-screen display the drawn benchmarks render on, and a screen that asks nothing of a
// frame, for ending frames by hand.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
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

// Registers the run twice, in microseconds: as `name`, not drawn, and as `drawn_name`, drawn on
// the off-screen display and timed by the process's CPU and the wall clock (the GL driver's
// threads draw). Answers true, for a namespace-scope constant.
inline bool plain_and_drawn(const char* name, const char* drawn_name,
                            std::function<void(benchmark::State&, bool drawn)> run) {
    benchmark::RegisterBenchmark(name, [run](benchmark::State& bench) {
        run(bench, false);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(drawn_name, [run](benchmark::State& bench) { run(bench, true); })
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    return true;
}

}  // namespace bench_display
