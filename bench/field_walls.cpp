// The field wall stage and the vital link: frames of the wall picture with all 36 slots used
// (force walls, vines and the energy and poison fields) drawn and waited for on the software GL,
// at render scale 1 and 2, as the stage draws them (the changed slots) and whole; and the CPU
// of one vital link a frame (its block and its shapes). Draws and triangles are a frame's mean.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "content/effect_looks.h"
#include "content/field_wall_art.h"
#include "engine/canvas.h"
#include "engine/display_video.h"
#include "engine/render3d.h"
#include "look_bench.h"
#include "presentation/effects3d/field_wall_stage.h"
#include "presentation/effects3d/vital_link_overlay.h"

using namespace engine;

using look_bench::display;
using look_bench::shipped;

// Frames 16 ms apart: the stage draws anew the slots whose picture changed (`whole`: every
// frame the whole picture, as when each slot changes at once).
static void field_walls_gpu(benchmark::State& state, bool whole) {
    VideoDisplay* d = display();
    Renderer3D* renderer = d ? d->renderer3d() : nullptr;
    if (!renderer) {
        state.SkipWithError("no off-screen display");
        return;
    }
    const EffectLooks& looks = look_bench::table();
    FieldWallArt art = FieldWallArt::load_from(shipped());
    art.check_looks(looks);
    FieldWallStage stage(&d->canvas(), std::move(art), &looks);
    stage.set_density(int(state.range(0)));
    const uint32_t items[] = {1005, 1004, 1002, 1003};
    for (int i = 0; i < FieldWallStage::SLOTS; i++) stage.wall_of(items[i % 4], {100 + i, 100, 7}, 0);
    int64_t now = 1000;
    stage.update(now);
    renderer->render(*stage.view());
    renderer->finish();
    int64_t draws = 0, triangles = 0, frames = 0;
    for (auto _ : state) {
        now += 16;
        stage.update(now);
        if (whole) {
            stage.view()->regions.clear();
            renderer->render_now(*stage.view());
        } else if (!renderer->render(*stage.view())) {
            continue;
        }
        renderer->finish();
        draws += renderer->stats().draws;
        triangles += renderer->stats().triangles;
        frames++;
    }
    const double each = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["slots"] = double(stage.used());
    state.counters["gpu_us"] = double(stage.view()->gpu_usec());
    state.counters["drawn_share"] = double(frames) / each;
    state.counters["draws"] = double(draws) / each;
    state.counters["triangles"] = double(triangles) / each;
}

static void BM_FieldWallsGpu(benchmark::State& state) {
    field_walls_gpu(state, false);
}
static void BM_FieldWallsGpuWhole(benchmark::State& state) {
    field_walls_gpu(state, true);
}
BENCHMARK(BM_FieldWallsGpu)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldWallsGpuWhole)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One link, grown, with a drop and a heal in flight, laid into two canvas items each frame.
static void BM_VitalLinkFrame(benchmark::State& state) {
    Canvas canvas(544, 416);
    CanvasItem& ground = canvas.root().add_child();
    CanvasItem& air = canvas.root().add_child();
    VitalLinkOverlay overlay;
    const auto place = [](int x, int y) {
        return [x, y]() -> std::optional<LookPlace> { return LookPlace{{x, y, 7}, {}, true}; };
    };
    overlay.linked(1, 60000, 0);
    int64_t now = 0;
    for (auto _ : state) {
        now += 16;
        if (now % 1000 < 16) overlay.tick(1, place(5, 6), 2, place(8, 7), now);
        ground.clear();
        air.clear();
        overlay.expire(now);
        overlay.show({0, 0, 544, 416}, 7, ground, air, look_bench::origin, 2, 1.0, now);
    }
    state.counters["triangles"] = double(overlay.triangles());
}
BENCHMARK(BM_VitalLinkFrame)->Unit(benchmark::kMicrosecond);
