/*
 * Names, writes and reads back the cache files that spare a start from building its art again.
 * key_of and file_of give the key and the path which the readers and writers take. Record and
 * block caches differ in layout but share their ends: both writers finish in keep, and both
 * readers test the format, then the key, and report a status instead of throwing the file away.
 * Pictures enter a record through picture_value and leave it in two steps, stored_picture for the
 * checks and the bytes, then image_of for the pixels. No state is held between calls.
 */
#include "content/content_copy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/bc7.h"
#include "engine/block_file.h"
#include "engine/digest.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/record_file.h"
#include "engine/text.h"

// read_block also copies the two numbers of its head straight out of the file's bytes, which needs
// the same byte order.
static_assert(std::endian::native == std::endian::little,
              "cache records copy arrays as little-endian bytes");

// --- cache files -------------------------------------------------------------------------

namespace {

void put_le64(std::string& out, int64_t v) {
    copy_put<int64_t>(out, v);
}

// The path without its last extension: "bin/game.exe" gives "bin/game". Only the file name is
// searched, so a dot in a folder's name is not taken for an extension, and a name whose only dot
// comes first is kept whole.
std::string stem_of(const std::string& path) {
    const std::string name = engine::Files::file_name(path);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string dir = engine::Files::parent(path);
    return dir.empty() ? stem : engine::Files::join(dir, stem);
}

}  // namespace

std::string ContentCopy::key_of(const engine::Paths& paths, std::string_view path,
                                std::vector<std::string> written) {
    const engine::FileRead table = engine::Files::read_all(paths.data(path));
    // A table that cannot be read is hashed as empty text, so a key comes out all the same and no
    // error is reported here.
    return key_of_read(paths, table.ok ? std::string_view(table.bytes) : std::string_view(),
                       std::move(written));
}

std::string ContentCopy::key_of_read(const engine::Paths& paths, std::string_view table,
                                     std::vector<std::string> written) {
    engine::Digest md5(engine::Digest::Kind::MD5);
    md5.update(table);
    // The order in which a caller lists its sources must not change the key. The times below are
    // taken in this same sorted order, so each stays tied to its path.
    std::sort(written.begin(), written.end());
    std::string joined;
    for (size_t i = 0; i < written.size(); i++) {
        // The line break keeps different lists apart: without it "ab", "c" and "a", "bc" would
        // hash alike.
        if (i > 0) joined += '\n';
        joined += written[i];
    }
    md5.update(joined);
    std::string times;
    for (const std::string& w : written) {
        // Each time takes exactly eight bytes, so the times need no separator between them.
        put_le64(times, engine::Files::modified_unix_msec(paths.data(w)));
    }
    md5.update(times);
    // The program counts as a source too: a program rebuilt or moved gets a new key, and caches
    // made under the old one then read as OUTDATED. With no known path both times are -1.
    const std::string exe = engine::Os::executable_path();
    const int64_t exe_time = exe.empty() ? -1 : engine::Files::modified_unix_msec(exe);
    const int64_t pck_time =
        exe.empty()
            ? -1
            : engine::Files::modified_unix_msec(stem_of(exe) + std::string(PACKAGED_SUFFIX));
    md5.update(engine::Text::format("%s %d %d", exe, exe_time, pck_time));
    return engine::Digest::hex(md5.finish());
}

std::string ContentCopy::file_of(const engine::Paths& paths, std::string_view dir,
                                 std::string_view path) {
    // This text is only hashed, never opened. Taking in the absolute data root gives two data
    // folders that share a user folder a cache file each, and the digest makes a flat name out of
    // a path with folders in it.
    const std::string named = engine::Files::absolute(paths.data_root()) + std::string(path);
    return engine::Files::join(paths.user(dir),
                               engine::Digest::hex(engine::Digest::md5(named)) + ".bin");
}

