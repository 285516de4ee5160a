// Reading the shipped art of the flipbook, ways, crown, aura and particle looks, each model read
// afresh (a new LookFiles an iteration, as at every set-up of the world view).
#include <benchmark/benchmark.h>

#include "content/flipbook_art.h"
#include "content/particle_look_art.h"
#include "content/ways_art.h"

namespace {

const engine::Json& shipped() {
    static const engine::Json looks = [] {
        std::string problem;
        auto file = engine::Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/effect_looks.json", &problem);
        return file ? (*file)["looks"] : engine::Json();
    }();
    return looks;
}

// Every entry its reader reads, by the entry's form; gives how many were read.
int read_all(LookFiles& files) {
    int read = 0;
    for (const auto& [name, entry] : shipped().members()) {
        bool good = false;
        if (entry.has("scene")) {
            good = FlipbookArt::from_entry(entry, files) != nullptr;
        } else if (entry.has("north")) {
            good = WaysFlipbookArt::from_entry(entry, files) != nullptr;
        } else if (entry.has("marks")) {
            good = CrownArt::from_entry(entry, files) != nullptr;
        } else if (entry.has("loop_frames")) {
            good = AuraFlipbookArt::from_entry(entry, files) != nullptr;
        } else if (entry.has("sprays")) {
            good = ParticleLookArt::from_entry(entry, files) != nullptr;
        }
        read += good ? 1 : 0;
    }
    return read;
}

void BM_ReadShippedLookArt(benchmark::State& state) {
    int read = 0;
    for (auto _ : state) {
        LookFiles files(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
        read = read_all(files);
        benchmark::DoNotOptimize(read);
    }
    state.counters["looks"] = read;
}
BENCHMARK(BM_ReadShippedLookArt)->Unit(benchmark::kMillisecond);

// The particle looks alone: no files, only their entries.
void BM_ReadParticleLooks(benchmark::State& state) {
    LookFiles files(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
    for (auto _ : state) {
        int read = 0;
        for (const auto& [name, entry] : shipped().members()) {
            if (entry.has("sprays")) read += ParticleLookArt::from_entry(entry, files) != nullptr;
        }
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadParticleLooks)->Unit(benchmark::kMicrosecond);

}  // namespace
