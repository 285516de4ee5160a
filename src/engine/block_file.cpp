/*
 * Puts a fixed head in front of a block of bytes and checks that head when the file comes back.
 * The read path loads the file under a size limit and moves its buffer into decode, which tests
 * mark, version, length and checksum in that order before reporting OK. The first test also proves
 * that a whole head is present, which the later reads at fixed offsets rely on. The accepted
 * buffer is moved into the result, so the block is not copied here.
 */
#include "engine/block_file.h"

#include <bit>
#include <cstring>

#include "engine/files.h"
#include "engine/text.h"

static_assert(std::endian::native == std::endian::little, "block heads are little-endian");

namespace engine {

// Layout: "BLK1" | version (u16 LE) | 0 (u16) | block length (u64 LE) | checksum (u64 LE) |
// 0 (u64) | the block.
namespace {

constexpr std::string_view MAGIC = "BLK1";

template <typename T>
void put(std::string& out, T v) {
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    out.append(raw, sizeof(T));
}

// Does no bounds check: the caller must know that sizeof(T) bytes follow `at`. Copying with memcpy
// lets `at` be unaligned.
template <typename T>
T get(std::string_view in, size_t at) {
    T v;
    std::memcpy(&v, in.data() + at, sizeof(T));
    return v;
}

BlockRead failure(BlockRead::Status status, std::string problem, ByteBuffer file = {}) {
    BlockRead r;
    r.status = status;
    r.problem = std::move(problem);
    r.file = std::move(file);
    return r;
}

constexpr uint64_t MIX_A = 0x9E3779B97F4A7C15ull;
constexpr uint64_t MIX_B = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t MIX_C = 0x165667B19E3779F9ull;

// One chunk of eight words into the sums (written so that the compiler keeps them in vectors).
inline void add_chunk(const char* bytes, uint64_t (&a)[8], uint64_t (&b)[8]) {
    uint64_t w[8];
    std::memcpy(w, bytes, sizeof w);
    // The second sum makes the order of chunks count. If a lane takes in the terms 1 then 2, a is
    // 3 and b is 1 + 3 = 4; taken as 2 then 1, a is still 3 but b is 5.
    for (int l = 0; l < 8; l++) {
        a[l] += w[l] ^ MIX_A;
        b[l] += a[l];
    }
}

}  // namespace

uint64_t BlockFile::checksum(std::string_view bytes) {
    constexpr size_t CHUNK = 64;
    uint64_t a[8] = {}, b[8] = {};
    size_t at = 0;
    for (; bytes.size() - at >= CHUNK; at += CHUNK) add_chunk(bytes.data() + at, a, b);
    if (at < bytes.size()) {
        char tail[CHUNK] = {};
        std::memcpy(tail, bytes.data() + at, bytes.size() - at);
        add_chunk(tail, a, b);
    }
    // Starting from the length tells apart blocks that differ only in zero bytes at the end, since
    // the padded tail gives those the same sums.
    uint64_t h = uint64_t(bytes.size()) * MIX_C;
    for (int l = 0; l < 8; l++) {
        h = (h ^ a[l]) * MIX_B;
        h ^= h >> 29;
        h = (h ^ b[l]) * MIX_A;
        h ^= h >> 32;
    }
    return h;
}

std::string_view BlockRead::block() const {
    // Looks at the size alone, not at the status: a refused file that was kept also gives a view
    // here, so check ok() first.
    return file.size() >= BlockFile::HEAD_BYTES ? file.view().substr(BlockFile::HEAD_BYTES)
                                                : std::string_view();
}

std::string BlockFile::encode(std::string_view block) {
    std::string out;
    out.reserve(HEAD_BYTES + block.size());
    out += MAGIC;
    put<uint16_t>(out, uint16_t(VERSION));
    put<uint16_t>(out, 0);
    put<uint64_t>(out, uint64_t(block.size()));
    put<uint64_t>(out, checksum(block));
    put<uint64_t>(out, 0);
    out += block;
    return out;
}

BlockRead BlockFile::decode(ByteBuffer file, size_t max_bytes, std::string_view name) {
    using S = BlockRead::Status;
    const std::string_view in = file.view();
    if (in.size() < HEAD_BYTES || in.substr(0, MAGIC.size()) != MAGIC) {
        return failure(S::FOREIGN, Text::format("%s is not a block file", name), std::move(file));
    }
    const uint16_t version = get<uint16_t>(in, 4);
    if (version != VERSION) {
        return failure(S::FOREIGN, Text::format("%s is a block file of version %d, not %d", name,
                                                version, VERSION));
    }
    const uint64_t length = get<uint64_t>(in, 8);
    if (length > max_bytes) {
        return failure(S::TOO_LARGE, Text::format("%s holds %d bytes, more than the %d allowed",
                                                  name, length, max_bytes));
    }
    // The subtraction cannot wrap, because a file shorter than the head was refused above. Both a
    // cut-off file and one with extra bytes at the end fail this test.
    if (length != in.size() - HEAD_BYTES) {
        return failure(S::DAMAGED, Text::format("%s is damaged (it holds %d bytes of its %d)",
                                                name, in.size() - HEAD_BYTES, length));
    }
    if (checksum(in.substr(HEAD_BYTES)) != get<uint64_t>(in, 16)) {
        return failure(S::DAMAGED, Text::format("%s is damaged (its checksum is wrong)", name));
    }
    BlockRead r;
    r.status = S::OK;
    r.file = std::move(file);
    return r;
}

BlockRead BlockFile::read(const std::string& path, size_t max_bytes) {
    using S = BlockRead::Status;
    FileBytes f = Files::read_bytes(path, max_bytes + HEAD_BYTES);
    if (!f.ok) {
        return failure(f.missing ? S::MISSING : f.too_large ? S::TOO_LARGE : S::UNREADABLE,
                       f.error);
    }
    return decode(std::move(f.bytes), max_bytes, path);
}

}  // namespace engine
