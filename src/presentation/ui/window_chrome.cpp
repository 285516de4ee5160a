/*
 * Paints the shared modal frame and pill buttons through the caller's pen, and turns mouse events
 * over a rectangle into clicks. The frame is laid out in interface px and converted by the pen,
 * while buttons and click areas are already in screen px. Drawing keeps no state; the click area
 * remembers one thing between events, whether a left press began inside it.
 */
#include "presentation/ui/window_chrome.h"

#include <cmath>

using engine::CanvasItem;
using engine::RectF;
using engine::Vec2;

// The result is relative to the window's corner, so callers add the corner themselves. A 480 wide
// window gives x = 457, which leaves 9 units between the box and the right edge.
RectF WindowChrome::close_rect(double window_width) {
    return {float(window_width - CLOSE_RIGHT), float(CLOSE_TOP), float(CLOSE_SIDE),
            float(CLOSE_SIDE)};
}

void WindowChrome::draw_window(CanvasItem& item, ScreenPen& pen, Vec2 screen, Vec2 corner,
                               Vec2 size, std::string_view title, std::string_view title_role,
                               bool closes) {
    // The dimming goes down first; painted later, it would darken the panel too.
    item.rect({0, 0, screen.x, screen.y}, DIM);
    pen.panel(item, corner.x, corner.y, size.x, size.y);

    const RectF inner = pen.rect(corner.x + INNER_LINE, corner.y + INNER_LINE,
                                 size.x - 2 * INNER_LINE, size.y - 2 * INNER_LINE);
    ScreenPen::frame(item, inner, pen.colour("gold"), pen.line_width());
    const double half = pen.px(DIAMOND) / 2.0;
    const engine::Color light = pen.colour("gold_light");
    for (Vec2 at : {Vec2{inner.x, inner.y}, Vec2{inner.x + inner.w, inner.y},
                    Vec2{inner.x, inner.y + inner.h}, Vec2{inner.x + inner.w, inner.y + inner.h}})
        ScreenPen::diamond(item, at, half, light);

    // The cap height comes in screen px and is divided by the scale to match RULE_Y. A cap of 9
    // interface px starts the title (31 - 9) / 2 = 11 below the corner.
    const double cap = pen.cap_height(title_role) / pen.scale;
    const int top = pen.px(corner.y + (RULE_Y - cap) / 2);
    const double left = pen.px(corner.x + size.x / 2.0) - pen.text_width(title, title_role) / 2;
    pen.write(item, std::lround(left), top, title, title_role, pen.colour("text_name"));

    const RectF rule = pen.rect(corner.x + RULE_INSET, corner.y + RULE_Y, size.x - 2 * RULE_INSET, 1);
    item.rect({rule.x, rule.y, rule.w, float(pen.line_width())}, pen.colour("groove_gold"));
    ScreenPen::diamond(item, {rule.x + rule.w / 2, rule.y + pen.line_width() / 2.0f}, half,
                       pen.colour("gold"));

    if (!closes) return;
    const RectF box = close_rect(size.x);
    const RectF on_screen = pen.rect(corner.x + box.x, corner.y + box.y, box.w, box.h);
    pen.round_box(item, on_screen, "pill", "box_edge");
    const Vec2 c = {on_screen.x + on_screen.w / 2, on_screen.y + on_screen.h / 2};
    // A quarter of the width each way from the centre keeps the cross within the middle half of
    // the box.
    const float reach = on_screen.w / 4;
    const float width = 1.5f * float(pen.line_width());
    const engine::Color ink = pen.colour("text_tab");
    const Vec2 down[2] = {{c.x - reach, c.y - reach}, {c.x + reach, c.y + reach}};
    const Vec2 up[2] = {{c.x - reach, c.y + reach}, {c.x + reach, c.y - reach}};
    item.polyline(down, ink, width);
    item.polyline(up, ink, width);
}

void WindowChrome::draw_button(CanvasItem& item, ScreenPen& pen, const RectF& area,
                               std::string_view label, std::string_view fill,
                               std::string_view edge, std::string_view ink) {
    pen.round_box(item, area, fill, edge);
    const double left = area.x + area.w / 2.0 - pen.text_width(label, "list_title") / 2;
    const int top = int(std::lround(area.y + area.h / 2.0 - pen.cap_height("list_title") / 2.0));
    pen.write(item, std::lround(left), top, label, "list_title", pen.colour(ink));
}

// The right and bottom edges are excluded, so touching areas never both claim a point and an empty
// area contains none.
bool HudButton::contains(float x, float y) const {
    return x >= _area.x && y >= _area.y && x < _area.x + _area.w && y < _area.y + _area.h;
}

bool HudButton::handle(const engine::InputEvent& event) {
    using engine::InputType;
    if (event.type != InputType::MOUSE_DOWN && event.type != InputType::MOUSE_UP) return false;
    const bool inside = contains(event.x, event.y);
    const bool left = event.button == engine::MouseButton::LEFT;
    if (event.type == InputType::MOUSE_DOWN) {
        if (!inside) return false;
        if (left) _pressed = true;
        return true;
    }
    // Read before the reset below, which also runs for a release outside, so a press dragged off
    // the area cannot complete later. Other buttons leave the flag alone.
    const bool was_pressed = _pressed && left;
    if (left) _pressed = false;
    if (!inside) return false;
    if (was_pressed) clicked.emit({event.x, event.y});
    return true;
}
