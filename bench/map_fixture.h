// The map benchmarks' shared fixture: a small item catalog and a generated full map description
// (the whole 19 x 15 view on floors 7 down to 0 around (1000, 1000, 7), with realistic stacks and
// a dozen creatures). The same seed and style always give the same bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "content/item_catalog.h"

namespace map_fixture {

// Ground 100..139, borders 200..239, walls 300..339, loose things 400..499, stackables
// 500..509, fluids 600..604, corpses 700..704.
inline std::unique_ptr<ItemCatalog> catalog() {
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

// Little-endian message bytes, as the server writes them.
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

// What the loose things on the ground floor look like.
enum class Stacks {
    MIXED,   // one to three things each: stackables, fluids, corpses and plain things
    SINGLE,  // one thing each: a stackable or a plain thing
};

struct MapStyle {
    Stacks stacks = Stacks::MIXED;
    const char* creature_name = "swamp lurker";
};

// One map description message (opcode, centre, then the tiles of floors 7 down to 0, thinner
// higher up).
inline std::vector<uint8_t> map_body(uint32_t seed, const MapStyle& style = {}) {
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto pick = [&](int first, int count) { return first + int(random() % uint32_t(count)); };
    auto loose_thing = [&](Writer& w) {
        if (chance(30)) {
            w.u16(pick(500, 10)), w.u32(1 + random() % 100);
        } else if (style.stacks == Stacks::MIXED && chance(10)) {
            w.u16(pick(600, 5)), w.u8(int(random() % 10));
        } else if (style.stacks == Stacks::MIXED && chance(5)) {
            w.u16(pick(700, 5)), w.u16(128);
            for (int c = 0; c < 7; c++) w.u8(c);
            w.u8(2);
        } else {
            w.u16(pick(400, 100));
        }
    };
    Writer w;
    w.u8(100);
    w.u16(1000), w.u16(1000), w.u8(7);
    int pending_skip = -1;  // a tile is open when 0 or more: empty tiles after it so far
    auto close_tile = [&]() {
        if (pending_skip >= 0) w.u16(0xFF00 | pending_skip);
        pending_skip = -1;
    };
    uint32_t creatures = 0;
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
                const int things = style.stacks == Stacks::MIXED ? 1 + int(random() % 3) : 1;
                for (int k = 0; k < things; k++) loose_thing(w);
            }
            if (floor == 7 && creatures < 12 && chance(5)) {
                w.u16(97), w.u32(0), w.u32(0x40000000u + creatures++);
                w.str(style.creature_name);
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

}  // namespace map_fixture
