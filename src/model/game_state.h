#pragma once
// The one shared model of the game for one main screen: the map with its tiles and minimap,
// every known creature, the player's character, fight modes and targets, cooldowns, open
// containers, rides, VIPs, the NPC window, tasks, trade, the last messages and a few server
// values. It holds little logic: a few operations that keep the map, the creature table and the
// character's position in step, and the notifications that announce changes. Every notification
// fires on the main thread right after the change, its listeners running at once. Records the
// decoder builds on worker tasks are handed over whole and belong to the model from then on.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/signal.h"
#include "model/character_list.h"
#include "model/cooldowns.h"
#include "model/creature.h"
#include "model/fight_modes.h"
#include "model/game_message.h"
#include "model/item.h"
#include "model/kinds.h"
#include "model/local_player.h"
#include "model/npc_window.h"
#include "model/outfit.h"
#include "model/position.h"
#include "model/tasks_state.h"
#include "model/tile.h"
#include "model/trade.h"
#include "model/world_map.h"

class GameState {
public:
    static constexpr size_t MAX_MESSAGES = 500;
    static constexpr int64_t NO_CONTAINER = -1;

    GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    int64_t revision = 0;  // raised by the parser once per applied message that held operations
    int64_t awaited_container_id = NO_CONTAINER;  // never handed out by free_container_id
    WorldMap map;
    std::map<uint32_t, CreaturePtr> creatures;  // every known creature, on the map or not
    LocalPlayer player;
    FightModes fight_modes;
    CombatTargets targets;
    int64_t server_beat = 50;  // milliseconds; step times are rounded up to a multiple of it
    int64_t world_light_intensity = 0;
    int64_t world_light_color = 0;
    std::deque<GameMessage> messages;  // the last MAX_MESSAGES, oldest first
    std::map<uint32_t, VipEntry> vips;
    std::unique_ptr<NpcWindow> npc_window;  // null: none open
    std::unique_ptr<TasksState> tasks;      // null: none sent yet
    Cooldowns cooldowns;
    std::map<int64_t, std::unique_ptr<ItemContainer>> containers;  // open windows by id
    std::map<uint32_t, uint32_t> riders;  // mount creature id -> rider creature id
    std::unique_ptr<Trade> trade;         // null: no trade under way
    std::optional<LookSubject> look_asked;
    std::map<int, std::string> item_names;  // names the server gave item types

    // Queries.
    Position player_position() const;  // the last predicted step's target, else the server's
    uint32_t mount_of(uint32_t rider_id) const;  // 0 when it rides nothing
    bool player_in_ride() const;
    ItemPtr container_item(int64_t container_id, int64_t cell) const;  // nothing outside
    int64_t free_container_id() const;  // the smallest number neither open nor awaited
    CreaturePtr get_creature(uint32_t creature_id) const;  // nothing when unknown

    // Changes.
    CreaturePtr get_or_add_creature(uint32_t creature_id);  // fires nothing
    void forget_creature(uint32_t creature_id);  // off the map, out of the table, announced
    void forget_unaware_creatures(const Position& center);     // off the map, still known
    Thing remove_at(const Position& position, int stack_pos);  // announces a dead creature
    void player_fell();  // the character's fall when the connection ended on its death
    void add_thing(const Position& position, Thing thing, int stack_pos = Tile::AUTO_STACK_POS);
    void add_message(GameMessage message);  // drops the oldest beyond MAX_MESSAGES

    // Notifications.
    engine::Signal<const CreaturePtr&> outfit_changed;
    engine::Signal<const CreaturePtr&> creature_changed;
    engine::Signal<uint32_t> creature_forgotten;
    engine::Signal<const GameMessage&> message_added;
    engine::Signal<Position, FloatingText::Kind, const std::string&> text_animated;
    engine::Signal<Position, MagicEffect::Kind> effect_shown;
    engine::Signal<Position, Position, Missile::Kind> missile_shot;  // (from, to, kind)
    engine::Signal<const NpcWindow&> npc_window_opened;
    engine::Signal<const Outfit&> body_asked;
    engine::Signal<uint32_t> npc_window_closed;  // (npc_id)
    engine::Signal<const TasksState&> tasks_changed;
    engine::Signal<> cooldowns_changed;
    engine::Signal<const ItemLook&> item_looked;
    engine::Signal<uint32_t, uint32_t> ride_changed;  // (mount_id, rider_id); 0: no rider
    engine::Signal<const Trade&> trade_changed;
    engine::Signal<bool> trade_closed;  // (completed)
    engine::Signal<const CreaturePtr&> barrier_changed;
    engine::Signal<const CreaturePtr&> worn_changed;
    engine::Signal<const CreaturePtr&, CreatureAura::Kind, int64_t> aura_shown;  // (.., msec)
    engine::Signal<const CreaturePtr&> creature_struck;
    engine::Signal<const CreaturePtr&, Position> creature_died;
    engine::Signal<Position, const ItemPtr&> item_added;
    engine::Signal<int64_t> container_changed;                      // (container_id)
    engine::Signal<const ItemPtr&, const std::string&> item_named;  // (item, item_name)
};
