/*
 * Appends values to a growing buffer, low byte first, after checking that each integer fits its
 * width. A refused value leaves the buffer as it was, but later values are still appended, so the
 * buffer is complete only when no error is kept.
 */
#include "net/output_message.h"

#include "engine/text.h"
#include "net/latin1.h"

bool OutputMessage::fits(int64_t value, int64_t max, const char* width) {
    if (value >= 0 && value <= max) return true;
    if (_error.empty()) _error = engine::Text::format("%d does not fit in %s", value, width);
    return false;
}

void OutputMessage::put_le(uint64_t value, int width) {
    for (int k = 0; k < width; k++) _buffer.push_back(uint8_t(value >> (8 * k)));
}

void OutputMessage::add_u8(int64_t value) {
    if (fits(value, U8_MAX, "u8")) put_le(uint64_t(value), 1);
}

void OutputMessage::add_u16(int64_t value) {
    if (fits(value, U16_MAX, "u16")) put_le(uint64_t(value), 2);
}

void OutputMessage::add_u32(int64_t value) {
    if (fits(value, U32_MAX, "u32")) put_le(uint64_t(value), 4);
}

void OutputMessage::add_string(std::string_view text) {
    if (!Latin1::can_encode(text)) {
        if (_error.empty()) _error = "string has a character outside ISO-8859-1";
        return;
    }
    // The length prefix counts encoded bytes, not UTF-8 ones: "é" is written as 01 00 E9. Checking
    // the length before writing it keeps half a string out of the buffer.
    const std::vector<uint8_t> bytes = Latin1::encode(text);
    if (!fits(int64_t(bytes.size()), U16_MAX, "u16")) return;
    put_le(bytes.size(), 2);
    _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());
}

void OutputMessage::add_bytes(const std::vector<uint8_t>& bytes) {
    _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());
}
