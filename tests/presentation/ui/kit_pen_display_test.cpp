// The pen's and the window chrome's drawing, probed on the off-screen display.

#include <gtest/gtest.h>

#include "../../engine/display_fixture.h"
#include "../kit_fixture.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/page_ink.h"
#include "presentation/ui/window_chrome.h"

namespace {

using engine::Color;
using engine::Image;
using test_display::colors::BLACK;

// Each colour equals an entry that pen_theme() puts in the theme, so a matching pixel tells which
// name was drawn with: DARK (200, 0, 0) is "#c80000", the divider's dark line. PILL serves both
// pill and box_edge, GOLD both gold and groove_gold, and CARET is gold_light. Change a value here
// and the hex string must change too.
const Color DARK = {200, 0, 0, 255}, LIGHT = {0, 200, 0, 255}, GOLD = {250, 200, 0, 255},
            PILL = {0, 0, 200, 255}, CARET = {255, 0, 255, 255};

// Adds to the kit's small theme the colours and fonts that the drawing tests need. The three fonts
// share one file and differ in size only.
std::unique_ptr<Theme> pen_theme() {
    const std::string fonts = ",\"fonts\": {\"legend\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 14}, \"list_title\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 11}, \"page_input\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 15}}";
    // The drawn colours are strong and far apart, while the grounds stay dark: "#202020" is 32 in
    // each channel, well under the limit of 150 that inked_columns() and look_at_field() use to
    // tell ink from ground.
    auto theme = kit_test::build_small(kit_test::small_theme(
        ",\"divider_dark\": \"#c80000\", \"divider_light\": \"#00c800\", \"gold\": "
        "\"#fac800\", \"gold_light\": \"#ff00ff\", \"groove_gold\": \"#fac800\", \"pill\": "
        "\"#0000c8\", \"box_edge\": \"#0000c8\", \"panel_top\": \"#202020\", \"panel_bottom\": "
        "\"#202020\", \"groove_dark\": \"#101010\", \"groove_light\": \"#303030\", \"page_field\": \"#202020\", \"page_focus\": \"#101010\", \"page_field_edge\": \"#404040\"",
        ",\"task_claim\": \"#000000\", \"page_faint\": \"#00ff00\", \"page_text\": \"#ffffff\"", fonts));
    EXPECT_TRUE(theme);
    return theme;
}

// Turns a stretch of one pixel row into text, one character for each column with both ends
// included, so that a failed comparison shows where the line began or ended. Columns 8 to 22 give
// 15 characters.
std::string columns(const Image& shot, int y, int from, int to, Color colour) {
    std::string out;
    for (int x = from; x <= to; ++x) out += test_display::near(shot.pixel(x, y), colour) ? '#' : '.';
    return out;
}

TEST(ScreenPenDrawing, OutlinesDividersAndRoundBoxes) {
    auto theme = pen_theme();
    auto display = test_display::open_offscreen(120, 60);
    ASSERT_TRUE(display);
    // The checks for undrawn pixels compare with BLACK, so the ground must be exactly that.
    display->canvas().clear_color = BLACK;
    engine::CanvasItem& item = display->canvas().root().add_child();
    ScreenPen pen(*theme);
    // Both end columns are drawn: 10 to 20 is 11 pixels, which leaves two dots on either side in a
    // row read from 8 to 22. Row 4 is the dark line and row 5 the light one.
    pen.divider(item, 10, 20, 4);  // 11 px: dark above light
    // The frame grows inward from its rectangle. Row 5 crosses only its sides, at columns 30-31
    // and 38-39, while row 2 lies in the top edge and is gold over all 10 columns.
    ScreenPen::frame(item, {30, 2, 10, 8}, GOLD, 2);
    pen.round_box(item, {50, 2, 30, 15}, "pill", "");  // radius 7: a pill
    pen.round_box(item, {50, 30, 30, 15}, "pill", "", 0);  // a plain rectangle
    pen.round_box(item, {85, 2, 30, 20}, "", "gold", 4);  // no fill name, no fill colour: edge only
    const Image shot = display->screenshot();
    EXPECT_EQ(columns(shot, 4, 8, 22, DARK), "..###########..");
    EXPECT_EQ(columns(shot, 5, 8, 22, LIGHT), "..###########..");
    EXPECT_EQ(columns(shot, 3, 8, 22, BLACK), "###############");
    EXPECT_EQ(columns(shot, 5, 28, 41, GOLD), "..##......##..");
    EXPECT_EQ(columns(shot, 2, 28, 41, GOLD), "..##########..");
    EXPECT_PIXEL(shot, 50, 2, BLACK);  // the pill's corner is cut
    EXPECT_PIXEL(shot, 65, 9, PILL);
    EXPECT_PIXEL(shot, 50, 30, PILL);  // radius 0 keeps its corner
    EXPECT_PIXEL(shot, 100, 12, BLACK);  // only the edge was drawn
    EXPECT_PIXEL(shot, 100, 2, GOLD);
    EXPECT_PIXEL(shot, 85, 12, GOLD);
}

// The leftmost and rightmost columns of a row band that hold a colour brighter than `over`.
std::pair<int, int> inked_columns(const Image& shot, int top, int bottom, int left, int right) {
    // Both start at the wrong end, so the first inked pixel sets them both; a band without ink
    // gives {right, left}. Ink needs red and blue above 150: white passes, GOLD fails on blue and
    // PILL on red. The bounds bottom and right are not searched themselves, but the returned last
    // column is an inked one.
    int first = right, last = left;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (shot.pixel(x, y).r > 150 && shot.pixel(x, y).b > 150) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(WindowChromeDrawing, TheTitleIsCentredWithOrWithoutTheCloseBox) {
    auto theme = pen_theme();
    for (const bool closes : {true, false}) {
        SCOPED_TRACE(closes);
        auto display = test_display::open_offscreen(240, 120);
        ASSERT_TRUE(display);
        engine::CanvasItem& item = display->canvas().root().add_child();
        ScreenPen pen(*theme);
        // A window 200 wide that starts at column 20 has its middle at 20 + 100 = 120, the column
        // that the title is held to below whether or not there is a close box.
        WindowChrome::draw_window(item, pen, {240, 120}, {20, 10}, {200, 100}, "Options",
                                  "legend", closes);
        const Image shot = display->screenshot();
        const auto [first, last] = inked_columns(shot, 12, 38, 46, 194);  // the white title
        EXPECT_NEAR((first + last) / 2.0, 120, 1.5);
        // The close box is given relative to the window, so the window's corner (20, 10) is added
        // to reach screen pixels. The probe sits at the middle column, two pixels below the box's
        // top.
        const engine::RectF box = WindowChrome::close_rect(200);
        const int bx = 20 + int(box.x + box.w / 2), by = 10 + int(box.y + 2);
        // Comparing with closes tests both ways: the colour must be there with a close box and
        // must be absent without one.
        EXPECT_EQ(test_display::near(shot.pixel(bx, by), PILL, 40), closes);
        EXPECT_PIXEL(shot, 5, 5, (Color{5, 4, 5, 255}));  // the veil over the black screen
    }
}

TEST(WindowChromeDrawing, DiamondsGrowWithTheScale) {
    auto theme = pen_theme();
    auto display = test_display::open_offscreen(240, 240);
    ASSERT_TRUE(display);
    engine::CanvasItem& item = display->canvas().root().add_child();
    ScreenPen pen(*theme);
    // Set before drawing, because positions and sizes go through the pen's scale: the window's
    // left edge at 10 lands on pixel 20.
    pen.scale = 2;
    // The rule's diamond at scale 2: half size px(5) / 2 = 5 screen px about the rule's middle.
    WindowChrome::draw_window(item, pen, {240, 240}, {10, 10}, {100, 100}, "", "legend", false);
    const Image shot = display->screenshot();
    const int cx = pen.px(10 + 50), cy = pen.px(10 + WindowChrome::RULE_Y) + 1;
    // Counts gold pixels in the 17 columns around the middle, three rows above it. A diamond of
    // half size 5 still reaches about 2 pixels to each side there; at scale 1 its half size would
    // be 2.5 and this row would hold none.
    int wide = 0;
    for (int x = cx - 8; x <= cx + 8; ++x) wide += test_display::near(shot.pixel(x, cy - 3), GOLD, 40);
    EXPECT_GE(wide, 3);  // 3 px above the rule the diamond is still some 4 px wide
    EXPECT_LE(wide, 6);
}

// Where green (the placeholder's ink) and magenta (the caret's) show in a field.
struct FieldInk {
    int green = 0;
    // Lies beyond the 300 pixel screen, so it means that no caret was seen; a real caret column is
    // smaller and replaces it.
    int caret_left = 9999;
};
FieldInk look_at_field(bool focused) {
    auto theme = pen_theme();
    auto display = test_display::open_offscreen(300, 60);
    FieldInk out;
    // Without a display the defaults go back, and the caller's check for more than 20 green pixels
    // fails.
    if (!display) return out;
    engine::CanvasItem& item = display->canvas().root().add_child();
    PageInk ink(*theme);
    ink.item = &item;
    LoginField field, other;
    // The field counts as focused when the third argument points to it, so the idle case names
    // another field there instead of passing null.
    ink.input({10, 8, 280, 44}, field, focused ? &field : &other, {}, "Your name", false);
    const Image shot = display->screenshot();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const Color c = shot.pixel(x, y);
            // Adds 1 for each green pixel. The loose limits also accept softened glyph edges,
            // while white text fails on red and the magenta caret on green.
            out.green += c.g > 150 && c.r < 80;
            if (test_display::near(c, CARET, 30)) out.caret_left = std::min(out.caret_left, x);
        }
    return out;
}

TEST(PageInkDrawing, AnEmptyFieldShowsItsPlaceholderUntilFocusedThenACaretAtTheStart) {
    const FieldInk idle = look_at_field(false);
    EXPECT_GT(idle.green, 20);  // the placeholder
    EXPECT_EQ(idle.caret_left, 9999);
    const FieldInk typing = look_at_field(true);
    EXPECT_EQ(typing.green, 0);
    // The 10 is the left edge of the rectangle that look_at_field() draws the field in.
    EXPECT_EQ(typing.caret_left, 10 + int(PageInk::TEXT_LEFT));  // at the text's start
}

}  // namespace
