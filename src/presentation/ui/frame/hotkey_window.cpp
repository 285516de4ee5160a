/*
 * Asks the player for a key combo and hands it to the function given to open(). While open it
 * takes every key and pointer event: key() records the latest combo, can_put() decides whether it
 * may be confirmed, and confirm() closes the window and passes the combo on. Layout and hit tests
 * use interface px from the window's corner; the pen's scale turns them into screen px for
 * drawing. place() sets the screen size and scale that centring relies on.
 */
#include "presentation/ui/frame/hotkey_window.h"

#include <cmath>

#include "actions/spell_actions.h"
#include "presentation/ui/frame/hotkey_keys.h"
#include "presentation/ui/window_chrome.h"

using engine::InputEvent;
using engine::InputType;
using engine::RectF;

namespace {
bool inside(const RectF& r, double x, double y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}
bool plain(const engine::Modifiers& m) {
    return !m.ctrl && !m.alt && !m.shift && !m.meta;
}
}  // namespace

void HotkeyWindow::setup(const Theme& theme, const HudTextSection& texts) {
    _pen.emplace(theme);
    _texts = texts;
    _open = false;
}

void HotkeyWindow::centre() {
    const double k = _pen ? _pen->scale : 1.0;
    // The screen is first brought to interface px, the unit of WIDTH and HEIGHT: 1920 px at scale
    // 2 counts as 960. Rounding down keeps the corner on a whole unit.
    _corner = {float(std::floor((_screen.x / k - WIDTH) / 2)),
               float(std::floor((_screen.y / k - HEIGHT) / 2))};
    _dirty = true;
}

void HotkeyWindow::place(engine::Vec2 screen, double scale) {
    if (_pen) _pen->scale = scale > 0 ? scale : 1.0;
    _screen = screen;
    centre();
}

void HotkeyWindow::open(Put put, int cell) {
    _put = std::move(put);
    _cell = cell;
    // Each opening starts without a combo, so OK stays unavailable until a key is pressed.
    _combo.clear();
    _open = true;
    centre();
}

void HotkeyWindow::close() {
    _open = false;
    // Lets go of the function and whatever it captured.
    _put = nullptr;
    _dirty = true;
}

bool HotkeyWindow::can_put() const {
    if (_combo.empty() || HotkeyKeys::is_bound(_combo)) return false;
    // With a cell given, a combo that another cell holds may still be put; warning() only says
    // "taken". Without one, the hotkeys must have a cell to offer for the combo.
    if (_cell != NO_CELL) return true;
    return _hotkeys && _hotkeys->cell_for(_combo) >= 0;
}

// Gives the key of a text, not the text itself; draw() looks it up. A combo bound by the game is
// reported before one held by another cell, and lack of room comes last.
std::string HotkeyWindow::warning() const {
    if (_combo.empty()) return {};
    if (HotkeyKeys::is_bound(_combo)) return "blocked";
    const int holder = _hotkeys ? _hotkeys->cell_of_key(_combo) : -1;
    if (holder >= 0 && holder != _cell) return "taken";
    if (_cell == NO_CELL && (!_hotkeys || _hotkeys->cell_for(_combo) < 0)) return "full";
    return {};
}

// Counts buttons from the right edge: 0 is OK and 1 is Cancel. Both hit() and draw() use it, so a
// button is pressed where it is drawn.
RectF HotkeyWindow::button_rect(int from_right) {
    const double right = WIDTH - PAD - from_right * (BUTTON_WIDTH + BUTTON_GAP);
    return {float(right - BUTTON_WIDTH), float(BUTTONS_TOP), float(BUTTON_WIDTH),
            float(BUTTON_HEIGHT)};
}

HotkeyWindow::Hit HotkeyWindow::hit(engine::Vec2 at) const {
    if (inside(WindowChrome::close_rect(WIDTH), at.x, at.y)) return Hit::CLOSE;
    if (inside(button_rect(1), at.x, at.y)) return Hit::CANCEL;
    if (inside(button_rect(0), at.x, at.y)) return Hit::OK;
    return Hit::NONE;
}

