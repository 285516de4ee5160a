/*
 * Loads a real variable font and checks it through shaping, rasterising, stamping and glyph
 * caching. A string is shaped into positioned glyphs for a style, and the painter stamps those
 * onto an image, going through a glyph cache. Expectations are mostly bounds and ratios between
 * two renderings, so they don't depend on exact pixels. The fixture gives each test its own font
 * and cache, while the last test has no fixture because it needs fonts that fail to load.
 */
#include "engine/font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/files.h"
#include "engine/font_painter.h"
#include "engine/glyph_cache.h"

using namespace engine;

namespace {

const std::string FONT_PATH = std::string(GAME_SOURCE_DIR) + "/assets/fonts/Inter-roman.var.ttf";

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        FontResult loaded = Font::load_file(FONT_PATH);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // font without checking it.
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        font = std::move(loaded.font);
    }
    // Sums alpha instead of counting pixels, so partly covered edge pixels weigh in by their
    // coverage.
    long ink(const Image& image) {
        long sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += image.pixel(x, y).a;
        return sum;
    }
    // The pen starts at x 10 with the baseline at y 40, which leaves room in the 60 px height for
    // ascenders, descenders and an outline.
    long stamped_ink(const std::string& text, FontStyle style, TextInk paint = {}) {
        Image target = Image::make(400, 60);
        FontPainter::stamp(target, font->shape(text, style), *font, cache, 10, 40, paint);
        return ink(target);
    }
    // Declared before the cache, so the cache is destroyed first.
    std::unique_ptr<Font> font;
    GlyphCache cache;
};

}  // namespace

TEST_F(FontTest, MetricsAreSane) {
    ASSERT_TRUE(font->has_weight_axis());
    EXPECT_EQ(font->min_weight(), 100);
    EXPECT_EQ(font->max_weight(), 900);
    const FontMetrics m = font->metrics(FontStyle{20, 400});
    EXPECT_GT(m.ascent, 14);
    EXPECT_LT(m.ascent, 26);
    EXPECT_GT(m.descent, 2);
    EXPECT_LT(m.descent, 10);
    EXPECT_GE(m.line_height, m.ascent + m.descent);
    EXPECT_GE(m.cap_height, 12);
    EXPECT_LE(m.cap_height, 17);
    EXPECT_GT(m.space_advance, 2);
    // A bitmap's top is measured from the baseline with y pointing down, so it is negative for an
    // H; negated, it must equal the cap height.
    EXPECT_EQ(
        font->metrics(FontStyle{40, 400}).cap_height,
        font->rasterize(font->shape("H", FontStyle{40, 400}).glyphs.at(0).glyph, FontStyle{40, 400})
                .top *
            -1);
    // Doubling the size should about double the ascent; 1.9 leaves slack for rounding.
    EXPECT_GT(font->metrics(FontStyle{40, 400}).ascent, m.ascent * 1.9f);
}

TEST_F(FontTest, ShapingAdvancesAreMonotoneAndFollowWeight) {
    const FontStyle regular{18, 400};
    const ShapedText text = font->shape("Quick fox, 42 jumps", regular);
    // One glyph per character: 16 visible ones and 3 spaces. A ligature would lower the count.
    ASSERT_EQ(text.glyphs.size(), 19u);
    EXPECT_EQ(text.spaces, 3);
    float sum = 0;
    for (const ShapedGlyph& g : text.glyphs) {
        EXPECT_GT(g.x_advance, 0);
        sum += g.x_advance;
    }
    EXPECT_FLOAT_EQ(text.width, sum);
    // The extra width is added once per space: 3 * 2.5 = 7.5.
    EXPECT_FLOAT_EQ(text.width_with(2.5f), sum + 7.5f);
    EXPECT_LT(font->text_width("ab", regular), font->text_width("abc", regular));
    EXPECT_LT(font->text_width("Weight", FontStyle{18, 300}),
              font->text_width("Weight", FontStyle{18, 700}));
    EXPECT_NE(std::fmod(text.width, 1.0f), 0.0f);  // fractional, not whole pixels
    EXPECT_EQ(font->shape("", regular).glyphs.size(), 0u);
    EXPECT_FALSE(font->shape("bad \xff\xfe utf8 \xc3", regular).glyphs.empty());  // no crash
    // Both values are out of range: the size is clamped to MAX_SIZE and the weight to the axis
    // maximum of 900.
    EXPECT_EQ(font->resolved(FontStyle{5000, 2000}), (FontStyle{FontStyle::MAX_SIZE, 900}));
}

TEST_F(FontTest, HeavierWeightAndOutlineGiveMoreInk) {
    const long light = stamped_ink("Hamburgefonts", FontStyle{24, 300});
    const long bold = stamped_ink("Hamburgefonts", FontStyle{24, 700});
    // At least 30% more ink. The multiplication must come first, since 13 / 10 alone is 1 in
    // integers.
    EXPECT_GT(bold, light * 13 / 10);
    TextInk outlined;
    outlined.outline_px = 2;
    const long with_outline = stamped_ink("Hamburgefonts", FontStyle{24, 400}, outlined);
    const long plain = stamped_ink("Hamburgefonts", FontStyle{24, 400});
    EXPECT_GT(with_outline, plain * 3 / 2);

    const uint32_t glyph = font->shape("o", FontStyle{24, 400}).glyphs.at(0).glyph;
    const GlyphBitmap inner = font->rasterize(glyph, FontStyle{24, 400});
    const GlyphBitmap outer = font->rasterize(glyph, FontStyle{24, 400}, 3);
    // An outline of 3 grows the bitmap on both sides, hence 6 px wider, with its left and top
    // edges 3 px further out.
    EXPECT_EQ(outer.coverage.width(), inner.coverage.width() + 6);
    EXPECT_EQ(outer.left, inner.left - 3);
    EXPECT_EQ(outer.top, inner.top - 3);
    EXPECT_EQ(
        font->rasterize(font->shape(" ", FontStyle{24, 400}).glyphs.at(0).glyph, FontStyle{24, 400})
            .coverage.width(),
        0);
    // A glyph index the font doesn't have yields an empty bitmap.
    EXPECT_TRUE(font->rasterize(0xFFFFFF, FontStyle{24, 400}).coverage.empty());
}

