/*
 * Checks the PNG reader and writer in two ways: pictures must survive encoding and decoding, and
 * malformed bytes must give a problem with no pixels. Small byte builders assemble files by hand,
 * each chunk with its own length and CRC, so a test can claim any size or store rows uncompressed
 * at known offsets. The row-band tests compare partial reads with crops of the whole picture over
 * several kinds of file.
 */
#include "engine/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using engine::Color;
using engine::Image;
using engine::PixelFormat;
using engine::Png;

namespace {

// Bitwise CRC-32 with the reflected polynomial, as PNG chunks carry it. Subtracting the low bit
// from 0 gives a mask of all ones or all zeros, so the polynomial is applied only when that bit is
// set.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, the order PNG uses: 40 becomes 00 00 00 28.
std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length counts the body alone, so the four type letters are taken off, while the CRC covers
// both. The argument must hold at least those four letters; "IEND" by itself gives length 0.
std::string chunk(const std::string& type_and_body) {
    return be32(uint32_t(type_and_body.size() - 4)) + type_and_body + be32(crc32(type_and_body));
}

// A valid header claiming w x h RGBA pixels, then a few bytes of image data.
std::string header_only(uint32_t w, uint32_t h) {
    // The byte counts are spelled out because the strings below contain zero bytes, at which a
    // plain literal would end.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5)) +
           chunk(std::string("IDAT\x78\x9c\x63\x00\x00", 9)) + chunk("IEND");
}

// Alpha runs from 0 to 240 across the columns, so the round trip also shows whether colour under
// fully transparent pixels is kept.
Image sample() {
    Image image = Image::make(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.set_pixel(x, y,
                            Color::rgba(uint8_t(x * 50), uint8_t(y * 100), 7, uint8_t(x * 60)));
    return image;
}

}  // namespace

TEST(PngTest, RoundTripsRgbaAndGrey) {
    const Image rgba = sample();
    const std::string bytes = Png::encode(rgba);
    ASSERT_FALSE(bytes.empty());
    const auto back = Png::decode(bytes);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image, rgba);

    // Turning to grey loses colour, so the result is compared with the grey picture and not with
    // the RGBA one.
    const Image grey = rgba.converted(PixelFormat::GREY8);
    const auto grey_back = Png::decode(Png::encode(grey), PixelFormat::GREY8);
    ASSERT_TRUE(grey_back.ok()) << grey_back.error;
    EXPECT_EQ(grey_back.image, grey);

    const std::string path = std::string(GAME_BINARY_DIR) + "/png_test_round_trip.png";
    std::string error;
    ASSERT_TRUE(Png::save(rgba, path, &error)) << error;
    const auto loaded = Png::load(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.image, rgba);
    // With the file gone, the same path now tests loading a missing file.
    std::remove(path.c_str());
    EXPECT_FALSE(Png::load(path).ok());
    EXPECT_TRUE(Png::encode(Image{}, &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(PngTest, BadFilesGiveProblems) {
    const std::string good = Png::encode(sample());
    struct Case {
        const char* name;
        std::string bytes;
        const char* part;
    };
    std::string flipped = good;
    // The signature takes 8 bytes and the IHDR chunk 25, so byte 40 is the last type letter of the
    // chunk after the header, which itself stays intact.
    flipped[40] = char(flipped[40] ^ 0x55);
    // The 20-byte cut ends just after the width field. The huge headers are well formed but carry
    // hardly any data, so "too large" must come from the claimed size: 16384 x 16384 RGBA pixels
    // would take 1 GiB.
    const Case cases[] = {
        {"empty", "", "signature"},
        {"wrong signature", "GIF89a" + good.substr(6), "signature"},
        {"only signature", good.substr(0, 8), "PNG"},
        {"truncated header", good.substr(0, 20), "PNG"},
        {"truncated data", good.substr(0, good.size() / 2 + 10), "PNG"},
        {"corrupt data", flipped, "PNG"},
        {"huge", header_only(100000, 100000), "too large"},
        {"huge area", header_only(16384, 16384), "too large"},
        {"zero", header_only(0, 5), "PNG"},
    };
    for (const Case& c : cases) {
        const auto result = Png::decode(c.bytes);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.image.empty()) << c.name;
        EXPECT_NE(result.error.find(c.part), std::string::npos) << c.name << ": " << result.error;
    }
    // The sample is 5 pixels wide, one more than this limit, so bytes that otherwise decode are
    // refused.
    engine::PngLimits small;
    small.max_side = 4;
    EXPECT_FALSE(Png::decode(good, PixelFormat::RGBA8, small).ok());
}

namespace {

// The checksum that ends a zlib stream: b sums the successive values of a and fills the high half.
// The single byte 97 gives a = 98 and b = 98, so 0x00620062; no bytes give 1.
uint32_t adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// A PNG of 8-bit `channels` (3: RGB, 4: RGBA) rows, stored without compression, with the
// chunks `extra` before its data.
std::string stored_png(const Image& picture, int channels, const std::string& extra = "") {
    std::string raw;
    for (int y = 0; y < picture.height(); ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < picture.width(); ++x) {
            const Color c = picture.pixel(x, y);
            raw += {char(c.r), char(c.g), char(c.b)};
            if (channels == 4) raw += char(c.a);
        }
    }
    std::string z("\x78\x01", 2);
    // A stored deflate block has a 16-bit length, so longer data is split into blocks of at most
    // 65535 bytes.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // Only the last block has the final bit set; the other bits stay 0, which marks a stored
        // block.
        z += char(at + n >= raw.size() ? 1 : 0);
        // Length, then its complement, both low byte first, unlike PNG's own numbers: 1160 is
        // written 88 04 77 FB.
        z += {char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
        z += raw.substr(at, n);
    }
    z += be32(adler32(raw));
    const char colour = channels == 4 ? '\x06' : '\x02';
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR" + be32(uint32_t(picture.width())) + be32(uint32_t(picture.height())) +
                 std::string{'\x08', colour, '\0', '\0', '\0'}) +
           extra + chunk("IDAT" + z) + chunk("IEND");
}

// Green is y * 6, at most 234, so no two rows are alike and a band read one row off cannot match.
// RGB files hold no alpha, hence the opaque variant to compare them with.
Image tall_sample(bool opaque) {
    Image image = Image::make(7, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 7; ++x)
            image.set_pixel(x, y,
                            Color::rgba(uint8_t(x * 31 + y), uint8_t(y * 6), uint8_t(x ^ y),
                                        opaque ? 255 : uint8_t(y * 5 + x)));
    return image;
}

}  // namespace

