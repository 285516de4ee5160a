// The login screen's steps and notifications, as the owner's calls and the player's keys and
// clicks drive them.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "engine/log.h"
#include "login_fixture.h"

namespace {

using login_test::Screen;
using Step = LoginScreen::Step;

// With auto_login and a password, open() asks for the login by itself; an empty password prevents
// that and leaves the form waiting.
LoginMemory remembered(bool auto_login, const std::string& password = "pw") {
    LoginMemory m;
    m.remember = true;
    m.auto_login = auto_login;
    m.account = "1234";
    m.password = password;
    return m;
}

TEST(LoginFlow, OpeningFillsTheFormFromTheMemory) {
    {
        Screen s;
        s.screen.open();
        EXPECT_EQ(s.screen.step, Step::ENTER);
        // Compares addresses: the question is which field object has the focus, not what it holds.
        EXPECT_EQ(&s.screen.focused(), &s.screen.account);
        EXPECT_TRUE(s.screen.visible());
    }
    {  // an account without its password: no login at once, the focus waits on the password
        Screen s(remembered(true, ""));
        s.screen.open();
        EXPECT_EQ(s.screen.step, Step::ENTER);
        EXPECT_EQ(&s.screen.focused(), &s.screen.password);
        EXPECT_TRUE(s.heard.said.empty());
    }
    for (bool touch : {false, true}) {  // logs in at once; cancelling returns to the form
        Screen s(remembered(true), touch);
        s.screen.open();
        EXPECT_EQ(s.screen.step, Step::WAITING);
        EXPECT_EQ(s.heard.last(), "login 1234 pw");
        // The touch layout goes back to the form as well, not to the opening page that it shows
        // when there is nothing to log in with.
        s.key("Escape");
        EXPECT_EQ(s.screen.step, Step::ENTER);
        EXPECT_EQ(s.heard.last(), "login cancelled");
    }
}

TEST(LoginFlow, LoginIsAskedAsTypedAndAFailureEmptiesTheForm) {
    Screen s;
    s.screen.open();
    s.key("Enter");  // both fields empty: still asked
    // Two spaces: one ends the word, the other stands between the empty account and the empty
    // password.
    EXPECT_EQ(s.heard.last(), "login  ");
    EXPECT_EQ(s.screen.step, Step::WAITING);
    s.screen.fail("refused");
    EXPECT_EQ(s.screen.step, Step::ENTER);
    EXPECT_EQ(s.screen.error, "refused");
    // Goes into the account without a click, because the failure put the focus back there.
    s.type("77");
    s.key("Tab");
    s.type("secret");
    s.key("Enter");
    EXPECT_EQ(s.heard.last(), "login 77 secret");
    // The old error is gone once a new login has been asked for.
    EXPECT_EQ(s.screen.error, "");
    s.screen.fail("No luck");
    EXPECT_EQ(s.screen.account.text(), "");
    EXPECT_EQ(s.screen.password.text(), "");
    EXPECT_EQ(&s.screen.focused(), &s.screen.account);
    EXPECT_EQ(s.screen.error, "No luck");
}

TEST(LoginFlow, TheListRemembersTheLoginOnlyWhenAsked) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::string dir =
        std::filesystem::temp_directory_path() / ("login_flow_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/login.cfg";
    {
        Screen s({}, false, 1280, 800, path);
        s.screen.open();
        s.type("55");
        s.key("Tab");
        s.type("pw");
        // This box must come first: the automatic login box takes no click while remembering is
        // off, as the second half shows.
        s.click(LoginPage::REMEMBER_REACH);
        s.click(LoginPage::AUTO_REACH);
        EXPECT_TRUE(s.screen.remember && s.screen.auto_login);
        s.key("Enter");
        // Stands for the server accepting the login. The file is read back only after this, and
        // the form keeps its account because remembering is on.
        s.screen.show_characters(login_test::heroes(2));
        EXPECT_EQ(s.screen.step, Step::CHARACTERS);
        const LoginMemory saved = LoginMemory::load_from(path);
        EXPECT_EQ(saved.account, "55");
        EXPECT_EQ(saved.password, "pw");
        EXPECT_TRUE(saved.logs_in_at_once());
        EXPECT_EQ(s.screen.account.text(), "55");
    }
    {
        // Starts from the file that the first half wrote and saves to the same path, so whatever
        // stays in it from before would show.
        Screen s(LoginMemory::load_from(path), false, 1280, 800, path);
        s.screen.open();  // logs in at once from the memory
        EXPECT_EQ(s.heard.last(), "login 55 pw");
        s.screen.fail("lost");
        s.click(LoginPage::REMEMBER_REACH);  // off: automatic login goes off too
        EXPECT_FALSE(s.screen.remember);
        EXPECT_FALSE(s.screen.auto_login);
        s.click(LoginPage::AUTO_REACH);  // takes no click now
        EXPECT_FALSE(s.screen.auto_login);
        // The login is typed anew because fail() emptied the form. With the fields filled, the
        // empty ones seen after the list arrives must come from the switched-off box.
        s.type("55");
        s.key("Tab");
        s.type("pw");
        s.key("Enter");
        s.screen.show_characters(login_test::heroes(2));
        EXPECT_EQ(s.screen.account.text(), "");
        EXPECT_EQ(s.screen.password.text(), "");
        const LoginMemory saved = LoginMemory::load_from(path);
        // The login saved by the first half must be wiped from the file, not just left out of the
        // new state.
        EXPECT_EQ(saved.account, "");
        EXPECT_EQ(saved.password, "");
        EXPECT_FALSE(saved.auto_login);
    }
    std::filesystem::remove_all(dir);
}

TEST(LoginFlow, AMemoryThatCannotBeSavedIsLoggedAndTheFlowGoesOn) {
    // The parent folder does not exist, so the file cannot be written when the list arrives.
    Screen s({}, false, 1280, 800, "/nonexistent/folder/login.cfg");
    // Created before the flow starts, so an error logged at any step is caught.
    engine::LogCapture log;
    s.screen.open();
    s.key("Enter");
    s.screen.show_characters(login_test::heroes(1));
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);
    EXPECT_TRUE(
        log.has_error_containing("Login screen: cannot write /nonexistent/folder/login.cfg"));
}

