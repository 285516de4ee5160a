/*
 * Decodes the game server's descriptions of map contents, from single items and creatures to whole
 * blocks of floors. Control runs from read_map_area, which picks the floors, to read_floors, which
 * walks their squares, to read_tile, which reads one stack and hands the longer records to
 * read_creature and read_item. The readers share one message with one position and one error mark,
 * so the order of reads is the wire format, and the mark must be checked before a result is kept.
 */
#include "protocol/reference/wire_things.h"

#include <algorithm>
#include <climits>

#include "engine/text.h"
#include "protocol/reference/parser_fields.h"

using engine::Text;

namespace {

// These limits equal the lengths of DIRECTIONS, SKULLS and SHIELDS in ReferenceCodes, so a code
// let through here is a valid index there.
constexpr int DIRECTION_CODES = 8;
constexpr int SKULL_CODES = 5;
constexpr int SHIELD_CODES = 5;
constexpr int RARITY_CODES = 5;

}  // namespace

ReferenceThingReader::ReferenceThingReader(InputMessage& input, const ItemCatalog& catalog)
    : message(input),
      _catalog(catalog),
      _types(catalog.get_types_by_id()),
      _count_bytes(catalog.get_count_bytes_by_id()) {
}

// Null covers both an id outside the table and a gap inside it, and it comes with an error marked,
// so callers need not add one.
const ItemType* ReferenceThingReader::type_of(int64_t item_id) {
    const ItemType* type = nullptr;
    if (item_id >= 0 && item_id < int64_t(_types.size())) type = _types[size_t(item_id)];
    if (!type) message.mark_error(Text::format("unknown item id %d", item_id));
    return type;
}

Position ReferenceThingReader::read_position() {
    const int x = int(message.get_u16());
    const int y = int(message.get_u16());
    const int z = int(message.get_u8());
    return {x, y, z};
}

std::string ReferenceThingReader::read_creature_name() {
    return format_creature_name(message.get_string());
}

// Capitalises only a letter from a to z at the start or after a space: "dragon lord" becomes
// "Dragon Lord", while "half-orc" becomes "Half-orc".
std::string ReferenceThingReader::format_creature_name(std::string name) {
    for (size_t i = 0; i < name.size(); i++) {
        const bool starts_word = i == 0 || name[i - 1] == ' ';
        if (starts_word && name[i] >= 'a' && name[i] <= 'z') name[i] = char(name[i] - 'a' + 'A');
    }
    return name;
}

// Returns the code even when it is out of range, so a caller must look at has_error before using
// it. With count 5, codes 0 to 4 pass and 5 marks an error.
int ReferenceThingReader::read_code(int count, const char* field) {
    const int code = int(message.get_u8());
    if (!message.has_error() && code >= count) {
        message.mark_error(Text::format("%s code %d", field, code));
    }
    return code;
}

// A negative item_id means the id is still in the message; otherwise the caller has consumed it.
// The optional parts follow in fixed order: a corpse's outfit and direction, rarity, count. Null
// is returned only with an error marked.
ItemPtr ReferenceThingReader::read_item(int64_t item_id) {
    if (item_id < 0) item_id = message.get_u16();
    if (message.has_error()) return nullptr;
    const ItemType* type = type_of(item_id);
    if (!type) return nullptr;
    auto item = std::make_shared<Item>(*type);
    if (type->has(ItemType::PLAYER_CORPSE)) {
        Outfit fallen;
        fallen.look_type = int(message.get_u16());
        fallen.head = int(message.get_u8());
        fallen.body = int(message.get_u8());
        fallen.legs = int(message.get_u8());
        fallen.feet = int(message.get_u8());
        fallen.emblem = int(message.get_u8());
        fallen.wrist = int(message.get_u8());
        fallen.skin = int(message.get_u8());
        const int direction = read_code(DIRECTION_CODES, "direction");
        if (message.has_error()) return nullptr;
        // The ten bytes above are consumed even for look type 0, which just leaves fallen unset;
        // skipping them would shift every later read.
        if (fallen.look_type != 0) {
            item->fallen = fallen;
            item->fallen_direction = Creature::Direction(direction);
        }
    }
    if (type->has(ItemType::RARITY)) {
        const int rarity = read_code(RARITY_CODES, "rarity");
        if (message.has_error()) return nullptr;
        item->rarity = Item::Rarity(rarity);
    }
    const int width = type->count_bytes();
    if (width == 4) {
        const int64_t count = message.get_u32();
        // The wire field is unsigned but the count is kept as an int, so values from 2147483648 up
        // are refused.
        if (!message.has_error() && count > INT_MAX) {
            message.mark_error(Text::format("item count %d too large", count));
        }
        item->count = int(count);
    } else if (width == 1) {
        item->count = int(message.get_u8());
    }
    if (message.has_error()) return nullptr;
    return item;
}

