/*
 * Offers a small set of item types with distinct ids, and builders that turn them into items,
 * creatures and tiles. An item reaches its type through a pointer, so the WorldTypes object is
 * kept alive longer than the things built from it.
 */
#pragma once
// Small item types and builders for the map, walk and search tests.

#include <memory>
#include <ostream>
#include <vector>

#include "content/item_type.h"
#include "model/creature.h"
#include "model/item.h"
#include "model/tile.h"

struct WorldTypes {
    // Ground speed and terrain default to 0, so only the types that need them name them.
    static ItemType make(int id, uint64_t flags, int ground_speed = 0, int terrain = 0) {
        ItemType t;
        t.id = id;
        t.flags = flags;
        t.ground_speed = ground_speed;
        t.minimap_terrain = terrain;
        return t;
    }
    ItemType ground = make(100, ItemType::GROUND, 150, 1);
    ItemType slow_ground = make(101, ItemType::GROUND, 300, 1);
    ItemType border = make(110, ItemType::GROUND_BORDER);
    ItemType bottom = make(120, ItemType::ON_BOTTOM);
    ItemType top = make(130, ItemType::ON_TOP);
    ItemType common = make(140, 0);
    ItemType fixed = make(141, ItemType::NOT_MOVEABLE);
    ItemType splash = make(150, ItemType::SPLASH);
    ItemType wall = make(160,
                         ItemType::ON_BOTTOM | ItemType::NOT_WALKABLE | ItemType::BLOCK_PROJECTILE |
                             ItemType::NOT_PATHABLE,
                         0, 2);
    ItemType thicket = make(170, ItemType::NOT_PATHABLE);  // walkable, but avoided by searches
};

inline ItemPtr item_of(const ItemType& type, int count = 0) {
    return std::make_shared<Item>(type, count);
}

inline CreaturePtr creature_of(uint32_t id, Creature::Kind kind = Creature::Kind::MONSTER) {
    // Health is set to 100 because a creature without health counts as dead.
    auto c = std::make_shared<Creature>(id);
    c->kind = kind;
    c->health_percent = 100;
    return c;
}

// Readable test output for a thing.
inline void PrintTo(const Thing& thing, std::ostream* os) {
    // The address is printed for items so that two items of one type can be told apart in a
    // failure message.
    if (thing.creature) {
        *os << "creature " << thing.creature->id;
    } else if (thing.item) {
        *os << "item of type " << thing.item->type->id << " at " << thing.item.get();
    } else {
        *os << "nothing";
    }
}

// A tile holding the given things bottom first, put directly into the stack.
inline TilePtr tile_of(Position p, std::vector<Thing> things) {
    auto tile = std::make_shared<Tile>(p);
    // Skips the tile's own add_thing, so nothing is reordered or pushed out: the caller's order is
    // the stack.
    tile->things = std::move(things);
    return tile;
}
