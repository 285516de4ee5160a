#pragma once
// Two handler groups. ReferencePlayerHandlers applies what the server says about the player's
// own character and its dealings: inventory, stats, skills, conditions, VIPs, the outfit window,
// refused steps, the cleared attack target, the NPC window, tasks, cooldowns, item descriptions
// and names, rides and trade. ReferenceContainerHandlers applies the open container windows and
// their items. Both write the GameState and announce its notifications; they send nothing, but
// two player handlers ask the game protocol for a stop or an attack cancel through the outcome.

#include <memory>

#include "engine/clock.h"
#include "engine/signal.h"
#include "model/game_state.h"
#include "protocol/reference/incoming_ops.h"
#include "protocol/reference/reference_game_parser.h"

class ReferencePlayerHandlers {
public:
    using Outcome = ReferenceGameParser::Outcome;

    ReferencePlayerHandlers(GameState& state, const engine::Clock& clock)
        : _state(state), _clock(clock) {}

    void register_handlers(ReferenceGameParser::HandlerTable& handlers);  // 21 opcodes

private:
    void _apply_set_inventory(IncomingOp& op, Outcome& outcome);
    void _apply_clear_inventory(IncomingOp& op, Outcome& outcome);
    void _apply_stats(IncomingOp& op, Outcome& outcome);
    void _apply_skills(IncomingOp& op, Outcome& outcome);
    void _apply_conditions(IncomingOp& op, Outcome& outcome);
    void _apply_vip_add(IncomingOp& op, Outcome& outcome);
    void _apply_outfit_window(IncomingOp& op, Outcome& outcome);
    void _apply_vip_online(IncomingOp& op, Outcome& outcome);
    void _apply_vip_offline(IncomingOp& op, Outcome& outcome);
    void _apply_cancel_walk(IncomingOp& op, Outcome& outcome);
    void _apply_clear_target(IncomingOp& op, Outcome& outcome);
    void _apply_npc_window(IncomingOp& op, Outcome& outcome);
    void _apply_npc_window_close(IncomingOp& op, Outcome& outcome);
    void _apply_tasks(IncomingOp& op, Outcome& outcome);
    void _apply_spell_group_cooldown(IncomingOp& op, Outcome& outcome);
    void _apply_multi_use_cooldown(IncomingOp& op, Outcome& outcome);
    void _apply_item_look(IncomingOp& op, Outcome& outcome);
    void _apply_item_names(IncomingOp& op, Outcome& outcome);
    void _apply_ride(IncomingOp& op, Outcome& outcome);
    void _apply_trade_state(IncomingOp& op, Outcome& outcome);
    void _apply_trade_close(IncomingOp& op, Outcome& outcome);

    void _set_vip_online(IncomingOp& op, Outcome& outcome, bool online);
    template <typename Record>
    void _apply_record(IncomingOp& op, Outcome& outcome, const char* field,
                       std::unique_ptr<Record> GameState::*held,
                       engine::Signal<const Record&> GameState::*announced);

    GameState& _state;
    const engine::Clock& _clock;
};

class ReferenceContainerHandlers {
public:
    using Outcome = ReferenceGameParser::Outcome;

    explicit ReferenceContainerHandlers(GameState& state) : _state(state) {}

    void register_handlers(ReferenceGameParser::HandlerTable& handlers);  // 5 opcodes

private:
    void _apply_open(IncomingOp& op, Outcome& outcome);
    void _apply_close(IncomingOp& op, Outcome& outcome);
    void _apply_add(IncomingOp& op, Outcome& outcome);
    void _apply_update(IncomingOp& op, Outcome& outcome);
    void _apply_remove(IncomingOp& op, Outcome& outcome);

    ItemContainer* _open(int64_t container_id) const;  // null when that window is not open

    GameState& _state;
};
