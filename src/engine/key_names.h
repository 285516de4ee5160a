#pragma once
// Logical key names, the texts the settings file stores for keys: letters as capitals ("L"),
// digits ("7"), "F1".."F24", "Escape", "Enter", "Kp Enter", "Kp 7", "Ctrl" and so on. One fixed
// table maps the platform's logical key codes (the key as the layout maps it) to these names and
// back; unknown codes have the empty name. Left and right modifiers share one name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class KeyNames {
public:
    static std::string name_of(int32_t key_code);    // "" when the code is not in the table
    static int32_t code_of(std::string_view name);   // 0 when the name is not in the table
    static bool is_modifier(std::string_view name);  // "Ctrl", "Alt", "Shift", "Meta"
    static std::vector<std::string> all_names();     // every name of the table, in its order
    static int digit_of(std::string_view name);      // "7" or "Kp 7": 7; -1 for other keys
};

}  // namespace engine
