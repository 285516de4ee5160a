// The looks that stay a while (the stun aura, the blight storm, the hurricane, the mana shield
// and the mend): building each from its shipped art, and the effect stage's CPU and GPU per frame
// with 20 of them alive (four of each) at the picture size of a 1280 x 720 window (render scale
// 2), the GPU on the off-screen display (software GL) and waited for, with the draw calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/display_video.h"
#include "engine/render3d.h"
#include "look_bench.h"
#include "presentation/effects3d/looks.h"

using namespace engine;

namespace {

using look_bench::display;
using look_bench::origin;
using look_bench::shipped;
using look_bench::table;

const char* const MIX[] = {"stunned", "poison_storm", "hurricane", "magic_shield", "restoration"};

// The cue each look meets in play: a storm's struck tiles, a hurricane's caster three tiles west,
// an aura's and a shield's lasting time.
EffectCue cue_for(const char* name, const Position& tile) {
    EffectCue cue = EffectCue::on(tile);
    cue.tiles = {{0, 0}};
    for (int dy = -2; dy <= 2; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
            if (std::string_view(name) == "poison_storm" && (dx || dy)) cue.tiles.push_back({dx, dy});
        }
    }
    cue.caster = {-96, 0};
    cue.lasts_msec = 10000;
    return cue;
}

void fill(EffectStage& stage, int n, int64_t start) {
    for (int i = 0; i < n; i++) {
        const char* name = MIX[i % std::size(MIX)];
        const Position tile = {3 + (i * 7) % 11, 2 + (i * 3) % 9, 7};
        EffectCue cue = cue_for(name, tile);
        stage.add(tile, name, table().art_of(name), start - (i % 4) * 50, &cue);
    }
}

}  // namespace

static void BM_BuildLook(benchmark::State& state, const char* name) {
    const auto classes = built_look_classes();
    const auto factory = classes.at(std::string(EffectStage::class_of(name)));
    const EffectLooks::Art art = table().art_of(name);
    const EffectCue cue = cue_for(name, {8, 6, 7});
    for (auto _ : state) {
        std::unique_ptr<EffectLook> look = factory(art, cue);
        benchmark::DoNotOptimize(look.get());
    }
}
BENCHMARK_CAPTURE(BM_BuildLook, stunned, "stunned")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, poison_storm_24_tiles, "poison_storm")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, hurricane_3_tiles, "hurricane")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, magic_shield, "magic_shield")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildLook, restoration, "restoration")->Unit(benchmark::kMicrosecond);

// The CPU of one frame: expiry, placing, posing and sight values of every look.
static void BM_StageCpu(benchmark::State& state) { look_bench::stage_cpu(state, fill, 1400); }
BENCHMARK(BM_StageCpu)->Arg(20)->Unit(benchmark::kMicrosecond);

// The GPU of one frame: both views drawn and waited for; with and without multisampling and the
// float buffer.
static void BM_StageGpu(benchmark::State& state) { look_bench::stage_gpu(state, fill, 1400); }
BENCHMARK(BM_StageGpu)->Args({20, 1})->Args({20, 0})->Unit(benchmark::kMillisecond);
