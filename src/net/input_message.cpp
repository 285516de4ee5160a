/*
 * Reads integers, byte runs and strings off the front of a received body by moving one shared
 * position. Reads that consume go through take, which checks the remaining bytes before anything
 * is touched and records the first failure. After a failure the reads return zero or empty values,
 * even if seek moves the position back, because take looks at the error first.
 */
#include "net/input_message.h"

#include "engine/text.h"
#include "net/latin1.h"

bool InputMessage::take(size_t count, std::string_view field) {
    if (has_error()) return false;
    // The position never passes the body's size, so this subtraction cannot wrap, while position
    // plus a huge count could.
    if (count > _body.size() - _position) {
        _error = engine::Text::format("read of %s at byte %d passes the end (%d bytes)", field,
                                      int64_t(_position), int64_t(_body.size()));
        _position = _body.size();
        return false;
    }
    return true;
}

uint64_t InputMessage::read_le(size_t width) const {
    uint64_t value = 0;
    for (size_t k = 0; k < width; k++) value |= uint64_t(_body[_position + k]) << (8 * k);
    return value;
}

int64_t InputMessage::get_le(size_t width, std::string_view field) {
    if (!take(width, field)) return 0;
    const uint64_t v = read_le(width);
    _position += width;
    return int64_t(v);
}

int64_t InputMessage::get_u8() {
    return get_le(1, "u8");
}

int64_t InputMessage::get_u16() {
    return get_le(2, "u16");
}

int64_t InputMessage::get_u32() {
    return get_le(4, "u32");
}

int64_t InputMessage::peek_u16() {
    if (!take(2, "u16")) return 0;
    return int64_t(read_le(2));
}

std::vector<uint8_t> InputMessage::get_bytes(int64_t count) {
    if (count < 0) count = 0;
    if (!take(size_t(count), engine::Text::format("%d bytes", count))) return {};
    std::vector<uint8_t> out(_body.begin() + long(_position),
                             _body.begin() + long(_position) + long(count));
    _position += size_t(count);
    return out;
}

// The bytes 02 00 41 E9 give a count of 2 and the text "Aé", which is three bytes long in UTF-8.
std::string InputMessage::get_string() {
    const int64_t count = get_u16();
    if (has_error()) return "";
    if (!take(size_t(count), engine::Text::format("string of %d bytes", count))) return "";
    std::string text = Latin1::decode(_body.data() + _position, size_t(count));
    _position += size_t(count);
    return text;
}

void InputMessage::seek(int64_t position) {
    if (position < 0) position = 0;
    if (position > int64_t(_body.size())) position = int64_t(_body.size());
    _position = size_t(position);
}

void InputMessage::mark_error(std::string_view reason) {
    if (has_error()) return;
    // The position goes into the text before it is moved to the end.
    _error = engine::Text::format("%s at byte %d", reason, int64_t(_position));
    _position = _body.size();
}
