/*
 * Checks the ScreenPen's arithmetic without drawing anything: how lengths, edges, line widths and
 * font sizes follow its scale, and how numbers are grouped. Tests change the public scale on a
 * live pen and ask again, so results must follow the current scale. Text is measured with a real
 * font from the small theme.
 */
#include "presentation/screen_pen.h"

#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace {

std::unique_ptr<Theme> pen_theme() {
    const std::string fonts = ",\"fonts\": {\"body\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 12.5}, \"gap\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 12, \"word_gap\": 3}}";
    auto theme = kit_test::build_small(kit_test::small_theme("", "", fonts));
    EXPECT_TRUE(theme);
    return theme;
}

TEST(ScreenPen, LengthsRoundHalvesAwayFromZeroAndEdgesEachByItself) {
    auto theme = pen_theme();
    ScreenPen pen(*theme);
    EXPECT_EQ(pen.px(0.5), 1);
    EXPECT_EQ(pen.px(-0.5), -1);
    // The edges 0.3 and 0.7 round to 0 and 1, giving a width of 1; rounding the width 0.4 by
    // itself would give 0 and lose the rectangle.
    EXPECT_EQ(pen.rect(0.3, 0.3, 0.4, 0.4), (engine::RectF{0, 0, 1, 1}));
    const struct {
        double scale;
        int line;
    } lines[] = {{0.4, 1}, {1.0, 1}, {1.4, 1}, {1.5, 2}, {2.5, 3}};
    for (const auto& c : lines) {
        pen.scale = c.scale;
        EXPECT_EQ(pen.line_width(), c.line) << c.scale;
    }
    pen.scale = 1.5;  // rectangles that touch in interface px touch on the screen
    const engine::RectF a = pen.rect(1, 0, 2, 1), b = pen.rect(3, 0, 2, 1);
    // Both edges are 3 x 1.5 = 4.5, rounded to 5, so there is neither gap nor overlap.
    EXPECT_EQ(a.x + a.w, b.x);
}

TEST(ScreenPen, FontSizesFollowTheScaleAndCapHeightsAreMeasuredOnce) {
    auto theme = pen_theme();
    ScreenPen pen(*theme);
    EXPECT_EQ(pen.font_size("body"), 13);  // 12.5 rounded
    pen.scale = 2;
    // The size is scaled first and rounded after: 12.5 x 2 = 25, not 13 x 2 = 26.
    EXPECT_EQ(pen.font_size("body"), 25);
    const int big = pen.cap_height("body");
    EXPECT_EQ(pen.cap_height("body"), big);
    // The second call for the same role and scale must come from the stored value, so the counter
    // stays at 1.
    EXPECT_EQ(pen.cap_heights_measured(), 1u);
    pen.scale = 1;
    const int small = pen.cap_height("body");
    EXPECT_EQ(pen.cap_heights_measured(), 2u);  // a new scale is a new key
    EXPECT_GE(small, 8);
    EXPECT_LE(small, 11);
    EXPECT_NEAR(big, 2 * small, 2);
    // Widths are real and carry the role's word gap.
    EXPECT_GT(pen.text_width("Gold", "body"), 20);
    ScreenPen plain(*theme);
    const double without = plain.text_width("a b c", "gap");
    ThemeFont gapless = theme->font("gap");
    EXPECT_EQ(gapless.word_gap, 3.0f);
    // Measuring with the font directly leaves the word gap out; the two spaces in "a b c" at 3 px
    // each make the difference of 6.
    EXPECT_NEAR(without - gapless.font->text_width("a b c", gapless.style(12)), 6.0, 1e-3);
}

TEST(ScreenPen, ThousandsGroupsDigitsFromTheRight) {
    // 999 and 1000 lie on either side of the first dot, and the last case is the largest 64-bit
    // number, whose leading group has two digits.
    const struct {
        uint64_t number;
        const char* text;
    } cases[] = {{0, "0"},          {999, "999"},         {1000, "1.000"},
                 {12345, "12.345"}, {1000000, "1.000.000"}, {18446744073709551615u, "18.446.744.073.709.551.615"}};
    for (const auto& c : cases) EXPECT_EQ(ScreenPen::thousands(c.number), c.text);
}

}  // namespace
