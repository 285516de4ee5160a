/*
 * Checks the pixel arithmetic and the clipping of engine::Image on pictures of a few pixels, where
 * each expected value can be worked out by hand. Colours hold straight alpha, except between
 * premultiply() and unpremultiply(). Bad sizes give an empty picture, and access outside the
 * picture is ignored or reads as transparent, so the tests look at results and not at error codes.
 * Blending is also compared with the real-valued formula over a grid of alphas.
 */
#include "engine/image.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Color;
using engine::Image;
using engine::PixelFormat;
using engine::Rect;

namespace {

Image one_pixel(Color c) {
    return Image::make(1, 1, PixelFormat::RGBA8, c);
}

// Lays src over dst through the real blend() on 1 x 1 pictures, so the tables below need no
// pictures of their own.
Color blended(Color dst, Color src) {
    Image image = one_pixel(dst);
    image.blend(one_pixel(src), 0, 0);
    return image.pixel(0, 0);
}

}  // namespace

TEST(ImageTest, MakeRefusesBadSidesAndReadsOutsideAreTransparent) {
    EXPECT_TRUE(Image::make(0, 4).empty());
    EXPECT_TRUE(Image::make(4, -1).empty());
    EXPECT_TRUE(Image::make(Image::MAX_SIDE + 1, 1).empty());
    Image image = Image::make(3, 2, PixelFormat::RGBA8, Color::rgba(1, 2, 3, 4));
    // 3 x 2 px at four bytes each.
    EXPECT_EQ(image.size_bytes(), 24u);
    EXPECT_EQ(image.pixel(2, 1), Color::rgba(1, 2, 3, 4));
    EXPECT_EQ(image.pixel(3, 0), Color{});
    EXPECT_EQ(image.pixel(-1, 0), Color{});
    image.set_pixel(5, 5, Color::rgba(9, 9, 9));  // skipped, no crash
    image.fill_rect(Rect{-5, -5, 100, 100}, Color::hex(0x10203040));
    EXPECT_EQ(image.pixel(0, 0), Color::rgba(0x10, 0x20, 0x30, 0x40));
    // A 2 x 2 grey picture needs four bytes; three are refused, not padded.
    EXPECT_TRUE(Image::from_bytes(2, 2, PixelFormat::GREY8, image.data(), 3).empty());
}

