#pragma once
// What the client knows about one kind of item: its id, a word of flags and a few values. Item
// types are made by the item catalog and never change once it has loaded; everything else holds
// them as `const ItemType*`, valid for the catalog's life.

#include <array>
#include <cstdint>
#include <string_view>

#include "model/local_player_base.h"

class ItemType {
public:
    // Bit n has the value 2 to the power n; FLAG_KEYS[n] is its key in the item tables.
    enum Flag : uint64_t {
        GROUND = 1ull << 0,
        GROUND_BORDER = 1ull << 1,
        ON_BOTTOM = 1ull << 2,
        ON_TOP = 1ull << 3,
        CONTAINER = 1ull << 4,
        STACKABLE = 1ull << 5,
        FORCE_USE = 1ull << 6,
        MULTI_USE = 1ull << 7,
        WRITABLE = 1ull << 8,
        WRITABLE_ONCE = 1ull << 9,
        FLUID_CONTAINER = 1ull << 10,
        SPLASH = 1ull << 11,
        NOT_WALKABLE = 1ull << 12,
        NOT_MOVEABLE = 1ull << 13,
        BLOCK_PROJECTILE = 1ull << 14,
        NOT_PATHABLE = 1ull << 15,
        PICKUPABLE = 1ull << 16,
        HANGABLE = 1ull << 17,
        HOOK_SOUTH = 1ull << 18,
        HOOK_EAST = 1ull << 19,
        ROTATEABLE = 1ull << 20,
        LIGHT = 1ull << 21,
        DONT_HIDE = 1ull << 22,
        FLOOR_CHANGE = 1ull << 23,
        ELEVATION = 1ull << 24,
        LYING_CORPSE = 1ull << 25,
        MINIMAP_COLOR = 1ull << 26,
        FULL_GROUND = 1ull << 27,
        IGNORE_LOOK = 1ull << 28,
        CLOTH = 1ull << 29,
        TWO_HANDED = 1ull << 30,
        DEPOT = 1ull << 31,
        PLAYER_CORPSE = 1ull << 32,
        RARITY = 1ull << 33,
        RUNE = 1ull << 34,
        POTION = 1ull << 35,
        HEALING_RUNE = 1ull << 36,
    };
    static constexpr int FLAG_COUNT = 37;
    static constexpr std::array<std::string_view, FLAG_COUNT> FLAG_KEYS = {
        "ground",          "ground_border", "on_bottom",     "on_top",       "container",
        "stackable",       "force_use",     "multi_use",     "writable",     "writable_once",
        "fluid_container", "splash",        "not_walkable",  "not_moveable", "block_projectile",
        "not_pathable",    "pickupable",    "hangable",      "hook_south",   "hook_east",
        "rotateable",      "light",         "dont_hide",     "floor_change", "elevation",
        "lying_corpse",    "minimap_color", "full_ground",   "ignore_look",  "cloth",
        "two_handed",      "depot",         "player_corpse", "rarity",       "rune",
        "potion",          "healing_rune",
    };

    static constexpr int NO_TERRAIN = 0;        // minimap_terrain of a type without a class
    static constexpr int FIRST_CLOTH_SLOT = 1;  // cloth_slot of the head

    struct Pair {
        int x = 0;
        int y = 0;
        constexpr bool operator==(const Pair&) const = default;
    };

    int id = 0;                        // the item type id, 0 to 65535
    uint64_t flags = 0;                // Flag bits
    int ground_speed = 0;              // step speed of a ground
    int max_text_length = 0;           // carried
    int light_intensity = 0;           // with LIGHT; 0 gives no light
    int light_color = 0;               // a byte of the 216-colour cube
    int elevation = 0;                 // picture lift in world px of things standing on it
    int minimap_color = 0;             // the colour code the minimap terrain tables classify
    int minimap_terrain = NO_TERRAIN;  // terrain class: index in the terrain list plus one
    int cloth_slot = 0;                // LocalPlayer::Slot plus one; 0 for none
    Pair size = {1, 1};                // picture size in tiles (width, height)
    Pair displacement = {0, 0};        // picture offset in world px, subtracted from its corner

    bool has(Flag flag) const { return (flags & flag) != 0; }
    // The worn slot; meaningful only when cloth_slot is 1 to 12.
    LocalPlayerBase::Slot worn_slot() const {
        return LocalPlayerBase::Slot(cloth_slot - FIRST_CLOTH_SLOT);
    }
    // The width of a wire item's count: 4 for stackables, 1 for fluids and splashes, else 0.
    int count_bytes() const {
        if (has(STACKABLE)) return 4;
        if (has(FLUID_CONTAINER) || has(SPLASH)) return 1;
        return 0;
    }
    // The flag of a key of the item tables; 0 when the key names none (keys are lower case).
    static uint64_t flag_of_key(std::string_view key) {
        for (int i = 0; i < FLAG_COUNT; i++) {
            if (FLAG_KEYS[size_t(i)] == key) return uint64_t(1) << i;
        }
        return 0;
    }
};
