#pragma once
// What the look benchmarks share: the shipped look table, one off-screen display (software GL)
// for the program, a tile's map corner, and timing the building and the posing of one look from
// its shipped art.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/effect_looks.h"
#include "engine/display_video.h"
#include "model/position.h"
#include "presentation/world/effect_cue.h"

namespace look_bench {

inline const engine::Paths& shipped() {
    static const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    return paths;
}

inline const EffectLooks& table() {
    static const EffectLooks looks = EffectLooks::load_from(shipped());
    return looks;
}

// The program's one display, 64 x 64 off-screen; null when none can be opened.
inline engine::VideoDisplay* display() {
    static std::unique_ptr<engine::VideoDisplay> d = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::WindowOptions o;
        o.width = 64;
        o.height = 64;
        std::string problem;
        return engine::VideoDisplay::open(engine::DisplayMode::OFFSCREEN, o, &problem);
    }();
    return d.get();
}

inline engine::Vec2 origin(const Position& p) { return {float(p.x * 32), float(p.y * 32)}; }

// Building one look from the shipped art of `name`, met with `cue`.
template <class Look, class Art>
void build(benchmark::State& state, const char* name, const EffectCue& cue) {
    const auto art = std::dynamic_pointer_cast<const Art>(table().art_of(name));
    if (!art) {
        state.SkipWithError("no shipped art");
        return;
    }
    for (auto _ : state) {
        Look look(art, cue);
        benchmark::DoNotOptimize(look.duration_msec);
    }
}

// Posing one look at two moments of its life in turn, `first` and 300 ms later; with `lights`
// its lights at 300 ms are asked for too.
template <class Look, class Art>
void pose(benchmark::State& state, const char* name, const EffectCue& cue, int first, bool lights = false) {
    const auto art = std::dynamic_pointer_cast<const Art>(table().art_of(name));
    if (!art) {
        state.SkipWithError("no shipped art");
        return;
    }
    Look look(art, cue);
    int age = 0;
    for (auto _ : state) {
        look.pose(first + (age++ % 2) * 300);
        if (lights) benchmark::DoNotOptimize(look.lights_at(300));
    }
}

}  // namespace look_bench
