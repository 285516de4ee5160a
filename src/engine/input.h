#pragma once
// Input events in one plain form, whatever made them (the window, the off-screen driver, or a
// test's injection), and the small state every listener wants: where the mouse is, which
// buttons and modifiers are held, which fingers touch. Input also derives two gestures from
// touches: a one-finger drag and a two-finger pinch. The wheel comes as a Wheel event followed
// by one press and release of a wheel button per step. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/signal.h"

namespace engine {

enum class InputType {
    MOUSE_DOWN,
    MOUSE_UP,
    MOUSE_MOTION,
    WHEEL,
    KEY_DOWN,
    KEY_UP,
    TEXT,  // one typed code point
    TOUCH_DOWN,
    TOUCH_UP,
    TOUCH_MOTION,
    DRAG,   // one finger moved past the threshold; phase tells begin, move or end
    PINCH,  // two fingers; scale is their distance over the distance at the start
};

enum class MouseButton {
    NONE,
    LEFT,
    MIDDLE,
    RIGHT,
    X1,
    X2,
    WHEEL_UP,
    WHEEL_DOWN,
    WHEEL_LEFT,
    WHEEL_RIGHT
};

enum class GesturePhase { BEGIN, MOVE, END };

struct Modifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    bool operator==(const Modifiers&) const = default;
};

struct InputEvent {
    InputType type = InputType::MOUSE_MOTION;
    float x = 0;  // window pixels (touch and gestures too)
    float y = 0;
    float dx = 0;  // motion: relative move; wheel: steps (y up is positive); drag: since the last
    float dy = 0;
    MouseButton button = MouseButton::NONE;
    int clicks = 1;           // mouse down/up: 2 for a double click
    std::string key;          // keys: the logical name ("L", "Kp Enter"); "" if unknown
    int32_t key_code = 0;     // keys: the logical key code
    Modifiers modifiers;      // held when the event happened
    bool repeat = false;      // key down: made by holding the key
    uint32_t code_point = 0;  // text
    int finger = 0;           // touch: 0 for the first finger down, 1 for the next free one...
    bool from_touch = false;  // a mouse event the platform made from a touch
    float scale = 1;          // pinch
    GesturePhase phase = GesturePhase::BEGIN;  // drag and pinch
    bool synthetic = false;                    // injected, not from the platform

    bool double_click() const { return clicks >= 2; }
};

class Input {
public:
    static constexpr float DRAG_THRESHOLD = 8.0f;  // pixels a finger moves before a drag begins
    static constexpr size_t MAX_QUEUED = 4096;     // injected events beyond this are dropped

    Signal<const InputEvent&> event;  // every event, in order, gestures right after their touch

    void deliver(InputEvent e);  // from the display: updates the state and emits now
    void inject(InputEvent e);   // queued, marked synthetic, delivered by the next poll
    void deliver_injected();     // the display calls this once a frame, after its own
    size_t queued() const { return _queue.size(); }

    float mouse_x() const { return _mouse_x; }
    float mouse_y() const { return _mouse_y; }
    bool button_held(MouseButton b) const;
    bool key_held(const std::string& name) const;         // by logical name
    const Modifiers& modifiers() const { return _mods; }  // from key events only
    int fingers_down() const { return int(_fingers.size()); }
    void reset();  // forget everything held (on focus loss)

private:
    struct Finger {
        int index = 0;
        float x = 0, y = 0;
        float down_x = 0, down_y = 0;
    };
    void track(const InputEvent& e);
    void gestures(const InputEvent& e);
    Finger* finger(int index);
    static float distance(const Finger& a, const Finger& b);

    std::vector<InputEvent> _queue;
    float _mouse_x = 0, _mouse_y = 0;
    uint32_t _buttons = 0;
    std::vector<std::string> _keys;
    Modifiers _mods;
    std::vector<Finger> _fingers;
    bool _dragging = false;
    float _drag_x = 0, _drag_y = 0;
    bool _pinching = false;
    float _pinch_start = 1;
};

}  // namespace engine