CopyRead ContentCopy::read(const std::string& file, int format, std::string_view key, bool borrow) {
    CopyRead out;
    engine::RecordRead record = engine::RecordFile::read(file, MAX_RECORD_BYTES);
    if (!record.ok()) {
        out.status = record.status == engine::RecordRead::Status::MISSING
                         ? CopyRead::Status::MISSING
                         : CopyRead::Status::UNUSABLE;
        out.problem = record.problem;
        return out;
    }
    std::string why;
    std::optional<CopyValue> value = CopyValue::decode(record.bytes, &why, borrow);
    // Borrowed arrays point into the unpacked bytes: they are kept (a move keeps them in
    // place); without borrowing they are let go at once.
    if (borrow) out.unpacked = std::move(record.bytes);
    record.bytes = engine::ByteBuffer();
    if (!value || !value->is(CopyValue::Kind::MAP)) {
        out.status = CopyRead::Status::UNUSABLE;
        out.problem =
            engine::Text::format("%s holds no record (%s)", file, value ? "not a map" : why);
        return out;
    }
    const CopyValue* stored_format = value->find("format");
    // A map with no format, or with one that is not a whole number, counts as outdated, not as
    // unusable.
    if (!stored_format || !stored_format->is(CopyValue::Kind::INT) ||
        stored_format->as_int() != format) {
        out.status = CopyRead::Status::OUTDATED;
        out.problem = engine::Text::format("%s is not of format %d", file, format);
        return out;
    }
    const CopyValue* stored_key = value->find("key");
    // An empty key skips the whole test, so even a record that carries no key is accepted then.
    if (!key.empty() &&
        (!stored_key || !stored_key->is(CopyValue::Kind::TEXT) || stored_key->as_text() != key)) {
        out.status = CopyRead::Status::OUTDATED;
        out.problem = engine::Text::format("%s was built from other sources", file);
        return out;
    }
    out.status = CopyRead::Status::OK;
    out.record = std::move(*value);
    return out;
}

namespace {

// Writes `bytes` to a part file of this process beside `file` and renames it into place; then
// removes the part files of dead processes beside it.
bool keep(const std::string& file, std::string_view bytes) {
    const std::string made = engine::Files::make_dirs(engine::Files::parent(file));
    // The process id keeps two writing processes out of each other's part file: process 41 writes
    // "art.bin" through "art.bin.41.part". Lying in the same folder, the part file can be renamed
    // without crossing file systems.
    const std::string part = engine::Text::format("%s.%d.part", file, engine::Os::process_id());
    if (!made.empty()) {
        engine::Log::warning(engine::Text::format("Content copy: cannot write %s (%s)", part,
                                                  engine::Files::reason_of(made)));
        return false;
    }
    const std::string written = engine::Files::write_in_place(part, bytes);
    if (!written.empty()) {
        engine::Log::warning(engine::Text::format("Content copy: cannot write %s (%s)", part,
                                                  engine::Files::reason_of(written)));
        // What was written may be incomplete. The cache file itself has not been touched yet, so
        // an earlier copy stays readable.
        engine::Files::remove(part);
        return false;
    }
    const std::string renamed = engine::Files::rename(part, file);
    if (!renamed.empty()) {
        engine::Log::warning(engine::Text::format("Content copy: cannot keep %s (%s)", file,
                                                  engine::Files::reason_of(renamed)));
        engine::Files::remove(part);
        return false;
    }
    // The part files of this cache that crashed processes left.
    engine::Files::remove_dead_temporaries(file, ".", ".part");
    return true;
}

constexpr size_t BLOCK_ALIGN = 8;

// The offset at which the content starts: two 4-byte numbers and the key, rounded up to a multiple
// of 8. A key of 32 bytes gives 40; one of 33 gives 41, rounded to 48. write_block and read_block
// must both take it from here, or the reader would start at the wrong byte.
size_t block_head_bytes(size_t key_bytes) {
    const size_t head = 8 + key_bytes;
    return (head + BLOCK_ALIGN - 1) / BLOCK_ALIGN * BLOCK_ALIGN;
}

}  // namespace

