/*
 * Shows a button while the player rides and passes a left press to the ride action. refresh() is
 * the one place that decides visibility, from the ride action and the state, so setup() and
 * use_ride() may come in either order. place() and a change of visibility mark it dirty; draw()
 * clears that.
 */
#include "presentation/ui/frame/dismount_button.h"

#include <cmath>

#include "actions/small_actions.h"
#include "model/game_state.h"
#include "presentation/ui/window_chrome.h"

void DismountButton::setup(GameState& state, const Theme& theme, const HudTextSection& texts) {
    _pen.emplace(theme);
    _state = &state;
    _label = texts.text("label");
    _listening = state.ride_changed.connect([this](uint32_t, uint32_t) { refresh(); });
    refresh();
}

void DismountButton::use_ride(RideAction& ride) {
    _ride = &ride;
    refresh();
}

void DismountButton::refresh() {
    const bool now = _ride && _state && _state->player_in_ride();
    if (now != _visible) _dirty = true;
    _visible = now;
}

void DismountButton::place(const engine::RectF& world, double scale) {
    const double k = scale > 0 ? scale : 1.0;
    if (_pen) _pen->scale = k;
    const double right = world.x + world.w;
    const double x = right - (WIDTH + MARGIN) * k, y = world.y + MARGIN * k;
    // Both edges are rounded and then subtracted, so they lie on whole pixels: at scale 1.25 and
    // world y 0 the top is 7.5, rounded to 8, the bottom 30, and the height 22.
    _area = {float(std::lround(x)), float(std::lround(y)),
             float(std::lround(x + WIDTH * k) - std::lround(x)),
             float(std::lround(y + HEIGHT * k) - std::lround(y))};
    _dirty = true;
}

bool DismountButton::pointer(const engine::InputEvent& event) {
    using engine::InputType;
    if (!_visible || event.button != engine::MouseButton::LEFT) return false;
    if (event.type != InputType::MOUSE_DOWN && event.type != InputType::MOUSE_UP) return false;
    if (event.x < _area.x || event.y < _area.y || event.x >= _area.x + _area.w ||
        event.y >= _area.y + _area.h)
        return false;
    // Only the press acts; the release is taken too, so that the pair stays with the button.
    if (event.type == InputType::MOUSE_DOWN && _ride) _ride->dismount();
    return true;
}

void DismountButton::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_visible || !_pen) return;
    WindowChrome::draw_button(item, *_pen, _area, _label, "tab_active", "gold", "text_name");
}
