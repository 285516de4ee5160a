#pragma once
// The enumerations of the local player's class: inventory slots, skills and the condition bits.
// `LocalPlayer` derives from this base, so they read `LocalPlayer::Slot`, `LocalPlayer::Skill`
// and `LocalPlayer::POISONED`; item types and creatures use them without the player's class.

#include <cstdint>

struct LocalPlayerBase {
    // Where an item is worn. The wire code and an item type's cloth slot are the ordinal plus one.
    enum class Slot : uint8_t {
        HEAD,
        NECKLACE,
        BACKPACK,
        ARMOR,
        RIGHT_HAND,
        LEFT_HAND,
        LEGS,
        FEET,
        RING,
        AMMO,
        GLOVES,
        CAPE,
    };
    static constexpr int SLOT_COUNT = 12;

    // The index into the skill lists.
    enum class Skill : uint8_t { FIST, CLUB, SWORD, AXE, DISTANCE, SHIELDING, FISHING };
    static constexpr int SKILL_COUNT = 7;

    // Bits of the conditions word, the same bits as the server's conditions byte.
    enum Condition : int {
        POISONED = 1,
        BURNING = 2,
        ELECTRIFIED = 4,
        DRUNK = 8,
        MANA_SHIELD = 16,
        PARALYZED = 32,
        HASTED = 64,
        IN_FIGHT = 128,
    };

    static constexpr int wire_code_of(Slot slot) { return int(slot) + 1; }  // 1 is the head
    // The slot for a wire code 1 to 12; false for any other code.
    static constexpr bool slot_of_wire_code(int code, Slot& out) {
        if (code < 1 || code > SLOT_COUNT) return false;
        out = Slot(code - 1);
        return true;
    }
};
