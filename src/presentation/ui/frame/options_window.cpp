/*
 * Shows settings as rows under two tabs and writes each change straight into a settings object
 * owned by the caller. Row names are looked up among the kept settings, and painting and clicking
 * share the same rows and rectangles, given in window units from the window's corner. Setup makes
 * the pen, placing supplies screen size and scale, and opening ties the settings to edit. A click
 * is turned into window units, matched to a row, stored, and then announced through the signal;
 * the next draw shows it.
 */
#include "presentation/ui/frame/options_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "presentation/ui/window_chrome.h"

using engine::InputEvent;
using engine::InputType;
using engine::RectF;

namespace {

// Null for a name that the settings do not keep; rows() then leaves that row out.
const ClientSettings::Key* key_named(std::string_view name) {
    for (const ClientSettings::Key& k : ClientSettings::kept())
        if (k.name == name) return &k;
    return nullptr;
}

// The right and bottom edges are excluded so that neighbours never both match: row 0 ends at 74 +
// 28 = 102, where row 1 begins.
bool inside(const RectF& r, double x, double y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

void OptionsWindow::setup(const Theme& theme, const HudTextSection& texts) {
    _pen.emplace(theme);
    _texts = texts;
    _open = false;
}

// A row number is a position in this filtered list, not in the name arrays. Hit test and drawing
// must both take their rows from here, or a click would change a different setting from the one
// shown.
std::vector<const ClientSettings::Key*> OptionsWindow::rows(Tab tab) const {
    std::vector<const ClientSettings::Key*> out;
    for (std::string_view name : tab == Tab::GENERAL ? GENERAL_ROWS : GRAPHICS_ROWS) {
        if (!on_phone && std::find(PHONE_ONLY.begin(), PHONE_ONLY.end(), name) != PHONE_ONLY.end())
            continue;
        if (const ClientSettings::Key* k = key_named(name)) out.push_back(k);
    }
    return out;
}

double OptionsWindow::height() const {
    // The longer tab sets the height for both, so the window keeps its size when the tab changes.
    // Six rows give 74 + 6 * 28 + 10 = 252.
    const size_t most = std::max(rows(Tab::GENERAL).size(), rows(Tab::GRAPHICS).size());
    return ROWS_TOP + double(most) * ROW + FOOT;
}

RectF OptionsWindow::tab_rect(int tab) {
    return {float(PAD + tab * (TAB_WIDTH + TAB_GAP)), float(TABS_TOP), float(TAB_WIDTH),
            float(TAB_HEIGHT)};
}

RectF OptionsWindow::row_rect(int row) {
    return {float(PAD), float(ROWS_TOP + ROW * row), float(WIDTH - 2 * PAD), float(ROW)};
}

// Pills are packed against the row's right edge, at 382. Three of them need 3 * 60 + 2 * 5 = 190,
// so they start at 192, 257 and 322.
RectF OptionsWindow::value_rect(int row, int value, int count) {
    const RectF r = row_rect(row);
    const double right = r.x + r.w;
    const double left =
        right - count * VALUE_WIDTH - (count - 1) * VALUE_GAP + value * (VALUE_WIDTH + VALUE_GAP);
    return {float(left), float(r.y + r.h / 2 - VALUE_HEIGHT / 2), float(VALUE_WIDTH),
            float(VALUE_HEIGHT)};
}

// Flooring keeps the corner on whole interface px. A 1920 x 1080 screen at scale 2 is 960 x 540,
// which puts a window of height 252 at (280, 144). On a screen smaller than the window the corner
// turns negative.
void OptionsWindow::centre() {
    const double k = _pen ? _pen->scale : 1.0;
    _corner = {float(std::floor((_screen.x / k - WIDTH) / 2)),
               float(std::floor((_screen.y / k - height()) / 2))};
    _dirty = true;
}

void OptionsWindow::place(engine::Vec2 screen, double scale) {
    // The scale goes in before centre(), which divides by it; zero or less falls back to 1.
    if (_pen) _pen->scale = scale > 0 ? scale : 1.0;
    _screen = screen;
    centre();
}

void OptionsWindow::open(ClientSettings& settings) {
    // Only the address is kept, and close() does not drop it, so the settings object must live as
    // long as the window may use it.
    _settings = &settings;
    _tab = Tab::GENERAL;
    _open = true;
    // Centred anew, since the height depends on on_phone, which may have been set after the last
    // placement.
    centre();
}

void OptionsWindow::close() {
    _open = false;
    _dirty = true;
}

void OptionsWindow::show_tab(Tab tab) {
    if (tab != _tab) _dirty = true;
    _tab = tab;
}

// Brings both kinds of setting to an int: a flag reads as 0 or 1, a number as itself, and a key
// with neither as 0.
int OptionsWindow::value_of(const ClientSettings& settings, const ClientSettings::Key& key) {
    if (key.flag) return settings.*(key.flag) ? 1 : 0;
    return key.number ? settings.*(key.number) : 0;
}

void OptionsWindow::set(const ClientSettings::Key& key, int value) {
    // Clicking the pill already lit ends here, so no change is announced.
    if (!_settings || value_of(*_settings, key) == value) return;
    if (key.flag)
        _settings->*(key.flag) = value != 0;
    else if (key.number)
        _settings->*(key.number) = value;
    _dirty = true;
    // Emitted last, so listeners already read the new value.
    changed.emit();
}

bool OptionsWindow::key(const InputEvent& event) {
    if (!_open) return false;
    // Repeats are ignored, so an Escape still held down from before the window opened does not
    // close it.
    if (event.type == InputType::KEY_DOWN && !event.repeat && event.key == "Escape") close();
    return true;
}

bool OptionsWindow::pointer(const InputEvent& event) {
    if (!_open) return false;
    // Everything but a left press is swallowed without effect, which keeps the window modal.
    if (event.type != InputType::MOUSE_DOWN || event.button != engine::MouseButton::LEFT)
        return true;
    const double k = _pen ? _pen->scale : 1.0;
    // With scale 2 and the corner at x 280, a click at screen x 620 becomes 310 - 280 = 30, inside
    // the first tab (18 to 110).
    const double x = event.x / k - _corner.x, y = event.y / k - _corner.y;
    if (inside(WindowChrome::close_rect(WIDTH), x, y)) {
        close();
        return true;
    }
    for (int t = 0; t < 2; ++t)
        if (inside(tab_rect(t), x, y)) {
            show_tab(Tab(t));
            return true;
        }
    const std::vector<const ClientSettings::Key*> shown = rows(_tab);
    for (int r = 0; r < int(shown.size()); ++r) {
        const ClientSettings::Key& key = *shown[size_t(r)];
        // A key without allowed values is a switch, and its whole row flips it, not just the ring.
        // In a choice row only the pills react.
        if (key.allowed.empty()) {
            if (inside(row_rect(r), x, y) && _settings) set(key, value_of(*_settings, key) ? 0 : 1);
            if (inside(row_rect(r), x, y)) return true;
            continue;
        }
        const int n = int(key.allowed.size());
        for (int v = 0; v < n; ++v)
            if (inside(value_rect(r, v, n), x, y)) {
                set(key, key.allowed[size_t(v)]);
                return true;
            }
    }
    // Clicks beside every control, or outside the window, are taken too and leave it open.
    return true;
}

void OptionsWindow::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_open || !_pen) return;
    ScreenPen& pen = *_pen;
    const double cx = _corner.x, cy = _corner.y;
    WindowChrome::draw_window(item, pen, _screen, _corner, {float(WIDTH), float(height())},
                              _texts.text("title"), "legend", true);
    const HudTextSection tabs = _texts.section("tabs");
    const std::string_view tab_keys[2] = {"general", "graphics"};
    for (int t = 0; t < 2; ++t) {
        const RectF r = tab_rect(t);
        const bool lit = int(_tab) == t;
        WindowChrome::draw_button(item, pen, pen.rect(cx + r.x, cy + r.y, r.w, r.h),
                                  tabs.text(tab_keys[t]), lit ? "tab_active" : "pill",
                                  lit ? "gold" : "box_edge", lit ? "text_name" : "text_option");
    }
    const HudTextSection names = _texts.section("names");
    const HudTextSection values = _texts.section("values");
    const std::vector<const ClientSettings::Key*> shown = rows(_tab);
    for (int r = 0; r < int(shown.size()); ++r) {
        const ClientSettings::Key& key = *shown[size_t(r)];
        const RectF row = row_rect(r);
        const double middle = cy + row.y + row.h / 2;
        const int cap = pen.cap_height("window_note");
        pen.write(item, pen.px(cx + row.x), int(std::lround(pen.px(middle) - cap / 2.0)),
                  names.text(key.name), "window_note", pen.colour("text_option"));
        const int current = _settings ? value_of(*_settings, key) : 0;
        if (key.allowed.empty()) {
            // Set in by the radius, so the ring's right edge lines up with the row's, where the
            // pills of other rows end.
            const engine::Vec2 c{float(pen.px(cx + row.x + row.w) - pen.px(RING_RADIUS)),
                                 float(pen.px(middle))};
            item.arc(c, float(pen.px(RING_RADIUS)), 0, float(2 * std::numbers::pi),
                     pen.colour("gold"), float(pen.line_width()));
            // The inner circle, half the ring's radius, marks the switch as on.
            if (current)
                item.arc(c, float(pen.px(RING_DOT)), 0, float(2 * std::numbers::pi),
                         pen.colour("gold"), 0);
            continue;
        }
        const std::vector<std::string> labels = values.list(key.name);
        const int n = int(key.allowed.size());
        for (int v = 0; v < n; ++v) {
            const RectF p = value_rect(r, v, n);
            const RectF on = pen.rect(cx + p.x, cy + p.y, p.w, p.h);
            // If the stored number is not among the allowed ones, no pill is lit.
            const bool lit = key.allowed[size_t(v)] == current;
            pen.round_box(item, on, lit ? "tab_active" : "pill", lit ? "gold" : "box_edge");
            // Labels pair with the allowed values by position, so the texts must keep the same
            // order. A value without a label shows its number.
            const std::string label =
                v < int(labels.size()) ? labels[size_t(v)] : std::to_string(key.allowed[size_t(v)]);
            const double left = on.x + on.w / 2.0 - pen.text_width(label, "window_hint") / 2;
            const int top =
                int(std::lround(on.y + on.h / 2.0 - pen.cap_height("window_hint") / 2.0));
            pen.write(item, std::lround(left), top, label, "window_hint",
                      pen.colour(lit ? "text_name" : "text_option"));
        }
    }
}
