// Block compression: quality on the kinds of pictures the game packs, exact flat colours and
// opacity, odd sizes, and refusing blocks that cannot be read.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/bc7.h"
#include "engine/random.h"
#include "engine/worker_pool.h"

using namespace engine;

namespace {

// A seamless-looking ground: four ramp colours picked by smooth noise, with speckles.
Image ground_like(int w, int h, uint32_t seed) {
    const Color ramp[4] = {{36, 74, 48, 255}, {58, 112, 52, 255}, {96, 150, 60, 255},
                           {150, 188, 84, 255}};
    // The seed feeds both the speckles and the phase of the wave, so equal arguments give an equal
    // picture.
    SeededRandom random(seed);
    Image pic = Image::make(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The wave adds at most 0.25 either way and the speckle about 0.1, so v stays within
            // 0.15 to 0.85. Times 4 that is 0.6 to 3.4, which reaches all four ramp colours; the
            // clamp guards the index if these weights change.
            double v = 0.5 + 0.25 * std::sin(x * 0.31 + seed) * std::cos(y * 0.23) +
                       0.2 * (double(random.next_u32() % 1000) / 1000.0 - 0.5);
            int i = std::clamp(int(v * 4), 0, 3);
            pic.set_pixel(x, y, ramp[i]);
        }
    }
    return pic;
}

TEST(Bc7, GroundAndSmoothPicturesKeepTheirDetail) {
    Image ground = ground_like(64, 64, 7);
    Image smooth = Image::make(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            smooth.set_pixel(x, y, Color{uint8_t(x * 4), uint8_t(y * 4), uint8_t(255 - x * 2), 255});
    // Hard steps between a few colours and slow gradients must both pass the same threshold.
    for (const Image* pic : {&ground, &smooth}) {
        std::vector<uint8_t> blocks = Bc7::encode(*pic);
        ASSERT_EQ(blocks.size(), Bc7::size_of(64, 64));
        std::string problem;
        Image back = Bc7::decode(blocks.data(), blocks.size(), 64, 64, &problem);
        ASSERT_FALSE(back.empty()) << problem;
        EXPECT_GT(Bc7::psnr(*pic, back), 38.0);
        // An average over the picture could hide a slightly transparent pixel, so alpha is checked
        // pixel by pixel.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) ASSERT_EQ(back.pixel(x, y).a, 255) << x << "," << y;
    }
}

TEST(Bc7, FlatColoursAndTransparencyComeBackExactly) {
    const Color cases[] = {{0, 0, 0, 0},       {255, 255, 255, 255}, {17, 200, 64, 255},
                           {16, 201, 63, 255}, {128, 7, 250, 128},   {1, 2, 3, 4}};
    for (Color c : cases) {
        // A 4 by 4 picture is exactly one block, and since it is flat, the single pixel read below
        // is compared with the one input colour.
        Image pic = Image::make(4, 4, PixelFormat::RGBA8, c);
        std::vector<uint8_t> blocks = Bc7::encode(pic);
        Image back = Bc7::decode(blocks.data(), blocks.size(), 4, 4, nullptr);
        ASSERT_FALSE(back.empty());
        Color got = back.pixel(2, 1);
        // Colour channels may be off by one level; alpha has no such allowance.
        EXPECT_LE(std::abs(got.r - c.r), 1);
        EXPECT_LE(std::abs(got.g - c.g), 1);
        EXPECT_LE(std::abs(got.b - c.b), 1);
        EXPECT_EQ(got.a, c.a) << "alpha of a flat block must survive";
    }
}

TEST(Bc7, OutlinedSpritesOnTransparencyKeepTheirDetail) {
    // Outline, shaded fill and empty space often meet in one block.
    Image pic = Image::make(64, 64);
    // Four discs of radius 14 around 16 and 48 on each axis, so they span 2 to 30 and 34 to 62 and
    // stay inside the picture.
    for (int cy = 16; cy < 64; cy += 32)
        for (int cx = 16; cx < 64; cx += 32)
            for (int y = -14; y <= 14; ++y)
                for (int x = -14; x <= 14; ++x) {
                    // Squared distance: 196 is the rim at radius 14, and above 150 (about 12.2
                    // pixels out) the dark outline begins. The fill therefore has x and y within
                    // 12, which keeps red in 114..186 and green in 76..124, with no wrap in
                    // uint8_t.
                    int d = x * x + y * y;
                    if (d > 196) continue;
                    pic.set_pixel(cx + x, cy + y,
                                  d > 150 ? Color{40, 26, 36, 255}
                                          : Color{uint8_t(150 + x * 3), uint8_t(100 - y * 2), 60, 255});
                }
    std::vector<uint8_t> blocks = Bc7::encode(pic);
    Image back = Bc7::decode(blocks.data(), blocks.size(), 64, 64, nullptr);
    ASSERT_FALSE(back.empty());
    EXPECT_GT(Bc7::psnr(pic, back, true), 40.0);
}

TEST(Bc7, SharpAlphaEdgesStayOnTheirSide) {
    // A sprite's edge inside one block: opaque pixels stay visible, empty ones stay empty.
    Image pic = Image::make(8, 8);
    // The diagonal cuts three of the four blocks: the top left one holds a single opaque pixel at
    // (3, 3), its right and lower neighbours are mixed, and the last is wholly opaque.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x + y >= 6) pic.set_pixel(x, y, Color{200, 60, 40, 255});
    std::vector<uint8_t> blocks = Bc7::encode(pic);
    Image back = Bc7::decode(blocks.data(), blocks.size(), 8, 8, nullptr);
    ASSERT_FALSE(back.empty());
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The bounds leave room for compression error in alpha, but a pixel that drifts into
            // the range between 60 and 200 fails.
            if (x + y >= 6) EXPECT_GT(back.pixel(x, y).a, 200) << x << "," << y;
            else EXPECT_LT(back.pixel(x, y).a, 60) << x << "," << y;
        }
    }
}

