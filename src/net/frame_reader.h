#pragma once
// Cuts a received byte stream into frames (a u16 little-endian body length, then the body) and
// makes the frame of a body. Pending bytes never exceed one incomplete frame plus what the last
// read brought, since complete frames are taken as they arrive.

#include <cstddef>
#include <cstdint>
#include <vector>

class FrameReader {
public:
    static constexpr size_t HEADER_SIZE = 2;
    static constexpr size_t MAX_BODY_SIZE = 65535;

    static std::vector<uint8_t> encode(const std::vector<uint8_t>& body);  // body <= 65535 bytes
    void append(const std::vector<uint8_t>& bytes);
    bool has_frame() const;               // the whole first frame is pending
    std::vector<uint8_t> take_frame();    // only when has_frame()
    void clear() { _pending.clear(); _start = 0; }
    size_t pending_size() const { return _pending.size() - _start; }

private:
    std::vector<uint8_t> _pending;
    size_t _start = 0;  // bytes before it were taken; compacted on the next append
};
