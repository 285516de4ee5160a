// The effect stage: reading the shipped look table; the warm-up of every look with its first
// render off-screen; building one look (a particle look, a flipbook, a ways flipbook, the aura
// book); the stage's CPU per frame (placing, posing and clipping) with 10, 50 and 200 looks
// alive; its GPU per frame on the off-screen display (software GL) at the picture size of a
// 1280 x 720 window (render scale 2) with 0, 10 and 50 looks, waiting for the GPU, with the
// draw calls counted; and a flood of 500 effects in one frame against the cap and the join.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/display_video.h"
#include "engine/log.h"
#include "engine/render3d.h"
#include "look_bench.h"
#include "presentation/effects3d/looks.h"

using namespace engine;

namespace {

using look_bench::display;
using look_bench::origin;
using look_bench::shipped;
using look_bench::table;

// A mix of the shipped looks, one a tile around the view's middle tile (8, 6).
const char* const MIX[] = {"fire", "mend", "energy", "lance_fire", "blast", "druid_barkskin",
                           "poison", "earthquake", "sparkle_blue", "smite_ice"};

void fill(EffectStage& stage, int n, int64_t start) {
    for (int i = 0; i < n; i++) {
        const char* name = MIX[i % std::size(MIX)];
        const Position tile = {3 + (i * 7) % 11, 2 + (i * 3) % 9, 7};
        EffectCue cue = EffectCue::on(tile);
        stage.add(tile, name, table().art_of(name), start - (i % 4) * 50, &cue);
    }
}

using look_bench::VIEW;

}  // namespace

static void BM_LoadLookTable(benchmark::State& state) {
    for (auto _ : state) {
        EffectLooks looks = EffectLooks::load_from(shipped());
        benchmark::DoNotOptimize(looks.arts.size());
    }
}
BENCHMARK(BM_LoadLookTable)->Unit(benchmark::kMillisecond);

static void BM_WarmUp(benchmark::State& state) {
    VideoDisplay* d = display();
    Renderer3D* renderer = d ? d->renderer3d() : nullptr;
    if (!renderer) {
        state.SkipWithError("no off-screen display");
        return;
    }
    for (auto _ : state) {
        EffectStage stage(&d->canvas());
        stage.warm_up(table());
        renderer->render(*stage.ground_view());
        renderer->render(*stage.air_view());
        renderer->finish();
        stage.frame();
        stage.frame();
    }
}
BENCHMARK(BM_WarmUp)->Unit(benchmark::kMillisecond);

static void BM_BuildLook(benchmark::State& state, const char* name) {
    EffectStage stage(nullptr);
    const auto factory = stage.classes.find(EffectStage::class_of(name));
    const EffectLooks::Art art = table().art_of(name);
    if (factory == stage.classes.end() || !art) {
        state.SkipWithError("no look");
        return;
    }
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    cue.lasts_msec = 3000;
    for (auto _ : state) {
        std::unique_ptr<EffectLook> look = factory->second(art, cue);
        benchmark::DoNotOptimize(look.get());
    }
}
BENCHMARK_CAPTURE(BM_BuildLook, particles_fire, "fire")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, particles_level_up, "level_up")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, flipbook_mend, "mend")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, flipbook_earthquake, "earthquake")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, ways_lance_fire, "lance_fire")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, aura_vital_leaves, "druid_vital_leaves")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, wand_aura_fire, "wand_aura_fire")->Unit(benchmark::kMicrosecond);

// The CPU of one frame: expiry, placing, posing and sight values of every look.
static void BM_StageCpu(benchmark::State& state) { look_bench::stage_cpu(state, fill, 400); }
BENCHMARK(BM_StageCpu)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// The GPU of one frame at the picture size of a 1280 x 720 window: both views drawn and waited for.
static void BM_StageGpu(benchmark::State& state) { look_bench::stage_gpu(state, fill, 400); }
BENCHMARK(BM_StageGpu)
    ->Args({0, 1})->Args({10, 1})->Args({50, 1})->Args({10, 0})->Args({50, 0})
    ->Unit(benchmark::kMillisecond);

// 500 effects in one frame: 100 tiles, each named five times (joined), against a stage that
// already plays 200 looks (the cap turns the rest away), then the frame's show.
static void BM_Flood(benchmark::State& state) {
    engine::LogCapture quiet;
    for (auto _ : state) {
        state.PauseTiming();
        EffectStage stage(nullptr);
        fill(stage, 200, 0);
        state.ResumeTiming();
        for (int i = 0; i < 500; i++) {
            const Position tile = {i % 10, (i / 10) % 10, 7};
            EffectCue cue = EffectCue::on(tile);
            stage.add(tile, "fire", table().art_of("fire"), 100, &cue);
        }
        stage.show(VIEW, 7, origin, 100);
        benchmark::DoNotOptimize(stage.count());
    }
}
BENCHMARK(BM_Flood)->Unit(benchmark::kMillisecond);
