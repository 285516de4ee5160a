/*
 * Turns hexadecimal colour text into four bytes, going by the number of digits to tell the short
 * forms from the long ones.
 */
#include "content/colour_text.h"

int ColourText::hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<ColourText::Channels> ColourText::channels(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const size_t width = n <= 4 ? 1 : 2;  // digits a channel
    Channels out = {0, 0, 0, 255};
    for (size_t c = 0; c * width < n; c++) {
        int v = 0;
        for (size_t d = 0; d < width; d++) {
            const int digit = hex_digit(text[c * width + d]);
            if (digit < 0) return std::nullopt;
            v = v * 16 + digit;
        }
        // 17 is 16 + 1, so multiplying writes a digit twice: "a" is 10, and 170 is 0xaa. Two
        // digits already fill the byte.
        out[c] = uint8_t(width == 1 ? v * 17 : v);
    }
    return out;
}
