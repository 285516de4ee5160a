#pragma once
// Key combos as hotkeys are bound, stored in the settings file and compared: the held
// modifiers in the order Ctrl, Alt, Shift, then the key's own name, joined by "+" ("Ctrl+L").
// A modifier pressed by itself is only its own name; an empty text is no combo.

#include <array>
#include <string>
#include <string_view>

#include "engine/input.h"

class HotkeyKeys {
public:
    static constexpr std::string_view CTRL = "Ctrl";
    static constexpr std::string_view ALT = "Alt";
    static constexpr std::string_view SHIFT = "Shift";
    static constexpr std::string_view JOIN = "+";
    static constexpr std::array<std::string_view, 3> MODIFIERS = {CTRL, ALT, SHIFT};
    static constexpr std::array<std::string_view, 4> GAME_KEYS = {"Escape", "Enter", "Kp Enter",
                                                                  "Alt+F4"};
    static constexpr std::array<std::string_view, 2> LOGOUT_KEYS = {"Ctrl+L", "Ctrl+Q"};
    static constexpr uint32_t WRITTEN_FIRST = 32;
    static constexpr uint32_t WRITTEN_LAST = 255;
    static constexpr size_t SHOWN_LONGEST = 5;
    static constexpr size_t SHOWN_TAIL = 3;
    static constexpr std::string_view SHOWN_CUT = "...";

    static std::string combo_of(const engine::InputEvent& key);
    // The key writes a character: its code lies in 32 to 255 and neither Ctrl nor Alt is held
    // (those combos type nothing, so they stay hotkeys while the chat is on).
    static bool writes(const engine::InputEvent& key);
    static bool is_bound(std::string_view combo);  // taken by the game itself
    static std::string shown(std::string_view combo);  // the cell's short label
};
