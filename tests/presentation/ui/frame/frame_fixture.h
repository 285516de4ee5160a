/*
 * Gives tests read-only access to a theme and texts that are loaded on the first call and then
 * kept for the whole run, and builds the key and pointer events they feed to the views.
 */
#pragma once
// Helpers of the frame parts' tests: the shipped theme and texts, and key events.

#include <memory>
#include <string>

#include "../../kit_fixture.h"
#include "engine/input.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/hud_texts.h"

namespace frame_test {

inline const Theme& theme() {
    static std::unique_ptr<Theme> shipped = FrameTheme::load_from(kit_test::source_paths());
    return *shipped;
}

inline const HudTexts& texts() {
    static std::unique_ptr<HudTexts> shipped = HudTexts::load_from(kit_test::source_paths());
    return *shipped;
}

// A key press by name; "Ctrl+Shift+X" style modifiers before the name.
inline engine::InputEvent key(std::string combo, bool repeat = false) {
    engine::InputEvent e;
    e.type = engine::InputType::KEY_DOWN;
    e.repeat = repeat;
    // Takes off one modifier per turn. A plus sign at the end is the key itself: "Ctrl++" gives
    // ctrl and the key "+". An unknown part ends the loop and stays in the key.
    for (size_t plus; (plus = combo.find('+')) != std::string::npos && plus + 1 < combo.size();) {
        const std::string part = combo.substr(0, plus);
        if (part == "Ctrl") e.modifiers.ctrl = true;
        else if (part == "Alt") e.modifiers.alt = true;
        else if (part == "Shift") e.modifiers.shift = true;
        else break;
        combo = combo.substr(plus + 1);
    }
    e.key = combo;
    // Capitals get the code of their small letter: "X" gives 120, as "x" does. Longer names leave
    // the code unset here.
    if (combo.size() == 1) e.key_code = combo[0] >= 'A' && combo[0] <= 'Z' ? combo[0] - 'A' + 'a'
                                                                            : combo[0];
    return e;
}

inline engine::InputEvent pointer(engine::InputType type, float x, float y,
                                  engine::MouseButton button = engine::MouseButton::LEFT) {
    engine::InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

}  // namespace frame_test