// On success exactly one of creature and item is set; after an error both are null.
WireThing ReferenceThingReader::read_thing() {
    WireThing thing;
    const int64_t id = message.get_u16();
    if (message.has_error()) return thing;
    if (id == 0) {
        message.mark_error("thing id 0");
    } else if (id == CREATURE_NEW || id == CREATURE_KNOWN || id == CREATURE_TURN) {
        auto record = std::make_unique<ReferenceCreatureRecord>(read_creature(int(id)));
        if (!message.has_error()) thing.creature = std::move(record);
    } else {
        thing.item = read_item(id);
    }
    return thing;
}

// The marker, already read, decides the layout: a turn is only id and direction, a new creature
// adds removed_id and a name, a known one has no name. Errors are left on the message for
// read_thing and read_tile to check before they keep the record.
ReferenceCreatureRecord ReferenceThingReader::read_creature(int marker) {
    ReferenceCreatureRecord record;
    if (marker == CREATURE_TURN) {
        record.kind = ReferenceCreatureRecord::Kind::TURN;
        record.id = uint32_t(message.get_u32());
        record.direction = read_code(DIRECTION_CODES, "direction");
        return record;
    }
    if (marker == CREATURE_NEW) {
        record.kind = ReferenceCreatureRecord::Kind::NEW;
        record.removed_id = uint32_t(message.get_u32());
        record.id = uint32_t(message.get_u32());
        record.name = read_creature_name();
    } else {
        record.kind = ReferenceCreatureRecord::Kind::KNOWN;
        record.id = uint32_t(message.get_u32());
    }
    record.health_percent = int(message.get_u8());
    record.direction = read_code(DIRECTION_CODES, "direction");
    record.look = read_look();
    record.light_intensity = int(message.get_u8());
    record.light_color = int(message.get_u8());
    record.speed = int(message.get_u16());
    record.skull = read_code(SKULL_CODES, "skull");
    record.shield = read_code(SHIELD_CODES, "shield");
    return record;
}

// A non-zero look type is followed by seven bytes; 0 is followed by an item id instead, and an
// item id of 0 means invisible.
ReferenceCreatureRecord::Look ReferenceThingReader::read_look() {
    ReferenceCreatureRecord::Look look;
    const int look_type = int(message.get_u16());
    if (look_type != 0) {
        look.outfit.look_type = look_type;
        look.outfit.head = int(message.get_u8());
        look.outfit.body = int(message.get_u8());
        look.outfit.legs = int(message.get_u8());
        look.outfit.feet = int(message.get_u8());
        look.outfit.emblem = int(message.get_u8());
        look.outfit.wrist = int(message.get_u8());
        look.outfit.skin = int(message.get_u8());
        return look;
    }
    const int64_t item_id = message.get_u16();
    if (message.has_error()) return look;
    if (item_id == 0) {
        look.invisible = true;
    } else {
        look.item_look = _catalog.get_type(int(item_id));  // an unknown type is no error
    }
    return look;
}

MappedThing ReferenceThingReader::read_mapped() {
    MappedThing mapped;
    const int x = int(message.get_u16());
    // The first number has two roles: the marker announces a creature id, and any other value is
    // already the x coordinate.
    if (x == BY_CREATURE_ID) {
        mapped.by_creature_id = true;
        mapped.creature_id = uint32_t(message.get_u32());
        return mapped;
    }
    const int y = int(message.get_u16());
    const int z = int(message.get_u8());
    mapped.position = Position(x, y, z);
    mapped.stack_pos = int(message.get_u8());
    return mapped;
}

