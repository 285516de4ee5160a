/*
 * Turns touches and left mouse presses on a square pad into timed steps in eight directions, draws
 * the pad, and makes a long still press into a right click with Ctrl. The pad takes no pointer
 * until place() has given it an area. pointer() decides who holds the pad and where;
 * step_when_due() reads that hold and emits, so a hold repeats only while it is called again with
 * a later time. draw() lights the direction that would be stepped. TouchHold keeps its own state:
 * once see() returns true, take_injected() hands over the replacement events.
 */
#include "presentation/ui/frame/walk_pad_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::RectF;
using engine::Vec2;

void WalkPadView::setup(const Theme& theme) {
    _theme = &theme;
    _visible = false;
}

// Rounds the two edges, not the size, so the pad ends on the px where its right and lower edges
// truly fall. With scale 1, x 10.4 and width 20.4 the edges become 10 and 31, giving a width of
// 21.
void WalkPadView::place(const RectF& pad, double scale) {
    _scale = scale > 0 ? scale : 1.0;
    const double x0 = std::round(pad.x * _scale), y0 = std::round(pad.y * _scale);
    const double x1 = std::round((pad.x + pad.w) * _scale),
                 y1 = std::round((pad.y + pad.h) * _scale);
    _area = {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
    _visible = _area.w > 0 && _area.h > 0;
    // A hidden pad must not stay held: pointer() ignores events while hidden, so the finger's
    // release would be missed, and step_when_due() does not look at visibility and would go on
    // stepping.
    if (!_visible) release();
    _dirty = true;
}

// Clamping keeps a direction for a finger that slid off the pad. The corner squares are tested
// first, then the still centre, and last the larger offset from the centre wins: (0.45, 0.2) gives
// dx -0.05 and dy -0.3, so north. Equal offsets go west or east.
int WalkPadView::direction_at(Vec2 p) {
    const double x = std::clamp(double(p.x), 0.0, 1.0), y = std::clamp(double(p.y), 0.0, 1.0);
    const double far = 1 - CORNER;
    if (y < CORNER && x < CORNER) return int(Direction::NORTHWEST);
    if (y < CORNER && x > far) return int(Direction::NORTHEAST);
    if (y > far && x < CORNER) return int(Direction::SOUTHWEST);
    if (y > far && x > far) return int(Direction::SOUTHEAST);
    const double dx = x - 0.5, dy = y - 0.5;
    if (std::abs(dx) <= DEAD_ZONE && std::abs(dy) <= DEAD_ZONE) return -1;
    if (std::abs(dy) > std::abs(dx)) return int(dy < 0 ? Direction::NORTH : Direction::SOUTH);
    return int(dx < 0 ? Direction::WEST : Direction::EAST);
}

void WalkPadView::step_when_due(int64_t now) {
    if (!is_held() || now < _due) return;
    // Counts from now and not from the last due time, so a late call gives one step and no burst:
    // due at 1020 but called at 1055, it steps once and is next due at 1075. The time moves on in
    // the dead zone too.
    _due = now + STEP_INTERVAL_MSEC;
    const int d = direction_at(_held);
    if (d >= 0) stepped.emit(Direction(d));
}

bool WalkPadView::over(float x, float y) const {
    return _visible && x >= _area.x && y >= _area.y && x < _area.x + _area.w &&
           y < _area.y + _area.h;
}

void WalkPadView::move_to(float x, float y) {
    // A pad without size puts the point at the centre, which has no direction, instead of dividing
    // by zero.
    const Vec2 p{_area.w > 0 ? (x - _area.x) / _area.w : 0.5f,
                 _area.h > 0 ? (y - _area.y) / _area.h : 0.5f};
    if (p.x != _held.x || p.y != _held.y) _dirty = true;
    _held = p;
}

void WalkPadView::hold(int finger, float x, float y, int64_t now) {
    _holder = finger;
    move_to(x, y);
    // Due at once, so even a short tap gives a step, provided it lies outside the dead zone.
    _due = now;
    _dirty = true;
    step_when_due(now);
}

void WalkPadView::release() {
    if (_holder != NO_FINGER) _dirty = true;
    _holder = NO_FINGER;
    _held = {0.5f, 0.5f};
}

bool WalkPadView::pointer(const InputEvent& e, int64_t now, bool any_button_held) {
    if (!_visible) return false;
    const bool on = over(e.x, e.y);
    switch (e.type) {
        case InputType::TOUCH_DOWN:
            if (!on) return false;
            // A second finger on a held pad is swallowed but does not take over the hold.
            if (!is_held()) hold(e.finger, e.x, e.y, now);
            return true;
        case InputType::TOUCH_UP:
            // The holder's release and motion count wherever they happen, since the finger may
            // have left the pad; those of other fingers are taken only over it.
            if (_holder == e.finger) {
                release();
                return true;
            }
            return on;
        case InputType::TOUCH_MOTION:
            if (_holder == e.finger) {
                move_to(e.x, e.y);
                return true;
            }
            return on;
        case InputType::MOUSE_DOWN:
        case InputType::MOUSE_UP:
        case InputType::MOUSE_MOTION: {
            // Swallowed and otherwise ignored, or one touch would act twice; while a finger holds
            // the pad this also covers mouse events beside it.
            if (e.from_touch) return on || _holder >= 0;  // the touch itself counts
            const bool left = e.button == engine::MouseButton::LEFT;
            if (e.type == InputType::MOUSE_DOWN && left && on && !is_held()) {
                hold(MOUSE_FINGER, e.x, e.y, now);
                return true;
            }
            if (_holder == MOUSE_FINGER) {
                if ((e.type == InputType::MOUSE_UP && left) ||
                    (e.type == InputType::MOUSE_MOTION && !any_button_held))
                    release();
                else if (e.type == InputType::MOUSE_MOTION)
                    move_to(e.x, e.y);
                return true;
            }
            return on;
        }
        default:
            return false;
    }
}

void WalkPadView::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_visible || !_theme) return;
    const Theme& t = *_theme;
    const double side = _area.w, arm = side * ARM;
    const double cx = _area.x + side / 2, cy = _area.y + _area.h / 2;
    const float edge_w = float(std::max(1.0, std::round(EDGE_WIDTH * _scale)));
    // Uses the same rule as step_when_due(), so the lit arm or corner is the one being walked.
    const int lit = is_held() ? direction_at(_held) : -1;
    const Color edge = t.colour("box_edge");
    auto fill_of = [&](Direction d) { return t.colour(int(d) == lit ? "tab_active" : "box"); };
    auto arrow_of = [&](Direction d) {
        return t.colour(int(d) == lit ? "gold_light" : "groove_gold");
    };
    auto square = [&](double x, double y, Color fill) {
        const RectF r{float(x - arm / 2), float(y - arm / 2), float(arm), float(arm)};
        item.rect(r, fill);
        const Vec2 outline[4] = {
            {r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        item.polyline(outline, edge, edge_w, true);
    };
    // An arrow pointing along (ux, uy) with its tip at (x, y).
    auto arrow = [&](double x, double y, double ux, double uy, double half, double length,
                     Color c) {
        // The two base points lie `length` back from the tip and `half` to either side, along the
        // perpendicular (-uy, ux).
        const Vec2 pts[3] = {
            {float(x), float(y)},
            {float(x - ux * length - uy * half), float(y - uy * length + ux * half)},
            {float(x - ux * length + uy * half), float(y - uy * length - ux * half)}};
        item.polygon(pts, std::span<const Color>(&c, 1));
    };
    square(cx, cy, t.colour("box"));
    for (Direction d : ARM_WAYS) {
        const Position o = Creature::offset_of(d);
        const double ax = cx + o.x * arm, ay = cy + o.y * arm;
        square(ax, ay, fill_of(d));
        arrow(ax + o.x * arm * 0.3, ay + o.y * arm * 0.3, o.x, o.y, ARROW_HALF * side,
              ARROW_LENGTH * side, arrow_of(d));
    }
    for (Direction d : CORNER_WAYS) {
        const Position o = Creature::offset_of(d);
        const double dx = cx + o.x * arm, dy = cy + o.y * arm, half = DIAMOND_HALF * side;
        const Vec2 pts[4] = {{float(dx), float(dy - half)},
                             {float(dx + half), float(dy)},
                             {float(dx), float(dy + half)},
                             {float(dx - half), float(dy)}};
        const Color f = fill_of(d);
        item.polygon(pts, std::span<const Color>(&f, 1));
        item.polyline(pts, edge, edge_w, true);
        // A corner's offset is one in both axes, so its length is the root of 2; this factor
        // brings the arrow's direction back to length 1.
        const double n = std::sqrt(2.0) / 2;
        arrow(dx + o.x * half * n * 0.8, dy + o.y * half * n * 0.8, o.x * n, o.y * n,
              DIAMOND_ARROW_HALF * half, DIAMOND_ARROW_LENGTH * half, arrow_of(d));
    }
    item.arc({float(cx), float(cy)}, float(0.22 * arm), 0, float(2 * std::numbers::pi), edge, 0);
}

// Presses and motions pass on unchanged; only a left release at least 500 ms after its press is
// handled. Pressed at 1000, a release at 1499 passes as a plain click and one at 1500 becomes the
// right click.
bool TouchHold::see(const InputEvent& e, int64_t now) {
    switch (e.type) {
        case InputType::MOUSE_MOTION:
            // Moving 15 px from the press, such as 9 across and 12 down, ends the hold for good;
            // coming back to the start does not revive it.
            if (_since >= 0 && std::hypot(e.x - _at.x, e.y - _at.y) >= DRAG_START_PX) _since = -1;
            return false;
        case InputType::MOUSE_DOWN:
            if (e.button != engine::MouseButton::LEFT) return false;
            _since = now;
            _at = {e.x, e.y};
            return false;
        case InputType::MOUSE_UP: {
            if (e.button != engine::MouseButton::LEFT) return false;
            const bool hold = _since >= 0 && now - _since >= HOLD_MSEC;
            _since = -1;
            if (!hold) return false;
            // The left press was already passed on, so its release must follow too, but off the
            // screen, where it cannot finish a click at the held point. With `_since` cleared,
            // these events pass through see() untouched if given to it again.
            InputEvent off = e;
            off.x = OFF_SCREEN.x;
            off.y = OFF_SCREEN.y;
            InputEvent right = e;
            right.type = InputType::MOUSE_DOWN;
            right.button = engine::MouseButton::RIGHT;
            right.modifiers.ctrl = true;
            InputEvent up = right;
            up.type = InputType::MOUSE_UP;
            _injected = {off, right, up};
            return true;
        }
        default:
            return false;
    }
}

std::vector<InputEvent> TouchHold::take_injected() {
    std::vector<InputEvent> out;
    // Swapping empties the store, so a batch is handed out once.
    out.swap(_injected);
    return out;
}
