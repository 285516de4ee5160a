// The field wall stage and the vital link: one frame of the wall picture with all 36 slots used
// (force walls, vines and the energy and poison fields) drawn and waited for on the software GL,
// at render scale 1 and 2; and the CPU of one vital link a frame (its block and its shapes).

#include <benchmark/benchmark.h>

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

static void BM_FieldWallsGpu(benchmark::State& state) {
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
    for (auto _ : state) {
        now += 16;
        stage.update(now);
        renderer->render(*stage.view());
        renderer->finish();
    }
    state.counters["slots"] = double(stage.used());
    state.counters["gpu_us"] = double(stage.view()->gpu_usec());
    state.counters["draws"] = double(renderer->stats().draws);
    state.counters["triangles"] = double(renderer->stats().triangles);
}
BENCHMARK(BM_FieldWallsGpu)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
