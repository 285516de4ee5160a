// What a start of an installed game pays to find its unpacked package: the package of this
// tree's data/ and assets/ beside an engine, unpacked once, then found again at each start with
// every unpacked file's size and time checked against the listing made when it was unpacked;
// against reading every unpacked file back and hashing it, the check a start does not make.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/package.h"

namespace {

struct Unpacked {
    std::string folder;
    std::string engine_path;
    std::string cache;
    std::string root;

    Unpacked() {
        char pattern[] = "/tmp/package-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        engine_path = folder + "/game-engine";
        cache = folder + "/cache";
        engine::Package::write(GAME_SOURCE_DIR, {"data", "assets"}, engine_path + ".pck");
        root = engine::Package::data_root_beside(engine_path, cache);
    }
    ~Unpacked() { engine::Files::remove_tree(folder); }
};

Unpacked& unpacked() {
    static Unpacked u;
    return u;
}

void BM_StartFindsItsPackage(benchmark::State& state) {
    Unpacked& u = unpacked();
    if (u.root.empty()) state.SkipWithError("the package was not unpacked");
    for (auto _ : state) {
        const std::string root = engine::Package::data_root_beside(u.engine_path, u.cache);
        if (root != u.root) state.SkipWithError("unpacked again");
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_StartFindsItsPackage)->Unit(benchmark::kMillisecond);

// Every unpacked file read back and hashed (from the page cache).
void BM_HashEveryUnpackedFile(benchmark::State& state) {
    Unpacked& u = unpacked();
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        engine::Digest digest(engine::Digest::Kind::SHA256);
        std::function<void(const std::string&)> walk = [&](const std::string& at) {
            std::vector<engine::DirEntry> entries;
            if (!engine::Files::list(at, entries, nullptr)) return;
            for (const engine::DirEntry& e : entries) {
                const std::string path = engine::Files::join(at, e.name);
                if (e.is_dir) {
                    walk(path);
                    continue;
                }
                const engine::FileRead r = engine::Files::read_all(path);
                digest.update(r.bytes);
                bytes += int64_t(r.bytes.size());
            }
        };
        walk(u.root);
        benchmark::DoNotOptimize(digest.finish());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_HashEveryUnpackedFile)->Unit(benchmark::kMillisecond);

}  // namespace