TEST(LoginFlow, TheListOpensOnTheLastCharacterInSight) {
    LoginMemory m;
    m.last_character = "Hero 8";
    m.last_world = "Mirelands";
    Screen s(m);
    s.screen.open();
    s.screen.show_characters(login_test::heroes(9));
    EXPECT_EQ(s.screen.selected, 8);
    // Five cards are in view at a time, so the last of nine is brought in sight with rows 4 to 8:
    // 8 - 5 + 1 = 4.
    EXPECT_EQ(s.screen.first_row(), 4);
}

TEST(LoginFlow, ChoosingGoesThroughTheWorldsUnlessLoggingInAtOnce) {
    Screen s;
    s.screen.open();
    s.key("Enter");
    s.screen.show_characters(login_test::heroes(3));
    // The selection starts at 0, so one step down selects "Hero 1".
    s.key("Down");
    s.key("Enter");
    EXPECT_EQ(s.screen.step, Step::WORLDS);
    // The first Enter only opened the worlds page; this one raises the choice and starts the wait.
    s.key("Enter");
    EXPECT_EQ(s.screen.step, Step::WAITING);
    EXPECT_EQ(s.heard.last(), "chosen Hero 1");
    s.screen.fail("The world is full.");  // back to the worlds page with the error
    EXPECT_EQ(s.screen.step, Step::WORLDS);
    EXPECT_EQ(s.screen.error, "The world is full.");
    // Going back from the worlds keeps the selected hero.
    s.key("Escape");
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);
    EXPECT_EQ(s.screen.selected, 1);

    // A screen that logged in by itself skips the worlds page: the choice is raised straight from
    // the list.
    Screen at_once(remembered(true));
    at_once.screen.open();
    at_once.screen.show_characters(login_test::heroes(2));
    at_once.click(LoginPage::card(1), 2);  // a double click chooses and enters
    EXPECT_EQ(at_once.heard.last(), "chosen Hero 1");
    // Cancelling returns to the page the wait began on, here the list. The notification differs
    // from that of a cancelled login, so the owner can tell which of the two to stop.
    at_once.key("Escape");
    EXPECT_EQ(at_once.screen.step, Step::CHARACTERS);
    EXPECT_EQ(at_once.heard.last(), "entering cancelled");
}

TEST(LoginFlow, StatusAndOffersFollowTheList) {
    struct Case {
        int days;
        const char* status;
    };
    const HudTextSection texts = login_test::shared().texts->section("login");
    // The two ends of the day count have texts of their own: 0 days is a free account and 65535
    // means premium without end. A number between them, such as the 30 below, is filled into a
    // text.
    const Case cases[] = {{0, "free_account"}, {65535, "endless_premium"}};
    for (const Case& c : cases) {
        Screen s;
        // The list may be shown without open(), as after a login that the test leaves out.
        s.screen.show_characters(login_test::heroes(1, c.days));
        EXPECT_EQ(s.screen.status(), texts.text(c.status));
    }
    Screen s;
    s.screen.show_characters(login_test::heroes(1, 30));
    EXPECT_EQ(s.screen.status(), texts.fill("premium_account", {30}));

    s.screen.can_sign_up = true;
    s.screen.show_characters(login_test::heroes(0));
    // An empty list has nobody to delete but room for a new hero. Four heroes turn both answers
    // round.
    EXPECT_FALSE(s.screen.offers_delete());
    EXPECT_TRUE(s.screen.offers_new_hero());
    s.key("Enter");  // an empty list: nothing to enter
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);
    s.screen.show_characters(login_test::heroes(4));
    EXPECT_TRUE(s.screen.offers_delete());
    EXPECT_FALSE(s.screen.offers_new_hero());
}