void HotkeyWindow::confirm() {
    if (!can_put()) return;
    // Function and combo are taken out first, because close() clears the one and a new open() from
    // within the call would clear the other. Calling last lets the function reopen this window.
    Put put = std::move(_put);
    const std::string combo = _combo;
    close();
    if (put) put(combo);
}

bool HotkeyWindow::key(const InputEvent& event) {
    if (!_open) return false;
    // Releases and repeats are swallowed too, so nothing typed here passes on as unhandled.
    if (event.type != InputType::KEY_DOWN || event.repeat) return true;
    // Only the bare keys control the window; "Shift+Enter" is recorded as a combo like any other.
    if (event.key == "Escape" && plain(event.modifiers)) {
        close();
    } else if ((event.key == "Enter" || event.key == "Kp Enter") && plain(event.modifiers)) {
        confirm();
    } else {
        const std::string combo = HotkeyKeys::combo_of(event);
        // The latest press replaces the former one: holding Ctrl first records "Ctrl", then
        // pressing F records "Ctrl+F".
        if (!combo.empty()) _combo = combo;
        _dirty = true;
    }
    return true;
}

bool HotkeyWindow::pointer(const InputEvent& event) {
    if (!_open) return false;
    if (event.type != InputType::MOUSE_DOWN || event.button != engine::MouseButton::LEFT)
        return true;
    const double k = _pen ? _pen->scale : 1.0;
    // The inverse of the drawing's scaling: x 300 at scale 2 with the corner at 100 is 50 inside
    // the window.
    switch (hit({float(event.x / k - _corner.x), float(event.y / k - _corner.y)})) {
        case Hit::CLOSE:
        case Hit::CANCEL:
            close();
            break;
        case Hit::OK:
            confirm();
            break;
        case Hit::NONE:
            break;
    }
    return true;
}

void HotkeyWindow::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_open || !_pen) return;
    ScreenPen& pen = *_pen;
    const double cx = _corner.x, cy = _corner.y;
    WindowChrome::draw_window(item, pen, _screen, _corner, {float(WIDTH), float(HEIGHT)},
                              _texts.text("title"));
    auto centred = [&](const std::string& text, double top, std::string_view role,
                       std::string_view ink) {
        const double left = pen.px(cx + WIDTH / 2) - pen.text_width(text, role) / 2;
        pen.write(item, std::lround(left), pen.px(cy + top), text, role, pen.colour(ink));
    };
    centred(_texts.text("question"), QUESTION_TOP, "window_note", "text_option");
    const RectF well = pen.rect(cx + WELL_X, cy + WELL_Y, WELL_WIDTH, WELL_HEIGHT);
    pen.round_box(item, well, "well", "well_edge", pen.px(3));
    const bool waiting = _combo.empty();
    // The combo appears in full here, not in the short form of the cell labels.
    const std::string shown = waiting ? _texts.text("waiting") : _combo;
    const std::string_view role = waiting ? "window_note" : "window_title";
    const double left = well.x + well.w / 2 - pen.text_width(shown, role) / 2;
    const int top = int(std::lround(well.y + well.h / 2 - pen.cap_height(role) / 2.0));
    pen.write(item, std::lround(left), top, shown, role,
              pen.colour(waiting ? "text_option_off" : "text_name"));
    const std::string warn = warning();
    if (!warn.empty()) centred(_texts.text(warn), WARNING_TOP, "window_hint", "text_chat_warning");
    const RectF cancel = button_rect(1), ok = button_rect(0);
    WindowChrome::draw_button(item, pen, pen.rect(cx + cancel.x, cy + cancel.y, cancel.w, cancel.h),
                              _texts.text("cancel"), "pill", "box_edge", "text_option");
    // The same test that confirm() makes, so OK looks lit exactly when pressing it would put the
    // combo.
    const bool lit = can_put();
    WindowChrome::draw_button(item, pen, pen.rect(cx + ok.x, cy + ok.y, ok.w, ok.h),
                              _texts.text("ok"), lit ? "tab_active" : "pill",
                              lit ? "gold" : "box_edge", lit ? "text_name" : "text_option_off");
}
