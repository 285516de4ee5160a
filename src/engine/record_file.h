#pragma once
// Record files: one serialized record (the caller's bytes) kept Zstandard-compressed. A head
// carries a mark, a format version, the record's length and a digest of it, so a damaged,
// foreign or truncated file is refused with a clear problem; reading is bounded by the caller.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/byte_buffer.h"

namespace engine {

struct RecordRead {
    enum class Status { OK, MISSING, UNREADABLE, FOREIGN, TOO_LARGE, DAMAGED };
    Status status = Status::UNREADABLE;
    ByteBuffer bytes;     // the record when OK
    std::string problem;  // a sentence naming the file unless OK
    bool ok() const { return status == Status::OK; }
};

class RecordFile {
public:
    static constexpr int VERSION = 2;  // the format this build writes; it reads 1 as well
    static constexpr int FRAME_DIGEST_VERSION = 2;  // from this version on the frame is digested

    // Compresses and writes atomically; "" on success, else the problem.
    static std::string write(const std::string& path, std::string_view record, int level = 3);
    // Reads back a record of at most max_bytes bytes.
    static RecordRead read(const std::string& path, size_t max_bytes);
    // The same for bytes already in memory (`name` is used in problems).
    static RecordRead decode(std::string_view file, size_t max_bytes, std::string_view name);
    static std::string encode(std::string_view record, int level = 3);  // the file's bytes
    static bool is_record_file(std::string_view file);  // whether it starts as one does
};

}  // namespace engine
