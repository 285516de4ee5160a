/*
 * Follows which finger the platform already reports as the mouse and turns the others' touches
 * into left-button events. track() must see a touch before finger_of() and as_mouse() do, or the
 * first finger would act twice, once as itself and once as the mouse.
 */
#include "presentation/ui/frame/finger_mouse.h"

void FingerMouse::track(const engine::InputEvent& e) {
    if (e.type == engine::InputType::TOUCH_DOWN && (_mouse_finger == NONE || _lifted)) {
        _mouse_finger = e.finger;
        _lifted = false;
    } else if (e.type == engine::InputType::TOUCH_UP && e.finger == _mouse_finger) {
        // The finger keeps the role until another lands, so its own release is still dropped by
        // as_mouse(). With 7 as the mouse and 9 down, lifting 7 leaves 9 as it is; a later 12
        // takes the role.
        _lifted = true;
    }
}

int FingerMouse::finger_of(const engine::InputEvent& e) const {
    switch (e.type) {
        case engine::InputType::MOUSE_DOWN:
        case engine::InputType::MOUSE_UP:
        case engine::InputType::MOUSE_MOTION:
        case engine::InputType::WHEEL:
            return MOUSE;
        case engine::InputType::TOUCH_DOWN:
        case engine::InputType::TOUCH_UP:
        case engine::InputType::TOUCH_MOTION:
            return e.finger == _mouse_finger ? NONE : e.finger;
        default:
            return NONE;
    }
}

bool FingerMouse::as_mouse(const engine::InputEvent& e, engine::InputEvent& out) const {
    switch (e.type) {
        case engine::InputType::MOUSE_DOWN:
        case engine::InputType::MOUSE_UP:
        case engine::InputType::MOUSE_MOTION:
        case engine::InputType::WHEEL:
            out = e;
            return true;
        case engine::InputType::TOUCH_DOWN:
        case engine::InputType::TOUCH_UP:
        case engine::InputType::TOUCH_MOTION:
            break;
        default:
            return false;
    }
    if (e.finger == _mouse_finger) return false;
    // Starts afresh, so nothing from a former event stays in out.
    out = engine::InputEvent();
    out.x = e.x;
    out.y = e.y;
    out.synthetic = e.synthetic;
    if (e.type == engine::InputType::TOUCH_MOTION) {
        out.type = engine::InputType::MOUSE_MOTION;
        out.button = engine::MouseButton::LEFT;
        out.dx = e.dx;
        out.dy = e.dy;
    } else {
        out.type = e.type == engine::InputType::TOUCH_DOWN ? engine::InputType::MOUSE_DOWN
                                                           : engine::InputType::MOUSE_UP;
        out.button = engine::MouseButton::LEFT;
    }
    return true;
}
