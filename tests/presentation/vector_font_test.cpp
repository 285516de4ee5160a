/*
 * Checks how text is measured and stamped from a real font file, and what happens when there is no
 * font. A small fixture loads the file and wraps it in a theme font, from which the tests make
 * vector fonts with different space factors. Widths are compared as differences between two such
 * fonts, so the expected numbers do not depend on the glyphs. Stamped text is judged by reading
 * back the pixels of small pictures.
 */
#include "presentation/vector_font.h"

#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace {

using engine::Color;
using engine::Image;

// The themed font holds only a plain pointer to the loaded file's font, so this object must
// outlive the vector fonts made from it.
struct Fonts {
    std::unique_ptr<engine::Font> file;
    ThemeFont themed;
    Fonts() {
        engine::FontResult loaded =
            engine::Font::load_file(std::string(GAME_SOURCE_DIR) + "/" + kit_test::FONT);
        EXPECT_TRUE(loaded.ok());
        file = std::move(loaded.font);
        themed.font = file.get();
    }
};

TEST(VectorFont, EachSpaceWidensTheTextByTheFactorOfTheSize) {
    Fonts f;
    VectorFont plain(f.themed), spaced(f.themed, 0.25);
    EXPECT_EQ(spaced.width("two words", 12) - plain.width("two words", 12), 3);  // round(3.0)
    EXPECT_EQ(spaced.width("twowords", 12), plain.width("twowords", 12));
    EXPECT_EQ(plain.width("", 12), 0);
    EXPECT_GE(plain.line_height(12), 12);
    EXPECT_LT(plain.line_height(12), 20);
    // The font's own word gap widens every space too.
    ThemeFont gapped = f.themed;
    gapped.word_gap = 2;
    // Two spaces of 2 px each make the 4.
    EXPECT_EQ(VectorFont(gapped).width("a b c", 12) - plain.width("a b c", 12), 4);
}

TEST(VectorFont, StampTintsCoverageAndCachesGlyphsButNotSpaces) {
    Fonts f;
    VectorFont font(f.themed, 0.5);
    // Opaque black, so that red alone shows where ink fell and how strongly; green must stay 0
    // everywhere.
    const Color under = {0, 0, 0, 255};
    Image picture = Image::make(80, 24, engine::PixelFormat::RGBA8, under);
    font.stamp(picture, 2, 2, "H H", 16, {255, 0, 0, 255});
    EXPECT_EQ(font.cached_glyphs(), 2u);  // "H" once and the space as nothing
    int inked = 0, right = 0, top = 99, bottom = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) {
            const Color c = picture.pixel(x, y);
            EXPECT_EQ(c.g, 0);
            if (c.r == 0) continue;
            ++inked;
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(inked, 40);
    EXPECT_LE(right, 2 + font.width("H H", 16));
    // With the line above, this ties the ink to the measured width: the last inked column lies
    // within its final 4 px.
    EXPECT_GT(right, 2 + font.width("H H", 16) - 4);
    EXPECT_GE(top, 2);  // the line's top at y 2; the capital starts below the ascent's top
    EXPECT_LE(bottom, 2 + font.ascent(16));
    // The pen moves round(0.5 x 16) = 8 px more after the space than without the factor.
    Image plain = Image::make(80, 24, engine::PixelFormat::RGBA8, under);
    VectorFont(f.themed).stamp(plain, 2, 2, "H H", 16, {255, 0, 0, 255});
    auto rightmost = [](const Image& p) {
        int r = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (p.pixel(x, y).r > 0) r = std::max(r, x);
        return r;
    };
    EXPECT_EQ(rightmost(picture) - rightmost(plain), 8);
    // A translucent colour lays its own opacity times the coverage.
    Image faint = Image::make(30, 24);
    font.stamp(faint, 0, 0, "H", 16, {255, 255, 255, 100});
    int most = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x) most = std::max<int>(most, faint.pixel(x, y).a);
    // Full coverage leaves the colour's own opacity, 100, not 255.
    EXPECT_NEAR(most, 100, 1);
    // Still two: the "H" of the same size is reused although the colour changed.
    EXPECT_EQ(font.cached_glyphs(), 2u);
}

TEST(VectorFont, WithoutAFontItMeasuresAndDrawsNothing) {
    // The braces matter: with ThemeFont() this line would declare a function.
    VectorFont none(ThemeFont{});
    EXPECT_FALSE(none.usable());
    Image picture = Image::make(4, 4);
    none.stamp(picture, 0, 0, "x", 12, {255, 255, 255, 255});
    EXPECT_EQ(picture, Image::make(4, 4));
    EXPECT_EQ(none.width("x", 12), 0);
}

}  // namespace