bool ContentCopy::write(const std::string& file, int format, std::string_view key,
                        CopyValue content) {
    // These are the two fields that read tests, so they are not free for the content's own use.
    content.set("format", CopyValue::integer(format));
    content.set("key", CopyValue::text(std::string(key)));
    return keep(file, engine::RecordFile::encode(content.encode(), 1));
}

bool ContentCopy::write_block(const std::string& file, int format, std::string_view key,
                              std::string_view content) {
    // read_block refuses a longer key as a damaged head, so such a file could never be read back.
    if (key.size() > MAX_KEY_BYTES) {
        engine::Log::warning(
            engine::Text::format("Content copy: cannot write %s (its key is "
                                 "longer than %d bytes)",
                                 file, MAX_KEY_BYTES));
        return false;
    }
    std::string block;
    const size_t head = block_head_bytes(key.size());
    block.reserve(head + content.size());
    copy_put<uint32_t>(block, uint32_t(format));
    copy_put<uint32_t>(block, uint32_t(key.size()));
    block += key;
    block.resize(head, '\0');
    block += content;
    return keep(file, engine::BlockFile::encode(block));
}

BlockCopy ContentCopy::read_block(const std::string& file, int format, std::string_view key) {
    using S = CopyRead::Status;
    BlockCopy out;
    engine::BlockRead read = engine::BlockFile::read(file, MAX_RECORD_BYTES);
    if (!read.ok()) {
        out.problem = read.problem;
        if (read.status == engine::BlockRead::Status::MISSING) {
            out.status = S::MISSING;
        } else if (read.status == engine::BlockRead::Status::FOREIGN &&
                   engine::RecordFile::is_record_file(read.file)) {
            out.status = S::OUTDATED;
            out.problem = engine::Text::format("%s is a cache of an older format", file);
        } else {
            out.status = S::UNUSABLE;
        }
        return out;
    }
    const std::string_view block = read.block();
    // Both stay zero when the block is too short to hold them; the size test below refuses it
    // before either is used.
    uint32_t stored_format = 0, key_bytes = 0;
    if (block.size() >= 8) {
        std::memcpy(&stored_format, block.data(), 4);
        std::memcpy(&key_bytes, block.data() + 4, 4);
    }
    // The order matters: the key's length is bounded before it is rounded up, so a damaged length
    // such as 0xffffffff stops at the second test. The third makes sure that the key and the start
    // of the content lie inside the block, where substr would throw otherwise.
    if (block.size() < 8 || key_bytes > MAX_KEY_BYTES ||
        block.size() < block_head_bytes(key_bytes)) {
        out.status = S::UNUSABLE;
        out.problem = engine::Text::format("%s holds no cache (its head is cut short)", file);
        return out;
    }
    // Compared directly, the signed format would be converted to unsigned, and -1 would equal a
    // stored 4294967295. In 64 bits both keep their value.
    if (int64_t(stored_format) != int64_t(format)) {
        out.status = S::OUTDATED;
        out.problem = engine::Text::format("%s is not of format %d", file, format);
        return out;
    }
    if (!key.empty() && block.substr(8, key_bytes) != key) {
        out.status = S::OUTDATED;
        out.problem = engine::Text::format("%s was built from other sources", file);
        return out;
    }
    out.status = S::OK;
    // A block that ends with its head gives empty content and is still OK.
    out.content = block.substr(block_head_bytes(key_bytes));
    out.file = std::move(read.file);  // moving keeps the bytes where `content` points
    return out;
}

// --- stored pictures -------------------------------------------------------------------------

namespace {

constexpr size_t SPAN_HEAD = 8;  // first pixel, length
// A gap of up to 7 empty pixels is stored within the span, at 4 bytes each; a gap of 8 ends it.
// image_of does not depend on this number, so changing it leaves stored pictures readable.
constexpr size_t SPAN_JOIN = 8;  // transparent pixels between spans that are kept instead

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(char((v >> (8 * i)) & 0xff));
}

