// The launcher's download of a 200 MiB file from a loopback downloads site, with its SHA-256
// check (taken as the bytes arrive), against a plain copy of the same file (target:
// within 2x); the same with half of the file kept from an earlier attempt (its kept part is
// hashed once, from disk, while the rest arrives); and the time of one frame while a file is
// hashed from disk (one slice a frame).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "download_server.h"
#include "engine/digest.h"
#include "engine/files.h"
#include "engine/random.h"
#include "launcher/file_fetch.h"
#include "launcher/launcher_files.h"

namespace {

constexpr int64_t FILE_BYTES = 200ll * 1024 * 1024;

// One 200 MiB file in a temporary folder, served on a thread of its own for the whole run.
struct Site {
    std::string folder;
    std::string source;
    LauncherManifest::Download download;
    std::unique_ptr<DownloadServer> server;
    std::atomic<bool> serving{true};
    std::thread thread;

    Site() {
        char pattern[] = "/tmp/launcher-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        engine::Files::make_dirs(folder + "/site");
        source = folder + "/site/game.pck";
        std::string bytes(size_t(FILE_BYTES), '\0');
        engine::SeededRandom random(7);
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            const uint32_t v = random.next_u32();
            std::memcpy(bytes.data() + i, &v, 4);
        }
        engine::Files::write_atomic(source, bytes);
        download = {"game.pck", FILE_BYTES, engine::Digest::hex(engine::Digest::sha256(bytes))};
        server = std::make_unique<DownloadServer>(folder + "/site");
        server->start();
        thread = std::thread([this] { server->serve(serving); });
    }
    ~Site() {
        serving = false;
        thread.join();
        engine::Files::remove_tree(folder);
    }
};

Site& site() {
    static Site s;
    return s;
}

// Argument: the per cent of the file kept in its part from an earlier attempt.
void BM_FetchAndCheck(benchmark::State& state) {
    Site& s = site();
    LauncherFiles files(s.folder + "/install");
    const int64_t kept = FILE_BYTES * state.range(0) / 100;
    std::string kept_bytes;
    if (kept > 0) kept_bytes = engine::Files::read_all(s.source).bytes.substr(0, size_t(kept));
    FileFetch fetch;
    bool ended = false, ok = false;
    fetch.finished.connect([&](bool result) {
        ended = true;
        ok = result;
    });
    double longest_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files.discard(s.download);
        if (kept > 0) engine::Files::write_atomic(files.part_path("game.pck"), kept_bytes);
        state.ResumeTiming();
        ended = false;
        fetch.start(s.server->url(), s.download, files);
        while (!ended) {
            const auto t0 = std::chrono::steady_clock::now();
            fetch.poll();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            longest_ms = std::max(longest_ms, ms);
        }
        if (!ok) state.SkipWithError("the fetch failed");
    }
    state.SetBytesProcessed(state.iterations() * FILE_BYTES);
    state.counters["longest_frame_ms"] = longest_ms;
}
BENCHMARK(BM_FetchAndCheck)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCopy(benchmark::State& state) {
    Site& s = site();
    const std::string target = s.folder + "/copy";
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::FILE* in = std::fopen(s.source.c_str(), "rb");
        std::FILE* out = std::fopen(target.c_str(), "wb");
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            std::fwrite(buffer.data(), 1, n, out);
        std::fclose(in);
        std::fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * FILE_BYTES);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of the check: one slice of 8 MiB read back and hashed.
void BM_HashingFrame(benchmark::State& state) {
    Site& s = site();
    LauncherFiles files(s.folder + "/hashing");
    engine::Files::write_atomic(files.part_path("game.pck"),
                                engine::Files::read_all(s.source).bytes);
    FileFetch fetch;
    for (auto _ : state) {
        if (!fetch.hashing()) {
            state.PauseTiming();
            fetch.start(s.server->url(), s.download, files);  // a whole part: checked at once
            state.ResumeTiming();
        }
        fetch.poll();
    }
    state.SetBytesProcessed(state.iterations() * FileFetch::HASH_SLICE);
}
BENCHMARK(BM_HashingFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
