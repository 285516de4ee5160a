#pragma once
// Conversion between the program's texts (UTF-8) and ISO-8859-1 bytes, the protocol's only
// text encoding. Decoding never fails; characters above U+00FF are never replaced or dropped:
// a text holding one cannot be encoded at all. Keeps no state; safe on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Latin1 {
public:
    static constexpr int MAX_CODE_POINT = 255;

    static std::string decode(const std::vector<uint8_t>& bytes);  // one character per byte
    static std::string decode(const uint8_t* bytes, size_t count);
    static bool can_encode(std::string_view text);  // valid UTF-8 with no code point above 255
    static std::vector<uint8_t> encode(std::string_view text);  // only for can_encode texts
};
