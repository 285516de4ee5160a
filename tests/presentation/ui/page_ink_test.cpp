/*
 * Checks how page units become canvas pixels, how text is measured and wrapped in those units, the
 * points of the stroke icons, and the window chrome's close box and click rule. Nothing is drawn:
 * the tests set the pen's scale and the origin themselves and compare the numbers returned. Exact
 * line breaks are tested with room derived from measured words, so they do not hang on one font's
 * widths.
 */
#include "presentation/ui/page_ink.h"

#include <gtest/gtest.h>

#include "../kit_fixture.h"
#include "presentation/ui/window_chrome.h"

namespace {

using engine::Vec2;

std::unique_ptr<Theme> ink_theme() {
    // The leading comma continues the fixture's JSON object, into which this text is spliced.
    const std::string fonts = ",\"fonts\": {\"body\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 12}}";
    return kit_test::build_small(kit_test::small_theme("", "", fonts));
}

TEST(PageInk, PointsAndAreasRoundAtTheScale) {
    auto theme = ink_theme();
    PageInk ink(*theme);
    ink.pen.scale = 2;
    // Halves round up: 0.25 * 2 = 0.5 becomes 1 and 0.75 * 2 = 1.5 becomes 2.
    EXPECT_EQ(ink.point({0.25f, 0.75f}), (Vec2{1, 2}));
    ink.origin = {10, 20};
    // The origin is in page units and is added before scaling: (10 + 0.25) * 2 = 20.5 becomes 21.
    EXPECT_EQ(ink.point({0.25f, 0.75f}), (Vec2{21, 42}));
    EXPECT_EQ(ink.area({0.3f, 0, 1, 1}), (engine::RectF{21, 40, 2, 2}));
    // The pen measures in scaled pixels, so the page width is its result divided by the scale.
    EXPECT_NEAR(ink.width("Gold", "body"), ink.pen.text_width("Gold", "body") / 2, 1e-9);
}

TEST(PageInk, WordWrapFillsEachLineAndShrinksOnlyTheFirstByTheIndent) {
    auto theme = ink_theme();
    PageInk ink(*theme);
    const double two = ink.width("alpha beta", "body");
    const double three = ink.width("alpha beta gamma", "body");
    // Halfway between the two widths, so two words fit and three do not.
    const double room = (two + three) / 2;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ink.lines_of("alpha beta gamma", "body", room), (Lines{"alpha beta", "gamma"}));
    // A line exactly as wide as the room still fits.
    EXPECT_EQ(ink.lines_of("alpha beta gamma", "body", two), (Lines{"alpha beta", "gamma"}));
    EXPECT_EQ(ink.lines_of("alpha beta gamma", "body", room, room - ink.width("alpha", "body")),
              (Lines{"alpha", "beta gamma"}));
    // Empty text gives one empty line, not an empty list.
    EXPECT_EQ(ink.lines_of("", "body", room), (Lines{""}));
    EXPECT_EQ(ink.lines_of(" alpha", "body", room), (Lines{"alpha"}));  // a leading space drops
    // A word wider than the room is not split; it gets a line to itself.
    EXPECT_EQ(ink.lines_of("a incomprehensibilities b", "body", ink.width("a b", "body")),
              (Lines{"a", "incomprehensibilities", "b"}));
    // At another scale the same room may break elsewhere, but never wider than the room.
    ink.pen.scale = 1.37;
    // A line of one word is excused by the huge allowance, since it may be too wide to fit; a line
    // with a space must keep to 60.
    for (const std::string& line : ink.lines_of("alpha beta gamma delta epsilon", "body", 60))
        EXPECT_LE(ink.width(line, "body"), 60.0 + (line.find(' ') == std::string::npos ? 1e9 : 0))
            << line;
}

TEST(PageInk, StrokeIconsOnTheGrid) {
    EXPECT_EQ(PageInk::eye(true).size(), 3u);
    EXPECT_EQ(PageInk::eye(false).size(), 4u);
    EXPECT_EQ(PageInk::eye(true)[0].size(), 13u);
    EXPECT_EQ(PageInk::eye(true)[2].size(), 17u);
    const PageInk::StrokeIcon lock = PageInk::lock();
    ASSERT_EQ(lock.size(), 2u);
    ASSERT_EQ(lock[1].size(), 11u);
    // Points 1 and 9 are the arc's two ends, 8 apart, and point 5 lies midway between them.
    EXPECT_NEAR(lock[1][1].x, 8, 1e-5);
    EXPECT_NEAR(lock[1][5].y, 3, 1e-5);  // the shackle's top
    EXPECT_NEAR(lock[1][9].x, 16, 1e-5);
    EXPECT_EQ(PageInk::mail().size(), 2u);
    EXPECT_EQ(PageInk::chevron().front(), (Vec2{15, 18}));
    // The division sign sits among the small accented letters in Latin-1, where the usual shift of
    // 0x20 would turn it into a multiplication sign, so it must be left alone.
    EXPECT_EQ(PageInk::capitals("Sign up \u00e9t\u00e9 \u00f7"), "SIGN UP \u00c9T\u00c9 \u00f7");
}

TEST(WindowChrome, TheCloseBoxSitsAtTheTopRight) {
    EXPECT_EQ(WindowChrome::close_rect(400), (engine::RectF{377, 11, 14, 14}));
}

engine::InputEvent button(engine::InputType type, engine::MouseButton which, float x, float y) {
    engine::InputEvent e;
    e.type = type;
    e.button = which;
    e.x = x;
    e.y = y;
    return e;
}

TEST(HudButton, OnlyALeftPressAndReleaseInsideAnnounceAClick) {
    using engine::InputType;
    using engine::MouseButton;
    HudButton key;
    key.place({10, 10, 20, 20});
    std::vector<Vec2> clicks;
    key.clicked.connect([&](Vec2 at) { clicks.push_back(at); });
    EXPECT_TRUE(key.handle(button(InputType::MOUSE_DOWN, MouseButton::LEFT, 15, 15)));
    EXPECT_TRUE(key.handle(button(InputType::MOUSE_UP, MouseButton::LEFT, 25, 12)));
    // The click carries the point of the release, not that of the press.
    EXPECT_EQ(clicks, (std::vector<Vec2>{Vec2{25, 12}}));
    // A press inside and a release outside: nothing.
    EXPECT_TRUE(key.handle(button(InputType::MOUSE_DOWN, MouseButton::LEFT, 15, 15)));
    EXPECT_FALSE(key.handle(button(InputType::MOUSE_UP, MouseButton::LEFT, 50, 50)));
    // A right click is taken (nothing beneath sees it) but announces nothing.
    EXPECT_TRUE(key.handle(button(InputType::MOUSE_DOWN, MouseButton::RIGHT, 15, 15)));
    EXPECT_TRUE(key.handle(button(InputType::MOUSE_UP, MouseButton::RIGHT, 15, 15)));
    // A release inside without a press inside first: taken, no click.
    EXPECT_FALSE(key.handle(button(InputType::MOUSE_DOWN, MouseButton::LEFT, 5, 5)));
    EXPECT_TRUE(key.handle(button(InputType::MOUSE_UP, MouseButton::LEFT, 15, 15)));
    EXPECT_FALSE(key.handle(button(InputType::MOUSE_MOTION, MouseButton::NONE, 15, 15)));
    // Counts the whole test, so none of the later presses and releases added a click.
    EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
