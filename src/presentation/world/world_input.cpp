/*
 * Turns raw key and mouse events into game actions: walking, turning, attacking, talking, using,
 * looting and dragging from the map. An event meets two entry points: first_look follows the
 * pointer and a running drag, and last_look takes keys, presses and the releases that become
 * clicks. The two share the press state (_press_tile, _left_held, _dragging, _release_may_act), so
 * a release ends either a drag or a click, not both. Key events pass through _keys, whose signals
 * come back to the private key handlers. update() runs the timed work and reports what a click
 * under the pointer would do. Until setup() has given it a view, events and updates do nothing.
 */
#include "presentation/world/world_input.h"

#include <cmath>

#include "actions/attack_action.h"
#include "actions/auto_walk_action.h"
#include "actions/loot_action.h"
#include "actions/npc_trade_actions.h"
#include "actions/use_actions.h"
#include "actions/walk_keys_action.h"
#include "engine/key_names.h"
#include "presentation/world/world_view.h"

namespace {

float distance(engine::Vec2 a, engine::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Stands for "no tile": a point off the map, no press in progress, or a pointer that is covered.
constexpr Position NOWHERE = {-1, -1, -1};

}  // namespace

const char* WorldInput::name_of(Click click) {
    switch (click) {
        case Click::NONE:
            return "none";
        case Click::TALK:
            return "talk";
        case Click::ATTACK:
            return "attack";
        case Click::USE:
            return "use";
        case Click::WALK:
            return "walk";
        case Click::BANK:
            return "bank";
        case Click::TAKE:
            return "take";
    }
    return "none";
}

void WorldInput::setup(WorldView& view, const Actions& actions, GameState& state) {
    _view = &view;
    _actions = actions;
    _state = &state;
    // Old connections go first, so a second setup() does not make each key act twice. The view and
    // state are kept by address and must outlive their use here.
    _connections.clear();
    _connections.add(_keys.key_down.connect([this](int32_t key) { _key_down(key); }));
    _connections.add(
        _keys.key_press.connect([this](int32_t key, int64_t since) { _key_press(key, since); }));
    _connections.add(_keys.key_up.connect([this](int32_t key) { _key_up(key); }));
}

void WorldInput::apply_settings(const ClientSettings& settings) {
    attack_on_click = settings.attack_on_click;
    map_walk = settings.map_walk;
    double_tap_use = settings.double_tap_use;
    // A code of 0 turns the loot key off, as _key_down tests for it.
    loot_key = engine::KeyNames::code_of(ClientSettings::loot_key_name(settings.loot_key));
}

// ---- keys ----

bool WorldInput::_walk_bound(int32_t key, int& direction) const {
    // The binding depends on the chat mode as well as the key, so the same key can walk with chat
    // off and type with it on. direction is written only when the result is true.
    Creature::Direction d;
    if (!WalkKeysAction::walk_direction_of(engine::KeyNames::name_of(key), !_chat_on, d)) {
        return false;
    }
    direction = int(d);
    return true;
}

bool WorldInput::_turn_bound(int32_t key, int& direction) const {
    Creature::Direction d;
    if (!WalkKeysAction::turn_direction_of(engine::KeyNames::name_of(key), !_chat_on, d)) {
        return false;
    }
    direction = int(d);
    return true;
}

void WorldInput::_key_down(int32_t key) {
    const int mods = _keys.modifiers;
    int direction = 0;
    // With chat on, only Tab may loot, since another key could be text being typed. The key is not
    // used up here: one that is also bound to walking goes on to walk.
    if (loot_key != 0 && key == loot_key && mods == 0 &&
        (!_chat_on || engine::KeyNames::name_of(key) == "Tab")) {
        if (_loot) _loot->take_near();
    }
    if (!_actions.walk_keys) return;
    if (mods == 0 && _walk_bound(key, direction)) {
        // The shorter or longer walk delay belongs to this one key and lasts until _key_up puts
        // the default back.
        _keys.set_delay(key, WALK_KEY_DELAY_MSEC);
        _actions.walk_keys->walk_key_down(Creature::Direction(direction));
    } else if (mods == KeyRepeat::CTRL && _turn_bound(key, direction)) {
        _actions.walk_keys->turn_key_down(Creature::Direction(direction), _now);
    }
}

void WorldInput::_key_press(int32_t key, int64_t since_msec) {
    // A since_msec of 0 is the press itself and passes at once. Repeats are then dropped until the
    // key has been held for AUTO_REPEAT_DELAY_MSEC.
    if (since_msec > 0 && since_msec < AUTO_REPEAT_DELAY_MSEC) return;
    if (!_actions.walk_keys) return;
    const int mods = _keys.modifiers;
    int direction = 0;
    if (mods == 0 && _walk_bound(key, direction)) {
        _actions.walk_keys->walk_key_press(Creature::Direction(direction), _now);
    } else if (mods == KeyRepeat::CTRL && _turn_bound(key, direction)) {
        _actions.walk_keys->turn_key_press(Creature::Direction(direction), _now);
    }
}

void WorldInput::_key_up(int32_t key) {
    if (!_actions.walk_keys) return;
    int direction = 0;
    // Modifiers are not checked for a walk key: if Ctrl goes down while walking, the release must
    // still end the walk.
    if (_walk_bound(key, direction)) {
        _keys.set_delay(key, KeyRepeat::DEFAULT_DELAY_MSEC);
        _actions.walk_keys->walk_key_up(Creature::Direction(direction));
    } else if (_keys.modifiers == KeyRepeat::CTRL && _turn_bound(key, direction)) {
        _actions.walk_keys->turn_key_up(_now);
    }
}

// ---- pointer ----

void WorldInput::_cancel_drag() {
    // The state is cleared before the signal, so a handler that calls back in finds no drag. A
    // press that never became a drag is dropped without a signal.
    const bool was = _dragging;
    _dragging = false;
    _left_held = false;
    _press_tile = NOWHERE;
    _release_may_act = false;
    if (was) map_drag_cancelled.emit();
}

void WorldInput::on_focus_changed() {
    // Key and button releases may go to another window while focus is away, so nothing may stay
    // held across the change.
    _keys.release_all();
    _cancel_drag();
}

void WorldInput::buttons_held(bool any_held) {
    // Catches a left release that never arrived: without it the next motion would carry on a drag
    // with no button down.
    if (!any_held && (_dragging || _left_held)) _cancel_drag();
}

bool WorldInput::first_look(const engine::InputEvent& e, int64_t now_msec) {
    _now = now_msec;
    if (!_view || _stopped) return false;
    if (e.type == engine::InputType::MOUSE_MOTION) {
        _pointer = {e.x, e.y};
        if (_left_held && !(_press_tile == NOWHERE)) {
            if (_dragging) {
                map_drag_moved.emit(_pointer);
            } else if (distance(_pointer, _press) >=
                       (on_phone ? PHONE_DRAG_START_PX : DRAG_START_PX)) {
                // Small movements stay a click; from the threshold on it is a drag, and the coming
                // release loses its right to click. The drag starts from the pressed tile, not
                // from the one now under the pointer.
                _dragging = true;
                _release_may_act = false;
                map_drag_started.emit(_press_tile, _pointer);
            }
        }
        return false;
    }
    if (e.type == engine::InputType::MOUSE_UP && e.button == engine::MouseButton::LEFT) {
        const bool was = _dragging;
        // Copied before the reset below, because the drop signal needs the tile where the drag
        // began.
        const Position from = _press_tile;
        _dragging = false;
        _left_held = false;
        _press_tile = NOWHERE;
        if (was) {
            (void)from;
            map_drag_dropped.emit(from, engine::Vec2{e.x, e.y});
            return true;
        }
    }
    return false;
}

const Creature* WorldInput::_creature_for(engine::Vec2 point, const Position& destination) const {
    // The picture under the pointer wins over the tile, as a creature can be drawn beyond its own
    // tile. The player's own creature is the last resort.
    if (const Creature* c = _view->creature_under(point)) return c;
    if (const Creature* c = _view->creature_at(destination)) return c;
    if (_state && _state->player_position() == destination) {
        const CreaturePtr own = _state->get_creature(_state->player.id);
        if (own) return own.get();
    }
    return nullptr;
}

WorldInput::Click WorldInput::click_kind(const Position& destination, const Creature* creature,
                                         bool left) const {
    // The order of the tests is the priority. An NPC is talked to with either button, and a bank
    // opens only where no creature stands. A left click always ends in something, with walking as
    // the fallback, while a right click can end in NONE. For example, a left click on a monster
    // with attack_on_click off and no loot there walks; a right click attacks. TALK and ATTACK
    // imply a non-null creature, which _click relies on.
    if (creature && creature->kind == Creature::Kind::NPC) return Click::TALK;
    const bool own = creature && _state && creature->id == _state->player.id;
    if (!creature && _actions.use && _actions.use->can_open_bank(destination)) return Click::BANK;
    if (left) {
        if (_double_tap && _actions.use && _actions.use->can_use(destination)) return Click::USE;
        if (attack_on_click && creature && !own) return Click::ATTACK;
        if (!map_walk && _loot && _loot->can_take(destination)) return Click::TAKE;
        return Click::WALK;
    }
    if (creature && !own) return Click::ATTACK;
    if (_actions.use && _actions.use->can_use(destination)) return Click::USE;
    return Click::NONE;
}

bool WorldInput::_click(engine::Vec2 point, bool left, int64_t now_msec) {
    const Position destination = _view->position_at(point);
    if (destination == NOWHERE) return false;
    const Creature* creature = _creature_for(point, destination);
    // Any click on a map tile ends the pending NPC action, even one that goes on to do nothing.
    if (_actions.npc) _actions.npc->cancel();
    const int mods = _keys.modifiers;
    if (on_phone && !left) {
        thing_menu_requested.emit(destination, creature, point);
        return true;
    }
    // Alt counts together with other modifiers, whereas Ctrl and Shift below must be held alone.
    // Ctrl+Shift therefore matches neither and is refused.
    if (mods & KeyRepeat::ALT) {
        if (creature && creature->kind != Creature::Kind::NPC && _actions.attack) {
            _actions.attack->attack(creature->id);
            return true;
        }
        return false;
    }
    if (mods == KeyRepeat::CTRL) {
        if (!creature) return false;
        creature_menu_requested.emit(*creature, point);
        return true;
    }
    if (mods == KeyRepeat::SHIFT) return _actions.look && _actions.look->look_at(destination);
    if (mods != 0) return false;
    switch (click_kind(destination, creature, left)) {
        case Click::TALK:
            if (_actions.npc && _actions.auto_walk) {
                _actions.npc->talk_to(creature->id, *_actions.auto_walk, now_msec);
            }
            return true;
        case Click::ATTACK:
            if (_actions.attack) _actions.attack->attack(creature->id);
            return true;
        case Click::USE:
            if (_actions.use) _actions.use->use_on(destination);
            return true;
        case Click::BANK:
            if (_actions.use) _actions.use->open_on(destination);
            return true;
        case Click::TAKE:
            if (_loot) _loot->take_from(destination);
            return true;
        case Click::WALK:
            if (_actions.auto_walk) _actions.auto_walk->walk_to(destination, now_msec);
            if (_actions.fight_modes && _actions.attack) {
                _actions.fight_modes->on_walk(_actions.attack->is_attacking());
            }
            return true;
        case Click::NONE:
            return false;
    }
    return false;
}

bool WorldInput::last_look(const engine::InputEvent& e, int64_t now_msec) {
    _now = now_msec;
    if (!_view || _stopped) return false;
    switch (e.type) {
        case engine::InputType::KEY_DOWN:
            // The system's own repeats are ignored, as _keys times the repeats itself when
            // update() fires it.
            if (!e.repeat) _keys.down(e.key_code, now_msec);
            return false;
        case engine::InputType::KEY_UP:
            _keys.up(e.key_code);
            return false;
        default:
            break;
    }
    const bool left = e.button == engine::MouseButton::LEFT;
    const bool right = e.button == engine::MouseButton::RIGHT;
    if (!left && !right) return false;
    const engine::Vec2 point = {e.x, e.y};
    if (e.type == engine::InputType::MOUSE_DOWN) {
        // A release clicks only if its press began on a map tile, so a press elsewhere that is let
        // go over the map does nothing.
        _release_may_act = !(_view->position_at(point) == NOWHERE);
        if (left && _keys.modifiers == 0) {
            _press = point;
            _press_tile = _view->position_at(point);
            _left_held = true;
            const bool near =
                _last_tap_msec != NEVER && distance(point, _last_tap) <= DOUBLE_TAP_PX;
            _double_tap =
                on_phone && double_tap_use && near && now_msec - _last_tap_msec <= DOUBLE_TAP_MSEC;
            // A completed double tap forgets its time, so of three quick taps the second is double
            // and the third starts a new pair.
            _last_tap_msec = _double_tap ? NEVER : now_msec;
            _last_tap = point;
        }
        return false;
    }
    if (e.type == engine::InputType::MOUSE_UP) {
        if (!_release_may_act) return false;
        // An action uses up the permission. With both buttons down, a left release that walks
        // makes the following right release do nothing.
        if (_click(point, left, now_msec)) _release_may_act = false;
        return true;
    }
    return false;
}

void WorldInput::update(int64_t now_msec) {
    _now = now_msec;
    if (!_view || _stopped) return;
    // _now must be set before this, because the key handlers pass it on to the walk actions.
    _keys.fire(now_msec);
    if (_actions.walk_keys) _actions.walk_keys->update(now_msec, _keys.modifiers == 0);
    Click kind = Click::NONE;
    const Creature* creature = nullptr;
    const Position at = covered && covered(_pointer) ? NOWHERE : _view->position_at(_pointer);
    if (!(at == NOWHERE)) {
        creature = _creature_for(_pointer, at);
        // Asked as a right click, so the hint ignores attack_on_click and the double tap. USE and
        // NONE are then replaced by what a plain left click would do, TAKE or WALK.
        kind = click_kind(at, creature, false);
        if (kind == Click::USE || kind == Click::NONE) {
            kind = !map_walk && _loot && _loot->can_take(at) ? Click::TAKE : Click::WALK;
        }
    }
    const uint32_t id = creature ? creature->id : 0;
    // Signals only a change of kind or creature, with id 0 for no creature. Moving across empty
    // walkable tiles stays silent.
    if (kind != _pointed || id != _pointed_id) {
        _pointed = kind;
        _pointed_id = id;
        pointed.emit(kind, creature);
    }
}