TEST(Bc7, WorkersGiveTheSameBytes) {
    Image pic = ground_like(96, 200, 5);
    // 96 by 200 pixels make 24 by 50 blocks, 1200 to share among the workers. The bytes must not
    // depend on how they were divided.
    WorkerPool pool(3);
    EXPECT_EQ(Bc7::encode(pic, &pool), Bc7::encode(pic));
}

TEST(Bc7, OddSizesRoundUpToWholeBlocks) {
    Image pic = ground_like(5, 3, 3);
    std::vector<uint8_t> blocks = Bc7::encode(pic);
    // Five pixels across need two blocks and three down need one, at 16 bytes a block.
    EXPECT_EQ(blocks.size(), size_t(2 * 1 * 16));
    Image back = Bc7::decode(blocks.data(), blocks.size(), 5, 3, nullptr);
    // The decoder returns the size asked for, not the padded 8 by 4.
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    EXPECT_GT(Bc7::psnr(pic, back), 30.0);
    EXPECT_TRUE(Bc7::encode(Image()).empty());
}

TEST(Bc7, UnreadableBlocksAreProblemsNotPictures) {
    std::vector<uint8_t> blocks = Bc7::encode(ground_like(8, 8, 1));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int w, h;
    };
    // In BC7 the lowest set bit of a block's first byte gives its mode, so 0x01 is mode 0 and 0x00
    // has no mode.
    std::vector<uint8_t> partitioned = blocks;
    partitioned[0] = 0x01;  // mode 0: three subsets
    std::vector<uint8_t> no_mode = blocks;
    // Byte 16 starts the second of four blocks, so one bad block after a good one must refuse the
    // whole picture.
    no_mode[16] = 0x00;  // the second block names no mode at all
    // The 8 by 8 picture takes 64 bytes. The short case passes 63, and 8 by 100000 would need 2 *
    // 25000 * 16 = 800000.
    const Case cases[] = {{"short", std::vector<uint8_t>(blocks.begin(), blocks.end() - 1), 8, 8},
                          {"too big a picture", blocks, 8, 100000},
                          {"partitioned", partitioned, 8, 8},
                          {"no mode", no_mode, 8, 8}};
    for (const Case& c : cases) {
        std::string problem;
        Image back = Bc7::decode(c.bytes.data(), c.bytes.size(), c.w, c.h, &problem);
        EXPECT_TRUE(back.empty()) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

}  // namespace
