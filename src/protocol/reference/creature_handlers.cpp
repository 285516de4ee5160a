/*
 * Applies updates of single creature values to the GameState. Each handler follows one path: it
 * reads its fields by position through ParserFields, checks ok() once, looks the creature up by
 * id, and only then writes or emits. Because that check comes first, a message with a bad field
 * changes nothing. Skull and shield share one templated handler; the others differ in what they
 * store and in whether a signal follows.
 */
#include "protocol/reference/creature_handlers.h"

#include "engine/log.h"
#include "engine/text.h"
#include "protocol/reference/map_handlers.h"
#include "protocol/reference/parser_fields.h"
#include "protocol/reference/wire_codes.h"

using engine::Text;
using Codes = ReferenceCodes;

// Each entry is bound to this object, so it has to stay alive and in place for as long as the
// table is used.
void ReferenceCreatureHandlers::register_handlers(ReferenceGameParser::HandlerTable& handlers) {
    handlers.put(Codes::CREATURE_HEALTH, this, &ReferenceCreatureHandlers::_apply_health);
    handlers.put(Codes::CREATURE_LIGHT, this, &ReferenceCreatureHandlers::_apply_light);
    handlers.put(Codes::CREATURE_OUTFIT, this, &ReferenceCreatureHandlers::_apply_outfit);
    handlers.put(Codes::CREATURE_SPEED, this, &ReferenceCreatureHandlers::_apply_speed);
    handlers.put(Codes::CREATURE_SKULL, this, &ReferenceCreatureHandlers::_apply_skull);
    handlers.put(Codes::CREATURE_SHIELD, this, &ReferenceCreatureHandlers::_apply_shield);
    handlers.put(Codes::CREATURE_BARRIER, this, &ReferenceCreatureHandlers::_apply_barrier);
    handlers.put(Codes::CREATURE_WORN, this, &ReferenceCreatureHandlers::_apply_worn);
    handlers.put(Codes::CREATURE_MARK, this, &ReferenceCreatureHandlers::_apply_strike);
}

// An unknown id costs a warning and a null pointer, not a refusal: callers return quietly and the
// outcome stays as the field reads left it.
CreaturePtr ReferenceCreatureHandlers::_creature(uint32_t creature_id) const {
    CreaturePtr creature = _state.get_creature(creature_id);
    if (!creature) {
        engine::Log::warning(
            Text::format("Reference game: update for unknown creature %d", creature_id));
    }
    return creature;
}

void ReferenceCreatureHandlers::_apply_health(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    const int health = fields.small(2, ParserFields::U8, "health percent");
    if (!fields.ok()) return;
    const CreaturePtr creature = _creature(id);
    if (!creature) return;
    // Stored before the emit, so that listeners of creature_changed already read the new
    // percentage.
    creature->health_percent = health;
    _state.creature_changed.emit(creature);
}

void ReferenceCreatureHandlers::_apply_light(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    const int intensity = fields.small(2, ParserFields::U8, "light intensity");
    const int color = fields.small(3, ParserFields::U8, "light colour");
    if (!fields.ok()) return;
    const CreaturePtr creature = _creature(id);
    if (!creature) return;
    // No signal is emitted here, unlike for health; the values are there for whoever reads the
    // creature next.
    creature->light_intensity = intensity;
    creature->light_color = color;
}

void ReferenceCreatureHandlers::_apply_outfit(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    // Comes back as a pointer, so it may be dereferenced only after ok() has passed below.
    const CreatureLook* look = fields.take<CreatureLook>(2, "look");
    if (!fields.ok()) return;
    const CreaturePtr creature = _creature(id);
    if (!creature) return;
    // The look goes through the map handlers' own function, so an outfit update and their use of
    // it share one way of setting a look.
    ReferenceMapHandlers::apply_look(_state, creature, *look);
}

void ReferenceCreatureHandlers::_apply_speed(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    const int speed = fields.small(2, ParserFields::U16, "speed");
    if (!fields.ok()) return;
    const CreaturePtr creature = _creature(id);
    if (!creature) return;
    creature->speed = speed;
}

void ReferenceCreatureHandlers::_apply_skull(IncomingOp& op, Outcome& outcome) {
    _apply_code(op, outcome, &Creature::skull, Codes::SKULLS.size(), "skull");
}

void ReferenceCreatureHandlers::_apply_shield(IncomingOp& op, Outcome& outcome) {
    _apply_code(op, outcome, &Creature::shield, Codes::SHIELDS.size(), "shield");
}

// The member pointer selects the field to write, so one body serves both callers. The template is
// defined in this .cpp, so only code here can instantiate it.
template <typename Code>
void ReferenceCreatureHandlers::_apply_code(IncomingOp& op, Outcome& outcome, Code Creature::*value,
                                            size_t count, const char* field) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    const Code* code = fields.take<Code>(2, field);
    if (!fields.ok()) return;
    // Valid codes run from 0 to count - 1: with a table of 5, code 4 passes and 5 is refused. The
    // check precedes the lookup, so a bad code is refused even for an unknown creature.
    if (size_t(*code) >= count) return fields.refuse(Text::format("%s out of range", field));
    const CreaturePtr creature = _creature(id);
    if (!creature) return;
    (*creature).*value = *code;
    _state.creature_changed.emit(creature);
}

void ReferenceCreatureHandlers::_apply_barrier(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    const int barrier = fields.small(2, ParserFields::U16, "barrier");
    const int percent = fields.small(3, ParserFields::U8, "barrier percent");
    if (!fields.ok()) return;
    const CreaturePtr creature = _creature(id);
    if (!creature) return;
    creature->barrier = barrier;
    creature->barrier_percent = percent;
    _state.barrier_changed.emit(creature);
}

void ReferenceCreatureHandlers::_apply_worn(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    WornItems* worn = fields.take<WornItems>(2, "worn items");
    if (!fields.ok()) return;
    // The whole set is checked before anything is stored, so one bad entry refuses the update and
    // the creature keeps what it wore.
    for (const auto& [slot, type] : *worn) {
        if (!type || int(slot) >= LocalPlayerBase::SLOT_COUNT)
            return fields.refuse("worn item without a type or slot");
    }
    const CreaturePtr creature = _creature(id);
    // An identical set ends here, so worn_changed is emitted only for a real difference. The
    // comparison must come before the move below, which empties the operation's copy.
    if (!creature || creature->worn == *worn) return;
    creature->worn = std::move(*worn);
    _state.worn_changed.emit(creature);
}

void ReferenceCreatureHandlers::_apply_strike(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    if (!fields.ok()) return;
    // A strike stores nothing on the creature; the signal is its whole effect.
    if (const CreaturePtr creature = _creature(id)) _state.creature_struck.emit(creature);
}
