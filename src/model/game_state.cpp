/*
 * Answers queries on the shared model and applies the changes that touch several of its parts at
 * once. Creatures live in a table by id and also stand on map tiles, so leaving the map and being
 * forgotten are separate steps. Signals are emitted after the state is updated, so listeners see
 * the new state and may change the model again.
 */
#include "model/game_state.h"

#include <vector>

// ---------------------------------------------------------------------------------------------
// Queries

Position GameState::player_position() const {
    return player.walk.is_predicting() ? player.walk.predicted.back() : player.server_position;
}

// The table is keyed by mount, so finding a rider's mount takes a scan of its values.
uint32_t GameState::mount_of(uint32_t rider_id) const {
    for (const auto& [mount, rider] : riders) {
        if (rider == rider_id) return mount;
    }
    return 0;
}

bool GameState::player_in_ride() const {
    // The character may be either side of a ride: a key when it carries someone, a value when it
    // rides.
    return riders.count(player.id) > 0 || mount_of(player.id) != 0;
}

ItemPtr GameState::container_item(int64_t container_id, int64_t cell) const {
    auto it = containers.find(container_id);
    if (it == containers.end() || !it->second) return nullptr;
    const std::vector<ItemPtr>& items = it->second->items;
    if (cell < 0 || cell >= int64_t(items.size())) return nullptr;
    return items[size_t(cell)];
}

int64_t GameState::free_container_id() const {
    // With 0 and 2 open and 1 awaited, the result is 3.
    int64_t id = 0;
    while (id == awaited_container_id || containers.count(id) > 0) id++;
    return id;
}

CreaturePtr GameState::get_creature(uint32_t creature_id) const {
    auto it = creatures.find(creature_id);
    return it == creatures.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Changes

CreaturePtr GameState::get_or_add_creature(uint32_t creature_id) {
    // Indexing inserts a null pointer for a new id; the reference lets the next line fill that
    // same table entry.
    CreaturePtr& slot = creatures[creature_id];
    if (!slot) slot = std::make_shared<Creature>(creature_id);
    return slot;
}

void GameState::forget_creature(uint32_t creature_id) {
    auto it = creatures.find(creature_id);
    if (it == creatures.end()) return;
    // This copy keeps the creature alive until the end, even if a listener drops the table's own
    // pointer.
    const CreaturePtr creature = it->second;
    map.remove_creature(creature);
    creatures.erase(creature_id);  // by key: a listener of the removal may have changed the table
    creature_forgotten.emit(creature_id);
}

void GameState::forget_unaware_creatures(const Position& center) {
    // Collected first: the removals announce moves, whose listeners may change the table.
    std::vector<CreaturePtr> unaware;
    for (const auto& [id, creature] : creatures) {
        if (creature && creature->is_on_map && id != player.id &&
            !WorldMap::is_aware_of(center, creature->position))
            unaware.push_back(creature);
    }
    for (const CreaturePtr& creature : unaware) {
        // Checked again because a listener of an earlier removal may already have taken this one
        // off the map.
        if (creature->is_on_map) map.remove_creature(creature);
    }
}

Thing GameState::remove_at(const Position& position, int stack_pos) {
    Thing removed = map.remove_at(position, stack_pos);
    if (removed.creature && removed.creature->health_percent <= 0)
        creature_died.emit(removed.creature, position);
    return removed;
}

void GameState::player_fell() {
    const CreaturePtr own = get_creature(player.id);
    if (!own || !own->is_on_map) return;
    // Must come before remove_at, which announces a death only when health is 0 or less.
    own->health_percent = 0;
    const Tile* tile = map.find_tile(own->position);
    const int index = tile ? tile->index_of(own.get()) : -1;
    if (index >= 0) remove_at(own->position, index);
}

void GameState::add_thing(const Position& position, Thing thing, int stack_pos) {
    if (!thing) return;
    // Both pointers are copied out first, since thing is moved into the map below and they are
    // still needed afterwards.
    const ItemPtr item = thing.item;
    const CreaturePtr creature = thing.creature;
    map.add_thing(position, std::move(thing), stack_pos);
    if (item) {
        item_added.emit(position, item);
        return;
    }
    if (player.id == 0 || creature->id != player.id) return;
    const Position old = player.server_position;
    const bool had_position = player.has_position;
    player.server_position = position;
    player.has_position = true;
    // The first known position is reported even if it equals the default one held before.
    if (!had_position || old != position) player.walk.on_position_change(position, old);
}

void GameState::add_message(GameMessage message) {
    messages.push_back(std::move(message));
    if (messages.size() > MAX_MESSAGES) messages.pop_front();
    message_added.emit(messages.back());
}
