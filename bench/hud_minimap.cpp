// The minimap's block pictures over the shipped map around the default world's start: the
// blocks a 120 px minimap square shows at every zoom level from -5 to 5, built from cold (a
// fresh cache each round) and asked again from the cache. The blocks asked per round are the
// benchmark's "blocks" counter.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/files.h"
#include "model/minimap.h"
#include "presentation/ui/tabs/minimap_pictures.h"
#include "presentation/ui/tabs/minimap_view.h"

namespace {

const engine::Paths PATHS(GAME_SOURCE_DIR, "/tmp");
const Position START = {1010, 1010, 7};

// The corners of the blocks the square shows at a zoom level.
std::vector<Position> corners_at(int level) {
    const double k = MinimapView::scale_of(level);
    const MinimapView::TileRect r = MinimapView::map_rect(120, START, k);
    std::vector<Position> out;
    const Position first = Minimap::corner_of({r.x, r.y, START.z});
    for (int y = first.y; y < r.y + r.h; y += Minimap::BLOCK_SIZE)
        for (int x = first.x; x < r.x + r.w; x += Minimap::BLOCK_SIZE) out.push_back({x, y, START.z});
    return out;
}

void run_pictures(benchmark::State& run, bool cold) {
    Minimap minimap;
    minimap.load_file(PATHS.data("data/world_minimap.mmf"));
    auto style = MinimapStyle::load_from(PATHS);
    const int level = int(run.range(0));
    const std::vector<Position> corners = corners_at(level);
    auto pictures = std::make_unique<MinimapPictures>(minimap, *style);
    for (const Position& c : corners) pictures->picture_of(c);
    for (auto _ : run) {
        if (cold) pictures = std::make_unique<MinimapPictures>(minimap, *style);
        for (const Position& c : corners) benchmark::DoNotOptimize(pictures->picture_of(c));
    }
    run.counters["blocks"] = double(corners.size());
}

void BM_MinimapPicturesCold(benchmark::State& run) { run_pictures(run, true); }
void BM_MinimapPicturesCached(benchmark::State& run) { run_pictures(run, false); }
BENCHMARK(BM_MinimapPicturesCold)->DenseRange(-5, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinimapPicturesCached)->DenseRange(-5, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
