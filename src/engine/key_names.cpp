/*
 * Letters and digits are converted by arithmetic on their key codes, and the other keys by a
 * linear search of one constant table, in either direction. A name can stand for two codes, so
 * going from code to name and back may land on a different key: the right Ctrl key becomes "Ctrl",
 * which becomes the left one. Nothing here changes after start-up, so the functions can be called
 * in any order.
 */
#include "engine/key_names.h"

#include <SDL2/SDL_keycode.h>

namespace engine {

namespace {

struct KeyEntry {
    int32_t code;
    const char* name;
};

// Names for keys that are not a printable character. The first entry of a name is the one that
// code_of gives back (left before right for modifiers).
constexpr KeyEntry NAMED_KEYS[] = {
    {SDLK_ESCAPE, "Escape"},
    {SDLK_RETURN, "Enter"},
    {SDLK_TAB, "Tab"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_DELETE, "Delete"},
    {SDLK_INSERT, "Insert"},
    {SDLK_HOME, "Home"},
    {SDLK_END, "End"},
    {SDLK_PAGEUP, "Page Up"},
    {SDLK_PAGEDOWN, "Page Down"},
    {SDLK_UP, "Up"},
    {SDLK_DOWN, "Down"},
    {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},
    {SDLK_SPACE, "Space"},
    {SDLK_CAPSLOCK, "Caps Lock"},
    {SDLK_NUMLOCKCLEAR, "Num Lock"},
    {SDLK_SCROLLLOCK, "Scroll Lock"},
    {SDLK_PRINTSCREEN, "Print"},
    {SDLK_PAUSE, "Pause"},
    {SDLK_MENU, "Menu"},
    {SDLK_APPLICATION, "Menu"},
    {SDLK_LCTRL, "Ctrl"},
    {SDLK_RCTRL, "Ctrl"},
    {SDLK_LSHIFT, "Shift"},
    {SDLK_RSHIFT, "Shift"},
    {SDLK_LALT, "Alt"},
    {SDLK_RALT, "Alt"},
    {SDLK_LGUI, "Meta"},
    {SDLK_RGUI, "Meta"},
    {SDLK_KP_ENTER, "Kp Enter"},
    {SDLK_KP_0, "Kp 0"},
    {SDLK_KP_1, "Kp 1"},
    {SDLK_KP_2, "Kp 2"},
    {SDLK_KP_3, "Kp 3"},
    {SDLK_KP_4, "Kp 4"},
    {SDLK_KP_5, "Kp 5"},
    {SDLK_KP_6, "Kp 6"},
    {SDLK_KP_7, "Kp 7"},
    {SDLK_KP_8, "Kp 8"},
    {SDLK_KP_9, "Kp 9"},
    {SDLK_KP_PERIOD, "Kp Period"},
    {SDLK_KP_PLUS, "Kp Plus"},
    {SDLK_KP_MINUS, "Kp Minus"},
    {SDLK_KP_MULTIPLY, "Kp Multiply"},
    {SDLK_KP_DIVIDE, "Kp Divide"},
    {SDLK_KP_EQUALS, "Kp Equals"},
    {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},
    {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},
    {SDLK_F11, "F11"},
    {SDLK_F12, "F12"},
    {SDLK_F13, "F13"},
    {SDLK_F14, "F14"},
    {SDLK_F15, "F15"},
    {SDLK_F16, "F16"},
    {SDLK_F17, "F17"},
    {SDLK_F18, "F18"},
    {SDLK_F19, "F19"},
    {SDLK_F20, "F20"},
    {SDLK_F21, "F21"},
    {SDLK_F22, "F22"},
    {SDLK_F23, "F23"},
    {SDLK_F24, "F24"},
    {SDLK_MINUS, "Minus"},
    {SDLK_EQUALS, "Equal"},
    {SDLK_COMMA, "Comma"},
    {SDLK_PERIOD, "Period"},
    {SDLK_SLASH, "Slash"},
    {SDLK_BACKSLASH, "Backslash"},
    {SDLK_SEMICOLON, "Semicolon"},
    {SDLK_QUOTE, "Apostrophe"},
    {SDLK_BACKQUOTE, "Quote Left"},
    {SDLK_LEFTBRACKET, "Bracket Left"},
    {SDLK_RIGHTBRACKET, "Bracket Right"},
    {SDLK_MUTE, "Volume Mute"},
    {SDLK_VOLUMEUP, "Volume Up"},
    {SDLK_VOLUMEDOWN, "Volume Down"},
    {SDLK_AUDIOPLAY, "Media Play"},
    {SDLK_AUDIOSTOP, "Media Stop"},
    {SDLK_AUDIONEXT, "Media Next"},
    {SDLK_AUDIOPREV, "Media Previous"},
    {SDLK_HELP, "Help"},
    {SDLK_CLEAR, "Clear"},
    {SDLK_SYSREQ, "Sysreq"},
    {SDLK_AC_BACK, "Back"},
    {SDLK_AC_FORWARD, "Forward"},
    {SDLK_AC_HOME, "Homepage"},
    {SDLK_AC_SEARCH, "Search"},
};

// SDL numbers letter keys by their lowercase ASCII characters, so the range is contiguous and the
// code of a capital such as 'A' (65) is outside it.
bool is_letter(int32_t code) {
    return code >= SDLK_a && code <= SDLK_z;
}
bool is_digit(int32_t code) {
    return code >= SDLK_0 && code <= SDLK_9;
}

}  // namespace

// Gives the first table entry with this code. Letters and digits have no table entries and are
// computed: SDLK_l is 11 past SDLK_a, and 'A' + 11 is 'L'.
std::string KeyNames::name_of(int32_t key_code) {
    if (is_letter(key_code)) return std::string(1, char('A' + (key_code - SDLK_a)));
    if (is_digit(key_code)) return std::string(1, char('0' + (key_code - SDLK_0)));
    for (const KeyEntry& e : NAMED_KEYS)
        if (e.code == key_code) return e.name;
    return {};
}

// The match is exact, including case and spaces: "L" and "Page Up" are found, "l" and "page up"
// give 0, which is also SDL's code for an unknown key. For "Menu" the table order decides, so
// SDLK_MENU is returned and not SDLK_APPLICATION.
int32_t KeyNames::code_of(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'A' && c <= 'Z') return SDLK_a + (c - 'A');
        if (c >= '0' && c <= '9') return SDLK_0 + (c - '0');
    }
    for (const KeyEntry& e : NAMED_KEYS)
        if (name == e.name) return e.code;
    return 0;
}

// These texts repeat the modifier names of the table, so renaming one there means changing it here
// too.
bool KeyNames::is_modifier(std::string_view name) {
    return name == "Ctrl" || name == "Alt" || name == "Shift" || name == "Meta";
}

std::vector<std::string> KeyNames::all_names() {
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    for (const KeyEntry& e : NAMED_KEYS) {
        bool seen = false;
        // Names shared by two codes, such as "Ctrl" and "Menu", are listed once, at the place of
        // their first entry. The scan over all earlier names is quadratic, which is cheap for a
        // table this small.
        for (const std::string& n : names) seen = seen || n == e.name;
        if (!seen) names.emplace_back(e.name);
    }
    return names;
}

// Failure is -1 because 0 is a valid result, for "0" and "Kp 0".
int KeyNames::digit_of(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name[0] - '0';
    // The length test comes first, so name[3] exists when it is read, and longer keypad names such
    // as "Kp Enter" fall through to -1.
    if (name.size() == 4 && name.substr(0, 3) == "Kp " && name[3] >= '0' && name[3] <= '9')
        return name[3] - '0';
    return -1;
}

}  // namespace engine
