/*
 * Lays out, hit-tests and paints a vertical list of entries, and builds such lists for items and
 * map tiles. Opening measures the texts and fixes the box in interface px; hit test and painting
 * then both walk the entries downwards with the same band heights, so the entry lit is the entry
 * run. Pointer events move the hovered and pressed indexes, and a release on the pressed entry
 * runs its callback. Setup has to come first, since opening needs the pen. What changes the
 * picture marks the view dirty, and drawing clears that mark.
 */
#include "presentation/ui/frame/menu_view.h"

#include <algorithm>
#include <cmath>

#include "actions/container_action.h"
#include "actions/use_actions.h"
#include "content/item_type.h"

using engine::InputEvent;
using engine::InputType;
using engine::RectF;

// Each key is judged on its own, so one bad value leaves the other measures as read. Text,
// infinity and NaN are refused like negative numbers.
MenuView::Measures MenuView::Measures::from(const engine::Json& table) {
    Measures m;
    auto take = [&](std::string_view key, double& out) {
        const engine::Json& v = table[key];
        if (v.is_number() && v.as_real() >= 0 && std::isfinite(v.as_real())) out = v.as_real();
    };
    take("row", m.row);
    take("separator", m.separator);
    take("pad", m.pad);
    take("least_width", m.least_width);
    take("check_room", m.check_room);
    take("check", m.check);
    // A "row" of 0 passes the check above and becomes 1 here; a separator of 0 is left alone, as
    // it is never hit.
    if (m.row < 1) m.row = 1;  // a band of no height could never be hit
    return m;
}

void MenuView::setup(const Theme& theme, const Measures& measures) {
    _pen.emplace(theme);
    _m = measures;
}

// One checkable entry moves the labels of all entries to the right. Both the width in open() and
// the label column in draw() ask this, so they have to agree.
bool MenuView::has_checks() const {
    return std::any_of(entries.begin(), entries.end(),
                       [](const Entry& e) { return e && (e->check == 0 || e->check == 1); });
}

// Used for measuring only: draw() writes the shortcut apart, against the right edge, and the gap
// counted here keeps it off the label in the widest row.
std::string MenuView::text_of(const Option& option) const {
    return option.shortcut.empty() ? option.label
                                   : option.label + std::string(SHORTCUT_GAP) + option.shortcut;
}

// The point and the screen come in screen px and are divided by the scale. With from_right the
// point marks the menu's right edge instead of its left.
void MenuView::open(Entries new_entries, engine::Vec2 point, engine::Vec2 screen, double scale,
                    bool from_right) {
    entries = std::move(new_entries);
    if (!_pen) return;
    const double k = scale > 0 ? scale : 1.0;
    // Set before measuring, because text widths come back in screen px at the pen's scale and are
    // divided by it below.
    _pen->scale = k;
    double widest = 0, height = 2 * EDGE;
    for (const Entry& e : entries) {
        if (e) widest = std::max(widest, _pen->text_width(text_of(*e), ROLE));
        height += band_of(e);
    }
    // With the default measures at scale 2, a widest text of 120 px gives 120 / 2 + 2 * 10 = 80,
    // just the least width; check boxes make it 96.
    const double width =
        std::max(_m.least_width, widest / k + 2 * _m.pad + (has_checks() ? _m.check_room : 0));
    double x = point.x / k, y = point.y / k;
    if (from_right) x -= width;
    // The groove drawn around the area belongs to the menu too: all of it stays on the screen.
    const double g = ScreenPen::GROOVE;
    // For a menu larger than the screen the upper bound would drop under the lower one, which
    // std::clamp does not allow. The inner max prevents that, and the menu then keeps its top left
    // corner visible.
    x = std::clamp(x, g, std::max(g, screen.x / k - width - g));
    y = std::clamp(y, g, std::max(g, screen.y / k - height - g));
    _box = {float(x), float(y), float(width), float(height)};
    _hovered = _pressed = -1;
    _open = true;
    _dirty = true;
}

