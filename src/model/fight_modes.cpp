/*
 * Holds the fighting modes and targets, and emits a signal only when a setter changes something.
 */
#include "model/fight_modes.h"

void FightModes::set_modes(Stance new_stance, bool new_chase, bool new_secure) {
    if (new_stance == stance && new_chase == chase && new_secure == secure) return;
    stance = new_stance;
    chase = new_chase;
    secure = new_secure;
    changed.emit();
}

void CombatTargets::set_attacking(uint32_t creature_id) {
    if (creature_id == attacking) return;
    // Saved before the overwrite because listeners receive both ids; by then the field already
    // holds the new one.
    const uint32_t old_id = attacking;
    attacking = creature_id;
    attacking_changed.emit(creature_id, old_id);
}

void CombatTargets::set_following(uint32_t creature_id) {
    if (creature_id == following) return;
    const uint32_t old_id = following;
    following = creature_id;
    following_changed.emit(creature_id, old_id);
}
