// Block compression of pictures: encoding speed and the quality kept, on the shipped ground
// pictures (the map tiles and the world materials) and on generated ground and sprite sheets.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bc7.h"
#include "engine/png.h"
#include "engine/random.h"
#include "engine/worker_pool.h"

using namespace engine;

namespace {

// Each pixel picks a ramp colour from a smooth wave plus noise. At x = 0 the wave is zero, so a
// draw of 0.5 gives v = 0.5 and index 2, {96, 150, 60}. The clamp keeps the index within 0 to 3.
Image generated_ground(int side) {
    const Color ramp[5] = {{36, 74, 48, 255}, {58, 112, 52, 255}, {96, 150, 60, 255},
                           {150, 188, 84, 255}, {22, 38, 44, 255}};
    // The fixed seed repeats the same noise in every run, so speed and quality figures stay
    // comparable.
    SeededRandom random(3);
    Image pic = Image::make(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double v = 0.5 + 0.3 * std::sin(x * 0.2) * std::cos(y * 0.17) + 0.25 * (random.next_real() - 0.5);
            pic.set_pixel(x, y, ramp[std::clamp(int(v * 4), 0, 3)]);
        }
    return pic;
}

// Outlined discs on transparency, the way a sheet of sprites looks.
Image generated_sprites(int side) {
    // Centres sit 32 apart and discs reach 14 pixels out, so the first covers 2 to 30 and the next
    // starts at 34. A side that is a multiple of 32 keeps every disc inside the picture.
    Image pic = Image::make(side, side);
    for (int cy = 16; cy < side; cy += 32)
        for (int cx = 16; cx < side; cx += 32)
            for (int y = -14; y <= 14; ++y)
                for (int x = -14; x <= 14; ++x) {
                    int d = x * x + y * y;
                    if (d > 196) continue;
                    // Squared distances 151 to 196 form the dark outline. Inside it x stays within
                    // 12 of the centre, so red runs from 114 to 186 and fits its byte.
                    Color c = d > 150 ? Color{40, 26, 36, 255}
                                      : Color{uint8_t(150 + x * 3), uint8_t(100 - y * 2), 60, 255};
                    pic.set_pixel(cx + x, cy + y, c);
                }
    return pic;
}

// The colour pictures of a shipped folder (height maps left out).
std::vector<Image> shipped_grounds(const char* relative) {
    std::vector<Image> out;
    std::filesystem::path folder = std::filesystem::path(GAME_SOURCE_DIR) / relative;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing,
    // and the caller reports the empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".png") continue;
        if (entry.path().stem().string().ends_with("_height")) continue;
        PngResult r = Png::load(entry.path().string());
        if (r.ok()) out.push_back(std::move(r.image));
    }
    return out;
}

void encode_picture(benchmark::State& state, const Image& pic, WorkerPool* pool) {
    std::vector<uint8_t> blocks;
    for (auto _ : state) {
        blocks = Bc7::encode(pic, pool);
        benchmark::DoNotOptimize(blocks.data());
    }
    // Decoding the last result after the loop keeps the quality check out of the encoding time.
    Image back = Bc7::decode(blocks.data(), blocks.size(), pic.width(), pic.height(), nullptr);
    state.counters["psnr_db"] = Bc7::psnr(pic, back);
    state.counters["Mpx/s"] = benchmark::Counter(double(pic.width()) * pic.height() / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void ground_1024(benchmark::State& state) { encode_picture(state, generated_ground(1024), nullptr); }
void sprites_1024(benchmark::State& state) { encode_picture(state, generated_sprites(1024), nullptr); }
void sprites_4096_on_workers(benchmark::State& state) {
    // Static, so starting the pool stays outside the timed loop and later runs reuse it.
    static WorkerPool pool;
    encode_picture(state, generated_sprites(4096), &pool);
}

void shipped_ground_pictures(benchmark::State& state, const char* relative) {
    std::vector<Image> grounds = shipped_grounds(relative);
    if (grounds.empty()) {
        state.SkipWithError("no ground pictures in the folder");
        return;
    }
    double worst = 99, sum = 0;
    for (auto _ : state) {
        // Both restart on each pass, otherwise the sum would grow with the iteration count while
        // the mean divides by one pass's pictures.
        worst = 99;
        sum = 0;
        for (const Image& g : grounds) {
            // Unlike encode_picture, the time here also covers decoding and comparing, for the
            // whole folder per iteration.
            std::vector<uint8_t> blocks = Bc7::encode(g);
            Image back = Bc7::decode(blocks.data(), blocks.size(), g.width(), g.height(), nullptr);
            double p = Bc7::psnr(g, back);
            worst = std::min(worst, p);
            sum += p;
        }
    }
    state.counters["pictures"] = double(grounds.size());
    state.counters["mean_psnr_db"] = sum / double(grounds.size());
    state.counters["worst_psnr_db"] = worst;
}

}  // namespace

BENCHMARK(ground_1024)->Unit(benchmark::kMillisecond);
BENCHMARK(sprites_1024)->Unit(benchmark::kMillisecond);
// The encoding is shared with worker threads, so wall time is what counts; the main thread's CPU
// time would miss their share.
BENCHMARK(sprites_4096_on_workers)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(shipped_ground_pictures, map_tiles, "assets/tiles/ground")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shipped_ground_pictures, world_materials, "assets/world3d/ground")
    ->Unit(benchmark::kMillisecond);
