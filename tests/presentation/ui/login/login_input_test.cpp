// Keys, clicks, the wheel and drags on the login screen; the caret blink; the touch keyboard;
// the pages fitted to any window; and the loading screen's bar.

#include <gtest/gtest.h>

#include "login_fixture.h"
#include "presentation/ui/login/loading_screen.h"

namespace {

using login_test::Screen;
using Step = LoginScreen::Step;
using engine::Modifiers;

TEST(LoginInput, FormKeysAndTheEye) {
    Screen s;
    s.screen.open();
    s.click(LoginPage::PASSWORD);
    s.type("ab");
    ASSERT_EQ(&s.screen.focused(), &s.screen.password);
    s.click(LoginPage::REVEAL);  // inside the field, yet only the eye
    // The eye turned the hidden text readable and left the focus alone.
    EXPECT_FALSE(s.screen.password.hidden);
    EXPECT_EQ(&s.screen.focused(), &s.screen.password);
    s.key("Tab", Modifiers{.shift = true});
    EXPECT_EQ(&s.screen.focused(), &s.screen.account);
    s.key("Enter", Modifiers{.shift = true});  // neither logs in nor types
    s.key("Escape");
    EXPECT_EQ(s.screen.step, Step::ENTER);
    EXPECT_TRUE(s.heard.said.empty());
    // The tab must not reach the field: of "12", a tab and "3" only the digits are pasted.
    s.clipboard = "12\t3";
    s.key("V", Modifiers{.ctrl = true});
    EXPECT_EQ(s.screen.account.text(), "123");
}

TEST(LoginInput, NothingButEscapeAndCancelWorkWhileWaiting) {
    Screen s;
    s.screen.open();
    // Starts the wait; the clicks and the typing that follow aim at things that would work on the
    // form.
    s.key("Enter");
    s.click(LoginPage::EMAIL);
    s.click(LoginPage::REMEMBER_REACH);
    s.type("x");
    EXPECT_EQ(s.screen.account.text(), "");
    EXPECT_FALSE(s.screen.remember);
    // The same spot opens the signup from the form, but while waiting it cancels the login.
    s.click(LoginPage::foot_link(LoginPage::FORM_FOOT_TOP));
    EXPECT_EQ(s.screen.step, Step::ENTER);
    EXPECT_EQ(s.heard.last(), "login cancelled");
}

TEST(LoginInput, TheListSelectsScrollsAndDrags) {
    Screen s;
    s.screen.show_characters(login_test::heroes(8));
    // At the top, Up stays on the first hero and does not wrap to the last.
    s.key("Up");
    EXPECT_EQ(s.screen.selected, 0);
    for (int i = 0; i < 7; ++i) s.key("Down");
    EXPECT_EQ(s.screen.selected, 7);
    // Five cards fit, so hero 7 is the lowest one in view when the first row is 3, which is also
    // as far as the list scrolls.
    EXPECT_EQ(s.screen.first_row(), 3);
    s.key("Down");
    EXPECT_EQ(s.screen.selected, 7);
    s.wheel(false);
    EXPECT_EQ(s.screen.first_row(), 3);  // stops at the end
    // A drag of 150 units downward: two rows toward the top, 6 units kept; a press forgets them.
    s.screen.drag(150);
    // A row is 72 units high: 150 holds two rows, or 144 units, and 6 remain. Row 3 minus 2 is row
    // 1.
    EXPECT_EQ(s.screen.first_row(), 1);
    EXPECT_DOUBLE_EQ(s.screen.dragged(), 6);
    s.wheel(true);
    EXPECT_EQ(s.screen.first_row(), 0);
    EXPECT_DOUBLE_EQ(s.screen.dragged(), 0);
    s.click(LoginPage::card(2));
    EXPECT_EQ(s.screen.selected, 2);

    Screen few;
    few.screen.show_characters(login_test::heroes(5));
    // Five heroes fill the view exactly, so there is nothing to scroll.
    few.wheel(false);
    EXPECT_EQ(few.screen.first_row(), 0);
}

TEST(LoginInput, AListDragEndsWithTheButtonOrTheFocus) {
    Screen s;
    s.screen.show_characters(login_test::heroes(8));
    // Scrolls the list to its end, so that a drag downward has rows above to bring in.
    s.screen.select(7);
    const int first = s.screen.first_row();
    engine::InputEvent press;
    press.type = engine::InputType::MOUSE_DOWN;
    press.button = engine::MouseButton::LEFT;
    press.x = s.screen.point_of({200, 200}).x;
    press.y = s.screen.point_of({200, 200}).y;
    s.screen.take(press, true);
    EXPECT_TRUE(s.screen.dragging());
    engine::InputEvent move;
    move.type = engine::InputType::MOUSE_MOTION;
    // Motion arrives in screen pixels, so 80 panel units are multiplied by the page's scale. That
    // is one row of 72 units with 8 to spare.
    move.dy = float(80 * s.screen.page()->scale());
    s.screen.take(move, true);
    EXPECT_EQ(s.screen.first_row(), first - 1);
    // The release happened outside the window: the next motion without a button ends the drag.
    s.screen.take(move, false);
    EXPECT_FALSE(s.screen.dragging());
    // Holding the button again does not resume the drag; only a new press on the list starts one.
    s.screen.take(move, true);
    EXPECT_EQ(s.screen.first_row(), first - 1);
    // A focus loss ends it too.
    s.screen.take(press, true);
    s.screen.focus_changed(false);
    EXPECT_FALSE(s.screen.dragging());
    s.screen.take(move, true);
    EXPECT_EQ(s.screen.first_row(), first - 1);
}

TEST(LoginInput, TheCaretBlinksOnlyOnTypingPages) {
    Screen s;
    s.screen.open();
    s.screen.frame(1000);
    EXPECT_TRUE(s.screen.caret_shown());
    // The caret changes every 600: first seen at 1000, it is still shown at 1599 and gone at 1600.
    s.screen.frame(1599);
    EXPECT_TRUE(s.screen.caret_shown());
    s.screen.frame(1600);
    EXPECT_FALSE(s.screen.caret_shown());
    s.type("1");  // typing shows it again and restarts the period
    EXPECT_TRUE(s.screen.caret_shown());
    // The new period counts from this first frame after the typing. At 2200 only 500 have passed;
    // counted from 1600 it would be 600 and the caret would be hidden.
    s.screen.frame(1700);
    s.screen.frame(2200);
    EXPECT_TRUE(s.screen.caret_shown());
    // The wait has no field to type in, so the blinking stops.
    s.key("Enter");
    EXPECT_FALSE(s.screen.blinking());
}

TEST(LoginInput, ThePhoneLayoutOpensWithItsOwnPageAndMakesRoomForTheKeyboard) {
    Screen s({}, true, 1280, 800);
    s.screen.open();
    EXPECT_EQ(s.screen.step, Step::OPENING);
    // Nothing lies behind the opening page, so Escape leaves it in place.
    s.key("Escape");
    EXPECT_EQ(s.screen.step, Step::OPENING);
    s.click(LoginPage::OPENING_LOGIN);
    ASSERT_EQ(s.screen.step, Step::ENTER);
    s.click(LoginPage::EMAIL);
    EXPECT_EQ(s.screen.keyboard_for, &s.screen.account);
    s.key("Enter");  // on to the password, no login yet
    EXPECT_EQ(&s.screen.focused(), &s.screen.password);
    EXPECT_TRUE(s.heard.said.empty());
    s.screen.keyboard_opened(300);
    const engine::RectF f = LoginPage::PASSWORD;
    const double centre = s.screen.point_of({0, f.y + f.h / 2}).y;
    // A keyboard 300 high leaves 500 of the 800 rows, whose middle is 250. The field's centre may
    // lie above that by less than one page unit, which leaves room for rounding.
    EXPECT_LE(centre, 250.0);
    EXPECT_GT(centre, 250.0 - s.screen.page()->scale());
    s.key("Enter");
    EXPECT_EQ(s.screen.step, Step::WAITING);
    // Logging in closes the keyboard and gives its room back to the page.
    EXPECT_EQ(s.screen.keyboard_for, nullptr);
    EXPECT_EQ(s.screen.keyboard_height(), 0);
    s.key("Escape");
    // The back button is placed from the window's corner and not inside the panel, so its position
    // is only scaled; click() would add the panel's offset.
    s.press_at({float(LoginPage::BACK.x + 20) * float(s.screen.page()->scale()),
                float(LoginPage::BACK.y + 20) * float(s.screen.page()->scale())});
    EXPECT_EQ(s.screen.step, Step::OPENING);
}

// Every page's panel lies within the window, from the smallest window to a large one and in
// the phone layout.
TEST(LoginInput, EveryPageFitsTheWindow) {
    struct Size {
        int w, h;
        bool touch;
    };
    const Size sizes[] = {{800, 600, false},   {1024, 768, false}, {1920, 1080, false},
                          {3840, 2160, false}, {1280, 720, true},  {2400, 1080, true}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Screen s({}, size.touch, size.w, size.h);
        s.screen.can_sign_up = true;
        s.screen.open();
        // Takes a panel's top left and bottom right corners, which is enough to hold the whole
        // rectangle inside the window.
        auto inside = [&](engine::Vec2 a, engine::Vec2 b) {
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(b.x, size.w);
            EXPECT_LE(b.y, size.h);
        };
        if (size.touch)
            inside(s.screen.point_of({0, 0}), s.screen.point_of(LoginPage::OPENING_SIZE));
        // Leads to the login form in both layouts, as the touch one would otherwise still be on
        // its opening page.
        s.screen.leave_list();
        inside(s.screen.point_of({0, 0}), s.screen.point_of({432, 432}));
        s.screen.show_characters(login_test::heroes(3));
        inside(s.screen.point_of({0, 0}),
               s.screen.point_of({432, float(LoginPage::list_height(3, true))}));
        s.screen.open_signup();
        inside(s.screen.page_point_of({0, 0}),
               s.screen.page_point_of({SignupForm::WIDTH, SignupForm::HEIGHT}));
    }
}

TEST(LoadingScreen, TheBarChasesAndCreepsButNeverPassesTheNextStep) {
    struct Case {
        double shown, goal, next, seconds, expected;
    };
    // In turn: the bar covers 0.04 of the way to a goal 0.1 ahead; standing at its goal, it creeps
    // 0.048 toward the next step, 12% of the 0.4 between; a long frame stops at the goal of 0.92
    // and does not overshoot; with no goal and no next step it stays at 0.
    const Case cases[] = {{0.4, 0.5, 0.9, 0.1, 0.44},
                          {0.5, 0.5, 0.9, 1.0, 0.548},
                          {0.19, 0.92, 0.96, 1.0, 0.92},
                          {0.0, 0.0, 0.0, 5.0, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(LoadingScreen::advanced(c.shown, c.goal, c.next, c.seconds), c.expected, 1e-9);
    LoadingScreen screen;
    screen.show_progress(0.3, 0.5);
    double shown = 0;
    // Feeds each result back in for 1000 frames of 2 seconds, so even a tiny overshoot in the
    // creep would add up and pass 0.5.
    for (int i = 0; i < 1000; ++i) shown = LoadingScreen::advanced(shown, 0.3, 0.5, 2.0);
    EXPECT_LE(shown, 0.5);
}

}  // namespace