void MenuView::close() {
    _open = false;
    entries.clear();
    _hovered = _pressed = -1;
    _dirty = true;
}

// Goes through the pen just as draw() does, so the area that takes the pointer is the box that was
// painted.
RectF MenuView::area() const {
    if (!_pen) return _box;
    return _pen->rect(_box.x, _box.y, _box.w, _box.h);
}

int MenuView::entry_at(engine::Vec2 point) const {
    if (!_open || !_pen) return -1;
    const RectF a = area();
    if (point.x < a.x || point.y < a.y || point.x >= a.x + a.w || point.y >= a.y + a.h) return -1;
    // With the default measures and a box at y 100, a row spans 104 to 124, a separator 124 to
    // 132, and the next row starts at 132. A point at 126 finds the separator and gives -1, so
    // separators neither light up nor run.
    double top = _box.y + EDGE;
    for (size_t i = 0; i < entries.size(); ++i) {
        const double band = band_of(entries[i]);
        if (point.y < _pen->px(top + band)) return entries[i] ? int(i) : -1;
        top += band;
    }
    // The strip below the last band belongs to the box but to no entry.
    return -1;
}

// The button of the event is not looked at, so a press and release of any button runs an entry.
bool MenuView::pointer(const InputEvent& event, bool any_button_held) {
    if (!_open) return false;
    const engine::Vec2 at{event.x, event.y};
    switch (event.type) {
        case InputType::MOUSE_MOTION: {
            const int under = entry_at(at);
            if (under != _hovered) {
                _hovered = under;
                _dirty = true;
            }
            // A press whose button is no longer held (released off the window) is dropped.
            if (!any_button_held) _pressed = -1;
            return true;
        }
        case InputType::MOUSE_DOWN: {
            const RectF a = area();
            // The press that closes the menu is still taken, so it does not also act on what lies
            // beneath.
            if (at.x < a.x || at.y < a.y || at.x >= a.x + a.w || at.y >= a.y + a.h) {
                close();
                return true;
            }
            _pressed = entry_at(at);
            return true;
        }
        case InputType::MOUSE_UP: {
            const int under = entry_at(at);
            const int was = _pressed;
            _pressed = -1;
            // A release on another entry runs nothing and leaves the menu open. The test for 0
            // matters: a press and release on separators gives -1 twice, which would match and
            // index out of range.
            if (under >= 0 && under == was) {
                // Copied, not referenced: close() clears the entries and would destroy the
                // callback before it is called.
                std::function<void()> run = entries[size_t(under)]->run;
                close();  // before the run, so that it may open another menu
                if (run) run();
            }
            return true;
        }
        default:
            return true;
    }
}

// Unlike pointer events, keys other than Escape are passed on while the menu is open.
bool MenuView::key(const InputEvent& event) {
    if (!_open || event.type != InputType::KEY_DOWN || event.key != "Escape") return false;
    close();
    return true;
}

void MenuView::draw(engine::CanvasItem& item) {
    // Cleared before the early return, so that a closed menu disappears from the canvas.
    item.clear();
    _dirty = false;
    if (!_pen || !_open || entries.empty()) return;
    ScreenPen& pen = *_pen;
    const double left = _box.x, width = _box.w;
    pen.groove(item, _box.x, _box.y, _box.w, _box.h);
    item.rect(area(), pen.colour("box"));
    const bool checks = has_checks();
    const double labels = left + _m.pad + (checks ? _m.check_room : 0);
    const int cap = pen.cap_height(ROLE);
    double top = _box.y + EDGE;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const double band = band_of(e);
        if (!e) {
            pen.divider(item, left + _m.pad - 1, left + width - _m.pad + 1, top + 1);
            top += band;
            continue;
        }
        if (int(i) == _hovered)
            item.rect(pen.rect(left + EDGE, top, width - 2 * EDGE, band), pen.colour("tab_active"));
        if (e->check == 0 || e->check == 1) {
            const RectF box =
                pen.rect(left + _m.pad - 1, top + (band - _m.check) / 2, _m.check, _m.check);
            pen.box(item, box, "well", "box_edge");
            if (e->check == 1)
                item.rect({box.x + 1, box.y + 1, box.w - 2, box.h - 2}, pen.colour("gold_light"));
        }
        // In a menu with check boxes only the ticked entries have bright labels; without any, all
        // labels are bright.
        const bool lit = !checks || e->check == 1;
        // Centres the capitals in the band: at scale 1 a band from 104 to 124 with a cap height of
        // 8 starts the text at 114 - 4 = 110.
        const int text_top = int(std::lround(pen.px(top + band / 2) - cap / 2.0));
        pen.write(item, pen.px(labels), text_top, e->label, ROLE,
                  pen.colour(lit ? "text_option" : "text_option_off"));
        if (!e->shortcut.empty()) {
            const double w = pen.text_width(e->shortcut, ROLE);
            pen.write(item, pen.px(left + width - _m.pad) - w, text_top, e->shortcut, ROLE,
                      pen.colour("text_option_off"));
        }
        top += band;
    }
}

