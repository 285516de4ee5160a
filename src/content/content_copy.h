#pragma once
// Content caches: built art kept in a file so that the next start reads it instead of building
// it again. A cache file is either one record file (Zstandard-compressed, with a digest) holding
// one serialized CopyValue map that carries "format" and "key" beside its own fields, or one
// block file (engine/block_file.h: kept as it is, with a checksum) whose block starts with its
// format and key and then holds content laid out to be used in place, for caches whose start
// must read little and parse nothing. A development run keeps caches in the user data folder
// under a key of their sources; a packaged build reads the shipped copies with the same reader
// and writes none. Writing goes through a part file of this process renamed into place, so two
// processes that write one cache at once leave one whole file or the other; a write also
// removes the part files that crashed processes left beside its cache.
//
// Nothing read from a cache is trusted: CopyValue::decode checks every count against the bytes
// that remain and bounds the memory the values take by the bytes read, and each cache's reader
// checks its fields before using them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/copy_value.h"
#include "engine/byte_buffer.h"
#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"

struct CopyRead {
    enum class Status { OK, MISSING, UNUSABLE, OUTDATED };
    Status status = Status::MISSING;
    CopyValue record;             // the stored map when OK
    std::string problem;          // why it is not OK
    engine::ByteBuffer unpacked;  // what the borrowed byte arrays of `record` point into
    bool ok() const { return status == Status::OK; }

    // Moved, never copied: a move keeps `unpacked` where the borrowed arrays point.
    CopyRead() = default;
    CopyRead(CopyRead&&) = default;
    CopyRead& operator=(CopyRead&&) = default;
    CopyRead(const CopyRead&) = delete;
    CopyRead& operator=(const CopyRead&) = delete;
};

// A block cache as read: its content points into `file`, so it lives as long as this read.
struct BlockCopy {
    CopyRead::Status status = CopyRead::Status::MISSING;
    std::string problem;       // why it is not OK
    engine::ByteBuffer file;   // the file's bytes
    std::string_view content;  // the content's bytes when OK (8-byte aligned in `file`)
    bool ok() const { return status == CopyRead::Status::OK; }
};

class ContentCopy {
public:
    // Pixel formats of cached pictures: RGBA8 rows top to bottom; the BC7 blocks of
    // engine/bc7.h made from sRGB colours (no mipmaps); or the RGBA8 pixels of the picture's
    // spans that are not wholly transparent, for pages that are mostly empty. A span is its
    // first pixel's index (y * width + x) and its length in pixels, each 4 bytes little-endian,
    // then its pixels; spans come in order and never overlap, and the pixels between them are
    // transparent (all four bytes 0).
    static constexpr int PIXELS_RGBA8 = 0;
    static constexpr int PIXELS_BC7 = 1;
    static constexpr int PIXELS_RGBA8_SPANS = 2;

    // A cached picture as stored: [width, height, data, pixel format]. Its data is its own,
    // or borrowed from a record read with borrowing (then it lives as long as that read).
    struct StoredPicture {
        int width = 0;
        int height = 0;
        int format = PIXELS_RGBA8;
        std::string data;
        std::string_view borrowed;
        bool is_borrowed = false;
        std::string_view bytes() const { return is_borrowed ? borrowed : std::string_view(data); }
    };
    static CopyValue picture_value(const engine::Image& picture, int format);
    // The stored data of a picture in `format` (RGBA8 rows, BC7 blocks or RGBA8 spans).
    static std::string pixels_of(const engine::Image& picture, int format);
    // Checks a stored picture and moves its data out: the sides from 1 to `max_side`, a known
    // format, and data of exactly width x height x 4 bytes (RGBA8) or Bc7::size_of bytes (BC7);
    // nothing, with *problem set, otherwise. Spans are checked as they are read (image_of).
    static std::optional<StoredPicture> stored_picture(CopyValue& value, int max_side,
                                                       std::string* problem);
    // The RGBA8 picture of a checked stored picture (BC7 blocks decoded, spans laid out);
    // empty, with *problem set, when its blocks do not decode or a span is cut short, out of
    // order or outside the picture.
    static engine::Image image_of(const StoredPicture& stored, std::string* problem);
    static constexpr size_t MAX_RECORD_BYTES = size_t(1) << 30;  // what a reader unpacks at most
    static constexpr std::string_view PACKAGED_SUFFIX = ".pck";  // the data file beside the program

    // The key of a cache built from the table `path` and the files or folders `written`, all
    // under the data root: an MD5 over the table, the sorted paths, their modification times
    // and the program's own path and times, as 32 lower-case hex digits.
    static std::string key_of(const engine::Paths& paths, std::string_view path,
                              std::vector<std::string> written);
    // The same for a table already read: `table` holds its bytes.
    static std::string key_of_read(const engine::Paths& paths, std::string_view table,
                                   std::vector<std::string> written);
    // The cache file for the table `path` in the user data folder's `dir`.
    static std::string file_of(const engine::Paths& paths, std::string_view dir,
                               std::string_view path);
    // The stored record, unless the file is missing, unreadable, holds no map, has another
    // "format" or (when `key` is not empty) another "key".
    // With `borrow`, the record's big byte arrays point into the read's `unpacked` bytes.
    static CopyRead read(const std::string& file, int format, std::string_view key,
                         bool borrow = false);
    // Stores `content` with "format" and "key" added through a part file of this process that
    // is then renamed into place; failures are warnings only (false).
    static bool write(const std::string& file, int format, std::string_view key, CopyValue content);

    // Block caches. The block is the format (u32 LE), the key's length (u32 LE), the key and
    // zero bytes up to a multiple of 8, then the content. read_block gives the content unless
    // the file is missing, unreadable, damaged, not a block file (an older cache of this name,
    // a record file, reads as OUTDATED), of another format or (when `key` is not empty) of
    // another key; write_block stores it as write does, failures being warnings only.
    static BlockCopy read_block(const std::string& file, int format, std::string_view key);
    static bool write_block(const std::string& file, int format, std::string_view key,
                            std::string_view content);
    static constexpr size_t MAX_KEY_BYTES = 256;
};
