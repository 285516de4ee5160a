/*
 * Pins the outfit colour table to known values, then checks how a mask and an outfit's colour
 * indexes tint a picture. A mask pixel selects a part, the part selects one of the outfit's
 * indexes, the palette turns that into a colour, and the painter multiplies the template by it.
 */
#include <gtest/gtest.h>

#include "content/outfit_palette.h"

namespace {

using engine::Color;

TEST(OutfitPalette, TellingColours) {
    struct Case {
        int index;
        Color colour;
    };
    // Indexes run in rows of 19, with a grey first: index 38 opens row 2, and 255 * 5 / 7 = 182.1
    // is cut to 182. The last valid index is 132; 133, 999 and -4 all give white.
    const Case cases[] = {
        {0, {255, 255, 255, 255}},  {19, {218, 218, 218, 255}}, {38, {182, 182, 182, 255}},
        {57, {145, 145, 145, 255}}, {76, {109, 109, 109, 255}}, {95, {72, 72, 72, 255}},
        {114, {36, 36, 36, 255}},   {1, {255, 212, 191, 255}},  {18, {255, 191, 191, 255}},
        {20, {191, 159, 143, 255}}, {58, {191, 106, 63, 255}},  {115, {127, 42, 0, 255}},
        {132, {127, 0, 0, 255}},    {133, {255, 255, 255, 255}}, {999, {255, 255, 255, 255}},
        {-4, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(OutfitPalette::colour(c.index), c.colour) << c.index;
}

TEST(OutfitPalette, RowFourCutsTowardZero) {
    // Thirds of 255 are 85 and 170, yet some entries are 84 or 169: there the sum falls just below
    // the whole number and is cut, so rounding to nearest would break them.
    const Color row[] = {{109, 109, 109, 255}, {255, 85, 0, 255},   {255, 170, 0, 255},
                         {255, 255, 0, 255},   {170, 255, 0, 255},  {84, 255, 0, 255},
                         {0, 255, 0, 255},     {0, 255, 85, 255},   {0, 255, 169, 255},
                         {0, 255, 255, 255},   {0, 169, 255, 255},  {0, 84, 255, 255},
                         {0, 0, 255, 255},     {84, 0, 255, 255},   {170, 0, 255, 255},
                         {255, 0, 255, 255},   {255, 0, 170, 255},  {255, 0, 85, 255},
                         {255, 0, 0, 255}};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(OutfitPalette::colour(76 + i), row[i]) << 76 + i;
}

TEST(OutfitPalette, NoIndexIsBlack) {
    for (int i = 0; i < OutfitPalette::COLOURS; ++i) {
        const Color c = OutfitPalette::colour(i);
        EXPECT_GT(int(c.r) + c.g + c.b, 0) << i;
    }
}

// A channel of 60 counts as off and 200 as on. Mask alpha matters as well: 100 marks nothing while
// 128 does, and -1 means no part.
TEST(OutfitPainter, PartsOfMaskPixels) {
    EXPECT_EQ(OutfitPainter::part_of({200, 200, 60, 255}), 0);  // yellow: head
    EXPECT_EQ(OutfitPainter::part_of({200, 200, 60, 100}), -1);
    EXPECT_EQ(OutfitPainter::part_of({10, 10, 10, 255}), -1);
    EXPECT_EQ(OutfitPainter::part_of({0, 0, 250, 128}), 3);
    EXPECT_EQ(OutfitPainter::part_of({255, 255, 255, 255}), 6);
}

TEST(OutfitPainter, TintsOnlyMarkedPixels) {
    // The template's alpha of 90 would be too faint for a mask pixel, but it doesn't stop the tint
    // and comes through unchanged.
    engine::Image templ = engine::Image::make(2, 1, engine::PixelFormat::RGBA8, {200, 100, 50, 90});
    engine::Image mask = engine::Image::make(2, 1);
    mask.set_pixel(0, 0, {255, 0, 0, 255});  // body
    Outfit outfit;
    outfit.body = 132;  // (127, 0, 0)
    // Red becomes 200 * 127 / 255 = 99.6, rounded to 100 here rather than cut; green and blue are
    // multiplied by 0.
    const engine::Image painted = OutfitPainter::paint(templ, mask, outfit);
    EXPECT_EQ(painted.pixel(0, 0), (Color{100, 0, 0, 90}));
    EXPECT_EQ(painted.pixel(1, 0), (Color{200, 100, 50, 90}));  // unmarked: unchanged
    EXPECT_EQ(templ.pixel(0, 0), (Color{200, 100, 50, 90}));    // the template stays
    // Colour 0 is white: an outfit of zeros leaves the portrait as it was.
    EXPECT_EQ(OutfitPainter::paint(templ, mask, Outfit{}).pixel(0, 0), (Color{200, 100, 50, 90}));
}

}  // namespace
