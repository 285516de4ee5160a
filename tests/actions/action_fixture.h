/*
 * Builds a GameState in memory that a test fills before it runs an action. `ActionTypes::all`
 * supplies the item types, `ActionWorld` makes the catalog from them, and its helpers create items
 * from that catalog and write them straight into `state`, the same state the protocol points to.
 */
#pragma once
// A small world for the action tests: a 15 by 15 field of ground around (100, 100, 7), the
// character (creature 5, speed 220: 710 ms a straight step) standing in its middle, a recording
// protocol, a fake clock and a catalog of the few item types the actions care about.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/item_catalog.h"
#include "engine/clock.h"
#include "model/game_state.h"
#include "recording_protocol.h"

// The ids matter only within these tests. A new id also needs an entry in `all`, or
// `ActionWorld::item` finds no type for it.
struct ActionTypes {
    enum Id : int {
        GROUND = 100,
        WALL = 160,
        STAIRS = 170,
        BOX = 180,  // elevation
        BACKPACK = 300,
        BAG = 301,
        SWORD = 310,
        SECOND_SWORD = 311,
        SHIELD = 320,
        GREAT_AXE = 330,
        RING = 340,
        COINS = 400,
        RUNE = 410,
        POTION = 420,
        FOOD = 430,
        CHEST = 500,
        LOCKER = 510,
        CORPSE = 520,
    };
    static ItemType make(int id, uint64_t flags, int cloth_slot = 0, int ground_speed = 0) {
        ItemType t;
        t.id = id;
        t.flags = flags;
        t.cloth_slot = cloth_slot;
        t.ground_speed = ground_speed;
        return t;
    }
    // `cloth_slot` holds the slot's wire code, not the enum's own value, hence the conversion.
    static int slot_code(LocalPlayerBase::Slot s) { return LocalPlayerBase::wire_code_of(s); }
    static std::vector<ItemType> all() {
        using F = ItemType;
        using S = LocalPlayerBase::Slot;
        // Wearable types need both flags. BAG has no CLOTH and no slot, which sets it apart from
        // BACKPACK; the two swords and the axe share the left hand's code.
        const uint64_t wear = F::CLOTH | F::PICKUPABLE;
        return {
            make(GROUND, F::GROUND, 0, 150),
            make(WALL, F::ON_BOTTOM | F::NOT_WALKABLE | F::NOT_PATHABLE | F::BLOCK_PROJECTILE),
            make(STAIRS, F::ON_BOTTOM | F::FLOOR_CHANGE),
            make(BOX, F::ELEVATION),
            make(BACKPACK, F::CONTAINER | wear, slot_code(S::BACKPACK)),
            make(BAG, F::CONTAINER | F::PICKUPABLE),
            make(SWORD, wear, slot_code(S::LEFT_HAND)),
            make(SECOND_SWORD, wear, slot_code(S::LEFT_HAND)),
            make(SHIELD, wear, slot_code(S::RIGHT_HAND)),
            make(GREAT_AXE, wear | F::TWO_HANDED, slot_code(S::LEFT_HAND)),
            make(RING, wear, slot_code(S::RING)),
            make(COINS, F::STACKABLE | F::PICKUPABLE),
            make(RUNE, F::STACKABLE | F::PICKUPABLE | F::MULTI_USE | F::RUNE),
            make(POTION, F::FLUID_CONTAINER | F::PICKUPABLE),
            make(FOOD, F::PICKUPABLE),
            make(CHEST, F::CONTAINER | F::NOT_MOVEABLE),
            make(LOCKER, F::CONTAINER | F::NOT_MOVEABLE | F::DEPOT),
            make(CORPSE, F::CONTAINER | F::LYING_CORPSE),
        };
    }
};

inline constexpr Position HOME{100, 100, 7};  // where the character stands

struct ActionWorld {
    static constexpr uint32_t OWN_ID = 5;

    ActionWorld() : catalog(ItemCatalog::from_types(ActionTypes::all())), protocol(&state) {
        // From 93 to 107 is 15 tiles each way, 7 on either side of HOME. Beyond them there is no
        // ground unless a test adds it.
        for (int x = 93; x <= 107; x++) {
            for (int y = 93; y <= 107; y++) state.add_thing({x, y, 7}, item(ActionTypes::GROUND));
        }
        state.player.id = OWN_ID;
        own = state.get_or_add_creature(OWN_ID);
        own->kind = Creature::Kind::PLAYER;
        own->name = "Hedda";
        own->health_percent = 100;
        own->speed = 220;
        state.add_thing(HOME, own);
    }

    ItemPtr item(int id, int count = 0) const {
        const ItemType* type = catalog->get_type(id);
        EXPECT_NE(type, nullptr) << id;
        return std::make_shared<Item>(*type, count);
    }
    // An id already in the state is reused: its kind, name, health and speed are overwritten
    // rather than a second creature made.
    CreaturePtr add_creature(uint32_t id, Position p, Creature::Kind kind, std::string name = "") {
        CreaturePtr c = state.get_or_add_creature(id);
        c->kind = kind;
        c->name = std::move(name);
        c->health_percent = 100;
        c->speed = 200;
        state.add_thing(p, c);
        return c;
    }
    // Opens a container window with the given items, cell 0 first.
    ItemContainer& open(int id, int opened_type, int capacity, std::vector<ItemPtr> items,
                        bool has_parent = false) {
        // Opening an id again destroys the container held there, so a reference returned earlier
        // for that id must no longer be used.
        state.containers[id] = std::make_unique<ItemContainer>(id, item(opened_type), "box",
                                                               capacity, has_parent, items);
        return *state.containers[id];
    }
    void wear(LocalPlayerBase::Slot slot, int id, int count = 0) {
        // This helper does not compare the type's `cloth_slot` with `slot`; the test chooses a
        // fitting pair.
        state.player.set_inventory_item(slot, item(id, count));
    }
    void put(Position p, ItemPtr thing) { state.add_thing(p, std::move(thing)); }

    // The order of these members matters: `state` is constructed before `protocol`, which takes
    // its address, and is destroyed after it.
    std::unique_ptr<ItemCatalog> catalog;
    GameState state;
    RecordingProtocol protocol;
    engine::FakeClock clock;
    CreaturePtr own;
};
