#pragma once
// Deflate in the zlib stream format (two-byte header, Adler-32 trailer), and Zstandard. Every
// unpacking takes a bound on its output, so a small hostile input cannot unpack without limit.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/byte_buffer.h"

namespace engine {

struct Unpacked {
    enum class Status { OK, TOO_LARGE, CORRUPT };
    Status status = Status::CORRUPT;
    ByteBuffer bytes;   // the output when OK; with TOO_LARGE, the first max_out bytes
    std::string error;  // a sentence for CORRUPT and TOO_LARGE
    bool ok() const { return status == Status::OK; }
};

class Deflate {
public:
    static std::string compress(std::string_view bytes, int level = 6);
    // Inflates one zlib stream; stops with TOO_LARGE as soon as more than max_out bytes would come.
    static Unpacked inflate(std::string_view stream, size_t max_out);
};

class Zstd {
public:
    static std::string compress(std::string_view bytes, int level = 3);
    // At most max_out bytes; `expected`, when known, sizes the output at once (it is a hint:
    // a frame that holds more or less is still read whole, up to max_out).
    static Unpacked decompress(std::string_view frame, size_t max_out, size_t expected = 0);
};

}  // namespace engine
