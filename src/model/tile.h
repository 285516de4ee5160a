#pragma once
// One map square: its position and the stack of things on it, items and creatures, bottom first
// (the index is the thing's stack position). It decides where a new thing goes in the stack,
// which thing a look, use, move or use-with request refers to, and answers what walking, path
// search, line of sight and the minimap ask of a square. At most MAX_THINGS things are kept.
//
// Tiles are shared as TilePtr (atomic counts): the decoder builds tiles on worker tasks and hands
// them over whole; the map keeps a tile it took both in its described-before record and in the
// list handed to a worker to be let go, so the last owner, on whichever thread, frees it. Workers
// only build or drop tiles; only the main thread changes a tile that is in the map.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/creature.h"
#include "model/item.h"
#include "model/position.h"

// One thing of a stack: an item or a creature (exactly one of the two is set).
struct Thing {
    ItemPtr item;
    CreaturePtr creature;

    Thing() = default;
    Thing(ItemPtr i) : item(std::move(i)) {}          // NOLINT: implicit by design
    Thing(CreaturePtr c) : creature(std::move(c)) {}  // NOLINT: implicit by design

    bool is_item() const { return item != nullptr; }
    bool is_creature() const { return creature != nullptr; }
    explicit operator bool() const { return item || creature; }
    bool operator==(const Thing& o) const { return item == o.item && creature == o.creature; }
    bool has(ItemType::Flag flag) const { return item && item->type->has(flag); }  // items only
};

class Tile {
public:
    static constexpr int MAX_THINGS = 10;
    static constexpr int MAX_DRAW_ELEVATION = 24;
    static constexpr int TOP_GROUND_DIMENSION = 4;  // width plus height of a top ground picture
    static constexpr int AUTO_STACK_POS = -1;       // the place is found by priority

    enum class Priority : uint8_t { GROUND, GROUND_BORDER, ON_BOTTOM, ON_TOP, CREATURE, COMMON };

    explicit Tile(Position tile_position) : position(tile_position) {}

    const Position position;
    std::vector<Thing> things;  // index 0 is the bottom; a described tile is filled directly

    static Priority priority_of(const Thing& thing);
    static bool is_common(const ItemType& item_type);  // none of the four lower-layer flags

    // Stack operations.
    Thing add_thing(Thing thing, int stack_pos = AUTO_STACK_POS);  // gives the dropped thing
    Thing get_thing(int stack_pos) const;                          // nothing outside the stack
    Thing remove_at(int stack_pos);                // nothing (and no change) outside the stack
    int index_of(const Thing& thing) const;        // by identity, or -1
    int index_of(const Creature* creature) const;  // by identity, or -1
    bool same_things(const Tile& other) const;     // equal stacks (see the rule in the source)

    // Top-thing rules: the thing a request refers to; nothing for an empty tile.
    Thing top_creature(uint32_t own_id) const;  // the first creature that is not the own one
    Thing top_look_thing() const;
    Thing top_use_thing() const;
    Thing top_move_thing() const;
    Thing top_multi_use_thing(uint32_t own_id) const;

    // Predicates.
    bool has_ground() const;  // the bottom thing is a ground item
    bool is_full_ground() const;
    bool has_top_ground() const;
    bool is_walkable(bool ignore_creatures = false) const;
    bool is_pathable() const;
    bool is_look_possible() const;  // no item blocks projectiles
    bool limits_floors_view(bool free_view) const;
    int elevation() const;       // items with ELEVATION
    int draw_elevation() const;  // summed type elevations, capped at MAX_DRAW_ELEVATION
    bool has_floor_change() const;
    int minimap_terrain_byte() const;  // terrain class of the topmost thing that has one, or 255

private:
    bool _any(ItemType::Flag flag) const;
};

using TilePtr = std::shared_ptr<Tile>;
