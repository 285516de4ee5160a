// The world handler group: light, effects, missiles, auras, the attack switch, floating texts,
// talk and text messages.

#include <optional>
#include <string_view>

#include "engine/files.h"
#include "engine/text.h"
#include "protocol/reference/creature_handlers.h"
#include "protocol/reference/parser_fields.h"
#include "protocol/reference/wire_codes.h"

using engine::Text;
using Codes = ReferenceCodes;

namespace {

// With an empty root the relative path is returned as it is; otherwise it is joined onto the root.
std::string path_in(const std::string& root, std::string_view relative) {
    return root.empty() ? std::string(relative) : engine::Files::join(root, relative);
}

// Replaces a failed load with a default-constructed table, so the handlers can query their tables
// without checking whether loading worked. The optional is taken by value so that a loaded table
// is moved out.
template <typename Table>
Table loaded_or_empty(std::optional<Table> table) {
    return table ? std::move(*table) : Table();
}

}  // namespace

ReferenceWorldHandlers::ReferenceWorldHandlers(GameState& state, const std::string& data_root)
    : _state(state),
      _spell_words(loaded_or_empty(
          ReferenceSpellWords::load_from(path_in(data_root, ReferenceSpellWords::DEFAULT_PATH)))),
      _text_colors(loaded_or_empty(
          ReferenceTextColors::load_from(path_in(data_root, ReferenceTextColors::DEFAULT_PATH)))),
      _effect_codes(loaded_or_empty(ReferenceEffectCodes::load_from(
          path_in(data_root, ReferenceEffectCodes::DEFAULT_PATH)))) {
}

void ReferenceWorldHandlers::register_handlers(ReferenceGameParser::HandlerTable& handlers) {
    handlers.put(Codes::WORLD_LIGHT, this, &ReferenceWorldHandlers::_apply_world_light);
    handlers.put(Codes::MAGIC_EFFECT, this, &ReferenceWorldHandlers::_apply_magic_effect);
    handlers.put(Codes::MISSILE, this, &ReferenceWorldHandlers::_apply_missile);
    handlers.put(Codes::CREATURE_AURA, this, &ReferenceWorldHandlers::_apply_creature_aura);
    handlers.put(Codes::ATTACK_SWITCHED, this, &ReferenceWorldHandlers::_apply_attack_switched);
    handlers.put(Codes::ANIMATED_TEXT, this, &ReferenceWorldHandlers::_apply_animated_text);
    // Talk and text messages share one handler, since both carry a finished message as field 1;
    // from there its kind decides the treatment, not its opcode.
    handlers.put(Codes::TALK, this, &ReferenceWorldHandlers::_apply_message);
    handlers.put(Codes::TEXT_MESSAGE, this, &ReferenceWorldHandlers::_apply_message);
}

// ---------------------------------------------------------------------------------------------
// World updates

void ReferenceWorldHandlers::_apply_world_light(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const int64_t intensity = fields.number(1, ParserFields::U8, "light intensity");
    const int64_t color = fields.number(2, ParserFields::U8, "light colour");
    if (!fields.ok()) return;
    _state.world_light_intensity = intensity;
    _state.world_light_color = color;
}

void ReferenceWorldHandlers::_apply_magic_effect(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Position position = fields.position(1, "effect position");
    const int code = fields.small(2, ParserFields::U8, "effect code");
    if (!fields.ok()) return;
    const int kind = _effect_codes.effect_of(code);
    // UNKNOWN has to be caught before the cast below, as it stands for no effect kind. The effect
    // is dropped without refusing the message, so a code missing from the table, or a table that
    // failed to load, costs only the effect.
    if (kind == ReferenceEffectCodes::UNKNOWN) return;
    _state.effect_shown.emit(position, MagicEffect::Kind(kind));
}

void ReferenceWorldHandlers::_apply_missile(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Position from = fields.position(1, "missile start");
    const Position to = fields.position(2, "missile target");
    const int code = fields.small(3, ParserFields::U8, "missile code");
    if (!fields.ok()) return;
    const int kind = _effect_codes.missile_of(code);
    // As with effects, a code without a known kind shows nothing and the message still counts as
    // read.
    if (kind == ReferenceEffectCodes::UNKNOWN) return;
    _state.missile_shot.emit(from, to, Missile::Kind(kind));
}

void ReferenceWorldHandlers::_apply_creature_aura(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    const int code = fields.small(2, ParserFields::U8, "aura code");
    const int64_t msec = fields.number(3, ParserFields::U16, "aura duration");
    if (!fields.ok()) return;
    const int kind = _effect_codes.aura_of(code);
    if (kind == ReferenceEffectCodes::UNKNOWN) return;
    // Asks the state directly, so an aura for a creature that is not known is skipped without a
    // warning.
    const CreaturePtr creature = _state.get_creature(id);
    if (creature) _state.aura_shown.emit(creature, CreatureAura::Kind(kind), msec);
}

void ReferenceWorldHandlers::_apply_attack_switched(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    if (!fields.ok()) return;
    // The id is passed on without looking the creature up, so the target may be one the state does
    // not hold.
    _state.targets.set_attacking(id);
}

void ReferenceWorldHandlers::_apply_animated_text(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Position position = fields.position(1, "text position");
    const int color = fields.small(2, ParserFields::U8, "text colour");
    const std::string* text = fields.take<std::string>(3, "text");
    if (!fields.ok()) return;
    const std::string shown = *text;  // a copy: listeners get a text no one else changes
    _state.text_animated.emit(position, _text_colors.kind_of(color), shown);
}

// ---------------------------------------------------------------------------------------------
// Messages

void ReferenceWorldHandlers::_apply_message(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    MessagePtr* taken = fields.take<MessagePtr>(1, "message");
    if (!fields.ok()) return;
    // Moves the message out of the operation, which is left with a hollow one; the operation
    // cannot be applied a second time. From here on the local copy is the one changed and stored.
    GameMessage message = std::move(**taken);
    if (message.kind == GameMessage::Kind::SAY) {
        // An empty result means that no spell was recognised, and the message stays ordinary
        // speech. Otherwise it becomes a SPELL message whose text is the spell's name, replacing
        // what was spoken.
        const std::string words = _spell_words.words_in(message.text);
        if (!words.empty()) {
            message.kind = GameMessage::Kind::SPELL;
            message.text = _spell_words.name_of(words);
        }
    } else if (message.kind == GameMessage::Kind::LOOK && _state.look_asked) {
        // A copy, because look_asked is reset below while the subject is still needed for its item
        // and for wants_card(). A LOOK message with no question pending skips this branch and is
        // stored as it came.
        const LookSubject subject = *_state.look_asked;
        std::optional<LookDescription> description = _look_text.read(message.text, subject);
        // A quiet look is used up by its first answer, readable or not: listeners get the item
        // with its name, or with an empty name when the text could not be read, and the message
        // itself is never added.
        if (subject.quiet) {
            // Cleared before the emit, so that a listener can ask its next look at once; a reset
            // afterwards would wipe out that new question.
            _state.look_asked.reset();
            const std::string name = description ? description->name : std::string();
            _state.item_named.emit(subject.item, name);
            return;
        }
        // Only a readable answer settles the question. After an unreadable one look_asked stays
        // set, so a later LOOK message can still answer it, while the present text is stored
        // without a description.
        if (description) {
            if (subject.wants_card()) message.look = std::move(description);
            _state.look_asked.reset();
        }
    }
    // Reached by every message except the answer to a quiet look, after its kind, text and look
    // are final.
    _state.add_message(std::move(message));
}
