/*
 * Builds fonts from small JSON tables and checks how they measure text, draw it into an image and
 * name characters they cannot write. Measuring and drawing have to agree, because a caller places
 * text by its width. A faulty table yields a font with a problem text and no glyphs instead of an
 * exception, so the tests look at the problem first. The shipped font is then loaded from the
 * source tree and held to the characters that names may use.
 */
#include "presentation/bitmap_font.h"

#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace {

using engine::Color;
using engine::Image;

// Glyphs 5 and 4 wide, a glyph whose second row is short and one with a gap before its ink.
const char* TABLE = R"({"height": 3, "baseline": 2, "spacing": 1, "space": 3, "glyphs": {
    "A": ["#####", "#...#", "#...#"],
    "b": ["####", "#..#", "####"],
    "c": ["###", "#", "###"],
    "d": ["..#"],
    "é": ["#"]
}})";

BitmapFont small_font() {
    BitmapFont font = BitmapFont::from_json(kit_test::parse(TABLE), "font.json");
    // A fatal assertion cannot be used in a function that returns a value, so a broken table is
    // reported here and the test goes on.
    EXPECT_EQ(font.problem, "");
    return font;
}

TEST(BitmapFont, WidthsAddGlyphsSpacesAndSpacing) {
    const BitmapFont font = small_font();
    // Spacing goes between characters and not after the last: "Ab" is 5 + 1 + 4 = 10. Spaces are
    // spaced like glyphs, so two of them give 3 + 1 + 3 = 7. The "é" is two bytes but counts as
    // one character.
    const struct {
        const char* text;
        int width;
    } cases[] = {{"A b", 5 + 1 + 3 + 1 + 4}, {"A", 5}, {"", 0}, {"Ab", 10}, {"é", 1}, {"  ", 7}};
    for (const auto& c : cases) EXPECT_EQ(font.width(c.text), c.width) << c.text;
}

TEST(BitmapFont, StampSetsInkedPixelsOnlyAndEndsWhereWidthSays) {
    const BitmapFont font = small_font();
    const Color under = {9, 9, 9, 255};
    const Color ink = {200, 100, 50, 128};  // translucent: set, not laid over
    Image picture = Image::make(20, 5, engine::PixelFormat::RGBA8, under);
    font.stamp(picture, 1, 1, "dc", ink);
    // "d": only its third pixel.
    EXPECT_EQ(picture.pixel(1, 1), under);
    EXPECT_EQ(picture.pixel(2, 1), under);
    EXPECT_EQ(picture.pixel(3, 1), ink);
    // "c" starts after d's width 3 + spacing 1; its short middle row leaves the rest empty.
    EXPECT_EQ(picture.pixel(5, 1), ink);
    EXPECT_EQ(picture.pixel(7, 1), ink);
    EXPECT_EQ(picture.pixel(5, 2), ink);
    EXPECT_EQ(picture.pixel(6, 2), under);
    EXPECT_EQ(picture.pixel(8, 1), under);  // the text ends at 1 + width("dc") = 8
    EXPECT_EQ(font.width("dc"), 7);
}

TEST(BitmapFont, StampingPastTheCornerDrawsWhatIsInside) {
    const BitmapFont font = small_font();
    // The image starts out clear, so an alpha of 0 below means that nothing was drawn there.
    Image picture = Image::make(3, 2);
    font.stamp(picture, -2, -1, "A", {255, 255, 255, 255});
    // Rows 1 and 2 of "A" land on rows 0 and 1; columns 2 to 4 on 0 to 2.
    EXPECT_EQ(picture.pixel(0, 0).a, 0);  // "#...#" column 2 is empty
    EXPECT_EQ(picture.pixel(2, 0).a, 255);
    // Row 2 of "A" ends in ink at column 4, which lands on column 2, the last one inside the
    // image.
    EXPECT_EQ(picture.pixel(2, 1).a, 255);
}

TEST(BitmapFont, MissingGivesTheFirstCharacterWithoutAGlyph) {
    const BitmapFont font = small_font();
    EXPECT_EQ(font.missing("Ab é"), "");
    EXPECT_EQ(font.missing("Ab Zq"), "Z");
    EXPECT_EQ(font.missing("A ü"), "ü");  // a whole character, not a byte
    EXPECT_EQ(font.missing("   "), "");   // spaces are never missing
    // This byte cannot begin a UTF-8 character, so it is handed back by itself instead of being
    // skipped or read past.
    EXPECT_EQ(font.missing("A\xff"), "\xff");
    // Dropping "Z" and "ü" keeps the space between them, so words stay apart.
    EXPECT_EQ(font.without_missing("AZb ü"), "Ab ");
}

