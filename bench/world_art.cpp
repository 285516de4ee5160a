// The world art at start-up: lighting, smoothing and fringing every ground material of the
// default world, and the whole art chain (item atlas, world pieces, figures, ground) built
// from its sources against read back from its caches.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/art_catalog.h"
#include "content/item_catalog.h"
#include "content/world_ground.h"
#include "content/world_pieces.h"
#include "engine/bc7.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/worker_pool.h"

using namespace engine;

namespace {

struct GroundSources {
    std::vector<Image> colours, heights;
    int reach = 8;
    double band = 0.12;
};

const GroundSources& ground_sources() {
    static GroundSources s = [] {
        GroundSources out;
        const std::string folder = std::string(GAME_SOURCE_DIR) + "/assets/world3d/ground/";
        std::string problem;
        std::optional<Json> table = Json::load_file(folder + "ground.json", &problem);
        for (const Json::Member& m : (*table)["materials"].members()) {
            out.colours.push_back(Png::load(folder + m.second["texture"].as_string()).image);
            out.heights.push_back(
                Png::load(folder + m.second["height"].as_string(), PixelFormat::GREY8).image);
        }
        return out;
    }();
    return s;
}

// Every material lit and fringed, as a first start without caches does (before compression).
void BM_GroundLightAndFringe(benchmark::State& state) {
    const GroundSources& s = ground_sources();
    for (auto _ : state) {
        for (size_t i = 0; i < s.colours.size(); i++) {
            Image lit = WorldGround::lit(s.colours[i], s.heights[i]);
            Image fringe = WorldGround::fringe(lit, s.heights[i], s.reach, s.band);
            benchmark::DoNotOptimize(fringe.data());
        }
    }
    state.counters["materials"] = double(s.colours.size());
}
BENCHMARK(BM_GroundLightAndFringe)->Unit(benchmark::kMillisecond);

// The 13 x 13 running box sums and the outline levels alone, every material.
void BM_GroundOutlineLevels(benchmark::State& state) {
    const GroundSources& s = ground_sources();
    for (auto _ : state) {
        for (const Image& h : s.heights) benchmark::DoNotOptimize(WorldGround::outline_levels(h).data());
    }
}
BENCHMARK(BM_GroundOutlineLevels)->Unit(benchmark::kMillisecond);

// Every model of the default world's pieces table read and flattened (no GPU), as a first
// start without the pieces cache does.
void BM_FlattenEveryPiece(benchmark::State& state) {
    const Paths tree(GAME_SOURCE_DIR, "/nonexistent");
    std::string problem;
    std::optional<Json> table = Json::load_file(tree.data(WorldPieces::DEFAULT_PATH), &problem);
    std::vector<std::string> names;
    for (const Json::Member& m : (*table)["items"].members()) {
        if (const Json* one = m.second.find("piece")) names.push_back(one->as_string());
        for (const Json& v : m.second["pieces"].elements()) names.push_back(v.as_string());
    }
    size_t triangles = 0;
    for (auto _ : state) {
        triangles = 0;
        for (const std::string& name : names) {
            std::shared_ptr<WorldPiece> piece = WorldPieces::piece_of(tree, name, false);
            if (!piece) state.SkipWithError("a model does not flatten");
            if (piece) triangles += piece->indices.size() / 3;
        }
    }
    state.counters["models"] = double(names.size());
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_FlattenEveryPiece)->Unit(benchmark::kMillisecond);

// A data root that links the tree's data and assets, with its own user folder for the caches.
struct StartRoot {
    std::string root;
    std::unique_ptr<Paths> paths;
    std::unique_ptr<ItemCatalog> items;
    StartRoot() {
        root = (std::filesystem::temp_directory_path() / "world_art_bench").string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/data_root");
        for (const char* d : {"data", "assets"}) {
            std::filesystem::create_directory_symlink(std::string(GAME_SOURCE_DIR) + "/" + d,
                                                      root + "/data_root/" + d);
        }
        paths = std::make_unique<Paths>(root + "/data_root", root + "/user");
        items = ItemCatalog::load_from(*paths);
    }
    ~StartRoot() { std::filesystem::remove_all(root); }
    std::unique_ptr<ArtCatalog> load() const {
        return ArtCatalog::load_world(*items, *paths, ArtCatalog::Options{});
    }
};

void BM_WorldArtFromSources(benchmark::State& state) {
    StartRoot start;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(start.root + "/user");
        state.ResumeTiming();
        std::unique_ptr<ArtCatalog> art = start.load();
        if (!art) state.SkipWithError("the world art does not load");
        benchmark::DoNotOptimize(art.get());
    }
}
BENCHMARK(BM_WorldArtFromSources)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WorldArtFromCaches(benchmark::State& state) {
    StartRoot start;
    if (!start.load()) state.SkipWithError("the world art does not load");
    for (auto _ : state) {
        std::unique_ptr<ArtCatalog> art = start.load();
        if (!art || !art->built_from_cache()) state.SkipWithError("not from the caches");
        benchmark::DoNotOptimize(art.get());
    }
}
BENCHMARK(BM_WorldArtFromCaches)->Unit(benchmark::kMillisecond);

}  // namespace
