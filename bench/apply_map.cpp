// Decoding and applying a full map description to the model: the whole 19 x 15 view on the
// eight surface floors, with realistic stacks and a dozen creatures, applied over the previous
// one as on a teleport. Reports messages per second for decoding and applying together, and for
// applying alone.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "content/item_catalog.h"
#include "model/game_state.h"
#include "protocol/reference/message_reader.h"
#include "protocol/reference/reference_game_parser.h"

namespace {

// Ground 100..139, borders 200..239, walls 300..339, loose things 400..499, stackables 500..509.
std::unique_ptr<ItemCatalog> make_catalog() {
    std::vector<ItemType> types;
    auto add = [&](int first, int count, uint64_t flags) {
        for (int id = first; id < first + count; id++) {
            ItemType t;
            t.id = id;
            t.flags = flags;
            t.ground_speed = flags & ItemType::GROUND ? 150 : 0;
            types.push_back(t);
        }
    };
    add(100, 40, ItemType::GROUND);
    add(200, 40, ItemType::GROUND_BORDER);
    add(300, 40, ItemType::ON_BOTTOM | ItemType::NOT_WALKABLE);
    add(400, 100, ItemType::PICKUPABLE);
    add(500, 10, ItemType::STACKABLE | ItemType::PICKUPABLE);
    return ItemCatalog::from_types(types);
}

struct Bytes {
    void u8(int v) { data.push_back(uint8_t(v)); }
    void u16(int v) { u8(v & 0xFF), u8(v >> 8); }
    void u32(uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
    void text(const char* s) {
        const size_t size = strlen(s);
        u16(int(size));
        data.insert(data.end(), s, s + size);
    }
    std::vector<uint8_t> data;
};

// One map part centred on (1000, 1000, 7); floors 7 down to 0, thinner higher up.
std::vector<uint8_t> make_map_body() {
    std::mt19937 random(11);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto pick = [&](int first, int count) { return first + int(random() % uint32_t(count)); };
    Bytes out;
    out.u8(100);
    out.u16(1000), out.u16(1000), out.u8(7);
    int skip = -1;  // >= 0 while a tile is open: the empty tiles after it so far
    auto close = [&]() {
        if (skip >= 0) out.u16(0xFF00 | skip);
        skip = -1;
    };
    uint32_t creatures = 0;
    for (int floor = 7; floor >= 0; floor--) {
        const int filled = floor == 7 ? 100 : floor == 6 ? 40 : 5;
        for (int i = 0; i < 19 * 15; i++) {
            if (!chance(filled)) {
                if (skip >= 0 && skip < 255) {
                    skip++;
                } else {
                    close();
                    skip = 0;
                }
                continue;
            }
            close();
            out.u16(pick(100, 40));
            if (chance(30)) out.u16(pick(200, 40));
            if (chance(20)) out.u16(pick(300, 40));
            if (floor == 7 && chance(10)) {
                if (chance(30)) {
                    out.u16(pick(500, 10)), out.u32(1 + random() % 100);
                } else {
                    out.u16(pick(400, 100));
                }
            }
            if (floor == 7 && creatures < 12 && chance(5)) {
                out.u16(97), out.u32(0), out.u32(0x40000000u + creatures++);
                out.text("marsh strider");
                out.u8(100), out.u8(2), out.u16(64);
                for (int c = 0; c < 7; c++) out.u8(c);
                out.u8(0), out.u8(0), out.u16(200), out.u8(0), out.u8(0);
            }
            skip = 0;
        }
    }
    close();
    return out.data;
}

struct World {
    World() : catalog(make_catalog()), body(make_map_body()) {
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
