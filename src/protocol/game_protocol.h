#pragma once
// What the session and the player actions ask of a game server, whatever its wire format:
// entering the world as one character, every request of the player, and the phase changes
// announced back on the main thread. Requests outside the world are logged by the
// implementation and not sent. After enter_world exactly one of entered_world, enter_failed and
// waiting_list follows; once in the world exactly one of logged_out and connection_ended (or
// waiting_list) ends it; cancel() announces nothing in any phase.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/signal.h"
#include "model/character_list.h"
#include "model/creature.h"
#include "model/fight_modes.h"
#include "model/game_message.h"
#include "model/local_player_base.h"
#include "model/outfit.h"
#include "model/position.h"
#include "model/tasks_state.h"

class GameProtocol {
public:
    enum class Failure {
        SERVER_REFUSED,       // the server answered with an error text
        INVALID_CREDENTIALS,  // the request cannot be built from what was given
        CONNECTION_FAILED,    // the connection cannot be made
        CONNECTION_LOST,      // the peer closed, or a read or write failed
        TIMED_OUT,            // the server sent nothing for 30000 ms
    };
    using Direction = Creature::Direction;
    using Slot = LocalPlayerBase::Slot;

    virtual ~GameProtocol() = default;

    engine::Signal<> entered_world;  // the fight modes were already sent
    engine::Signal<Failure, const std::string&> enter_failed;
    engine::Signal<const std::string&, int> waiting_list;  // (message, retry_seconds); closed
    engine::Signal<Failure, const std::string&> connection_ended;  // in the world, not a logout
    engine::Signal<> logged_out;
    engine::Signal<> teleported;  // a whole new map view or a floor change
    engine::Signal<const std::string&> message_problem;  // part of a message was dropped

    // Phases.
    virtual void enter_world(std::string_view host, int port, std::string_view account,
                             std::string_view password, std::string_view character_name) = 0;
    virtual void poll() = 0;  // drives the connection, applies messages, advances the walk timer

    // Walking and fighting.
    virtual void walk(Direction direction) = 0;
    virtual void auto_walk(const std::vector<Direction>& path) = 0;  // at most 127 steps are sent
    virtual void stop() = 0;
    virtual void turn(Direction direction) = 0;  // diagonals are ignored
    virtual void set_fight_modes(FightModes::Stance stance, bool chase, bool secure) = 0;
    virtual void attack(uint32_t creature_id) = 0;  // 0 stops attacking
    virtual void follow(uint32_t creature_id) = 0;  // 0 stops following

    // Using and looking.
    virtual void use_item(const Position& position, int item_id, int stack_pos, int window) = 0;
    virtual void use_inventory_item(Slot slot, int item_id, int window) = 0;
    virtual void use_container_item(int container_id, int slot, int item_id, int window) = 0;
    virtual void use_container_item_with(int container_id, int slot, int item_id,
                                         const Position& position, int target_id,
                                         int target_stack) = 0;
    virtual void use_container_item_on_creature(int container_id, int slot, int item_id,
                                                uint32_t creature_id) = 0;
    virtual void use_carried_item(int item_id, int fluid) = 0;
    virtual void use_carried_item_with(int item_id, int fluid, const Position& position,
                                       int target_id, int target_stack) = 0;
    virtual void use_carried_item_on_creature(int item_id, int fluid, uint32_t creature_id) = 0;
    virtual void look_container_item(int container_id, int slot, int item_id) = 0;
    virtual void look_inventory_item(Slot slot, int item_id) = 0;
    virtual void look_map_item(const Position& position, int item_id, int stack_pos) = 0;
    virtual void look_map_creature(const Position& position, int stack_pos) = 0;
    virtual void open_parent_container(int container_id) = 0;
    virtual void close_container(int container_id) = 0;

    // Moving things.
    virtual void store_container_item(int container_id, int cell, int item_id, int count,
                                      int to_container_id) = 0;
    virtual void equip_container_item(int container_id, int cell, int item_id, int count,
                                      Slot slot) = 0;
    virtual void store_inventory_item(Slot slot, int item_id, int count, int container_id) = 0;
    virtual void store_inventory_item_in_slot(Slot slot, int item_id, int count, Slot to_slot) = 0;
    virtual void move_inventory_item(Slot slot, int item_id, int count, int container_id,
                                     int to_cell) = 0;
    virtual void drop_inventory_item(Slot slot, int item_id, int count,
                                     const Position& position) = 0;
    virtual void drop_container_item(int container_id, int cell, int item_id, int count,
                                     const Position& position) = 0;
    virtual void move_container_item(int container_id, int cell, int item_id, int count,
                                     int to_container_id, int to_cell) = 0;
    virtual void store_map_item(const Position& position, int stack_pos, int item_id, int count,
                                int container_id, int to_cell) = 0;
    virtual void move_map_item(const Position& position, int stack_pos, int item_id, int count,
                               const Position& to) = 0;
    virtual void equip_map_item(const Position& position, int stack_pos, int item_id, int count,
                                Slot slot) = 0;

    // Talking and spells.
    virtual void talk(GameMessage::Kind kind, std::string_view text) = 0;
    virtual void cast_spell(std::string_view spell_name, std::string_view choice = "") = 0;
    virtual std::vector<SpellChoice> spell_choices(std::string_view spell_name) = 0;  // sends nothing
    virtual void cast_spell_at(std::string_view spell_name, const Position& target) = 0;
    virtual void make_body(const Outfit& outfit) = 0;

    // NPC, tasks and riding.
    virtual void open_npc_window(uint32_t npc_id) = 0;
    virtual void choose_npc_entry(uint32_t npc_id, int page, int entry, int count) = 0;
    virtual void ask_tasks(TasksState::Request request, int64_t target, int64_t option) = 0;
    virtual void allow_riding(uint32_t creature_id) = 0;
    virtual void ride(uint32_t mount_id) = 0;
    virtual void dismount() = 0;

    // Trade.
    virtual void trade_with(uint32_t creature_id) = 0;
    virtual void offer_container_item(int container_id, int slot, int item_id) = 0;
    virtual void offer_inventory_item(Slot slot, int item_id) = 0;
    virtual void withdraw_trade_item(int index) = 0;
    virtual void set_trade_money(int64_t gold, int64_t bank) = 0;
    virtual void accept_trade() = 0;
    virtual void look_trade_item(bool partners, int index) = 0;
    virtual void close_trade() = 0;

    // Group.
    virtual void invite_to_group(uint32_t creature_id) = 0;
    virtual void join_group(uint32_t creature_id) = 0;
    virtual void revoke_group_invitation(uint32_t creature_id) = 0;
    virtual void pass_group_leadership(uint32_t creature_id) = 0;
    virtual void leave_group() = 0;

    // Leaving.
    virtual void logout() = 0;  // logged_out follows when the server closes the connection
    virtual void cancel() = 0;  // closes at once in any phase, drops what is unapplied; quiet

    static const char* failure_name(Failure failure);  // lower case: "connection_lost"
};
