#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/compression.h"
#include "engine/random.h"

using engine::Deflate;
using engine::Unpacked;
using engine::Zstd;
using S = engine::Unpacked::Status;

namespace {

struct Codec {
    const char* name;
    std::function<std::string(std::string_view)> pack;
    std::function<Unpacked(std::string_view, size_t)> unpack;
};

const Codec CODECS[] = {
    {"deflate", [](std::string_view b) { return Deflate::compress(b); },
     [](std::string_view s, size_t m) { return Deflate::inflate(s, m); }},
    {"zstd", [](std::string_view b) { return Zstd::compress(b); },
     [](std::string_view s, size_t m) { return Zstd::decompress(s, m); }},
};

std::string noise(size_t n) {
    engine::SeededRandom r(7);
    std::string s(n, '\0');
    for (char& c : s) c = char(r.next_u32());
    return s;
}

}  // namespace

TEST(Compression, BoundsAndDamage) {
    const std::string text = noise(70000) + std::string(200000, 'z');
    for (const Codec& c : CODECS) {
        SCOPED_TRACE(c.name);
        std::string packed = c.pack(text);
        ASSERT_FALSE(packed.empty());

        EXPECT_EQ(c.unpack(packed, SIZE_MAX).bytes, text);  // no bound at all

        Unpacked u = c.unpack(packed, text.size());  // exactly at the bound
        ASSERT_EQ(u.status, S::OK) << u.error;
        EXPECT_EQ(u.bytes, text);

        u = c.unpack(packed, text.size() - 1);
        EXPECT_EQ(u.status, S::TOO_LARGE);
        EXPECT_EQ(u.bytes.size(), text.size() - 1);
        EXPECT_FALSE(u.error.empty());

        // A bomb: 64 MiB of zeros in a few kilobytes stops at a small bound.
        std::string bomb = c.pack(std::string(64u << 20, '\0'));
        ASSERT_LT(bomb.size(), 100000u);
        u = c.unpack(bomb, 1 << 20);
        EXPECT_EQ(u.status, S::TOO_LARGE);
        EXPECT_EQ(u.bytes.size(), size_t(1) << 20);

        for (size_t cut : {size_t(0), size_t(1), packed.size() / 2, packed.size() - 1}) {
            u = c.unpack(std::string_view(packed).substr(0, cut), text.size());
            EXPECT_EQ(u.status, S::CORRUPT) << "cut at " << cut;
            EXPECT_FALSE(u.error.empty());
        }
        EXPECT_EQ(c.unpack(noise(5000), 1 << 20).status, S::CORRUPT);

        std::string empty = c.pack("");
        u = c.unpack(empty, 0);
        EXPECT_EQ(u.status, S::OK) << u.error;
        EXPECT_EQ(c.unpack(c.pack("x"), 0).status, S::TOO_LARGE);
    }
}

TEST(Compression, DamagedDeflateChecksumIsCorrupt) {
    std::string packed = Deflate::compress("a text that goes through deflate");
    packed.back() = char(packed.back() ^ 1);  // the Adler-32 trailer
    EXPECT_EQ(Deflate::inflate(packed, 1000).status, S::CORRUPT);
}

// A single frame that states its size is unpacked in one go; frames one after another, or a
// frame that cannot be unpacked in one go, take the streaming way with the same results.
TEST(Compression, ZstdFramesInOneGoOrStreamed) {
    const std::string a = noise(3000) + std::string(5000, 'a');
    const std::string b = std::string(4000, 'b') + noise(100);
    Unpacked u = Zstd::decompress(Zstd::compress(a) + Zstd::compress(b), a.size() + b.size());
    ASSERT_EQ(u.status, S::OK) << u.error;
    EXPECT_EQ(u.bytes, a + b);
    u = Zstd::decompress(Zstd::compress(a) + Zstd::compress(b), a.size() + b.size() - 1);
    EXPECT_EQ(u.status, S::TOO_LARGE);
    // The frame's end damaged: neither way gives its bytes as sound.
    std::string packed = Zstd::compress(a);
    packed.back() = char(packed.back() ^ 0x5a);
    u = Zstd::decompress(packed, a.size());
    EXPECT_TRUE(u.status == S::CORRUPT || u.bytes != a) << u.error;
}
