// Fuzz target of the content caches' readers: any bytes read as a record file, a cache record,
// a stored picture, a block file or the item atlas's block must end in a value or a problem
// text, never in a crash, an out-of-bounds read or unbounded memory.
//
// Input: one mode byte, then the payload. Mode 0: the payload is a record file, whose record is
// read as a stored picture; 1: the item atlas's block content; 2: a cache record (CopyValue
// bytes) read as a stored picture; 3: a block file, whose block is read as the atlas's content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/art_atlas.h"
#include "content/content_copy.h"
#include "engine/block_file.h"
#include "engine/record_file.h"

namespace {

constexpr size_t MOST_BYTES = size_t(1) << 24;  // what a fuzzed record may unpack to

void read_picture(std::string_view payload) {
    std::string problem;
    std::optional<CopyValue> value = CopyValue::decode(payload, &problem);
    if (!value) return;
    const auto stored = ContentCopy::stored_picture(*value, 512, &problem);
    if (stored) (void)ContentCopy::image_of(*stored, &problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string problem;
    switch (data[0] % 4) {
        case 0: {
            const engine::RecordRead r = engine::RecordFile::decode(payload, MOST_BYTES, "fuzz.bin");
            if (r.ok()) read_picture(r.bytes);
            break;
        }
        case 1:
            (void)ArtAtlas::from_block(payload, &problem);
            break;
        case 2:
            read_picture(payload);
            break;
        default: {
            const engine::BlockRead r =
                engine::BlockFile::decode(engine::ByteBuffer(payload), MOST_BYTES, "fuzz.bin");
            if (r.ok()) (void)ArtAtlas::from_block(r.block(), &problem);
            break;
        }
    }
    return 0;
}
