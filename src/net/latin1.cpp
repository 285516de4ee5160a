/*
 * Turns ISO-8859-1 bytes into UTF-8 and back. Decoding needs no table, as a byte's value is its
 * code point; the other direction walks the text with next_code_point, which can_encode uses to
 * refuse a text and encode uses to produce the bytes.
 */
#include "net/latin1.h"

#include <cassert>

namespace {

// Walks UTF-8 text one code point at a time; gives -1 for a malformed sequence.
int32_t next_code_point(std::string_view text, size_t& i) {
    // Callers must pass an index below the text's size, as this read is unchecked.
    const uint8_t lead = uint8_t(text[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    int32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; k++) {
        if (i >= text.size()) return -1;
        const uint8_t c = uint8_t(text[i]);
        // The index stays on the offending byte, so the next call takes it as a lead byte.
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
        i++;
    }
    // Indexed by the number of continuation bytes: C0 80 yields 0, which is below 0x80 and so
    // refused.
    static const int32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
    if (cp < LEAST[extra] || cp > 0x10FFFF) return -1;  // overlong or out of range
    return cp;
}

}  // namespace

std::string Latin1::decode(const std::vector<uint8_t>& bytes) {
    return decode(bytes.data(), bytes.size());
}

std::string Latin1::decode(const uint8_t* bytes, size_t count) {
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; i++) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            text.push_back(char(b));
        } else {
            // 0xE9 becomes C3 A9: its top two bits go into the first byte and its low six into the
            // second.
            text.push_back(char(0xC0 | (b >> 6)));
            text.push_back(char(0x80 | (b & 0x3F)));
        }
    }
    return text;
}

bool Latin1::can_encode(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const int32_t cp = next_code_point(text, i);
        if (cp < 0 || cp > MAX_CODE_POINT) return false;
    }
    return true;
}

std::vector<uint8_t> Latin1::encode(std::string_view text) {
    assert(can_encode(text) && "text outside ISO-8859-1");
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const int32_t cp = next_code_point(text, i);
        bytes.push_back(uint8_t(cp < 0 ? '?' : cp));
    }
    return bytes;
}