TEST_F(FontTest, StampingChangesOnlyPixelsInTheInkBox) {
    const Color ground = Color::rgba(10, 20, 30, 255);
    Image target = Image::make(200, 80, PixelFormat::RGBA8, ground);
    const ShapedText text = font->shape("Ply 7", FontStyle{20, 500});
    TextInk paint{Color::rgba(255, 255, 0, 255), 2, Color::rgba(0, 0, 0, 255), 0};
    const Rect box = FontPainter::stamp(target, text, *font, cache, 50.3f, 45, paint);
    EXPECT_EQ(box, FontPainter::ink_box(text, *font, cache, 50.3f, 45, paint));
    const FontMetrics m = font->metrics(FontStyle{20, 500});
    // The bounds allow 2 px for the outline plus a few px for antialiasing and the fractional
    // start at 50.3.
    EXPECT_GE(box.x, 50 - 2 - 2);
    EXPECT_LE(box.right(), 50 + int(text.width) + 2 + 3);
    EXPECT_GE(box.y, 45 - int(m.ascent) - 2 - 1);
    EXPECT_LE(box.bottom(), 45 + int(m.descent) + 2 + 1);
    int changed = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            if (target.pixel(x, y) == ground) continue;
            ++changed;
            ASSERT_TRUE(box.contains(x, y)) << x << "," << y;
        }
    // Without this, a stamp that drew nothing would pass the loop above.
    EXPECT_GT(changed, 100);
    // Partly outside the picture: clipped, no crash, and the box says so.
    const Rect clipped = FontPainter::stamp(target, text, *font, cache, 180, 5, paint);
    EXPECT_EQ(clipped, clipped.intersected(target.rect()));
}

TEST_F(FontTest, GlyphCacheReusesEntriesAndStaysBounded) {
    const uint32_t glyph = font->shape("g", FontStyle{16, 400}).glyphs.at(0).glyph;
    const uint64_t serial = cache.get(*font, glyph, FontStyle{16, 400}).serial;
    EXPECT_EQ(cache.get(*font, glyph, FontStyle{16, 400}).serial, serial);
    EXPECT_NE(cache.get(*font, glyph, FontStyle{16, 700}).serial, serial);
    EXPECT_NE(cache.get(*font, glyph, FontStyle{16, 400}, 2).serial, serial);
    EXPECT_EQ(cache.count(), 3u);
    // Serials rise by one per new entry and a hit uses none up, so the two added variants end at
    // serial + 2.
    EXPECT_EQ(cache.last_serial(), serial + 2);

    GlyphCache small(4096);
    const uint64_t generation = small.generation();
    // Each size is a separate entry, so thirty of them overrun the 4096-byte budget and force the
    // cache to drop entries, which shows as a changed generation.
    for (int size = 30; size < 60; ++size) small.get(*font, glyph, FontStyle{float(size), 400});
    EXPECT_LE(small.bytes(), 4096u);
    EXPECT_NE(small.generation(), generation);
}

TEST(FontFileTest, BadFontDataGivesProblemsAndDamagedFontsDoNotCrash) {
    EXPECT_FALSE(Font::from_bytes("").ok());
    EXPECT_FALSE(Font::from_bytes("definitely not a font file").ok());
    EXPECT_FALSE(Font::load_file("/nonexistent/font.ttf").ok());
    const FileRead read = Files::read_all(FONT_PATH);
    ASSERT_TRUE(read.ok);
    EXPECT_FALSE(Font::from_bytes(read.bytes.substr(0, 200)).ok());
    // Damage bytes across the file; whatever still loads must shape and rasterise safely.
    uint32_t seed = 12345;
    for (int round = 0; round < 24; ++round) {
        // Starts from the intact bytes each round, so damage doesn't pile up.
        std::string bytes = read.bytes;
        for (int k = 0; k < 40; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The first 8 rounds hit only the first 1024 bytes, where the font's header and table
            // directory lie; the rest spread over the whole file. The fixed seed makes a failing
            // round repeatable.
            const size_t at = round < 8 ? (seed >> 8) % 1024 : (seed >> 4) % bytes.size();
            bytes[at] = char(seed >> 24);
        }
        FontResult damaged = Font::from_bytes(std::move(bytes));
        // Refusing the damaged data is a valid outcome; the rounds that load pass by getting
        // through the calls below.
        if (!damaged.ok()) continue;
        const FontStyle style{14, 650};
        damaged.font->metrics(style);
        const ShapedText text = damaged.font->shape("Sample text 09", style);
        GlyphCache cache;
        Image target = Image::make(64, 32);
        TextInk paint;
        paint.outline_px = 1;
        FontPainter::stamp(target, text, *damaged.font, cache, 2, 20, paint);
    }
}
