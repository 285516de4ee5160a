#pragma once
// Block files: one block of bytes kept as it is, for content that is used in place rather than
// unpacked and parsed. A head carries a mark, a version, the block's length and a 64-bit
// checksum of it, so a damaged, foreign or truncated file is refused with a clear problem. The
// whole file is read with one call into a buffer that is not cleared first; reading is bounded
// by the caller.
//
// The checksum catches damage (a flipped bit, a torn or mixed file), not forgery: whoever reads
// a block still checks every field of it before using it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/byte_buffer.h"

namespace engine {

struct BlockRead {
    enum class Status { OK, MISSING, UNREADABLE, FOREIGN, TOO_LARGE, DAMAGED };
    Status status = Status::UNREADABLE;
    ByteBuffer file;      // the file's bytes, head included, whenever it could be read
    std::string problem;  // a sentence naming the file unless OK
    bool ok() const { return status == Status::OK; }
    std::string_view block() const;  // the block when OK (16-byte aligned in `file`)
};

class BlockFile {
public:
    static constexpr int VERSION = 1;
    static constexpr size_t HEAD_BYTES = 32;

    static std::string encode(std::string_view block);  // the file's bytes
    // Reads back a block of at most max_bytes bytes.
    static BlockRead read(const std::string& path, size_t max_bytes);
    // The same for a file already in memory (`name` is used in problems).
    static BlockRead decode(ByteBuffer file, size_t max_bytes, std::string_view name);
    // The checksum kept in the head: eight running sums of the 64-bit words and eight sums of
    // those, mixed with the length (the tail is read as if padded with zero bytes).
    static uint64_t checksum(std::string_view bytes);
};

}  // namespace engine
