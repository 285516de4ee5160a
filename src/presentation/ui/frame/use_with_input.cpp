/*
 * While a use-with action is aiming, changes the pointer's look and takes over the mouse so that
 * the next release picks the target. The action's signal drives the pointer; `see` receives the
 * events and returns true for those it has taken. A release ends in a use on a creature, a use on
 * a tile, or `stop`.
 */
#include "presentation/ui/frame/use_with_input.h"

#include "actions/use_actions.h"
#include "model/game_state.h"

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;

void UseWithInput::setup(UseWithAction& use_with, const GameState& state, const AimCursor& cursor,
                         SpellGroup spells, Finder finder, Pointer pointer) {
    _use_with = &use_with;
    _state = &state;
    _cursor = &cursor;
    _spells = std::move(spells);
    _finder = std::move(finder);
    _pointer = std::move(pointer);
    _listening = use_with.aiming_changed.connect([this](bool aiming) { aiming_changed(aiming); });
}

AimCursor::Kind UseWithInput::kind_aimed() const {
    if (!_use_with || !_cursor) return AimCursor::Kind::OTHER;
    // An aimed item goes before an aimed spell; the spell's kind is looked up only when no item is
    // set.
    if (_use_with->aimed_item() != UseWithAction::NOTHING)
        return _cursor->kind_of_item(_use_with->aimed_item());
    if (!_use_with->aimed_spell().empty() && _spells)
        return AimCursor::kind_of_spell(_spells(_use_with->aimed_spell()));
    return AimCursor::Kind::OTHER;
}

void UseWithInput::aiming_changed(bool aiming) {
    if (aiming && _cursor) {
        const engine::Image& picture = _cursor->picture(kind_aimed());
        // An empty picture or a missing callback falls through to the plain shape, so aiming can
        // still be seen.
        if (!picture.empty() && _pointer.picture) {
            _pointer.picture(picture, _cursor->hotspot);
            return;
        }
    }
    // With no picture of its own (OTHER) the platform's plain cross shows; the arrow after.
    if (_pointer.shape) _pointer.shape(aiming);
}

bool UseWithInput::see(const InputEvent& e) {
    if (!_use_with || !_use_with->is_aiming()) return false;
    const bool buttons = e.type == InputType::MOUSE_DOWN || e.type == InputType::MOUSE_UP;
    if (!buttons && e.type != InputType::MOUSE_MOTION) return false;
    // Wheel events pass on, so scrolling still works while aiming.
    if (buttons && (e.button == MouseButton::WHEEL_UP || e.button == MouseButton::WHEEL_DOWN ||
                    e.button == MouseButton::WHEEL_LEFT || e.button == MouseButton::WHEEL_RIGHT))
        return false;
    // Presses and moves are taken without effect, which keeps them from starting something else
    // under the pointer; only the release decides.
    if (e.type != InputType::MOUSE_UP) return true;
    // Releasing any other button cancels the aiming.
    if (e.button != MouseButton::LEFT) {
        _use_with->stop();
        return true;
    }
    const Target t = _finder ? _finder({e.x, e.y}) : Target{};
    if (t.view == Target::View::BATTLE_LIST && t.creature != 0 && _state) {
        // If the listed creature is no longer known, control falls through to `stop`, since the
        // view is not `WORLD` either.
        if (const CreaturePtr c = _state->get_creature(t.creature)) {
            _use_with->use_on_creature(*c);
            return true;
        }
    }
    // A negative x or z marks a tile that cannot be a target; such a release ends the aiming.
    if (t.view == Target::View::WORLD && t.tile.x >= 0 && t.tile.z >= 0) {
        _use_with->use_on_tile(t.tile);
        return true;
    }
    _use_with->stop();
    return true;
}
