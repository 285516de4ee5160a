// The canvas's costs: 20000 retained textured items on the off-screen display (software GL).
//   Prepare/*: the canvas's own CPU work for a frame (what changed is rebuilt and sent).
//   Frame/*:   the same plus the GL calls, without waiting for the GPU.
//   Offscreen1280x720: whole frames, waiting for the GPU each time (frames per second).
//   Build: making 20000 items in mixed draw order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/canvas.h"
#include "engine/display_video.h"

using namespace engine;

namespace {

constexpr int ITEMS = 20000;
constexpr int W = 1280;
constexpr int H = 720;

struct World {
    std::unique_ptr<VideoDisplay> display;
    std::unique_ptr<Texture> atlas;
    std::vector<CanvasItem*> items;
    uint32_t tick = 0;

    explicit World(int count) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions o;
        o.width = W;
        o.height = H;
        display = VideoDisplay::open(DisplayMode::OFFSCREEN, o);
        if (!display) return;
        Image pic = Image::make(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                pic.set_pixel(x, y, {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
        atlas = Texture::from_image(pic);
        CanvasItem& root = display->canvas().root();
        for (int i = 0; i < count; ++i) {
            CanvasItem& it = root.add_child(int32_t(i % 131072));
            float x = float(i % 160) * 8, y = float((i / 160) % 90) * 8;
            it.set_position(x, y);
            float u = float((i * 32) % 256), v = float(((i * 32) / 256) * 32 % 256);
            it.texture_rect(*atlas, RectF{0, 0, 32, 32}, RectF{u, v, 32, 32});
            items.push_back(&it);
        }
        display->draw_now(true);
    }
    void change(int count) {
        for (int i = 0; i < count; ++i) {
            CanvasItem& it = *items[(tick * 7919u + uint32_t(i) * 101u) % items.size()];
            it.set_modulate({uint8_t(tick), 255, uint8_t(255 - tick), 255});
        }
        tick++;
    }
};

void report(benchmark::State& state, const CanvasStats& s) {
    state.counters["items_rebuilt"] = s.items_rebuilt;
    state.counters["bytes_sent"] = double(s.bytes_sent);
    state.counters["batches"] = s.batches;
}

void Prepare(benchmark::State& state, int changed) {
    World w(ITEMS);
    if (!w.display) return state.SkipWithError("no off-screen display");
    for (auto _ : state) {
        w.change(changed);
        w.display->canvas().prepare_all();
    }
    report(state, w.display->canvas().stats());
}

void Frame(benchmark::State& state, int changed) {
    World w(ITEMS);
    if (!w.display) return state.SkipWithError("no off-screen display");
    CanvasStats stats;
    for (auto _ : state) {
        w.change(changed);
        w.display->draw_now(false);
        state.PauseTiming();
        stats = w.display->canvas().stats();
        w.display->draw_now(true);  // let the GPU catch up outside the measurement
        state.ResumeTiming();
    }
    report(state, stats);
}

void BM_PrepareUnchanged(benchmark::State& state) {
    Prepare(state, 0);
}
void BM_PrepareOnePercent(benchmark::State& state) {
    Prepare(state, ITEMS / 100);
}
void BM_FrameUnchanged(benchmark::State& state) {
    Frame(state, 0);
}
void BM_FrameOnePercent(benchmark::State& state) {
    Frame(state, ITEMS / 100);
}

void BM_Offscreen1280x720(benchmark::State& state) {
    World w(ITEMS);
    if (!w.display) return state.SkipWithError("no off-screen display");
    for (auto _ : state) {
        w.change(ITEMS / 100);
        w.display->draw_now(true);
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    report(state, w.display->canvas().stats());
}

// Building the items of a whole view, in the mixed draw order a world's floors and layers give.
void BM_Build(benchmark::State& state) {
    for (auto _ : state) {
        Canvas canvas(W, H);
        CanvasItem& root = canvas.root();
        for (int i = 0; i < ITEMS; ++i) root.add_child(int32_t((i * 7919) % 64));
        benchmark::DoNotOptimize(root.child_count());
    }
}

}  // namespace

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareOnePercent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOnePercent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Offscreen1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();
