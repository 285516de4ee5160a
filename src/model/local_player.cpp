/*
 * Stores what is reported about the character and signals the differences. Each setter compares
 * with the held value, stores the new one and only then emits, so a listener that reads the player
 * back finds the new state.
 */
#include "model/local_player.h"

void LocalPlayer::set_conditions(int64_t bits) {
    if (bits == _conditions) return;
    _conditions = bits;
    conditions_changed.emit();
}

void LocalPlayer::set_stats(const PlayerStats& new_stats) {
    // Kept because stats is replaced whole before the first signal, leaving nothing else to
    // compare with.
    const PlayerStats old = stats;
    stats = new_stats;
    if (old.health != stats.health || old.max_health != stats.max_health)
        health_changed.emit(stats.health, stats.max_health);
    if (old.mana != stats.mana || old.max_mana != stats.max_mana)
        mana_changed.emit(stats.mana, stats.max_mana);
    if (old.level != stats.level) level_changed.emit(stats.level);
    if (old.free_capacity != stats.free_capacity) capacity_changed.emit(stats.free_capacity);
    if (old.magic_level != stats.magic_level ||
        old.magic_level_percent != stats.magic_level_percent)
        magic_level_changed.emit();
}

void LocalPlayer::set_skills(const Skills& levels, const Skills& percents) {
    if (levels == skill_levels && percents == skill_percents) return;
    skill_levels = levels;
    skill_percents = percents;
    skills_changed.emit();
}

void LocalPlayer::set_inventory_item(Slot slot, ItemPtr item) {
    auto it = inventory.find(slot);
    const Item* held = it == inventory.end() ? nullptr : it->second.get();
    // Compared by pointer. Null for an empty slot also ends here, so the erase below has a real
    // entry to remove.
    if (held == item.get()) return;
    if (item) {
        inventory[slot] = std::move(item);
    } else {
        inventory.erase(it);
    }
    inventory_changed.emit(slot);
}

const ItemType* LocalPlayer::shown_in(const Creature& creature, Slot slot) const {
    // Id 0 matches nobody, so before entering even a creature with id 0 is answered from what it
    // wears.
    if (creature.id == 0 || creature.id != id) return creature.worn_in(slot);
    const auto it = inventory.find(slot);
    return it != inventory.end() && it->second ? it->second->type : nullptr;
}
