/*
 * Turns each incoming event into updated held state, an emitted signal and, for touches, derived
 * drag and pinch events. deliver() is the hub: it completes the event, lets track() record mouse,
 * button and key state, emits it, adds wheel button presses, then passes it to gestures(), which
 * keeps the finger list. Injected events wait in a queue and take the same route once
 * deliver_injected() runs. Tracking comes before emitting, so a listener asking which keys or
 * buttons are held gets an answer that already includes the event in hand.
 */
#include "engine/input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/key_names.h"

namespace engine {

namespace {

uint32_t bit(MouseButton b) {
    return 1u << uint32_t(b);
}

void set_modifier(Modifiers& m, const std::string& key, bool down) {
    if (key == "Ctrl")
        m.ctrl = down;
    else if (key == "Alt")
        m.alt = down;
    else if (key == "Shift")
        m.shift = down;
    else if (key == "Meta")
        m.meta = down;
}

}  // namespace

void Input::deliver(InputEvent e) {
    // Key events keep the modifiers they came with; other types take the state built up from
    // earlier key events.
    if (e.type != InputType::KEY_DOWN && e.type != InputType::KEY_UP) e.modifiers = _mods;
    if (e.key.empty() && e.key_code != 0) e.key = KeyNames::name_of(e.key_code);
    track(e);
    event.emit(e);
    if (e.type == InputType::WHEEL) {
        // Each whole step of the wheel is also a press and release of a wheel button.
        auto press = [&](MouseButton b, int steps) {
            // Steps are rounded first, so dy = -2.6 gives three WHEEL_DOWN pairs and 0.4 gives
            // none, with at most 64 pairs per axis. The pairs go straight to the signal and bypass
            // track(), so they leave button_held() unchanged.
            for (int i = 0; i < steps && i < 64; ++i) {
                InputEvent p = e;
                p.type = InputType::MOUSE_DOWN;
                p.button = b;
                p.dx = p.dy = 0;
                event.emit(p);
                p.type = InputType::MOUSE_UP;
                event.emit(p);
            }
        };
        int vy = int(std::lround(e.dy)), vx = int(std::lround(e.dx));
        press(vy > 0 ? MouseButton::WHEEL_UP : MouseButton::WHEEL_DOWN, std::abs(vy));
        press(vx > 0 ? MouseButton::WHEEL_RIGHT : MouseButton::WHEEL_LEFT, std::abs(vx));
    }
    gestures(e);
}

void Input::inject(InputEvent e) {
    // When the queue is full the new event is dropped silently and the older ones stay.
    if (_queue.size() >= MAX_QUEUED) return;
    e.synthetic = true;
    _queue.push_back(std::move(e));
}

void Input::deliver_injected() {
    std::vector<InputEvent> now;
    now.swap(_queue);  // events injected by listeners wait for the next frame
    for (InputEvent& e : now) deliver(std::move(e));
}

bool Input::button_held(MouseButton b) const {
    return (_buttons & bit(b)) != 0;
}

bool Input::key_held(const std::string& name) const {
    return std::find(_keys.begin(), _keys.end(), name) != _keys.end();
}

// The queue and the mouse position are kept. Since the finger list is emptied, motion or release
// of a finger that was already touching is ignored until it goes down again.
void Input::reset() {
    _buttons = 0;
    _keys.clear();
    _mods = {};
    _fingers.clear();
    _dragging = _pinching = false;
}

void Input::track(const InputEvent& e) {
    switch (e.type) {
        case InputType::MOUSE_DOWN:
            _buttons |= bit(e.button);
            _mouse_x = e.x, _mouse_y = e.y;
            break;
        case InputType::MOUSE_UP:
            _buttons &= ~bit(e.button);
            _mouse_x = e.x, _mouse_y = e.y;
            break;
        case InputType::MOUSE_MOTION:
            _mouse_x = e.x, _mouse_y = e.y;
            break;
        case InputType::KEY_DOWN:
            // A held key can send KEY_DOWN repeatedly, so the check keeps one entry per name and a
            // single KEY_UP clears it.
            if (!e.key.empty() && !key_held(e.key)) _keys.push_back(e.key);
            set_modifier(_mods, e.key, true);
            break;
        case InputType::KEY_UP:
            std::erase(_keys, e.key);
            set_modifier(_mods, e.key, false);
            break;
        default:
            break;
    }
}

// The pointer leads into _fingers and is valid only until that vector changes.
Input::Finger* Input::finger(int index) {
    for (Finger& f : _fingers)
        if (f.index == index) return &f;
    return nullptr;
}

float Input::distance(const Finger& a, const Finger& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Runs after the raw event was emitted. During a raw TOUCH_DOWN fingers_down() therefore does not
// count the new finger yet, and during a raw TOUCH_UP it still counts the leaving one.
void Input::gestures(const InputEvent& e) {
    auto emit_gesture = [&](InputType type, GesturePhase phase, float x, float y, float dx,
                            float dy, float scale) {
        InputEvent g;
        g.type = type;
        g.phase = phase;
        g.x = x, g.y = y, g.dx = dx, g.dy = dy;
        g.scale = scale;
        g.modifiers = _mods;
        g.synthetic = e.synthetic;
        g.finger = e.finger;
        event.emit(g);
    };
    auto end_drag = [&]() {
        if (!_dragging) return;
        _dragging = false;
        emit_gesture(InputType::DRAG, GesturePhase::END, _drag_x, _drag_y, 0, 0, 1);
    };
    // Needs two fingers in the list, which _pinching guarantees. With a start distance of 100 and
    // a current one of 150 the scale is 1.5.
    auto pinch_values = [&](float& cx, float& cy, float& scale) {
        const Finger& a = _fingers[0];
        const Finger& b = _fingers[1];
        cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
        scale = _pinch_start > 0 ? distance(a, b) / _pinch_start : 1;
    };
    float cx = 0, cy = 0, scale = 1;
    switch (e.type) {
        case InputType::TOUCH_DOWN: {
            if (finger(e.finger) || _fingers.size() >= 16) return;
            _fingers.push_back(Finger{e.finger, e.x, e.y, e.x, e.y});
            if (_fingers.size() == 2) {
                // The drag ends before the pinch begins, so listeners do not see both active at
                // once.
                end_drag();
                _pinching = true;
                // The floor of one pixel keeps the later division sound when both fingers land on
                // the same spot.
                _pinch_start = std::max(distance(_fingers[0], _fingers[1]), 1.0f);
                pinch_values(cx, cy, scale);
                emit_gesture(InputType::PINCH, GesturePhase::BEGIN, cx, cy, 0, 0, 1);
            }
            return;
        }
        case InputType::TOUCH_MOTION: {
            Finger* f = finger(e.finger);
            if (!f) return;
            float old_x = f->x, old_y = f->y;
            f->x = e.x, f->y = e.y;
            if (_pinching && _fingers.size() >= 2) {
                pinch_values(cx, cy, scale);
                emit_gesture(InputType::PINCH, GesturePhase::MOVE, cx, cy, 0, 0, scale);
            } else if (_fingers.size() == 1 && !_pinching) {
                if (!_dragging &&
                    std::hypot(f->x - f->down_x, f->y - f->down_y) >= DRAG_THRESHOLD) {
                    _dragging = true;
                    emit_gesture(InputType::DRAG, GesturePhase::BEGIN, f->down_x, f->down_y, 0, 0,
                                 1);
                    // The first MOVE counts from the touch point, not the last motion. Down at x =
                    // 100, then 105, then 109: BEGIN reports 100 and MOVE reports dx = 9, so no
                    // travel is lost to the threshold.
                    old_x = f->down_x, old_y = f->down_y;
                }
                if (_dragging) {
                    _drag_x = f->x, _drag_y = f->y;
                    emit_gesture(InputType::DRAG, GesturePhase::MOVE, f->x, f->y, f->x - old_x,
                                 f->y - old_y, 1);
                }
            }
            return;
        }
        case InputType::TOUCH_UP: {
            Finger* f = finger(e.finger);
            if (!f) return;
            f->x = e.x, f->y = e.y;
            if (_pinching) {
                // Lifting any finger ends the pinch, even a third one. A new pinch needs a touch
                // that brings the count to exactly two.
                pinch_values(cx, cy, scale);
                _pinching = false;
                emit_gesture(InputType::PINCH, GesturePhase::END, cx, cy, 0, 0, scale);
            }
            if (_dragging) {
                _drag_x = f->x, _drag_y = f->y;
                end_drag();
            }
            // Erased last, because f and pinch_values() still read the list above.
            std::erase_if(_fingers, [&](const Finger& g) { return g.index == e.finger; });
            return;
        }
        default:
            return;
    }
}

}  // namespace engine