TEST(LoginFlow, SignupAsksOnlyWithSexAndVocationAndKeepsWhatWasTypedOnAFailure) {
    Screen s;
    s.screen.can_sign_up = true;
    s.screen.open();
    s.click(LoginPage::foot_link(LoginPage::FORM_FOOT_TOP));
    ASSERT_EQ(s.screen.step, Step::SIGNUP);
    s.type("a@b.co");
    s.key("Tab");
    s.type("Secret12");
    s.key("Tab");
    s.type("Aldo");
    // Sex and vocation are still unset, so the form shows its error and raises nothing.
    s.key("Enter");
    EXPECT_EQ(s.screen.signup.error,
              login_test::shared().texts->section("login").text("choose_both"));
    EXPECT_TRUE(s.heard.said.empty());
    // Boxes count from 0: sex box 1 is female and class box 2 is sorcerer, the words that the
    // notification carries below.
    s.click_form(SignupForm::sex_box(1));
    s.click_form(SignupForm::class_box(2));
    s.click_form(SignupForm::CREATE);
    EXPECT_EQ(s.heard.last(), "signup a@b.co Secret12 Aldo female sorcerer");
    EXPECT_TRUE(s.screen.signup.busy);
    s.type("x");  // nothing is typed while busy
    EXPECT_EQ(s.screen.signup.character_name.text(), "Aldo");
    // Unlike the login form, a failed signup keeps its fields and choices, so the player mends
    // only what was refused.
    s.screen.fail("That name is taken.");
    EXPECT_FALSE(s.screen.signup.busy);
    EXPECT_EQ(s.screen.signup.error, "That name is taken.");
    EXPECT_EQ(s.screen.signup.vocation, "sorcerer");
    // Enough to ask again, as everything from the first try is still in place.
    s.key("Enter");
    EXPECT_TRUE(s.screen.signup.busy);
    s.key("Escape");  // busy: cancels, stays
    EXPECT_EQ(s.heard.last(), "site cancelled");
    EXPECT_EQ(s.screen.step, Step::SIGNUP);
    // Asked once more, so that the success below answers a request under way.
    s.key("Enter");
    s.screen.account_created();
    // A new account logs in directly: the signup's address and password move to the login form,
    // and a failure would lead back there.
    EXPECT_EQ(s.screen.step, Step::WAITING);
    EXPECT_EQ(s.screen.back_step(), Step::ENTER);
    EXPECT_EQ(s.screen.account.text(), "a@b.co");
    EXPECT_EQ(s.screen.password.text(), "Secret12");
    s.screen.show_characters(login_test::heroes(1));
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);
    EXPECT_EQ(s.screen.memory().account, "");  // the remember box was off
}

TEST(LoginFlow, NewHeroAndDeleteReturnToTheList) {
    Screen s;
    s.screen.can_sign_up = true;
    s.screen.show_characters(login_test::heroes(2));
    // With two heroes listed, slot 2 is the first free place and a click on it opens the form for
    // a new hero.
    s.click(LoginPage::slot(2));
    ASSERT_EQ(s.screen.step, Step::SIGNUP);
    EXPECT_TRUE(s.screen.signup.hero_only);
    s.key("Tab");  // one field only: the focus stays
    EXPECT_EQ(&s.screen.signup.field(), &s.screen.signup.character_name);
    s.type("Bea");
    s.click_form(SignupForm::sex_box(0));
    s.click_form(SignupForm::class_box(0));
    s.click_form(SignupForm::CREATE);  // drawn higher when folded; reaches the button
    EXPECT_EQ(s.heard.last(), "hero Bea male knight");
    s.screen.show_characters(login_test::heroes(3));
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);

    // The foot moves with the length of the list, so the count given here must match the three
    // heroes shown.
    s.click(LoginPage::foot_left_link(LoginPage::list_foot_top(3, true)));
    ASSERT_EQ(s.screen.step, Step::DELETE);
    s.type("hero 0");  // case counts
    s.key("Enter");
    // Still the line from before: the name typed in the wrong case raised no deletion.
    EXPECT_EQ(s.heard.last(), "hero Bea male knight");
    // Mends the name in place: Home and Delete take off the small h, and the H typed next makes it
    // "Hero 0", the selected hero.
    s.key("Home");
    s.key("Delete");
    s.type("H");
    s.click(LoginPage::DELETE_CONFIRM);
    EXPECT_EQ(s.heard.last(), "delete Hero 0");
    EXPECT_TRUE(s.screen.deleting);
    // Cancelling a deletion leaves for the list, whereas a cancelled signup stays on its form.
    s.key("Escape");
    EXPECT_EQ(s.heard.last(), "site cancelled");
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);
}

TEST(LoginFlow, EnteringAgainFindsTheCharacterOrLogs) {
    Screen s;
    s.screen.return_to(login_test::heroes(3));
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);
    engine::LogCapture log;
    // An unknown hero must not start a wait, so the step stays on the list.
    s.screen.enter_with(login_test::hero("Nobody"));
    EXPECT_TRUE(log.has_error_containing("Login screen: Nobody is not on the character list"));
    EXPECT_EQ(s.screen.step, Step::CHARACTERS);
    // Found by its name and raised at once, without a stop at the worlds page.
    s.screen.enter_with(login_test::hero("Hero 2"));
    EXPECT_EQ(s.heard.last(), "chosen Hero 2");
    s.screen.close();
    EXPECT_FALSE(s.screen.visible());
}

}  // namespace
