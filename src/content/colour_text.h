#pragma once
// Colours written as hexadecimal text in the content tables: "#rgb", "#rgba", "#rrggbb" or
// "#rrggbbaa", the '#' optional. A one-digit channel stands for itself twice ("f" is "ff"), and
// a colour without alpha is opaque.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class ColourText {
public:
    using Channels = std::array<uint8_t, 4>;  // red, green, blue, alpha

    // The channels of a colour text; nothing for any other length or a digit that is not hex.
    static std::optional<Channels> channels(std::string_view text);
    // The value of one hexadecimal digit (either case), or -1.
    static int hex_digit(char c);
};