// Bands of rows are the same pixels as the whole picture's, whatever kind of file holds them;
// each band is clipped to the picture, bands may overlap, and no bands reads the size alone.
TEST(PngTest, BandsOfRowsAreThoseOfTheWholePicture) {
    const Image rgba = tall_sample(false);
    const Image rgb = tall_sample(true);
    const std::string gamma = chunk("gAMA" + be32(45455));
    struct File {
        const char* name;
        std::string bytes;
        Image whole;
    };
    // Gamma may change the pixels, so that file is measured against its own full decoding. Bands
    // come back as RGBA, so the grey picture is widened to match.
    const File files[] = {
        {"RGBA", stored_png(rgba, 4), rgba},
        {"RGB", stored_png(rgb, 3), rgb},
        {"encoded", Png::encode(rgba), rgba},
        {"with gamma", stored_png(rgba, 4, gamma), Png::decode(stored_png(rgba, 4, gamma)).image},
        {"grey", Png::encode(rgba.converted(PixelFormat::GREY8)),
         rgba.converted(PixelFormat::GREY8).converted(PixelFormat::RGBA8)},
    };
    const std::vector<std::vector<engine::PngBand>> asked = {{{0, 40}},
                                                             {{39, 1}},
                                                             {{13, 5}, {2, 3}},
                                                             {{35, 20}, {-3, 5}},
                                                             {{40, 3}, {10, 0}},
                                                             {{4, 10}, {8, 4}, {0, 1}},
                                                             {}};
    for (const File& f : files) {
        ASSERT_FALSE(f.whole.empty()) << f.name;
        for (const std::vector<engine::PngBand>& bands : asked) {
            const engine::PngRows read = Png::decode_rows(f.bytes, bands);
            ASSERT_TRUE(read.ok()) << f.name << ": " << read.error;
            EXPECT_EQ(read.width, 7) << f.name;
            EXPECT_EQ(read.height, 40) << f.name;
            ASSERT_EQ(read.bands.size(), bands.size()) << f.name;
            for (size_t b = 0; b < bands.size(); ++b) {
                const int from = std::clamp(bands[b].first, 0, 40);
                // Using from as the lower bound keeps the count from going negative: {-3, 5} gives
                // rows 0 and 1, {40, 3} gives none.
                const int to = std::clamp(bands[b].first + bands[b].count, from, 40);
                EXPECT_EQ(read.bands[b].height(), to - from) << f.name << " " << bands[b].first;
                if (to > from) {
                    EXPECT_EQ(read.bands[b], f.whole.cropped({0, from, 7, to - from}))
                        << f.name << " " << bands[b].first << "+" << bands[b].count;
                }
            }
        }
    }
}

// A file that ends among the rows or whose data is broken gives a problem for a band past the
// break, and the bounds hold before any pixel memory is taken.
TEST(PngTest, BandsOfBadFilesGiveProblems) {
    const std::string good = stored_png(tall_sample(false), 4);
    std::string lengths = good;  // the stored block's length no longer matches its complement
    // Byte 44 is the low byte of the block length, after 33 bytes of signature and header, 8 of
    // chunk head, 2 of zlib header and the block's first byte.
    lengths[44] = char(lengths[44] ^ 0x55);
    // The half file holds 19 whole rows of 29 bytes, so the band from row 30 lies past its end.
    const std::string cases[] = {"", good.substr(0, 20), good.substr(0, good.size() / 2), lengths,
                                 header_only(100000, 100000)};
    for (const std::string& bytes : cases) {
        const engine::PngRows read = Png::decode_rows(bytes, {{30, 10}});
        EXPECT_FALSE(read.ok()) << bytes.size();
        EXPECT_TRUE(read.bands.empty()) << bytes.size();
    }
    const std::string path = std::string(GAME_BINARY_DIR) + "/png_test_rows.png";
    // A file left by an earlier run would otherwise let the load succeed.
    std::remove(path.c_str());
    EXPECT_FALSE(Png::load_rows(path, {{0, 1}}).ok());
}
