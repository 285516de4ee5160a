// The depth bodies of the effect stage: each show poses one depth-only copy per creature near a
// look like that creature's figure. Twenty creatures wearing the shipped player outfit (its
// skinned model walking) are placed each frame; the figure is per body.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/outfit_catalog.h"
#include "engine/clip3d.h"
#include "presentation/effects3d/depth_bodies.h"
#include "presentation/world/outfit_figures.h"

using namespace engine;

namespace {

constexpr int CREATURES = 20;

}  // namespace

static void BM_DepthBodyPerCreature(benchmark::State& state) {
    const Paths paths{GAME_SOURCE_DIR, "/tmp"};
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures figures{paths};
    const OutfitModel* model = outfits && outfits->problem.empty() ? outfits->model_of(302) : nullptr;
    if (!model) {
        state.SkipWithError("the shipped outfits did not load");
        return;
    }
    std::vector<std::unique_ptr<Node3D>> shown;
    std::vector<DepthBodies::Body> bodies;
    for (int i = 0; i < CREATURES; ++i) {
        shown.push_back(figures.figure(*model));
        if (!shown.back()) {
            state.SkipWithError("the shipped figure did not build");
            return;
        }
        const Mat4 turned = Transform3D{{}, Quat::euler_degrees(0, float(90 * (i % 4)), 0), {1, 1, 1}}.matrix();
        bodies.push_back({uint32_t(i + 1), shown.back().get(), turned, {0.32f * float(i % 5), 0, 0.32f * float(i / 5)}});
    }
    for (auto& figure : shown) {
        if (ClipPlayer* player = figure->clips()) player->set_current("Walking");
    }
    DepthBodies depth;
    depth.place(bodies);  // the copies are made once; each show poses them again
    if (depth.count() != size_t(CREATURES)) {
        state.SkipWithError("the depth bodies were not made");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // The figures walk between shows, as the figure stage poses them.
        for (auto& figure : shown) {
            if (ClipPlayer* player = figure->clips()) player->seek(*figure, 0.016f * float(frame % 50));
        }
        depth.place(bodies);
        frame++;
    }
    state.SetItemsProcessed(state.iterations() * CREATURES);
    state.counters["us_per_body"] =
        benchmark::Counter(double(state.iterations()) * CREATURES, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DepthBodyPerCreature)->Unit(benchmark::kMicrosecond);
