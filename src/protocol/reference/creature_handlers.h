#pragma once
// Two handler groups. ReferenceCreatureHandlers applies the server's updates of single creature
// values (health, light, outfit, speed, skull, shield, barrier, worn items) and the strike mark.
// ReferenceWorldHandlers applies what happens around the character: world light, effects,
// missiles, auras, the server's switch of the attack target, floating texts and every talk and
// text message, where it also recognises spoken spell words and answers to look requests. Both
// only write the GameState and announce its notifications; they send nothing.

#include <string>

#include "model/game_state.h"
#include "protocol/reference/incoming_ops.h"
#include "protocol/reference/look_text.h"
#include "protocol/reference/reference_code_tables.h"
#include "protocol/reference/reference_game_parser.h"

class ReferenceCreatureHandlers {
public:
    using Outcome = ReferenceGameParser::Outcome;

    explicit ReferenceCreatureHandlers(GameState& state) : _state(state) {}

    void register_handlers(ReferenceGameParser::HandlerTable& handlers);  // 9 opcodes

private:
    void _apply_health(IncomingOp& op, Outcome& outcome);
    void _apply_light(IncomingOp& op, Outcome& outcome);
    void _apply_outfit(IncomingOp& op, Outcome& outcome);
    void _apply_speed(IncomingOp& op, Outcome& outcome);
    void _apply_skull(IncomingOp& op, Outcome& outcome);
    void _apply_shield(IncomingOp& op, Outcome& outcome);
    void _apply_barrier(IncomingOp& op, Outcome& outcome);
    void _apply_worn(IncomingOp& op, Outcome& outcome);
    void _apply_strike(IncomingOp& op, Outcome& outcome);
    // A coded value of a creature (its skull, its shield): one of the `count` codes of its table,
    // set and announced.
    template <typename Code>
    void _apply_code(IncomingOp& op, Outcome& outcome, Code Creature::*value, size_t count,
                     const char* field);

    CreaturePtr _creature(uint32_t creature_id) const;  // null after the unknown-creature warning

    GameState& _state;
};

class ReferenceWorldHandlers {
public:
    using Outcome = ReferenceGameParser::Outcome;

    // Loads the spell words, text colours and effect codes from `data_root` ("" : the tables'
    // default relative paths); a table that fails to load is logged by its loader and empty.
    ReferenceWorldHandlers(GameState& state, const std::string& data_root);

    void register_handlers(ReferenceGameParser::HandlerTable& handlers);  // 8 opcodes

private:
    void _apply_world_light(IncomingOp& op, Outcome& outcome);
    void _apply_magic_effect(IncomingOp& op, Outcome& outcome);
    void _apply_missile(IncomingOp& op, Outcome& outcome);
    void _apply_creature_aura(IncomingOp& op, Outcome& outcome);
    void _apply_attack_switched(IncomingOp& op, Outcome& outcome);
    void _apply_animated_text(IncomingOp& op, Outcome& outcome);
    void _apply_message(IncomingOp& op, Outcome& outcome);

    GameState& _state;
    ReferenceSpellWords _spell_words;
    ReferenceTextColors _text_colors;
    ReferenceEffectCodes _effect_codes;
    ReferenceLookText _look_text;
};
