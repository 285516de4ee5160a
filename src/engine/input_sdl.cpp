/*
 * Converts between SDL events and the engine's InputEvent in both directions. translate() appends
 * zero or more InputEvents for one SDL event, while to_platform() fills one SDL event from an
 * InputEvent and returns false when there is no counterpart. The two mirror each other: touch
 * positions are fractions of the window on the SDL side and pixels on the engine side, and text is
 * UTF-8 on one side and single code points on the other. The state kept between calls is the table
 * pairing SDL finger ids with small indices, filled on finger down and trimmed on finger up.
 */
#include "engine/input_sdl.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>

#include "engine/key_names.h"

namespace engine {

namespace {

// Buttons without a counterpart become NONE, and translate() still passes the event on.
MouseButton button_of(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::LEFT;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::MIDDLE;
        case SDL_BUTTON_RIGHT:
            return MouseButton::RIGHT;
        case SDL_BUTTON_X1:
            return MouseButton::X1;
        case SDL_BUTTON_X2:
            return MouseButton::X2;
        default:
            return MouseButton::NONE;
    }
}

// Each KMOD mask covers the left and right key, so either side sets the flag.
Modifiers modifiers_of(uint16_t mod) {
    Modifiers m;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.meta = (mod & KMOD_GUI) != 0;
    return m;
}

// Decodes UTF-8, skipping malformed sequences (SDL hands us at most 32 bytes).
void code_points(const char* text, size_t max, std::vector<uint32_t>& out) {
    size_t i = 0;
    while (i < max && text[i]) {
        uint8_t c = uint8_t(text[i]);
        // The lead byte's top bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A
        // stray continuation byte or any other pattern gives 0 and is skipped.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0) {
            i++;
            continue;
        }
        // Strips the length bits, leaving the payload. For C3 A9 this is 3, and the loop then
        // makes (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if (i + size_t(k) >= max) {
                ok = false;
                break;
            }
            uint8_t d = uint8_t(text[i + size_t(k)]);
            // The terminating zero also fails this test, so a sequence cut short by the end of the
            // text does not read past it.
            if ((d >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            // Steps over one byte only, so a valid character starting right after a broken lead
            // byte is still found.
            i++;
            continue;
        }
        i += size_t(len);
        // Values above the Unicode range and surrogate halves are well formed here but are not
        // characters, so they are dropped whole.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        out.push_back(cp);
    }
}

// 0 means SDL has no such button. That covers NONE and the wheel buttons, which Input derives from
// WHEEL events itself.
uint8_t sdl_button(MouseButton b) {
    switch (b) {
        case MouseButton::LEFT:
            return SDL_BUTTON_LEFT;
        case MouseButton::MIDDLE:
            return SDL_BUTTON_MIDDLE;
        case MouseButton::RIGHT:
            return SDL_BUTTON_RIGHT;
        case MouseButton::X1:
            return SDL_BUTTON_X1;
        case MouseButton::X2:
            return SDL_BUTTON_X2;
        default:
            return 0;
    }
}

// Picks the left-hand key for each flag; modifiers_of() accepts either side, so the flags survive
// a round trip.
uint16_t sdl_modifiers(const Modifiers& m) {
    return uint16_t((m.ctrl ? KMOD_LCTRL : 0) | (m.alt ? KMOD_LALT : 0) |
                    (m.shift ? KMOD_LSHIFT : 0) | (m.meta ? KMOD_LGUI : 0));
}

