#pragma once
// Lets HUD parts act on every finger of a touch screen as if each were a mouse: the platform
// turns one finger's touches into mouse events already; the others become left presses,
// releases and drags here. The mouse role passes to the next finger put down once its finger
// has lifted.

#include "engine/input.h"

class FingerMouse {
public:
    static constexpr int MOUSE = -1;
    static constexpr int NONE = -2;

    void track(const engine::InputEvent& event);
    int finger_of(const engine::InputEvent& event) const;
    bool as_mouse(const engine::InputEvent& event, engine::InputEvent& out) const;

private:
    int _mouse_finger = NONE;
    bool _lifted = false;
};
