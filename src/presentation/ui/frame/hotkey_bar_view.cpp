#include "presentation/ui/frame/hotkey_bar_view.h"

#include <cmath>

#include "actions/spell_actions.h"
#include "presentation/ui/frame/hotkey_keys.h"

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;

namespace {

// Each edge rounded by itself, halves away from zero.
RectF scaled(const RectF& r, double scale) {
    const double left = std::round(r.x * scale), top = std::round(r.y * scale);
    const double right = std::round((double(r.x) + r.w) * scale);
    const double bottom = std::round((double(r.y) + r.h) * scale);
    return {float(left), float(top), float(right - left), float(bottom - top)};
}

bool inside(const RectF& r, engine::Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

}  // namespace

void HotkeyBarView::use_hotkeys(HotkeyAction& hotkeys) {
    _hotkeys = &hotkeys;
    _pressed.reset();
}

void HotkeyBarView::place(std::vector<RectF> cells, double scale) {
    _cells = std::move(cells);
    _scale = scale > 0 ? scale : 1.0;
    _pressed.reset();
}

RectF HotkeyBarView::hit_area(int cell) const {
    if (cell < 0 || cell >= cell_count()) return {};
    return scaled(_cells[size_t(cell)], _scale);
}

RectF HotkeyBarView::well_of(int cell) const {
    if (cell < 0 || cell >= cell_count()) return {};
    const RectF& c = _cells[size_t(cell)];
    return scaled({float(c.x + INSET), float(c.y + INSET), float(c.w - 2 * INSET),
                   float(c.h - 2 * INSET)},
                  _scale);
}

std::string HotkeyBarView::label_of(int cell) const {
    if (_hotkeys && cell >= 0 && cell < _hotkeys->cell_count()) {
        const std::string combo = _hotkeys->key_in(cell);
        if (!combo.empty()) return HotkeyKeys::shown(combo);
    }
    return std::to_string(cell + 1);
}

int HotkeyBarView::cell_at(engine::Vec2 point) const {
    for (int i = 0; i < cell_count(); ++i)
        if (inside(hit_area(i), point)) return i;
    return NO_CELL;
}

bool HotkeyBarView::key(const InputEvent& event) {
    if (event.type != InputType::KEY_DOWN || event.repeat || !_hotkeys) return false;
    if (chat_on && HotkeyKeys::writes(event)) return false;
    const std::string combo = HotkeyKeys::combo_of(event);
    if (combo.empty() || _hotkeys->cell_of_key(combo) < 0) return false;
    _hotkeys->use_key(combo);
    return true;  // handled whether or not the use succeeded
}

bool HotkeyBarView::pointer(const InputEvent& event) {
    if (!_hotkeys) return false;
    const engine::Vec2 at{event.x, event.y};
    const bool left_or_right = event.button == MouseButton::LEFT || event.button == MouseButton::RIGHT;
    if (event.type == InputType::MOUSE_DOWN && left_or_right) {
        const int cell = cell_at(at);
        if (cell == NO_CELL) return false;
        _pressed = Press{cell, event.button};
        return true;
    }
    if (event.type != InputType::MOUSE_UP || !left_or_right || !_pressed ||
        _pressed->button != event.button)
        return false;
    const int cell = _pressed->cell;
    _pressed.reset();
    if (!inside(hit_area(cell), at)) return false;  // released outside the pressed cell
    if (event.button == MouseButton::LEFT) {
        _hotkeys->use(cell);
        return true;
    }
    const bool holds = !_hotkeys->spell_in(cell).empty() || _hotkeys->item_in(cell) != nullptr;
    if (!every_cell_has_a_menu && !holds) return false;
    menu_requested.emit(cell, at);
    return true;
}
