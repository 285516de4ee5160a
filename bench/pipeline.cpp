// A whole map view (eight floors of ground, items and stacks) through the decode pipeline: its
// decoding alone, and the main thread's share when the pipeline decodes it on the worker pool
// (the push, and the drain that applies it). The counter main_us is that share per message in
// wall time, main_cpu_us the main thread's CPU time for it (steadier on a loaded machine), and
// share its ratio to the CPU time of decoding the message (decode_us, timed as decode_only times
// it). After each message the map's change lists are taken, as the world view takes them every
// frame (their CPU time is take_cpu_us, not part of the share; push_cpu_us is the push's part
// of main_cpu_us).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

using Clock = std::chrono::steady_clock;

// What a counted window costs with nothing in it: the thread clock is a system call, and half of
// each of its reads falls inside the window it bounds. The least mean over a few rounds, so
// that a round the machine's load preempted does not count.
struct Floor {
    int64_t wall_ns = 0;
    int64_t cpu_ns = 0;
};

Floor empty_window() {
    Floor least{INT64_MAX, INT64_MAX};
    constexpr int ROUNDS = 5;
    constexpr int WINDOWS = 2000;
    for (int round = 0; round < ROUNDS; round++) {
        int64_t wall = 0;
        int64_t cpu = 0;
        for (int i = 0; i < WINDOWS; i++) {
            const auto t0 = Clock::now();
            const int64_t c0 = thread_cpu_ns();
            const int64_t c1 = thread_cpu_ns();
            wall += (Clock::now() - t0).count();
            cpu += c1 - c0;
        }
        least.wall_ns = std::min(least.wall_ns, wall / WINDOWS);
        least.cpu_ns = std::min(least.cpu_ns, cpu / WINDOWS);
    }
    return least;
}

// Decoding timed as decode_only times it: one view decoded again and again with a fresh context,
// after a warm-up, so that the heap and the caches are as warm as there. The least mean over a
// few rounds, so that a round the machine's load preempted does not count. Timed once, before
// the first worker thread starts: once a process has started a thread, the C library's
// allocator takes a lock on every call, and decode_only (which runs first) pays none.
int64_t decode_cpu_ns(const std::vector<uint8_t>& view) {
    int64_t least = INT64_MAX;
    for (int round = 0; round < 6; round++) {
        constexpr int DECODES = 100;
        int64_t c0 = 0;
        for (int i = -10; i < DECODES; i++) {
            if (i == 0) c0 = thread_cpu_ns();
            ReferenceMessageReader::DecodeContext context;
            benchmark::DoNotOptimize(ReferenceMessageReader::read(view, catalog(), context));
        }
        least = std::min(least, (thread_cpu_ns() - c0) / DECODES);
    }
    return least;
}

// The main thread's share: its CPU time per message against the CPU time that decoding the
// message takes (measured here too, as decode_us, so that the ratio comes from one run). Only
// the push and the drain that applies are counted (polls that find the batch still running are
// not), and the thread clock is read inside the wall clock's window, with the empty window's
// cost taken off both.
void main_thread_share(benchmark::State& state) {
    static const int64_t decode_ns = decode_cpu_ns(map_view(1010));
    engine::WorkerPool pool(2);
    GameState model;
    ReferenceGameParser::Setup setup;
    setup.data_root = GAME_SOURCE_DIR;  // the reference tables the handlers read
    ReferenceMessagePipeline pipeline(model, catalog(), pool, setup);
    const std::vector<uint8_t> views[2] = {map_view(1010), map_view(1040)};

    const Floor floor = empty_window();

    int64_t main_ns = 0;
    int64_t main_cpu_ns = 0;
    int64_t push_cpu_ns = 0;  // the push's part of main_cpu_ns
    int64_t take_cpu_ns = 0;  // taking the change lists, not part of main_cpu_ns
    int windows = 0;
    int n = 0;
    for (auto _ : state) {
        // The body arrives as the connection hands it over, made outside the counted window.
        std::vector<uint8_t> body = views[n % 2];
        const auto t0 = Clock::now();
        const int64_t c0 = thread_cpu_ns();
        pipeline.push(std::move(body));
        const int64_t c1 = thread_cpu_ns();
        main_ns += (Clock::now() - t0).count();
        main_cpu_ns += c1 - c0;
        push_cpu_ns += c1 - c0;
        windows++;
        while (pipeline.pending() > 0) {
            const auto t2 = Clock::now();
            const int64_t c2 = thread_cpu_ns();
            pipeline.drain();
            const int64_t c3 = thread_cpu_ns();
            const auto t3 = Clock::now();
            if (pipeline.pending() == 0) {
                main_ns += (t3 - t2).count();
                main_cpu_ns += c3 - c2;
                windows++;
            }
        }
        // What the world view takes from the map every frame, outside the counted windows: left
        // untaken, the described-before record would keep every tile the views replaced.
        const int64_t c4 = thread_cpu_ns();
        benchmark::DoNotOptimize(model.map.take_changes());
        benchmark::DoNotOptimize(model.map.take_described_changes());
        take_cpu_ns += thread_cpu_ns() - c4;
        n++;
    }
    pipeline.drain(true);
    const double messages = double(std::max(n, 1));
    const double cpu_us =
        double(std::max<int64_t>(0, main_cpu_ns - floor.cpu_ns * windows)) / 1000.0 / messages;
    state.counters["main_us"] =
        double(std::max<int64_t>(0, main_ns - floor.wall_ns * windows)) / 1000.0 / messages;
    state.counters["main_cpu_us"] = cpu_us;
    state.counters["take_cpu_us"] =
        double(std::max<int64_t>(0, take_cpu_ns - floor.cpu_ns * n)) / 1000.0 / messages;
    state.counters["push_cpu_us"] =
        double(std::max<int64_t>(0, push_cpu_ns - floor.cpu_ns * n)) / 1000.0 / messages;
    state.counters["decode_us"] = double(decode_ns) / 1000.0;
    state.counters["share"] = cpu_us * 1000.0 / double(std::max<int64_t>(decode_ns, 1));
    state.counters["floor_cpu_us"] = double(floor.cpu_ns) / 1000.0;
}

}  // namespace

BENCHMARK(decode_only)->Unit(benchmark::kMicrosecond);
BENCHMARK(main_thread_share)->Unit(benchmark::kMicrosecond);