// Appends one stack to things and returns how many squares to skip after it, or -1 with an error
// marked. pos runs ahead of the message's own position, so it must be written back with seek
// before a message method is used and fetched again after a record is read.
int ReferenceThingReader::read_tile(std::vector<WireThing>& things) {
    if (message.has_error()) return -1;
    // Plain items are taken straight from the bytes; the message's checked reads serve the rest.
    const std::vector<uint8_t>& data = message.get_data();
    const size_t size = data.size();
    size_t pos = size_t(message.get_position());
    for (int read = 0; read < MAX_STACK_READS; read++) {
        if (size - pos < 2) {
            message.seek(int64_t(pos));
            message.peek_u16();  // records the end-of-data error
            return -1;
        }
        // The low byte comes first: 0x34 0x12 gives 0x1234.
        const int id = data[pos] | data[pos + 1] << 8;
        if (id >= TILE_END) {
            message.seek(int64_t(pos + 2));
            return id & SKIP_MASK;
        }
        if (id == CREATURE_NEW || id == CREATURE_KNOWN || id == CREATURE_TURN) {
            message.seek(int64_t(pos + 2));
            auto record = std::make_unique<ReferenceCreatureRecord>(read_creature(id));
            if (message.has_error()) return -1;
            things.push_back(WireThing{nullptr, std::move(record)});
            pos = size_t(message.get_position());
            continue;
        }
        const ItemType* type = size_t(id) < _types.size() ? _types[size_t(id)] : nullptr;
        if (!type) {
            message.seek(int64_t(pos + 2));
            message.mark_error(id == 0 ? std::string("thing id 0")
                                       : Text::format("unknown item id %d", id));
            return -1;
        }
        // read_item handles the corpse and rarity bytes, while the short path below reads only a
        // count. A type with such bytes must match EXTRA_BYTES, or they would be taken for the
        // next thing.
        if (type->flags & EXTRA_BYTES) {
            message.seek(int64_t(pos + 2));
            ItemPtr item = read_item(id);
            if (!item) return -1;
            things.push_back(WireThing{std::move(item), nullptr});
            pos = size_t(message.get_position());
            continue;
        }
        pos += 2;
        const size_t width = _count_bytes[size_t(id)];
        if (size - pos < width) {
            message.seek(int64_t(pos));
            message.get_bytes(int64_t(width));  // records the end-of-data error
            return -1;
        }
        int64_t count = 0;
        // The lowest byte comes first: 0x10 0x27 gives 16 + 39 * 256 = 10000. Width 0 leaves the
        // count at 0. Shifting in 64 bits keeps a high fourth byte from turning the count
        // negative.
        for (size_t k = 0; k < width; k++) count |= int64_t(data[pos + k]) << (8 * k);
        if (count > INT_MAX) {
            message.seek(int64_t(pos + width));
            message.mark_error(Text::format("item count %d too large", count));
            return -1;
        }
        pos += width;
        things.push_back(WireThing{std::make_shared<Item>(*type, int(count)), nullptr});
    }
    // The reads ran out without an end marker, so none is consumed and the next square starts
    // here.
    message.seek(int64_t(pos));
    return 0;
}

