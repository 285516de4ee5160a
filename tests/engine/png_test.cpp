#include "engine/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using engine::Color;
using engine::Image;
using engine::PixelFormat;
using engine::Png;

namespace {

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string& type_and_body) {
    return be32(uint32_t(type_and_body.size() - 4)) + type_and_body + be32(crc32(type_and_body));
}

// A valid header claiming w x h RGBA pixels, then a few bytes of image data.
std::string header_only(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5)) +
           chunk(std::string("IDAT\x78\x9c\x63\x00\x00", 9)) + chunk("IEND");
}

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
    flipped[40] = char(flipped[40] ^ 0x55);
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
    engine::PngLimits small;
    small.max_side = 4;
    EXPECT_FALSE(Png::decode(good, PixelFormat::RGBA8, small).ok());
}
