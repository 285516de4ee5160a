// Decoding a full map description: the whole 19 x 15 view on the eight surface floors with
// realistic stacks and a dozen creatures. Reports messages per second and the decoding speed in
// MB/s, beside a plain copy of the same bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "content/item_catalog.h"
#include "protocol/reference/message_reader.h"

namespace {

// Ground 100..139, borders 200..239, walls 300..339, common things 400..499, stackables
// 500..509, fluids 600..604, corpses 700..704.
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
    add(600, 5, ItemType::FLUID_CONTAINER);
    add(700, 5, ItemType::PLAYER_CORPSE);
    return ItemCatalog::from_types(types);
}

class Writer {
public:
    void u8(int v) { bytes.push_back(uint8_t(v)); }
    void u16(int v) { u8(v & 0xFF), u8(v >> 8); }
    void u32(uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
    void str(const char* s) {
        const size_t n = strlen(s);
        u16(int(n));
        bytes.insert(bytes.end(), s, s + n);
    }
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> make_map() {
    std::mt19937 random(7);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto pick = [&](int first, int count) { return first + int(random() % uint32_t(count)); };
    Writer w;
    w.u8(100);
    w.u16(1000), w.u16(1000), w.u8(7);
    int pending_skip = -1;  // a tile is open when 0 or more: empty tiles after it so far
    auto close_tile = [&]() {
        if (pending_skip >= 0) w.u16(0xFF00 | pending_skip);
        pending_skip = -1;
    };
    int creatures = 0;
    for (int floor = 7; floor >= 0; floor--) {
        const int filled = floor == 7 ? 100 : floor == 6 ? 40 : 5;
        for (int i = 0; i < 19 * 15; i++) {
            if (!chance(filled)) {
                if (pending_skip >= 0 && pending_skip < 255) {
                    pending_skip++;
                } else {
                    close_tile();
                    pending_skip = 0;  // an empty tile of its own, ended by the next marker
                }
                continue;
            }
            close_tile();
            w.u16(pick(100, 40));
            if (chance(30)) w.u16(pick(200, 40));
            if (chance(20)) w.u16(pick(300, 40));
            if (floor == 7 && chance(10)) {
                const int things = 1 + int(random() % 3);
                for (int k = 0; k < things; k++) {
                    if (chance(30)) {
                        w.u16(pick(500, 10)), w.u32(1 + random() % 100);
                    } else if (chance(10)) {
                        w.u16(pick(600, 5)), w.u8(int(random() % 10));
                    } else if (chance(5)) {
                        w.u16(pick(700, 5)), w.u16(128);
                        for (int c = 0; c < 7; c++) w.u8(c);
                        w.u8(2);
                    } else {
                        w.u16(pick(400, 100));
                    }
                }
            }
            if (floor == 7 && creatures < 12 && chance(5)) {
                w.u16(97), w.u32(0), w.u32(0x40000000u + uint32_t(creatures++));
                w.str("swamp lurker");
                w.u8(100), w.u8(2), w.u16(64);
                for (int c = 0; c < 7; c++) w.u8(c);
                w.u8(0), w.u8(0), w.u16(200), w.u8(0), w.u8(0);
            }
            pending_skip = 0;
        }
    }
    close_tile();
    return w.bytes;
}

struct Fixture {
    std::unique_ptr<ItemCatalog> catalog = make_catalog();
    std::vector<uint8_t> map = make_map();
};

const Fixture& fixture() {
    static const Fixture FIXTURE;
    return FIXTURE;
}

void BM_DecodeMap(benchmark::State& state) {
    const Fixture& f = fixture();
    size_t tiles = 0;
    for (auto _ : state) {
        ReferenceMessageReader::DecodeContext context;
        ReferenceMessageReader::Decoded decoded =
            ReferenceMessageReader::read(f.map, *f.catalog, context);
        if (!decoded.problem.empty() || decoded.ops.size() != 1) {
            state.SkipWithError(decoded.problem.c_str());
            break;
        }
        tiles = (*decoded.ops[0].get<MapAreaPtr>(2))->tiles.size();
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));  // messages
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.map.size()));
    state.counters["body_bytes"] = double(f.map.size());
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_DecodeMap);

void BM_CopyMapBytes(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<uint8_t> target(f.map.size());
    for (auto _ : state) {
        std::memcpy(target.data(), f.map.data(), f.map.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.map.size()));
}
BENCHMARK(BM_CopyMapBytes);

}  // namespace
