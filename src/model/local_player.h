#pragma once
// The player's own character as the server reports it: creature id, name, the position the
// server confirmed, the walk state, stats, skills, inventory and conditions. The setters announce
// exactly what changed. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/signal.h"
#include "model/item.h"
#include "model/local_player_base.h"
#include "model/player_walk.h"
#include "model/position.h"

// The record of one stats message.
struct PlayerStats {
    int64_t health = 0;
    int64_t max_health = 0;
    int64_t free_capacity = 0;
    int64_t experience = 0;
    int64_t level = 0;
    int64_t level_percent = 0;
    int64_t mana = 0;
    int64_t max_mana = 0;
    int64_t magic_level = 0;
    int64_t magic_level_percent = 0;
    int64_t soul = 0;
    bool operator==(const PlayerStats&) const = default;
};

class LocalPlayer : public LocalPlayerBase {
public:
    using Skills = std::array<int64_t, SKILL_COUNT>;

    uint32_t id = 0;  // the character's creature id; 0 before entering
    std::string name;
    bool can_report_bugs = false;
    Position server_position;  // the last position the server placed the character on
    bool has_position = false;
    PlayerWalk walk;
    PlayerStats stats;
    Skills skill_levels{};
    Skills skill_percents{};
    std::map<Slot, ItemPtr> inventory;  // a slot without an item has no entry

    int64_t conditions() const { return _conditions; }  // Condition bits
    void set_conditions(int64_t bits);                  // fires conditions_changed when they differ
    void set_stats(const PlayerStats& new_stats);       // fires what changed, in a fixed order
    void set_skills(const Skills& levels, const Skills& percents);  // fires on a change
    void set_inventory_item(Slot slot, ItemPtr item);               // nothing clears the slot
    // What a creature shows in a slot: the character's own from its inventory, another's from
    // what the server tells it wears; null when nothing.
    const ItemType* shown_in(const Creature& creature, Slot slot) const;

    engine::Signal<int64_t, int64_t> health_changed;  // (health, max_health)
    engine::Signal<int64_t, int64_t> mana_changed;    // (mana, max_mana)
    engine::Signal<int64_t> level_changed;
    engine::Signal<int64_t> capacity_changed;  // (free_capacity)
    engine::Signal<> magic_level_changed;
    engine::Signal<> skills_changed;
    engine::Signal<Slot> inventory_changed;
    engine::Signal<> conditions_changed;

private:
    int64_t _conditions = 0;
};
