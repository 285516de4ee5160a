// A whole map view (eight floors of ground, items and stacks) through the decode pipeline: its
// decoding alone, and the main thread's share when the pipeline decodes it on the worker pool
// (the push, and the drain that applies it). The counter main_us is that share per message in
// wall time, main_cpu_us the main thread's CPU time for it (steadier on a loaded machine; its
// ratio to decode_only's CPU time is the main thread's share).

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "content/item_catalog.h"
#include "engine/files.h"
#include "engine/worker_pool.h"
#include "net/output_message.h"
#include "protocol/reference/decode_pipeline.h"
#include "protocol/reference/message_reader.h"

namespace {

const ItemCatalog& catalog() {
    static std::unique_ptr<ItemCatalog> c =
        ItemCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
    return *c;
}

// A full view around (cx, 1010, 7): every tile of floors 7 to 0 holds ground, and most hold a
// border, a wall or a tree and a stack of coins.
std::vector<uint8_t> map_view(int cx) {
    OutputMessage out;
    out.add_u8(100);
    out.add_u16(cx);
    out.add_u16(1010);
    out.add_u8(7);
    for (int tile = 0; tile < 8 * 19 * 15; tile++) {
        out.add_u16(100 + tile % 6);
        if (tile % 3 == 0) out.add_u16(200 + tile % 4);
        if (tile % 5 == 0) out.add_u16(400);
        if (tile % 2 == 0) {
            out.add_u16(650);
            out.add_u32(tile);
        }
        out.add_u16(0xFF00);
    }
    return out.get_bytes();
}

void decode_only(benchmark::State& state) {
    const std::vector<uint8_t> body = map_view(1010);
    for (auto _ : state) {
        ReferenceMessageReader::DecodeContext context;
        benchmark::DoNotOptimize(ReferenceMessageReader::read(body, catalog(), context));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

int64_t thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void main_thread_share(benchmark::State& state) {
    engine::WorkerPool pool(2);
    GameState model;
    ReferenceGameParser::Setup setup;
    setup.data_root = GAME_SOURCE_DIR;  // the reference tables the handlers read
    ReferenceMessagePipeline pipeline(model, catalog(), pool, setup);
    const std::vector<uint8_t> views[2] = {map_view(1010), map_view(1040)};
    int64_t main_ns = 0;
    int64_t main_cpu_ns = 0;
    int n = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        const int64_t c0 = thread_cpu_ns();
        pipeline.push(views[n % 2]);
        main_ns += (Clock::now() - t0).count();
        main_cpu_ns += thread_cpu_ns() - c0;
        while (pipeline.pending() > 0) {
            const auto t1 = Clock::now();
            const int64_t c1 = thread_cpu_ns();
            pipeline.drain();
            if (pipeline.pending() == 0) {
                main_ns += (Clock::now() - t1).count();
                main_cpu_ns += thread_cpu_ns() - c1;
            }
        }
        n++;
    }
    pipeline.drain(true);
    state.counters["main_us"] = double(main_ns) / 1000.0 / double(std::max(n, 1));
    state.counters["main_cpu_us"] = double(main_cpu_ns) / 1000.0 / double(std::max(n, 1));
}

}  // namespace

BENCHMARK(decode_only)->Unit(benchmark::kMicrosecond);
BENCHMARK(main_thread_share)->Unit(benchmark::kMicrosecond);
