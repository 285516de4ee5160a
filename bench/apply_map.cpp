// Decoding and applying a full map description to the model: the whole 19 x 15 view on the
// eight surface floors, with realistic stacks and a dozen creatures, applied over the previous
// one as on a teleport. Reports messages per second for decoding and applying together, and for
// applying alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/item_catalog.h"
#include "map_fixture.h"
#include "model/game_state.h"
#include "protocol/reference/message_reader.h"
#include "protocol/reference/reference_game_parser.h"

namespace {

struct World {
    World()
        : catalog(map_fixture::catalog()),
          body(map_fixture::map_body(
              11, {.stacks = map_fixture::Stacks::SINGLE, .creature_name = "marsh strider"})) {
        ReferenceGameParser::Setup setup;
        setup.data_root = GAME_SOURCE_DIR;
        parser = std::make_unique<ReferenceGameParser>(state, *catalog, setup);
    }
    // What a frame does with the map's change lists and the pipeline with the taken tiles.
    void settle(ReferenceGameParser::Outcome& outcome) {
        outcome.left_the_model.clear();
        benchmark::DoNotOptimize(state.map.take_changes());
        benchmark::DoNotOptimize(state.map.take_described_changes());
    }

    std::unique_ptr<ItemCatalog> catalog;
    std::vector<uint8_t> body;
    GameState state;
    std::unique_ptr<ReferenceGameParser> parser;
};

void BM_DecodeAndApplyMap(benchmark::State& run) {
    World world;
    for (auto _ : run) {
        ReferenceGameParser::Outcome outcome = world.parser->parse(world.body);
        if (!outcome.problem.empty()) {
            run.SkipWithError(outcome.problem.c_str());
            break;
        }
        world.settle(outcome);
    }
    run.SetItemsProcessed(int64_t(run.iterations()));  // messages
    run.counters["tiles"] = double(world.state.map.tile_count());
    run.counters["creatures"] = double(world.state.creatures.size());
}
BENCHMARK(BM_DecodeAndApplyMap);

void BM_ApplyDecodedMap(benchmark::State& run) {
    World world;
    for (auto _ : run) {
        run.PauseTiming();
        ReferenceMessageReader::DecodeContext context;
        ReferenceMessageReader::Decoded decoded =
            ReferenceMessageReader::read(world.body, *world.catalog, context);
        run.ResumeTiming();
        ReferenceGameParser::Outcome outcome = world.parser->apply(std::move(decoded));
        if (!outcome.problem.empty()) {
            run.SkipWithError(outcome.problem.c_str());
            break;
        }
        world.settle(outcome);
    }
    run.SetItemsProcessed(int64_t(run.iterations()));
}
BENCHMARK(BM_ApplyDecodedMap);

}  // namespace
