/*
 * Buffers received bytes until a whole frame is there: append adds them at the end, has_frame
 * reads the length at _start, and take_frame copies the body out and moves _start past it.
 */
#include "net/frame_reader.h"

#include <cassert>

std::vector<uint8_t> FrameReader::encode(const std::vector<uint8_t>& body) {
    assert(body.size() <= MAX_BODY_SIZE && "frame body larger than a u16 length");
    std::vector<uint8_t> frame;
    frame.reserve(HEADER_SIZE + body.size());
    // Low byte first: a body of 300 bytes starts with 44, 1.
    frame.push_back(uint8_t(body.size() & 0xFF));
    frame.push_back(uint8_t(body.size() >> 8));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

void FrameReader::append(const std::vector<uint8_t>& bytes) {
    // Taken bytes are erased here, so taking several frames in a row never shifts the buffer.
    if (_start > 0) {
        _pending.erase(_pending.begin(), _pending.begin() + long(_start));
        _start = 0;
    }
    _pending.insert(_pending.end(), bytes.begin(), bytes.end());
}

bool FrameReader::has_frame() const {
    const size_t available = _pending.size() - _start;
    if (available < HEADER_SIZE) return false;
    const size_t length = size_t(_pending[_start]) | size_t(_pending[_start + 1]) << 8;
    // A length of 0 makes the header alone a whole frame.
    return available - HEADER_SIZE >= length;
}

std::vector<uint8_t> FrameReader::take_frame() {
    assert(has_frame() && "no complete frame");
    const size_t length = size_t(_pending[_start]) | size_t(_pending[_start + 1]) << 8;
    const auto begin = _pending.begin() + long(_start + HEADER_SIZE);
    std::vector<uint8_t> body(begin, begin + long(length));
    _start += HEADER_SIZE + length;
    if (_start == _pending.size()) clear();
    return body;
}