TEST(ImageTest, BlendMatchesStraightAlphaSourceOverWithRounding) {
    struct Case {
        Color dst, src, out;
    };
    // The third row by hand: alpha is 64 + 128 * 191 / 255 = 159.9, so 160. The white below keeps
    // 95.9 of those 159.9 parts, and 255 * 95.9 / 159.9 gives 153.
    const Case cases[] = {
        {Color::rgba(0, 0, 255, 255), Color::rgba(255, 0, 0, 128), Color::rgba(128, 0, 127, 255)},
        {Color::rgba(0, 0, 0, 0), Color::rgba(255, 255, 255, 128), Color::rgba(255, 255, 255, 128)},
        {Color::rgba(255, 255, 255, 128), Color::rgba(0, 0, 0, 64),
         Color::rgba(153, 153, 153, 160)},
        {Color::rgba(10, 20, 30, 40), Color::rgba(200, 100, 50, 0), Color::rgba(10, 20, 30, 40)},
        {Color::rgba(10, 20, 30, 40), Color::rgba(200, 100, 50, 255),
         Color::rgba(200, 100, 50, 255)},
        {Color::rgba(0, 0, 0, 0), Color::rgba(0, 0, 0, 0), Color::rgba(0, 0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(blended(c.dst, c.src), c.out);

    // Every result is the exact real-valued formula rounded to nearest.
    for (int sa = 1; sa < 255; sa += 7) {
        // sa starts at 1, so `a` stays above zero and the divisions below hold even where da is 0.
        for (int da = 0; da <= 255; da += 15) {
            const Color src = Color::rgba(240, 17, 99, uint8_t(sa));
            const Color dst = Color::rgba(3, 250, 128, uint8_t(da));
            const Color got = blended(dst, src);
            const double s = sa / 255.0, d = da / 255.0;
            const double a = s + d * (1 - s);
            EXPECT_NEAR(got.a, a * 255, 0.5 + 1e-9);
            const double r = (240 * s + 3 * d * (1 - s)) / a;
            // Leaves room for one rounding, at the very end. With sa 8 and da 15 the exact alpha
            // is 22.53 and red is 87.2; dividing by the rounded alpha 23 would give 85.4 and fail.
            EXPECT_NEAR(got.r, r, 0.5 + 1e-9) << sa << " " << da;
            const double g = (17 * s + 250 * d * (1 - s)) / a;
            EXPECT_NEAR(got.g, g, 0.5 + 1e-9) << sa << " " << da;
        }
    }
}

TEST(ImageTest, GreySourceBlendsAsTintedCoverageAndMixFollowsCoverage) {
    Image target = Image::make(2, 1, PixelFormat::RGBA8, Color::rgba(0, 0, 0, 255));
    Image mask = Image::make(2, 1, PixelFormat::GREY8);
    mask.set_grey(0, 0, 255);
    mask.set_grey(1, 0, 0);
    // The grey value is the coverage of the tint: 255 paints full red, 0 leaves the black alone.
    target.blend(mask, 0, 0, Color::rgba(255, 0, 0, 255));
    EXPECT_EQ(target.pixel(0, 0), Color::rgba(255, 0, 0, 255));
    EXPECT_EQ(target.pixel(1, 0), Color::rgba(0, 0, 0, 255));

    Image mix = Image::make(1, 1, PixelFormat::RGBA8, Color::rgba(0, 100, 200, 0));
    mix.mix_pixel(0, 0, Color::rgba(255, 0, 100, 255), 0.5f);
    // All four channels move half way on their own, alpha too: 127.5 rounds up to 128. Colour is
    // not weighted by alpha, so the fully transparent start still gives its green of 100 as 50.
    EXPECT_EQ(mix.pixel(0, 0), Color::rgba(128, 50, 150, 128));
    mix.mix_pixel(0, 0, Color::rgba(1, 2, 3, 4), 0.0f);
    EXPECT_EQ(mix.pixel(0, 0), Color::rgba(128, 50, 150, 128));
    // A coverage above 1 counts as 1, so the colour is replaced and does not overshoot.
    mix.mix_pixel(0, 0, Color::rgba(1, 2, 3, 4), 1.5f);
    EXPECT_EQ(mix.pixel(0, 0), Color::rgba(1, 2, 3, 4));
}

TEST(ImageTest, CropAndBlitClipToBothPictures) {
    Image image = Image::make(4, 4);
    // Each pixel carries its own coordinates as red and green, so a copied pixel tells where it
    // came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.set_pixel(x, y, Color::rgba(uint8_t(x), uint8_t(y), 0, 255));
    // Columns 2 to 6 are asked for and only 2 and 3 exist, so the width shrinks to 2.
    const Image crop = image.cropped(Rect{2, 1, 5, 2});
    ASSERT_EQ(crop.width(), 2);
    ASSERT_EQ(crop.height(), 2);
    EXPECT_EQ(crop.pixel(0, 0), Color::rgba(2, 1, 0, 255));
    EXPECT_EQ(crop.pixel(1, 1), Color::rgba(3, 2, 0, 255));
    EXPECT_TRUE(image.cropped(Rect{10, 10, 2, 2}).empty());

    Image target = Image::make(3, 3);
    target.blit(image, Rect{0, 0, 4, 4}, -2, 1);  // only source columns 2..3, rows 0..1 land
    EXPECT_EQ(target.pixel(0, 1), Color::rgba(2, 0, 0, 255));
    EXPECT_EQ(target.pixel(1, 2), Color::rgba(3, 1, 0, 255));
    // This would need source column 4, one past the edge, so the target keeps what it had.
    EXPECT_EQ(target.pixel(2, 1), Color{});
    EXPECT_EQ(target.pixel(0, 0), Color{});
    EXPECT_EQ(target.alpha_bounds(), (Rect{0, 1, 2, 2}));
}

TEST(ImageTest, ConversionsBetweenFormats) {
    Image rgba = Image::make(2, 1);
    rgba.set_pixel(0, 0, Color::rgba(255, 0, 0, 10));
    rgba.set_pixel(1, 0, Color::rgba(255, 255, 255, 200));
    const Image grey = rgba.converted(PixelFormat::GREY8);
    // 0.299 * 255 is 76.2. The pixel's alpha of 10 plays no part, and the way back below gives
    // 255, so alpha does not survive grey.
    EXPECT_EQ(grey.grey(0, 0), 76);  // luma of pure red
    EXPECT_EQ(grey.grey(1, 0), 255);
    EXPECT_EQ(grey.converted(PixelFormat::RGBA8).pixel(0, 0), Color::rgba(76, 76, 76, 255));
    const Image alpha = rgba.alpha_as_grey();
    EXPECT_EQ(alpha.grey(0, 0), 10);
    EXPECT_EQ(alpha.grey_as_alpha(Color::rgba(0, 0, 255, 255)).pixel(1, 0),
              Color::rgba(0, 0, 255, 200));
}

TEST(ImageTest, AlphaBounds) {
    Image image = Image::make(6, 5);
    EXPECT_TRUE(image.alpha_bounds().empty());
    image.set_pixel(1, 3, Color::rgba(0, 0, 0, 1));
    EXPECT_EQ(image.alpha_bounds(), (Rect{1, 3, 1, 1}));
    image.set_pixel(4, 0, Color::rgba(0, 0, 0, 255));
    // The box spans both pixels: columns 1 to 4 and rows 0 to 3, with sizes counting both ends.
    EXPECT_EQ(image.alpha_bounds(), (Rect{1, 0, 4, 4}));
    image.set_pixel(4, 0, Color::rgba(255, 255, 255, 0));  // colour without alpha does not count
    EXPECT_EQ(image.alpha_bounds(), (Rect{1, 3, 1, 1}));
}

TEST(ImageTest, BleedGivesTransparentPixelsTheirNeighboursColourAndKeepsAlpha) {
    Image image = Image::make(5, 1);
    image.set_pixel(2, 0, Color::rgba(255, 0, 0, 255));
    image.set_pixel(4, 0, Color::rgba(0, 0, 255, 100));
    // Copied before the first bleed, so both runs start from the same pixels.
    Image limited = image;
    image.bleed_alpha_edges();
    // The neighbours count alike whatever their alpha, 255 and 100 here: weighted by alpha, red
    // would be 183.
    EXPECT_EQ(image.pixel(3, 0), Color::rgba(128, 0, 128, 0));  // the mean of both sides
    EXPECT_EQ(image.pixel(1, 0), Color::rgba(255, 0, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), Color::rgba(255, 0, 0, 0));  // second ring
    EXPECT_EQ(image.pixel(2, 0), Color::rgba(255, 0, 0, 255));
    limited.bleed_alpha_edges(1);
    EXPECT_EQ(limited.pixel(1, 0), Color::rgba(255, 0, 0, 0));
    EXPECT_EQ(limited.pixel(0, 0), Color{});  // beyond the limit

    Image empty = Image::make(3, 3);
    // With no visible pixel there is no colour to spread, and the picture stays as it was.
    empty.bleed_alpha_edges();
    EXPECT_EQ(empty, Image::make(3, 3));
}

TEST(ImageTest, PremultiplyRoundTripsOpaqueAndClearsTransparent) {
    Image image = Image::make(3, 1);
    image.set_pixel(0, 0, Color::rgba(200, 100, 50, 255));
    image.set_pixel(1, 0, Color::rgba(200, 100, 50, 128));
    image.set_pixel(2, 0, Color::rgba(200, 100, 50, 0));
    image.premultiply();
    // 200 * 128 / 255 is 100.4, stored as 100.
    EXPECT_EQ(image.pixel(1, 0), Color::rgba(100, 50, 25, 128));
    image.unpremultiply();
    EXPECT_EQ(image.pixel(0, 0), Color::rgba(200, 100, 50, 255));
    // The rounding above costs a step here: 100 * 255 / 128 is 199.2, so red comes back as 199.
    // Only the opaque pixel is sure to return unchanged.
    EXPECT_EQ(image.pixel(1, 0), Color::rgba(199, 100, 50, 128));
    // At alpha 0 every product is 0, so the old colour cannot be recovered.
    EXPECT_EQ(image.pixel(2, 0), Color::rgba(0, 0, 0, 0));
    EXPECT_NEAR(engine::linear_to_srgb(engine::srgb_to_linear(0.5f)), 0.5f, 1e-5f);
}