// Builds a Tile from at most MAX_THINGS items. Without creatures the entry keeps that tile;
// otherwise the tile serves only the minimap, and the entry keeps the full list, creatures
// included.
void ReferenceThingReader::_add_entry(MapArea& area, const Position& position,
                                      std::vector<WireThing>& things) {
    const bool has_creature = std::any_of(things.begin(), things.end(),
                                          [](const WireThing& t) { return t.creature != nullptr; });
    auto tile = std::make_shared<Tile>(position);
    const size_t items = std::min<size_t>(things.size(), Tile::MAX_THINGS);
    tile->things.reserve(items);
    for (WireThing& thing : things) {
        if (tile->things.size() >= size_t(Tile::MAX_THINGS)) break;
        if (!thing.item) continue;
        // A tile of items only takes them over; a creature tile's list keeps its own.
        if (has_creature) {
            tile->things.emplace_back(thing.item);
        } else {
            tile->things.emplace_back(std::move(thing.item));
        }
    }
    // Has to follow the filling of the tile and precede its move into the entry, which leaves the
    // pointer null.
    area.minimap.add(position, Minimap::entry_of(tile.get()));
    AreaTile entry;
    entry.position = position;
    if (has_creature) {
        entry.things = std::move(things);
    } else {
        entry.tile = std::move(tile);
    }
    area.tiles.push_back(std::move(entry));
    // read_floors reuses this vector and takes a non-empty one for a new stack.
    things.clear();
}

// One index counts squares across all floors, column by column. With width 18 and height 14 a
// floor has 252 squares, so i = 300 is floor index 1 with r = 48, which lies at x + 3 and y + 6
// before the offset is added.
MapArea ReferenceThingReader::read_floors(int x, int y, int width, int height,
                                          std::vector<int> floors, std::vector<int> offsets) {
    MapArea area;
    area.x = x;
    area.y = y;
    area.width = width;
    area.height = height;
    area.floors = std::move(floors);
    area.offsets = std::move(offsets);
    const int64_t per_floor = int64_t(width) * height;
    // Protects the division by per_floor and the indexing of offsets; the area comes back without
    // tiles and nothing is read.
    if (per_floor <= 0 || area.offsets.size() != area.floors.size()) return area;
    const int64_t total = int64_t(area.floors.size()) * per_floor;
    std::vector<WireThing> things;
    bool on_map = true;
    for (int64_t i = 0; i < total;) {
        const int skip = read_tile(things);
        if (skip < 0) break;
        if (!things.empty()) {
            const size_t floor = size_t(i / per_floor);
            const int r = int(i % per_floor);
            const int offset = area.offsets[floor];
            const Position position(x + r / height + offset, y + r % height + offset,
                                    area.floors[floor]);
            on_map = on_map && ParserFields::valid(position);
            _add_entry(area, position, things);
        }
        // A skip of 5 passes five squares and may run on into the next floor.
        i += 1 + skip;
    }
    area.tiles_checked = on_map;
    area.minimap.pack();
    // A layout is made only from a complete read with valid positions; after an error the tiles
    // read so far stay in the area without one.
    if (on_map && !message.has_error()) {
        area.layout = WorldMap::lay_out(area.x, area.y, area.width, area.height, area.floors,
                                        area.offsets, area.tiles.begin(), area.tiles.end());
    }
    return area;
}

// From SEA_FLOOR upwards the floors run from SEA_FLOOR to 0; deeper down they span
// UNDERGROUND_RANGE to either side of z, cut off at MAX_FLOOR. Each offset is z minus the floor,
// so with z = 5 floor 3 is shifted by 2.
MapArea ReferenceThingReader::read_map_area(int x, int y, int z, int width, int height) {
    std::vector<int> floors;
    std::vector<int> offsets;
    if (z > MAX_FLOOR) {
        message.mark_error(Text::format("floor %d above %d", z, MAX_FLOOR));
    } else if (z <= SEA_FLOOR) {
        for (int floor = SEA_FLOOR; floor >= 0; floor--) {
            floors.push_back(floor);
            offsets.push_back(z - floor);
        }
    } else {
        const int top = std::min(z + UNDERGROUND_RANGE, MAX_FLOOR);
        for (int floor = z - UNDERGROUND_RANGE; floor <= top; floor++) {
            floors.push_back(floor);
            offsets.push_back(z - floor);
        }
    }
    // Catches an error marked before the call as well as the floor error above; the area then has
    // its frame but no floors.
    if (message.has_error()) {
        MapArea area;
        area.x = x;
        area.y = y;
        area.width = width;
        area.height = height;
        return area;
    }
    return read_floors(x, y, width, height, std::move(floors), std::move(offsets));
}