// Writes 1 to 4 bytes without a terminator and returns their number. The caller keeps cp at or
// below 0x10FFFF and provides the room. For example 0x20AC takes the three-byte branch and gives
// E2 82 AC.
size_t encode_utf8(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace

// Each return of false happens before a field is filled, so out is then all zero. Mouse positions,
// moves and wheel steps lose their fractions because SDL's fields are integers here.
bool SdlInputTranslator::to_platform(const InputEvent& e, int window_w, int window_h,
                                     uint32_t window_id, SDL_Event& out) {
    SDL_zero(out);
    switch (e.type) {
        case InputType::MOUSE_DOWN:
        case InputType::MOUSE_UP:
            if (!sdl_button(e.button)) return false;
            out.type = e.type == InputType::MOUSE_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            out.button.windowID = window_id;
            out.button.button = sdl_button(e.button);
            out.button.state = e.type == InputType::MOUSE_DOWN ? SDL_PRESSED : SDL_RELEASED;
            // SDL stores the click count in one byte, so it is clamped before the cast instead of
            // wrapping.
            out.button.clicks = uint8_t(std::clamp(e.clicks, 1, 255));
            out.button.x = int(e.x), out.button.y = int(e.y);
            out.button.which = e.from_touch ? SDL_TOUCH_MOUSEID : 0;
            return true;
        case InputType::MOUSE_MOTION:
            out.type = SDL_MOUSEMOTION;
            out.motion.windowID = window_id;
            out.motion.x = int(e.x), out.motion.y = int(e.y);
            out.motion.xrel = int(e.dx), out.motion.yrel = int(e.dy);
            out.motion.which = e.from_touch ? SDL_TOUCH_MOUSEID : 0;
            return true;
        case InputType::WHEEL:
            out.type = SDL_MOUSEWHEEL;
            out.wheel.windowID = window_id;
            out.wheel.x = int(e.dx), out.wheel.y = int(e.dy);
            out.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            return true;
        case InputType::KEY_DOWN:
        case InputType::KEY_UP:
            out.type = e.type == InputType::KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
            out.key.windowID = window_id;
            out.key.state = e.type == InputType::KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
            out.key.repeat = e.repeat ? 1 : 0;
            // An explicit key code wins; the name is looked up only when the code is 0.
            out.key.keysym.sym = e.key_code ? e.key_code : KeyNames::code_of(e.key);
            out.key.keysym.mod = sdl_modifiers(e.modifiers);
            return true;
        case InputType::TEXT:
            if (e.code_point > 0x10FFFF || e.code_point == 0) return false;
            out.type = SDL_TEXTINPUT;
            out.text.windowID = window_id;
            // The returned length is the index just past the last byte, which is where the
            // terminator goes.
            out.text.text[encode_utf8(e.code_point, out.text.text)] = 0;
            return true;
        case InputType::TOUCH_DOWN:
        case InputType::TOUCH_UP:
        case InputType::TOUCH_MOTION:
            out.type = e.type == InputType::TOUCH_DOWN ? SDL_FINGERDOWN
                       : e.type == InputType::TOUCH_UP ? SDL_FINGERUP
                                                       : SDL_FINGERMOTION;
            // The id only has to be distinct per finger. When the event comes back through
            // translate(), finger_index() assigns an index anew, so finger 1 going down alone
            // returns as finger 0.
            out.tfinger.fingerId = 1000 + e.finger;
            // x = 400 in a window 800 wide becomes 0.5, and translate() multiplies it back. The
            // minimum of 1 avoids dividing by zero for a window without size.
            out.tfinger.x = e.x / float(std::max(window_w, 1));
            out.tfinger.y = e.y / float(std::max(window_h, 1));
            out.tfinger.dx = e.dx / float(std::max(window_w, 1));
            out.tfinger.dy = e.dy / float(std::max(window_h, 1));
            out.tfinger.pressure = 1;
            return true;
        // Drags and pinches end up here: Input derives them from touches, so they are not sent as
        // platform events.
        default:
            return false;
    }
}

// Returns the index already paired with the id, or -1 if it is unknown and either allocate is
// false or the table is full. A new finger takes the lowest free index: with 0, 1 and 2 in use and
// 1 released, the next one gets 1.
int SdlInputTranslator::finger_index(SDL_FingerID id, bool allocate) {
    for (auto& [fid, index] : _fingers)
        if (fid == id) return index;
    if (!allocate || _fingers.size() >= MAX_FINGERS) return -1;
    int index = 0;
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& f : _fingers)
            if (f.second == index) {
                taken = true;
                // The table is not sorted by index, so an entry already passed may hold the new
                // candidate. The outer loop therefore scans again until a full pass finds no
                // clash.
                index++;
            }
    }
    _fingers.emplace_back(id, index);
    return index;
}

