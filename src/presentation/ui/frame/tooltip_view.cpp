/*
 * Places, sizes and fades a hint box beside the pointer, and turns presses on a strip into drag
 * signals. The box is kept in interface px while pointer and screen come in screen px, so sizes
 * and positions are divided by the pen's scale on the way in and multiplied again for drawing.
 * `show_hint` and `hide_hint` start a fade that `tick` carries on. The resize strip is independent
 * of the hint and holds only its area and the height of the press.
 */
#include "presentation/ui/frame/tooltip_view.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"

using engine::InputEvent;
using engine::InputType;

TooltipView::Measures TooltipView::Measures::from(const engine::Json& table) {
    Measures m;
    auto number = [](const engine::Json& v, double& out) {
        // A value that is no finite number leaves the default in `out` untouched.
        if (v.is_number() && std::isfinite(v.as_real())) out = v.as_real();
    };
    const engine::Json& pad = table["pad"];
    if (pad.is_array() && pad.size() == 2) {
        number(pad.at(0), m.pad_x);
        number(pad.at(1), m.pad_y);
    }
    number(table["grow"], m.grow);
    number(table["nudge"], m.nudge);
    number(table["room"], m.room);
    number(table["beside"], m.beside);
    number(table["flip"], m.flip);
    number(table["fade_msec"], m.fade_msec);
    m.fade_msec = std::max(0.0, m.fade_msec);
    return m;
}

void TooltipView::setup(const Theme& theme, const Measures& measures) {
    _pen.emplace(theme);
    _m = measures;
}

void TooltipView::show_hint(std::string hint, engine::Vec2 pointer, engine::Vec2 screen,
                            double scale, int64_t now_msec) {
    if (!_pen) return;
    text = std::move(hint);
    _screen = screen;
    _pen->scale = scale > 0 ? scale : 1.0;
    const double k = _pen->scale;
    _box.w = float(_pen->text_width(text, ROLE) / k + _m.pad_x + _m.grow);
    _box.h = float(_pen->cap_height(ROLE) / k + 2 * _m.pad_y + _m.grow);
    // Has to be set before `follow`, which does nothing while the hint is not shown.
    shown = true;
    follow(pointer);
    _visible = true;
    fade_to(1.0, now_msec);
}

void TooltipView::follow(engine::Vec2 pointer) {
    if (!shown || !_pen) return;
    const double k = _pen->scale;
    auto place = [&](double m, double size, double screen) {
        m = m / k + _m.nudge;
        const double limit = screen / k;
        // At scale 1 with the default measures, a box of 60 on a screen of 800 goes to 114 for a
        // pointer at 100. At 770 it flips to 770 - 60 - 4 = 706. At 730 there are 10 px left, so
        // it does not flip, and the clamp moves it from 744 to 740.
        const double corner = limit - (m + size) < _m.room ? m - size - _m.flip : m + _m.beside;
        // The flip rule alone can leave the box hanging past an edge: its test leaves out the gap
        // `beside`, and a box wider than the room before the pointer runs past the near edge.
        return std::clamp(corner, 0.0, std::max(0.0, limit - size));
    };
    _box.x = float(place(pointer.x, _box.w, _screen.x));
    _box.y = float(place(pointer.y, _box.h, _screen.y));
    _dirty = true;
}

void TooltipView::hide_hint(int64_t now_msec) {
    if (!shown) return;
    shown = false;
    fade_to(0.0, now_msec);
}

void TooltipView::fade_to(double target, int64_t now_msec) {
    _fading = true;
    // Starting from the present opacity avoids a jump when a hint is shown or hidden in the middle
    // of a fade. The new fade still takes its full time.
    _from = _opacity;
    _to = target;
    _start = now_msec;
    // Applies the first step at once, so a fade time of 0 reaches its target within this call.
    tick(now_msec);
}

bool TooltipView::tick(int64_t now_msec) {
    if (!_fading) return false;
    // With 120 ms, 30 ms after the start gives 0.25. A time before the start counts as 0.
    const double t =
        _m.fade_msec <= 0 ? 1.0 : std::clamp(double(now_msec - _start) / _m.fade_msec, 0.0, 1.0);
    _opacity = _from + (_to - _from) * t;
    if (t >= 1.0) {
        _fading = false;
        // The box stays visible until the fade-out has ended, which is why `hide_hint` leaves the
        // text in place.
        if (_to <= 0) _visible = false;
    }
    _dirty = true;
    return true;
}

engine::RectF TooltipView::area() const {
    if (!_pen) return _box;
    return _pen->rect(_box.x, _box.y, _box.w, _box.h);
}

void TooltipView::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    item.set_visible(_visible);
    item.set_opacity(float(_opacity));
    if (!_pen || !_visible || text.empty()) return;
    _pen->box(item, area(), "box", "box_edge");
    _pen->write(item, _pen->px(_box.x + _m.pad_x), _pen->px(_box.y + _m.pad_y), text, ROLE,
                _pen->colour("text_option"));
}

// --- the resize band

bool ResizeBand::hovered(engine::Vec2 p) const {
    // The right and lower edges are outside, so two areas that touch never both claim a point.
    return p.x >= _area.x && p.y >= _area.y && p.x < _area.x + _area.w && p.y < _area.y + _area.h;
}

bool ResizeBand::pointer(const InputEvent& event, bool left_held) {
    switch (event.type) {
        case InputType::MOUSE_DOWN:
            if (event.button != engine::MouseButton::LEFT || !hovered({event.x, event.y}))
                return false;
            // Set before the signal goes out, so listeners already see `dragging()` as true.
            _press_y = event.y;
            started.emit();
            return true;
        case InputType::MOUSE_MOTION:
            if (!_press_y) return false;
            if (!left_held) {  // released where the band never heard it
                _press_y.reset();
                return false;
            }
            // Screen y grows downwards, so a press at 300 and a move to 280 report 20. It is the
            // whole rise since the press, not the step since the last move, so listeners must not
            // add the values up.
            moved.emit(*_press_y - event.y);
            return true;
        case InputType::MOUSE_UP:
            // The release is taken wherever the pointer is, since a drag may leave the strip.
            if (!_press_y || event.button != engine::MouseButton::LEFT) return false;
            _press_y.reset();
            return true;
        default:
            return false;
    }
}
