#pragma once
// Reads one received message body: little-endian integers and length-prefixed ISO-8859-1
// strings. Never reads outside the body, never stops: the first failure is kept as a text,
// later reads give zero results, and the caller looks at has_error() after a run of reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class InputMessage {
public:
    explicit InputMessage(std::vector<uint8_t> body) : _body(std::move(body)) {}

    int64_t get_u8();   // 0 when the read fails
    int64_t get_u16();  // 0 when the read fails
    int64_t get_u32();  // 0 when the read fails
    int64_t peek_u16();  // does not advance; a failure is recorded as by get_u16
    std::vector<uint8_t> get_bytes(int64_t count);  // empty when the read fails
    std::string get_string();                       // u16 count, Latin-1 text; "" on failure

    int64_t get_position() const { return int64_t(_position); }
    void seek(int64_t position);  // clamped into the body; keeps an error
    const std::vector<uint8_t>& get_data() const { return _body; }
    bool eof() const { return _position >= _body.size(); }
    int64_t get_unread_size() const { return int64_t(_body.size() - _position); }

    void mark_error(std::string_view reason);  // fails the message as a read would
    bool has_error() const { return !_error.empty(); }
    const std::string& get_error() const { return _error; }

private:
    bool take(size_t count, std::string_view field);  // checks and records; does not advance
    uint64_t read_le(size_t width) const;
    int64_t get_le(size_t width, std::string_view field);  // take, read and advance

    std::vector<uint8_t> _body;
    size_t _position = 0;
    std::string _error;
};