// The caller makes sure that four bytes remain at `at`.
uint32_t get_u32(std::string_view in, size_t at) {
    uint32_t v = 0;
    // The cast matters: where char is signed, a byte from 0x80 up would widen to a negative number
    // and set all the higher bits.
    for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(in[at + size_t(i)]);
    return v;
}

// The spans of the pixels that are not all zero, joined over short gaps.
std::string spans_of(const engine::Image& rgba) {
    std::string out;
    const uint8_t* bytes = rgba.data();
    const size_t count = size_t(rgba.width()) * size_t(rgba.height());
    // All four bytes must be zero, not alpha alone. A pixel of alpha 0 that still has a colour is
    // stored, because image_of fills the gaps with zeros and would lose it.
    const auto empty = [&](size_t i) {
        uint32_t word;
        std::memcpy(&word, bytes + i * 4, 4);
        return word == 0;
    };
    size_t i = 0;
    while (i < count) {
        while (i < count && empty(i)) ++i;
        if (i == count) break;
        const size_t first = i;
        size_t end = i;  // one past the last pixel that is not empty
        // Grows one span. With pixels 3, 4 and 10 filled and the rest empty, `end` reaches 5, the
        // gap of 5 is short enough to cross, and `end` moves on to 11: one span, first 3, length
        // 8.
        while (i < count) {
            if (!empty(i)) {
                end = ++i;
                continue;
            }
            size_t gap = i;
            while (gap < count && gap - end < SPAN_JOIN && empty(gap)) ++gap;
            // A gap that runs to the picture's end is dropped however short it is, so a span
            // always ends on a filled pixel.
            if (gap == count || gap - end >= SPAN_JOIN) break;
            i = gap;
        }
        put_u32(out, uint32_t(first));
        put_u32(out, uint32_t(end - first));
        out.append(reinterpret_cast<const char*>(bytes + first * 4), (end - first) * 4);
        i = end;
    }
    return out;
}

}  // namespace

std::string ContentCopy::pixels_of(const engine::Image& picture, int format) {
    if (format == PIXELS_BC7) {
        const std::vector<uint8_t> blocks = engine::Bc7::encode(picture);
        return std::string(reinterpret_cast<const char*>(blocks.data()), blocks.size());
    }
    // Left empty when the picture is RGBA8 already, which lets the next line use the picture
    // itself without a copy.
    const engine::Image rgba = picture.format() == engine::PixelFormat::RGBA8
                                   ? engine::Image()
                                   : picture.converted(engine::PixelFormat::RGBA8);
    const engine::Image& source = rgba.empty() ? picture : rgba;
    if (format == PIXELS_RGBA8_SPANS) return spans_of(source);
    return std::string(reinterpret_cast<const char*>(source.data()), source.size_bytes());
}

CopyValue ContentCopy::picture_value(const engine::Image& picture, int format) {
    // pixels_of writes plain rows for a format it does not know, so the stored number has to say
    // the same.
    if (format != PIXELS_BC7 && format != PIXELS_RGBA8_SPANS) format = PIXELS_RGBA8;
    return CopyValue::list(
        {CopyValue::integer(picture.width()), CopyValue::integer(picture.height()),
         CopyValue::bytes(pixels_of(picture, format)), CopyValue::integer(format)});
}