TEST(BitmapFont, ABadTableGivesAProblemAndNoGlyphs) {
    // Both halves are valid by themselves. Most cases join one of them to a faulty other half, so
    // the problem can come from one place only.
    const std::string glyphs = R"("glyphs": {"A": ["#"]})";
    const std::string measures = R"("height": 3, "baseline": 2, "spacing": 1, "space": 3)";
    const struct {
        std::string json;
        const char* problem;
    } cases[] = {
        {"[1]", "font.json is not a JSON object"},
        {"{" + glyphs + "}", "font.json: \"height\" must be a whole number from 1 to 64"},
        {R"({"height": 3, "baseline": 2, "spacing": -1, "space": 3, )" + glyphs + "}",
         "font.json: \"spacing\" must be a whole number from 0 to 16"},
        {R"({"height": 3.5, "baseline": 2, "spacing": 1, "space": 3, )" + glyphs + "}",
         "font.json: \"height\" must be a whole number from 1 to 64"},
        {"{" + measures + "}", "font.json: \"glyphs\" must be an object of glyph rows"},
        {"{" + measures + R"(, "glyphs": {"A": []}})",
         "font.json: the glyph \"A\" needs 1 to 3 rows (the font's height)"},
        {"{" + measures + R"(, "glyphs": {"A": ["#", "#", "#", "#"]}})",
         "font.json: the glyph \"A\" needs 1 to 3 rows (the font's height)"},
        {"{" + measures + R"(, "glyphs": {"A": "#"}})",
         "font.json: the glyph \"A\" needs 1 to 3 rows (the font's height)"},
        {"{" + measures + R"(, "glyphs": {"AB": ["#"]}})",
         "font.json: the glyph key \"AB\" is not one character"},
        {"{" + measures + R"(, "glyphs": {"": ["#"]}})",
         "font.json: the glyph key \"\" is not one character"},
        {"{" + measures + R"(, "glyphs": {"A": ["#", 7]}})",
         "font.json: row 1 of the glyph \"A\" must be a text of at most 64 pixels"},
        {"{" + measures + R"(, "glyphs": {"A": ["", "#"]}})",
         "font.json: the first row of the glyph \"A\" is empty, so it has no width"},
    };
    // Only the first problem is reported: the table without any measures names just the height.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const BitmapFont font = BitmapFont::from_json(kit_test::parse(c.json), "font.json");
        EXPECT_EQ(font.problem, c.problem);
        // One bad glyph empties the whole font, so that no half-read table is ever used for
        // drawing.
        EXPECT_EQ(font.glyph_count(), 0u);
        EXPECT_EQ(font.missing("A"), "A");
    }
    // A file that cannot be read gives the same message as one that is not an object, with its
    // path as the name.
    EXPECT_EQ(BitmapFont::load_from("/nonexistent/font.json").problem,
              "/nonexistent/font.json is not a JSON object");
}

TEST(BitmapFont, TheShippedFontWritesEveryNameCharacter) {
    const BitmapFont font =
        BitmapFont::load_from(std::string(GAME_SOURCE_DIR) + "/" + std::string(BitmapFont::PATH));
    ASSERT_EQ(font.problem, "");
    EXPECT_GT(font.height, 0);
    std::string all;
    // 33 to 126 are the printable ASCII characters without the space, which is a measure in the
    // table and not a glyph.
    for (int c = 33; c < 127; ++c) all += char(c);
    for (int c = 0xA1; c <= 0xFF; ++c) {  // every printable Latin-1 character, as UTF-8
        // Codes from 0x80 to 0x7FF take two bytes: the top bits go in the first, the low six in
        // the second. 0xE9 gives 0xC3 0xA9, which is "é".
        all += char(0xC0 | (c >> 6));
        all += char(0x80 | (c & 0x3F));
    }
    EXPECT_EQ(font.missing(all), "");
    EXPECT_EQ(font.missing("Ærøskøbing Ça Müller Ñandú"), "");
    EXPECT_GT(font.width("Old Sven"), font.width("Old"));
}

}  // namespace
