/*
 * Packs one record into the bytes of a file and takes such bytes apart again. Writing builds the
 * head and the compressed frame in memory and hands them over as one atomic file write. Reading
 * runs through a chain of checks before it gives the record out: file size, mark, version, stated
 * length, then digest and unpacking in the order the version calls for. The first check that fails
 * ends the read with a status and a problem, so the bytes are filled in only when every check has
 * passed.
 */
#include "engine/record_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/compression.h"
#include "engine/digest.h"
#include "engine/files.h"
#include "engine/text.h"

namespace engine {

// Layout: "RECZ" | version (u16 LE) | 0 (u16) | record length (u64 LE) | first 8 bytes of a
// SHA-256 | one Zstandard frame. Version 2 digests the frame, which is checked before it is
// unpacked and is far smaller than the record; version 1 (still read) digested the record.
namespace {

constexpr std::string_view MAGIC = "RECZ";
// 24 bytes: the mark at 0, version at 4, zero at 6, length at 8, digest at 16. decode reads at
// these same offsets, so a change of order in encode has to be made there too.
constexpr size_t HEAD_BYTES = 4 + 2 + 2 + 8 + 8;

void put_le(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(char((v >> (8 * i)) & 0xff));
}

// Takes the bytes from the highest down: 02 01 gives 1, then 1 << 8 | 2 = 258. The cast keeps a
// byte of 0x80 or more from being sign-extended. The caller makes sure that at + bytes lies within
// the input.
uint64_t get_le(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(in[at + i]);
    return v;
}

RecordRead failure(RecordRead::Status status, std::string problem) {
    RecordRead r;
    r.status = status;
    r.problem = std::move(problem);
    return r;
}

}  // namespace

std::string RecordFile::encode(std::string_view record, int level) {
    std::string out(MAGIC);
    put_le(out, VERSION, 2);
    put_le(out, 0, 2);
    put_le(out, record.size(), 8);
    const std::string frame = Zstd::compress(record, level);
    out += Digest::sha256(frame).substr(0, 8);
    out += frame;
    return out;
}

bool RecordFile::is_record_file(std::string_view file) { return file.starts_with(MAGIC); }

std::string RecordFile::write(const std::string& path, std::string_view record, int level) {
    return Files::write_atomic(path, encode(record, level));
}

RecordRead RecordFile::decode(std::string_view file, size_t max_bytes, std::string_view name) {
    using S = RecordRead::Status;
    if (file.size() < HEAD_BYTES || file.substr(0, 4) != MAGIC) {
        return failure(S::FOREIGN, Text::format("%s is not a record file", name));
    }
    uint64_t version = get_le(file, 4, 2);
    if (version != uint64_t(VERSION) && version != uint64_t(FRAME_DIGEST_VERSION - 1)) {
        return failure(S::FOREIGN, Text::format("%s is a record file of version %d, not %d", name,
                                                version, VERSION));
    }
    uint64_t length = get_le(file, 8, 8);
    // The length is the file's own claim, so it is held to the caller's limit before anything is
    // unpacked.
    if (length > max_bytes) {
        return failure(S::TOO_LARGE, Text::format("%s holds %d bytes, more than the %d allowed",
                                                  name, length, max_bytes));
    }
    const std::string_view frame = file.substr(HEAD_BYTES);
    const bool frame_digest = version >= uint64_t(FRAME_DIGEST_VERSION);
    if (frame_digest && Digest::sha256(frame).substr(0, 8) != file.substr(16, 8)) {
        return failure(S::DAMAGED, Text::format("%s is damaged (its digest is wrong)", name));
    }
    Unpacked u = Zstd::decompress(frame, size_t(length), size_t(length));
    if (!u.ok() || u.bytes.size() != length) {
        return failure(S::DAMAGED, Text::format("%s is damaged (%s)", name,
                                                u.ok() ? "its length is wrong" : u.error));
    }
    // A version 1 digest covers the record itself, which exists only once the frame is unpacked,
    // so it is checked last.
    if (!frame_digest && Digest::sha256(u.bytes).substr(0, 8) != file.substr(16, 8)) {
        return failure(S::DAMAGED, Text::format("%s is damaged (its digest is wrong)", name));
    }
    RecordRead r;
    r.status = S::OK;
    r.bytes = std::move(u.bytes);
    return r;
}

RecordRead RecordFile::read(const std::string& path, size_t max_bytes) {
    using S = RecordRead::Status;
    int64_t size = Files::size(path);
    if (size < 0) {
        FileRead f = Files::read_all(path);  // for the system's own words
        return failure(f.ok ? S::UNREADABLE : S::MISSING, f.ok ? "cannot read " + path : f.error);
    }
    // A frame never holds much more than its content; a far larger file is not ours.
    if (uint64_t(size) > uint64_t(max_bytes) + max_bytes / 64 + HEAD_BYTES + 1024) {
        return failure(S::TOO_LARGE,
                       Text::format("%s is larger than a record of %d bytes", path, max_bytes));
    }
    FileRead f = Files::read_all(path);
    if (!f.ok) return failure(S::UNREADABLE, f.error);
    return decode(f.bytes, max_bytes, path);
}

}  // namespace engine