// --- the builders

MenuView::Entries ItemMenu::entries(const ItemType& type, const Actions& actions,
                                    const HudTextSection& texts) {
    MenuView::Entries out;
    out.emplace_back(MenuView::Option(texts.text("look"), actions.look));
    // The container flag is tested first, so a type with both flags gets "open" and not the
    // multi-use entries.
    if (type.has(ItemType::CONTAINER)) {
        out.emplace_back(MenuView::Option(texts.text("open"), actions.open));
    } else if (type.has(ItemType::MULTI_USE)) {
        out.emplace_back(MenuView::Option(texts.text("use_with"), actions.use_with));
        out.emplace_back(MenuView::Option(texts.text("use_on_self"), actions.use_on_self));
    } else {
        out.emplace_back(MenuView::Option(texts.text("use"), actions.use));
    }
    return out;
}

// The callbacks hold references to the action objects, which must outlive the menu. The container
// id and slot are copied, so a click names the cell, not the item seen at opening.
MenuView::Entries ItemMenu::entries(const ItemType& type, int container_id, int slot,
                                    LookAction& look, ContainerAction& containers,
                                    UseWithAction& use_with, const HudTextSection& texts) {
    Actions a;
    a.look = [&look, container_id, slot] { look.look_in(container_id, slot); };
    // Opening and using are the same call; the item type only decides which label is shown.
    a.open = a.use = [&containers, container_id, slot] { containers.use_in(container_id, slot); };
    a.use_with = [&use_with, container_id, slot] { use_with.start(container_id, slot); };
    a.use_on_self = [&use_with, container_id, slot] { use_with.use_on_self(container_id, slot); };
    return entries(type, a, texts);
}

MenuView::Entries ThingMenu::entries(const Actions& actions, const MenuView::Entries& creature,
                                     const HudTextSection& texts) {
    MenuView::Entries out;
    out.emplace_back(MenuView::Option(texts.text("look"), actions.look));
    if (actions.open)
        out.emplace_back(MenuView::Option(texts.text("open"), actions.open));
    else if (actions.use)
        out.emplace_back(MenuView::Option(texts.text("use"), actions.use));
    // The separator is added only along with creature entries, so the list never ends in one.
    if (!creature.empty()) {
        out.emplace_back(std::nullopt);
        out.insert(out.end(), creature.begin(), creature.end());
    }
    return out;
}

MenuView::Entries ThingMenu::entries(const Position& tile, LookAction& look, UseAction& use,
                                     const MenuView::Entries& creature,
                                     const HudTextSection& texts) {
    Actions a;
    a.look = [&look, tile] { look.look_at(tile); };
    // Asked once, while the list is built. At most one of the two callbacks is filled, and an
    // empty one is what keeps its entry out of the list.
    if (use.can_open(tile))
        a.open = [&use, tile] { use.open_on(tile); };
    else if (use.can_use(tile))
        a.use = [&use, tile] { use.use_on(tile); };
    return entries(a, creature, texts);
}
