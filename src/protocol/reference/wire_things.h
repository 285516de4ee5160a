#pragma once
// The records many incoming message parts share: positions, items, creature records and looks,
// references to a thing on the map, tiles and whole map areas. ReferenceThingReader reads them
// from one InputMessage with the item catalog, read-only; it builds new objects and touches no
// model state, so it runs on the main thread or on a decoding worker alike. Every failure is the
// message's first error (the read position then sits at the end, later reads give zeros), and
// every loop is bounded by the bytes left, so no input can make it read outside the message,
// loop for ever or grow without bound.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/item_catalog.h"
#include "model/item.h"
#include "model/minimap.h"
#include "model/outfit.h"
#include "model/position.h"
#include "model/tile.h"
#include "model/world_map.h"
#include "net/input_message.h"

// A creature as the server describes it; the main thread makes the model's Creature of it.
struct ReferenceCreatureRecord {
    enum class Kind : uint8_t { NEW, KNOWN, TURN };

    struct Look {
        bool invisible = false;
        const ItemType* item_look = nullptr;  // shown as this item; null: none
        Outfit outfit;                        // look type 0, colours 0, skin 1 until read
    };

    Kind kind = Kind::KNOWN;
    uint32_t id = 0;
    uint32_t removed_id = 0;  // NEW only: the creature to forget; equal to id: nobody
    std::string name;         // NEW only, formatted
    int health_percent = 0;
    int direction = 0;  // raw code 0 to 7, an index into ReferenceCodes::DIRECTIONS
    Look look;
    int light_intensity = 0;
    int light_color = 0;
    int speed = 0;
    int skull = 0;   // raw code 0 to 4, an index into ReferenceCodes::SKULLS
    int shield = 0;  // raw code 0 to 4, an index into ReferenceCodes::SHIELDS
};

// A thing read from the wire: exactly one of the two is set.
struct WireThing {
    ItemPtr item;
    std::unique_ptr<ReferenceCreatureRecord> creature;

    bool is_item() const { return item != nullptr; }
    bool is_creature() const { return creature != nullptr; }
};

// A reference to a thing on the map: a position and stack position, or a creature id.
struct MappedThing {
    bool by_creature_id = false;
    Position position;
    int stack_pos = 0;
    uint32_t creature_id = 0;
};

// One non-empty tile of a map area, at `position`. A tile of items only comes ready (`tile`, at
// that position, at most Tile::MAX_THINGS items in wire order); a tile holding a creature record
// comes as all its things in wire order, not capped (`tile` null).
struct AreaTile {
    TilePtr tile;
    Position position;
    std::vector<WireThing> things;
};

// A decoded stretch of map.
struct MapArea {
    int x = 0;  // north-west corner on the centre's floor
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<int> floors;   // z values in wire order
    std::vector<int> offsets;  // per floor, added to both x and y of its tiles
    std::vector<AreaTile> tiles;
    Minimap::Writes minimap;  // one write per non-empty tile, from its first ten items
    // The reader found every entry's position on the map (and built each ready tile as above),
    // so that the main thread need not look at the tiles again.
    bool tiles_checked = false;
    // The ready tiles laid out by chunk (shared with `tiles`, which stays as read), made beside
    // the checks above; not ready when the area cannot be laid out.
    WorldMap::AreaLayout layout;
};

class ReferenceThingReader {
public:
    static constexpr int CREATURE_NEW = 97;
    static constexpr int CREATURE_KNOWN = 98;
    static constexpr int CREATURE_TURN = 99;
    static constexpr int TILE_END = 0xFF00;
    static constexpr int SKIP_MASK = 0xFF;
    static constexpr int MAX_STACK_READS = 256;
    static constexpr uint64_t EXTRA_BYTES = ItemType::PLAYER_CORPSE | ItemType::RARITY;
    static constexpr int SEA_FLOOR = 7;
    static constexpr int UNDERGROUND_FLOOR = 8;
    static constexpr int UNDERGROUND_RANGE = 2;
    static constexpr int MAX_FLOOR = 15;
    static constexpr int BY_CREATURE_ID = 65535;

    ReferenceThingReader(InputMessage& input, const ItemCatalog& catalog);

    InputMessage& message;  // the message readers read plain fields through it

    const ItemType* type_of(int64_t item_id);                   // none after "unknown item id %d"
    Position read_position();                                   // u16 x, u16 y, u8 z
    std::string read_creature_name();                           // a string, formatted
    static std::string format_creature_name(std::string name);  // word starts a-z upper-cased
    ItemPtr read_item(int64_t item_id = -1);  // an id of 0 or more was read already
    WireThing read_thing();                   // an item or a creature record; empty on error
    ReferenceCreatureRecord read_creature(int marker);  // after the marker
    ReferenceCreatureRecord::Look read_look();
    MappedThing read_mapped();                      // 6 bytes either way
    int read_code(int count, const char* field);    // one u8; not below count: "%s code %d"
    int read_tile(std::vector<WireThing>& things);  // the skip 0 to 255, or -1 after an error
    MapArea read_map_area(int x, int y, int z, int width, int height);
    MapArea read_floors(int x, int y, int width, int height, std::vector<int> floors,
                        std::vector<int> offsets);

private:
    void _add_entry(MapArea& area, const Position& position, std::vector<WireThing>& things);

    const ItemCatalog& _catalog;
    const std::vector<const ItemType*>& _types;
    const std::vector<uint8_t>& _count_bytes;
};
