/*
 * Checks the Lanczos resizer on small synthetic pictures whose right result can be worked out by
 * hand: flat colour, checkerboards and a ramp. Exact comparison is used where filtering must
 * change nothing, and a tolerance where it averages.
 */
#include "engine/resize.h"

#include <gtest/gtest.h>

#include <cstdlib>

using engine::Color;
using engine::Image;
using engine::PixelFormat;
using engine::Resize;

namespace {

Image checker(int w, int h) {
    Image image = Image::make(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            image.set_pixel(x, y, Color::rgba(v, v, v, 255));
        }
    return image;
}

}  // namespace

TEST(ResizeTest, FlatPicturesStayFlatAtAnySize) {
    const Color c = Color::rgba(200, 30, 99, 180);
    const Image flat = Image::make(37, 23, PixelFormat::RGBA8, c);
    // The sizes mix growing and shrinking, with {74, 23} and {37, 5} changing one axis only and
    // {5, 90} going opposite ways on the two. An exact match at each needs filter weights that sum
    // to one, without rounding drift.
    const int sizes[][2] = {{10, 10}, {74, 23}, {37, 5}, {100, 3}, {1, 1}, {5, 90}};
    for (const auto& s : sizes) {
        const Image out = Resize::lanczos3(flat, s[0], s[1]);
        ASSERT_EQ(out.width(), s[0]);
        ASSERT_EQ(out.height(), s[1]);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), c) << s[0] << "x" << s[1];
    }
    EXPECT_EQ(Resize::lanczos3(flat, 37, 23), flat);
    // A zero target side or an empty source gives an empty image.
    EXPECT_TRUE(Resize::lanczos3(flat, 0, 5).empty());
    EXPECT_TRUE(Resize::lanczos3(Image{}, 5, 5).empty());
}

TEST(ResizeTest, ReducedCheckerAveragesToMidGrey) {
    const Image in = checker(48, 48);
    // 48 divides evenly by each factor, giving outputs of 24, 16 and 12 pixels a side.
    for (int factor : {2, 3, 4}) {
        const Image out = Resize::lanczos3(in, 48 / factor, 48 / factor);
        for (int y = 2; y < out.height() - 2; ++y)  // away from the edges, where taps repeat
            for (int x = 2; x < out.width() - 2; ++x)
                ASSERT_NEAR(out.pixel(x, y).r, 128, 6) << factor << " " << x << "," << y;
    }
}

TEST(ResizeTest, AxesAreIndependent) {
    // Columns vary, rows do not: resizing only the height keeps every column's value.
    Image ramp = Image::make(16, 8, PixelFormat::GREY8);
    // The largest value is 15 * 16 = 240, so the ramp fits in eight bits without wrapping.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ramp.set_grey(x, y, uint8_t(x * 16));
    const Image tall = Resize::lanczos3(ramp, 16, 20);
    ASSERT_EQ(tall.format(), PixelFormat::GREY8);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(tall.grey(x, y), x * 16);
    const Image narrow = Resize::lanczos3(ramp, 4, 8);
    for (int x = 1; x < 4; ++x) EXPECT_GT(narrow.grey(x, 3), narrow.grey(x - 1, 3));
    // Columns 4 to 7 hold 64, 80, 96 and 112, whose mean is 88.
    EXPECT_NEAR(narrow.grey(1, 0), 88, 10);  // about the mean of source columns 4..7
}

TEST(ResizeTest, OpacityWeightingKeepsColourOfOpaqueParts) {
    Image image = Image::make(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.set_pixel(x, y,
                            (x + y) % 2 ? Color::rgba(255, 0, 0, 255) : Color::rgba(0, 0, 0, 0));
    const Image weighted = Resize::lanczos3_opacity_weighted(image, 4, 4);
    const Image plain = Resize::lanczos3(image, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Transparent pixels carry no weight in the colour, so red stays near 255, while alpha
            // is still averaged over both kinds of pixel to about half.
            EXPECT_GE(weighted.pixel(x, y).r, 250);
            EXPECT_NEAR(weighted.pixel(x, y).a, 128, 12);
        }
    EXPECT_LT(plain.pixel(1, 1).r, 160);  // without weighting the transparent black bleeds in
}