void SdlInputTranslator::release(SDL_FingerID id) {
    std::erase_if(_fingers, [&](const auto& f) { return f.first == id; });
}

// Modifiers are set for key events only; Input::deliver() fills them in for the others. state
// supplies the mouse position for wheel, key and text events, as of the events delivered so far,
// not those still waiting in out.
void SdlInputTranslator::translate(const SDL_Event& e, int window_w, int window_h,
                                   const Input& state, std::vector<InputEvent>& out) {
    InputEvent ev;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputType::MOUSE_DOWN : InputType::MOUSE_UP;
            ev.button = button_of(e.button.button);
            ev.x = float(e.button.x), ev.y = float(e.button.y);
            ev.clicks = e.button.clicks;
            ev.from_touch = e.button.which == SDL_TOUCH_MOUSEID;
            out.push_back(ev);
            return;
        case SDL_MOUSEMOTION:
            ev.type = InputType::MOUSE_MOTION;
            ev.x = float(e.motion.x), ev.y = float(e.motion.y);
            ev.dx = float(e.motion.xrel), ev.dy = float(e.motion.yrel);
            ev.from_touch = e.motion.which == SDL_TOUCH_MOUSEID;
            out.push_back(ev);
            return;
        case SDL_MOUSEWHEEL: {
            ev.type = InputType::WHEEL;
            // Flipped scrolling arrives with reversed signs; undoing that keeps y positive for up
            // whatever the system setting.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            ev.dx = float(e.wheel.x) * flip, ev.dy = float(e.wheel.y) * flip;
            ev.x = state.mouse_x(), ev.y = state.mouse_y();
            ev.from_touch = e.wheel.which == SDL_TOUCH_MOUSEID;
            out.push_back(ev);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.type = e.type == SDL_KEYDOWN ? InputType::KEY_DOWN : InputType::KEY_UP;
            ev.key_code = e.key.keysym.sym;
            ev.key = KeyNames::name_of(e.key.keysym.sym);
            ev.modifiers = modifiers_of(e.key.keysym.mod);
            ev.repeat = e.key.repeat != 0;
            ev.x = state.mouse_x(), ev.y = state.mouse_y();
            out.push_back(ev);
            return;
        case SDL_TEXTINPUT: {
            std::vector<uint32_t> cps;
            code_points(e.text.text, sizeof(e.text.text), cps);
            for (uint32_t cp : cps) {
                InputEvent t;
                t.type = InputType::TEXT;
                t.code_point = cp;
                t.x = state.mouse_x(), t.y = state.mouse_y();
                out.push_back(t);
            }
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Only a finger down may claim an index. A finger refused because the table was full
            // stays ignored for its whole touch, as its motion and release find no entry.
            int index = finger_index(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (index < 0) return;
            ev.type = e.type == SDL_FINGERDOWN ? InputType::TOUCH_DOWN
                      : e.type == SDL_FINGERUP ? InputType::TOUCH_UP
                                               : InputType::TOUCH_MOTION;
            ev.finger = index;
            ev.x = e.tfinger.x * float(window_w), ev.y = e.tfinger.y * float(window_h);
            ev.dx = e.tfinger.dx * float(window_w), ev.dy = e.tfinger.dy * float(window_h);
            // The index is already copied into ev, so the slot can be freed here and reused by the
            // next finger down.
            if (e.type == SDL_FINGERUP) release(e.tfinger.fingerId);
            out.push_back(ev);
            return;
        }
        default:
            return;
    }
}

}  // namespace engine
