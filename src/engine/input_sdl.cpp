#include "engine/input_sdl.h"

#include <SDL2/SDL_touch.h>

#include "engine/key_names.h"

namespace engine {

namespace {

MouseButton button_of(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::LEFT;
        case SDL_BUTTON_MIDDLE: return MouseButton::MIDDLE;
        case SDL_BUTTON_RIGHT: return MouseButton::RIGHT;
        case SDL_BUTTON_X1: return MouseButton::X1;
        case SDL_BUTTON_X2: return MouseButton::X2;
        default: return MouseButton::NONE;
    }
}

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
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0) {
            i++;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if (i + size_t(k) >= max) {
                ok = false;
                break;
            }
            uint8_t d = uint8_t(text[i + size_t(k)]);
            if ((d >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            i++;
            continue;
        }
        i += size_t(len);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        out.push_back(cp);
    }
}

}  // namespace

int SdlInputTranslator::finger_index(SDL_FingerID id, bool allocate) {
    for (auto& [fid, index] : _fingers)
        if (fid == id) return index;
    if (!allocate || _fingers.size() >= MAX_FINGERS) return -1;
    int index = 0;
    for (bool taken = true; taken; ) {
        taken = false;
        for (auto& f : _fingers)
            if (f.second == index) {
                taken = true;
                index++;
            }
    }
    _fingers.emplace_back(id, index);
    return index;
}

void SdlInputTranslator::release(SDL_FingerID id) {
    std::erase_if(_fingers, [&](const auto& f) { return f.first == id; });
}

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
            int index = finger_index(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (index < 0) return;
            ev.type = e.type == SDL_FINGERDOWN ? InputType::TOUCH_DOWN
                      : e.type == SDL_FINGERUP ? InputType::TOUCH_UP
                                               : InputType::TOUCH_MOTION;
            ev.finger = index;
            ev.x = e.tfinger.x * float(window_w), ev.y = e.tfinger.y * float(window_h);
            ev.dx = e.tfinger.dx * float(window_w), ev.dy = e.tfinger.dy * float(window_h);
            if (e.type == SDL_FINGERUP) release(e.tfinger.fingerId);
            out.push_back(ev);
            return;
        }
        default:
            return;
    }
}

}  // namespace engine
