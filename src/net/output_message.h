#pragma once
// Writes one request body: little-endian integers and length-prefixed ISO-8859-1 strings. A
// value that does not fit its width is not written and its failure is kept (the first one
// only); callers that find has_error() drop the whole message instead of sending it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OutputMessage {
public:
    static constexpr int64_t U8_MAX = 255;
    static constexpr int64_t U16_MAX = 65535;
    static constexpr int64_t U32_MAX = 4294967295;

    void add_u8(int64_t value);
    void add_u16(int64_t value);
    void add_u32(int64_t value);
    void add_string(std::string_view text);  // refused whole when not ISO-8859-1
    void add_bytes(const std::vector<uint8_t>& bytes);  // never fails

    size_t size() const { return _buffer.size(); }
    const std::vector<uint8_t>& get_bytes() const { return _buffer; }
    bool has_error() const { return !_error.empty(); }
    const std::string& get_error() const { return _error; }

private:
    bool fits(int64_t value, int64_t max, const char* width);
    void put_le(uint64_t value, int width);

    std::vector<uint8_t> _buffer;
    std::string _error;
};
