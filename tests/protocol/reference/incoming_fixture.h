#pragma once
// Small fixtures for the message reader's tests: a catalog of a dozen item types, a byte builder
// for payloads, and a compact text form of decoded op arrays so that tables of cases can state
// what a payload must give.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/item_catalog.h"
#include "engine/text.h"
#include "protocol/reference/message_reader.h"

namespace incoming_fixture {

// Item type ids of the fixture catalog.
enum : int {
    LOW_PLAIN = 97,  // an ordinary item type whose id is a creature marker on tiles
    GRASS = 100,     // ground
    BORDER = 101,    // ground border
    WALL = 102,      // on bottom, not walkable
    ARCH = 103,      // on top
    COINS = 104,     // stackable
    FLASK = 105,     // fluid container
    PUDDLE = 106,    // splash
    BODY = 107,      // player corpse
    BLADE = 108,     // rarity
    SATCHEL = 109,   // container
    CLOAK = 110,     // cloth
    RELIC = 111,     // player corpse, rarity and stackable
};

inline std::unique_ptr<ItemCatalog> catalog() {
    auto type = [](int id, uint64_t flags) {
        ItemType t;
        t.id = id;
        t.flags = flags;
        t.ground_speed = flags & ItemType::GROUND ? 150 : 0;
        return t;
    };
    return ItemCatalog::from_types({
        type(LOW_PLAIN, 0),
        type(98, 0),
        type(GRASS, ItemType::GROUND),
        type(BORDER, ItemType::GROUND_BORDER),
        type(WALL, ItemType::ON_BOTTOM | ItemType::NOT_WALKABLE),
        type(ARCH, ItemType::ON_TOP),
        type(COINS, ItemType::STACKABLE | ItemType::PICKUPABLE),
        type(FLASK, ItemType::FLUID_CONTAINER),
        type(PUDDLE, ItemType::SPLASH),
        type(BODY, ItemType::PLAYER_CORPSE),
        type(BLADE, ItemType::RARITY | ItemType::PICKUPABLE),
        type(SATCHEL, ItemType::CONTAINER),
        type(CLOAK, ItemType::CLOTH),
        type(RELIC, ItemType::PLAYER_CORPSE | ItemType::RARITY | ItemType::STACKABLE),
    });
}

// Builds a payload.
class Bytes {
public:
    Bytes& u8(int64_t v) {
        _b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(int64_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(int64_t v) { return u16(v).u16(v >> 16); }
    Bytes& str(std::string_view s) {
        u16(int64_t(s.size()));
        _b.insert(_b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& pos(int x, int y, int z) { return u16(x).u16(y).u8(z); }
    Bytes& end_tile(int skip = 0) { return u16(0xFF00 | skip); }
    Bytes& outfit(int look_type) {
        return u16(look_type).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7);
    }
    // A known creature record after its marker: health 100, direction 2, outfit 128.
    Bytes& known(uint32_t id) {
        return u16(98).u32(id).u8(100).u8(2).outfit(128).u8(0).u8(0).u16(220).u8(0).u8(0);
    }
    Bytes& raw(const std::vector<uint8_t>& bytes) {
        _b.insert(_b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const std::vector<uint8_t>& get() const { return _b; }
    operator std::vector<uint8_t>() const { return _b; }  // NOLINT: implicit by design

private:
    std::vector<uint8_t> _b;
};

std::string render(const IncomingOp& op);
std::string render(const ReferenceMessageReader::Decoded& decoded);  // ops, then " ! problem"

// A payload and the compact text that decoding it on a fresh context gives.
struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    const char* expected;
};
void check(const std::vector<Case>& cases);  // expects each case's text, naming the case

// Decodes a payload on a context (a fresh unknown one when none is given).
ReferenceMessageReader::Decoded decode(const std::vector<uint8_t>& payload,
                                       ReferenceMessageReader::DecodeContext* context = nullptr);

}  // namespace incoming_fixture
