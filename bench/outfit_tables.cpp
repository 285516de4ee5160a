// The outfit and effect tables: the per-frame motion records and sheet cells of 200 creatures on
// screen (the painter's share of a frame), and reading the shipped outfit and effect tables as
// the start-up does. The data root is the source tree, or GAME_DATA_ROOT when set.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "content/creature_motion.h"
#include "content/effect_catalog.h"
#include "content/outfit_catalog.h"
#include "engine/files.h"
#include "engine/log.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"

namespace {

// An unset GAME_DATA_ROOT and an empty one both fall back to the source tree, since an empty value
// would otherwise become the root itself. The one folder is given for both arguments of Paths.
engine::Paths data_paths() {
    const char* root = std::getenv("GAME_DATA_ROOT");
    const std::string at = root && *root ? root : GAME_SOURCE_DIR;
    return engine::Paths(at, at);
}

constexpr int CREATURES = 200;

// 200 creatures of the shipped look types around the character, two in three of them stepping.
struct Crowd {
    GameState state;
    std::unique_ptr<OutfitCatalog> outfits;
    std::vector<CreaturePtr> creatures;

    Crowd() {
        outfits = OutfitCatalog::load_from(data_paths());
        const std::vector<int> looks = outfits->look_types();
        for (int i = 0; i < CREATURES; i++) {
            CreaturePtr c = state.get_or_add_creature(uint32_t(1000 + i));
            // A block of 20 a row and 10 rows on floor 7: creature 45 stands at (105, 102).
            const Position at(100 + i % 20, 100 + i / 20, 7);
            c->position = at;
            c->is_on_map = true;
            c->speed = 150 + i % 200;
            // The look types go round in turn, so the crowd shares them out evenly. An empty list
            // would make the remainder divide by zero; look 0 stands in, and the benchmark then
            // skips itself.
            c->outfit.look_type = looks.empty() ? 0 : looks[size_t(i) % looks.size()];
            c->outfit.head = uint8_t(i % 133);
            c->outfit.body = uint8_t((i * 7) % 133);
            c->direction = Creature::Direction(i % 4);
            if (i % 3 != 0) {
                c->step_from = Position(at.x - 1 + i % 3, at.y, 7);
                c->step_to = at;
                // Starts are spread over the 600 ms before 10000, the time the benchmark's clock
                // starts from, so the steps are not all at the same point: creature 20 started at
                // 9860 (740 % 600 = 140).
                c->step_started_msec = 10000 - (i * 37) % 600;
            }
            creatures.push_back(c);
        }
    }
};

// The crowd is built before the timed loop, so reading the table is not counted here. One
// iteration is one frame: the motion, the sheet lookup and the cells of the whole crowd.
void BM_MotionAndSheetCellsOf200Creatures(benchmark::State& bench) {
    Crowd crowd;
    if (crowd.outfits->look_types().empty()) {
        bench.SkipWithError("the outfit table has no look types");
        return;
    }
    // Must agree with the step starts set in Crowd, which count back from 10000.
    int64_t now = 10000;
    size_t cells = 0;
    for (auto _ : bench) {
        now += 16;
        for (const CreaturePtr& c : crowd.creatures) {
            const CreatureMotion motion = CreatureMotion::of_creature(*c, crowd.state, now);
            OutfitSheet* sheet = crowd.outfits->sheet_of(c->outfit.look_type);
            // A look without a sheet adds no cells, so it lowers cells_a_frame rather than ending
            // the run.
            if (!sheet) continue;
            OutfitSheet::Picture& picture = sheet->picture_for(1.0);
            const OutfitSheet::Point dest{double(motion.walk_offset.x), double(motion.walk_offset.y)};
            const auto drawn = sheet->cells(picture, c->outfit, motion, dest, now);
            cells += drawn.size();
            benchmark::DoNotOptimize(drawn.data());
        }
    }
    // An average over the frames run; the floor of 1 keeps the division defined when none ran.
    bench.counters["cells_a_frame"] =
        benchmark::Counter(double(cells) / double(std::max<int64_t>(1, bench.iterations())));
}
BENCHMARK(BM_MotionAndSheetCellsOf200Creatures)->Unit(benchmark::kMicrosecond);

void BM_ReadTheOutfitTable(benchmark::State& bench) {
    const engine::Paths paths = data_paths();
    for (auto _ : bench) {
        // The catalog is local to the iteration, so freeing it is timed along with reading it.
        auto outfits = OutfitCatalog::load_from(paths);
        if (!outfits->problem.empty()) {
            bench.SkipWithError(outfits->problem.c_str());
            return;
        }
        benchmark::DoNotOptimize(outfits.get());
    }
}
BENCHMARK(BM_ReadTheOutfitTable)->Unit(benchmark::kMillisecond);

// Every sheet of the outfit table checked and its standing cells cut onto the atlas, as the
// first frame that draws each does.
void BM_ReadEveryOutfitSheet(benchmark::State& bench) {
    const engine::Paths paths = data_paths();
    // Declared before the catalogs, which are given its address, so that it outlives each of them.
    // It is kept from one iteration to the next, while the catalog is new each time.
    Atlas atlas;
    for (auto _ : bench) {
        auto outfits = OutfitCatalog::load_from(paths);
        outfits->use_atlas(&atlas);
        for (int look : outfits->look_types()) {
            if (OutfitSheet* sheet = outfits->sheet_of(look)) {
                OutfitSheet::Picture& picture = sheet->picture_for(1.0);
                benchmark::DoNotOptimize(
                    sheet->quads(atlas, picture, Outfit{}, CreatureMotion(), {0, 0}, 0).size());
            }
        }
    }
}
BENCHMARK(BM_ReadEveryOutfitSheet)->Unit(benchmark::kMillisecond);

void BM_ReadTheEffectTable(benchmark::State& bench) {
    const engine::Paths paths = data_paths();
    Atlas atlas;
    for (auto _ : bench) {
        // Has to exist before the load, because a failed load returns null and its reason is taken
        // from the captured errors.
        engine::LogCapture log;
        auto effects = EffectCatalog::load_from(paths, &atlas);
        if (!effects) {
            const auto errors = log.errors();
            bench.SkipWithError(errors.empty() ? "no effect table" : errors.front().c_str());
            return;
        }
        benchmark::DoNotOptimize(effects.get());
        bench.counters["sheets"] = double(effects->sheets().size());
    }
}
BENCHMARK(BM_ReadTheEffectTable)->Unit(benchmark::kMillisecond);

}  // namespace
