// The packed item atlas of the default world: packing it from its pictures, reading it back
// from its cache, and the whole start of the item art either way (the cached start must be at
// least ten times faster than the rebuild). Also the sprite atlas's slot allocator under churn.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "content/art_atlas.h"
#include "content/art_catalog.h"
#include "content/content_copy.h"
#include "content/item_catalog.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"
#include "presentation/atlas/atlas_pages.h"

namespace {

// The shipped data with a user data folder of its own, removed at the end.
struct Shipped {
    std::string user = "/tmp/bench-item-atlas-" + std::to_string(::getpid());
    engine::Paths paths{GAME_SOURCE_DIR, user};
    std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(paths);
    ~Shipped() { engine::Files::remove_tree(user); }
    std::string cache() const {
        return ArtAtlas::file_of(paths, ArtCatalog::DEFAULT_PATH);
    }
};

void BM_PackItemAtlas(benchmark::State& state) {
    Shipped data;
    const auto table = ArtCatalog::read_table(*data.items, data.paths, ArtCatalog::Options{});
    if (!table) {
        state.SkipWithError("the item art table does not load");
        return;
    }
    size_t pages = 0;
    for (auto _ : state) {
        std::optional<ArtAtlas> atlas = ArtCatalog::build_atlas(*table, data.paths);
        pages = atlas ? atlas->pages.size() : 0;
        benchmark::DoNotOptimize(atlas);
    }
    state.counters["pages"] = double(pages);
    state.counters["pieces"] = double(table->entries.size());
}
BENCHMARK(BM_PackItemAtlas)->Unit(benchmark::kMillisecond);

void BM_ReadItemAtlasCache(benchmark::State& state) {
    Shipped data;
    const auto table = ArtCatalog::read_table(*data.items, data.paths, ArtCatalog::Options{});
    const std::optional<ArtAtlas> built = table ? ArtCatalog::build_atlas(*table, data.paths)
                                                : std::nullopt;
    if (!built || !built->write(data.paths, ArtCatalog::DEFAULT_PATH, "bench")) {
        state.SkipWithError("the item atlas cannot be built and written");
        return;
    }
    state.counters["file_bytes"] = double(engine::Files::size(data.cache()));
    for (auto _ : state) {
        std::string problem;
        std::optional<ArtAtlas> atlas =
            ArtAtlas::read(data.paths, ArtCatalog::DEFAULT_PATH, "bench", &problem);
        if (!atlas) state.SkipWithError(problem.c_str());
        benchmark::DoNotOptimize(atlas);
    }
}
BENCHMARK(BM_ReadItemAtlasCache)->Unit(benchmark::kMillisecond);

// The whole start of the item art: table, key, atlas (built or read), lookups. arg 0: with
// no cache (built and written each time); arg 1: from the cache written before.
void BM_ItemArtStart(benchmark::State& state) {
    Shipped data;
    const bool cached = state.range(0) == 1;
    engine::LogCapture quiet;
    if (cached && !ArtCatalog::load_from(*data.items, data.paths)) {
        state.SkipWithError("the item art does not load");
        return;
    }
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            engine::Files::remove(data.cache());
            state.ResumeTiming();
        }
        std::unique_ptr<ArtCatalog> art = ArtCatalog::load_from(*data.items, data.paths);
        if (!art) state.SkipWithError("the item art does not load");
        benchmark::DoNotOptimize(art);
    }
    state.SetLabel(cached ? "cached" : "rebuilt");
}
BENCHMARK(BM_ItemArtStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Slot requests and releases on a page kept full of pictures of the sizes items and names take:
// each round gives back a random slot and asks for a random size.
void BM_AtlasSlotChurn(benchmark::State& state) {
    static constexpr int SIZES[][2] = {{32, 32}, {64, 32}, {32, 64}, {64, 64}, {96, 32},
                                       {128, 16}, {48, 48}, {24, 24}, {160, 20}, {32, 128}};
    AtlasPages pages;
    engine::SeededRandom random(7);
    std::vector<AtlasPages::Slot> live;
    const auto take_one = [&] {
        const auto& size = SIZES[random.next_int(0, int(std::size(SIZES)) - 1)];
        live.push_back(pages.take(size[0], size[1]));
    };
    while (live.size() < 4000) take_one();
    int64_t operations = 0;
    for (auto _ : state) {
        const size_t i = size_t(random.next_int(0, int(live.size()) - 1));
        pages.give_back(live[i]);
        live[i] = live.back();
        live.pop_back();
        take_one();
        operations += 2;
    }
    state.SetItemsProcessed(operations);
    state.counters["pages"] = double(pages.page_count());
    state.counters["idle"] = double(pages.idle_count());
}
BENCHMARK(BM_AtlasSlotChurn);

}  // namespace
