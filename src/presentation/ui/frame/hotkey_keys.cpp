/*
 * Builds, tests and shortens the texts that stand for key combos, keeping no state. combo_of()
 * writes the modifiers in one fixed order, so equal combos are equal strings and the other
 * functions can work by plain text comparison and by splitting at JOIN.
 */
#include "presentation/ui/frame/hotkey_keys.h"

#include <algorithm>
#include <vector>

namespace {

// The walk keys of the world input's plain and WASD tables, and their turn keys.
constexpr std::string_view WALK_KEYS[] = {"Up",   "Down", "Left", "Right", "Kp 1", "Kp 2",
                                          "Kp 3", "Kp 4", "Kp 6", "Kp 7",  "Kp 8", "Kp 9",
                                          "W",    "A",    "S",    "D",     "Q",    "E",
                                          "Z",    "C"};
constexpr std::string_view TURN_KEYS[] = {"Up", "Down", "Left", "Right", "W", "A", "S", "D"};

template <typename List>
bool holds(const List& list, std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

}  // namespace

std::string HotkeyKeys::combo_of(const engine::InputEvent& key) {
    if (key.key.empty()) return "";
    // The modifier flags are ignored here: Ctrl pressed while Shift is held gives just "Ctrl", not
    // "Shift+Ctrl".
    if (holds(MODIFIERS, key.key)) return key.key;
    std::string combo;
    auto add = [&](bool held, std::string_view name) {
        if (!held) return;
        combo += name;
        combo += JOIN;
    };
    add(key.modifiers.ctrl, CTRL);
    add(key.modifiers.alt, ALT);
    add(key.modifiers.shift, SHIFT);
    return combo + key.key;
}

bool HotkeyKeys::writes(const engine::InputEvent& key) {
    if (key.modifiers.ctrl || key.modifiers.alt) return false;
    return key.key_code >= int32_t(WRITTEN_FIRST) && key.key_code <= int32_t(WRITTEN_LAST);
}

bool HotkeyKeys::is_bound(std::string_view combo) {
    // The whole text must match, so "W" is bound but "Shift+W" is free.
    if (holds(GAME_KEYS, combo) || holds(LOGOUT_KEYS, combo) || holds(WALK_KEYS, combo))
        return true;
    const std::string ctrl = std::string(CTRL) + std::string(JOIN);
    // Turn keys count only directly after Ctrl: "Ctrl+Up" is bound, while "Ctrl+Shift+Up" leaves
    // "Shift+Up", which matches nothing.
    return combo.starts_with(ctrl) && holds(TURN_KEYS, combo.substr(ctrl.size()));
}

std::string HotkeyKeys::shown(std::string_view combo) {
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
        const size_t plus = combo.find(JOIN, from);
        // A trailing "+" is the key itself ("Ctrl++"), not an empty name.
        if (plus == std::string_view::npos || plus + 1 >= combo.size()) {
            parts.push_back(combo.substr(from));
            break;
        }
        parts.push_back(combo.substr(from, plus - from));
        from = plus + 1;
    }
    std::string label;
    // Every part but the last shrinks to its first letter: "Ctrl+Shift+W" becomes "CSW".
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (!parts[i].empty()) label += parts[i][0];
    label += parts.back();
    // A long label keeps only its end: "Ctrl+Escape" becomes "CEscape", 7 characters and over the
    // limit of 5, so it shows as "...ape".
    if (label.size() > SHOWN_LONGEST)
        label = std::string(SHOWN_CUT) + label.substr(label.size() - SHOWN_TAIL);
    return label;
}
