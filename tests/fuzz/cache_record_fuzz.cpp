// Fuzz target of the content caches' readers: any bytes read as a record file, a cache record
// and the item atlas it holds, or a stored picture, must end in a record or a problem text,
// never in a crash, an out-of-bounds read or unbounded memory.
//
// Input: one mode byte, then the payload. Mode 0: the payload is a record file; 1: a cache
// record (CopyValue bytes) read as the item atlas; 2: a cache record read as a stored picture.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/art_atlas.h"
#include "content/content_copy.h"
#include "engine/record_file.h"

namespace {

constexpr size_t MOST_BYTES = size_t(1) << 24;  // what a fuzzed record may unpack to

void read_record(std::string_view payload, int mode) {
    std::string problem;
    // The item atlas is read the way its cache is: big byte arrays borrowed from the payload.
    std::optional<CopyValue> value = CopyValue::decode(payload, &problem, mode == 1);
    if (!value) return;
    if (mode == 1) {
        (void)ArtAtlas::from_record(*value, &problem);
        return;
    }
    const auto stored = ContentCopy::stored_picture(*value, 512, &problem);
    if (stored) (void)ContentCopy::image_of(*stored, &problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int mode = data[0] % 3;
    if (mode == 0) {
        const engine::RecordRead r = engine::RecordFile::decode(payload, MOST_BYTES, "fuzz.bin");
        if (r.ok()) read_record(r.bytes, 1);
        return 0;
    }
    read_record(payload, mode);
    return 0;
}