std::optional<ContentCopy::StoredPicture> ContentCopy::stored_picture(CopyValue& value,
                                                                      int max_side,
                                                                      std::string* problem) {
    using K = CopyValue::Kind;
    const auto refuse = [&](std::string why) -> std::optional<StoredPicture> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    CopyValue::List& fields = value.list_ref();
    if (!value.is(K::LIST) || fields.size() < 3 || fields.size() > 4 || !fields[0].is(K::INT) ||
        !fields[1].is(K::INT) || !fields[2].is(K::BYTES) ||
        (fields.size() == 4 && !fields[3].is(K::INT))) {
        return refuse("it is not [width, height, pixels, format]");
    }
    const int64_t w = fields[0].as_int(), h = fields[1].as_int();
    // Bounding the sides first keeps the narrowing to int below exact, as `max_side` is itself an
    // int.
    if (w < 1 || h < 1 || w > max_side || h > max_side)
        return refuse(engine::Text::format("it measures %d x %d", w, h));
    // A list of three fields carries no format and is read as RGBA8 rows.
    const int64_t format = fields.size() == 4 ? fields[3].as_int() : PIXELS_RGBA8;
    const size_t size = fields[2].bytes_view().size();
    if (format == PIXELS_BC7) {
        if (size != engine::Bc7::size_of(int(w), int(h)))
            return refuse(engine::Text::format("it holds %d bytes, not the BC7 blocks of %d x %d",
                                               size, w, h));
    } else if (format == PIXELS_RGBA8) {
        if (size != size_t(w) * size_t(h) * 4)
            return refuse(engine::Text::format("it holds %d bytes, not %d x %d x 4", size, w, h));
    } else if (format != PIXELS_RGBA8_SPANS) {
        return refuse(
            engine::Text::format("it is in pixel format %d, which this build does "
                                 "not read",
                                 format));
    }
    StoredPicture stored;
    stored.width = int(w);
    stored.height = int(h);
    stored.format = int(format);
    if (fields[2].borrowed()) {
        stored.borrowed = fields[2].bytes_view();
        stored.is_borrowed = true;
    } else {
        stored.data = std::move(fields[2].bytes_ref());
        // A moved-from string may hold anything; this leaves the field surely empty. The pixels
        // can therefore be taken from a value only once, unless they are borrowed.
        fields[2].bytes_ref() = std::string();
    }
    return stored;
}

engine::Image ContentCopy::image_of(const StoredPicture& stored, std::string* problem) {
    const std::string_view data = stored.bytes();
    if (stored.format == PIXELS_BC7) {
        return engine::Bc7::decode(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                   stored.width, stored.height, problem);
    }
    if (stored.format == PIXELS_RGBA8) {
        engine::Image image =
            engine::Image::from_bytes(stored.width, stored.height, engine::PixelFormat::RGBA8,
                                      reinterpret_cast<const uint8_t*>(data.data()), data.size());
        if (image.empty() && problem) *problem = "its pixels do not fit it";
        return image;
    }
    // Every byte is written once: the gaps between spans are cleared as they are passed.
    engine::Image image = engine::Image::make_for_overwrite(stored.width, stored.height);
    uint8_t* pixels = image.data();
    const size_t count = size_t(stored.width) * size_t(stored.height);
    size_t at = 0;
    size_t next = 0;  // the first pixel a span may start at; every pixel before it is set
    while (at < data.size()) {
        // `at` never passes the end of the data, so this subtraction cannot wrap below zero.
        if (data.size() - at < SPAN_HEAD) {
            if (problem) *problem = "a span is cut short";
            // The picture was made without clearing its pixels, so a half-filled one is not handed
            // out.
            return engine::Image();
        }
        const size_t first = get_u32(data, at);
        const size_t length = get_u32(data, at + 4);
        at += SPAN_HEAD;
        // `first` is known to be below `count` before it is subtracted, and no sum is formed that
        // could overflow. In a picture of 100 pixels a span at 98 may be 2 long; 3 is refused.
        if (first < next || first >= count || length == 0 || length > count - first) {
            if (problem) *problem = "a span lies out of order or outside the picture";
            return engine::Image();
        }
        // Dividing what remains avoids multiplying a length read from the file: with 15 bytes
        // left, 15 / 4 is 3, so a span of 4 pixels is refused.
        if ((data.size() - at) / 4 < length) {
            if (problem) *problem = "a span is cut short";
            return engine::Image();
        }
        std::memset(pixels + next * 4, 0, (first - next) * 4);
        std::memcpy(pixels + first * 4, data.data() + at, length * 4);
        at += length * 4;
        next = first + length;
    }
    // Clears what follows the last span. With no data at all `next` is still 0, and the whole
    // picture comes out transparent, which is how spans_of stores an empty one.
    std::memset(pixels + next * 4, 0, (count - next) * 4);
    return image;
}
