#pragma once
// The player's fighting state as the client last asked for it: the stance with chase and secure
// modes, and the attacked and followed creatures. Each change is announced once; setting the
// current values announces nothing.

#include <cstdint>

#include "engine/signal.h"

class FightModes {
public:
    enum class Stance : uint8_t { OFFENSIVE, BALANCED, DEFENSIVE };

    Stance stance = Stance::BALANCED;
    bool chase = false;
    bool secure = true;

    // Stores all three and fires `changed`, unless all equal the current values.
    void set_modes(Stance new_stance, bool new_chase, bool new_secure);

    engine::Signal<> changed;
};

class CombatTargets {
public:
    uint32_t attacking = 0;  // creature id, 0 for none
    uint32_t following = 0;  // creature id, 0 for none

    void set_attacking(uint32_t creature_id);  // fires attacking_changed(new, old) on a change
    void set_following(uint32_t creature_id);  // fires following_changed(new, old) on a change

    engine::Signal<uint32_t, uint32_t> attacking_changed;  // (creature_id, old_id)
    engine::Signal<uint32_t, uint32_t> following_changed;  // (creature_id, old_id)
};
