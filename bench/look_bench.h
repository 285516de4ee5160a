#pragma once
// What the look benchmarks share: the shipped look table, one off-screen display (software GL)
// for the program, a tile's map corner, and timing the building and the posing of one look from
// its shipped art.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "content/effect_looks.h"
#include "engine/display_video.h"
#include "engine/render3d.h"
#include "model/position.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/world/effect_cue.h"

namespace look_bench {

inline const engine::Paths& shipped() {
    static const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    return paths;
}

// The shipped look table; the thrown pieces are read from the shipped data root too.
inline const EffectLooks& table() {
    static const EffectLooks looks = [] {
        EffectMeshes::use_paths(shipped());
        return EffectLooks::load_from(shipped());
    }();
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

// Adds `n` looks to the stage, started about at `start`.
using Fill = std::function<void(EffectStage& stage, int n, int64_t start)>;

// The view of the stage benches: 17 x 13 tiles.
inline constexpr engine::RectF VIEW = {0, 0, 544, 416};

// The CPU of one frame with state.range(0) looks: expiry, placing, posing and sight values of
// every look, the moment going round `cycle_msec` from 200 ms on.
inline void stage_cpu(benchmark::State& state, const Fill& fill, int cycle_msec) {
    EffectStage stage(nullptr);
    Sight::Mask all;
    all.fill(-1);
    stage.sight_of = [all](const Position&) { return all; };
    fill(stage, int(state.range(0)), 0);
    int64_t now = 200;
    for (auto _ : state) {
        now = 200 + (now + 16 - 200) % cycle_msec;
        stage.expire(0);
        stage.show(VIEW, 7, origin, now);
    }
    state.counters["looks"] = double(stage.count());
}

// The GPU of one frame at the picture size of a 1280 x 720 window (render scale 2) with
// state.range(0) looks: both views drawn on the off-screen display and waited for; with
// multisampling and the float buffer when state.range(1) is 1; at 2 without them and at the
// medium preset's effects scale and particle density, as the game draws by default on a
// software GL. The draw calls are the most of any frame timed.
inline void stage_gpu(benchmark::State& state, const Fill& fill, int cycle_msec) {
    engine::VideoDisplay* d = display();
    engine::Renderer3D* renderer = d ? d->renderer3d() : nullptr;
    if (!renderer) {
        state.SkipWithError("no off-screen display");
        return;
    }
    EffectStage stage(&d->canvas());
    EffectStage::Quality q;
    q.multisample = state.range(1) == 1;
    q.float_buffer = state.range(1) == 1;
    if (state.range(1) == 2) {  // the medium preset (the settings' default) on a software GL
        q.effects_scale = 0.75;
        q.particle_density = 0.7;
    }
    stage.set_quality(q);
    stage.set_density(2);
    fill(stage, int(state.range(0)), 0);
    int64_t now = 200;
    int most = 0;
    // The shaders are built before the timing: every moment timed is drawn once.
    for (int64_t at = 200; at < 200 + cycle_msec; at += 16) {
        stage.show(VIEW, 7, origin, at);
        renderer->render(*stage.ground_view());
        renderer->render(*stage.air_view());
    }
    renderer->finish();
    for (auto _ : state) {
        now = 200 + (now + 16 - 200) % cycle_msec;
        stage.show(VIEW, 7, origin, now);
        // The stats count one render, and keep it while nothing is rendered.
        int draws = renderer->render(*stage.ground_view()) ? renderer->stats().draws : 0;
        draws += renderer->render(*stage.air_view()) ? renderer->stats().draws : 0;
        renderer->finish();
        most = std::max(most, draws);
    }
    state.counters["draws"] = most;
    state.counters["looks"] = double(stage.count());
}

}  // namespace look_bench
