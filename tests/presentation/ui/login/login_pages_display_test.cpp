// Every login page drawn off screen with the shipped theme, texts, tables and pictures,
// compared with its golden picture in golden/ (tolerant: a few pixels may round differently
// on another CPU). GAME_WRITE_GOLDEN=1 writes them anew after a deliberate change of the look.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "../../../engine/display_fixture.h"
#include "engine/log.h"
#include "login_fixture.h"
#include "presentation/ui/login/loading_screen.h"

namespace {

using login_test::Screen;

// Draws each login page from a table of named steps and compares the screenshot with the picture
// of the same name. Every entry gets a fresh Screen, is driven through typed keys, clicks or
// direct calls, and is painted into two canvas items that all pages share. The loading screen
// comes last, on the front item alone. Window, Screens and loading screen take this one size, so a
// change here changes every picture.
constexpr int W = 1024, H = 640;

void expect_like_golden(const engine::Image& image, const std::string& name) {
    test_display::expect_like_golden_at(image, "tests/presentation/ui/login/golden/" + name + ".png");
}

// The third hero is given by name alone, so the list pages also show a card without world, level
// or vocation.
CharacterList detailed() {
    CharacterList list;
    list.characters = {login_test::hero("Tessaly Wren", "Mirelands", 34, "knight"),
                       login_test::hero("Orrin Vale", "Mirelands", 12, "druid"),
                       login_test::hero("Pim Quillby")};
    list.premium_days = 30;
    return list;
}

// `name` is both the trace label and the picture's file name, so renaming an entry means renaming
// its picture. `make` runs on a screen that is already open.
struct Page {
    const char* name;
    bool touch;
    std::function<void(Screen&)> make;
};

TEST(LoginPages, EveryPageLooksLikeItsGoldenPicture) {
    auto display = test_display::open_offscreen(W, H);
    ASSERT_TRUE(display);
    // Collects errors across all pages; the check at the end covers them together.
    engine::LogCapture log;
    const Page pages[] = {
        {"form", false,
         [](Screen& s) {
             s.screen.open();
             s.type("wren@emberfall.test");
             s.key("Tab");
             s.type("moss");
             s.click(LoginPage::REMEMBER_REACH);
         }},
        {"form_error", false,
         [](Screen& s) {
             s.screen.open();
             s.key("Enter");
             s.screen.fail(
                 "The account or password is not right. Check them and try again, "
                 "or make a new account if you have none yet.");
         }},
        {"heroes", false,
         [](Screen& s) {
             s.screen.show_characters(detailed());
             s.screen.select(1);
             s.screen.motd = "The bridges to Saltreach are mended.\nMind the bog toads.";
         }},
        {"worlds", false,
         [](Screen& s) {
             s.screen.show_characters(detailed());
             s.key("Enter");
         }},
        {"delete", false,
         [](Screen& s) {
             s.screen.show_characters(detailed());
             s.screen.open_delete();
             // Enter is not pressed, so the picture shows the filled-in confirmation.
             s.type("Tessaly Wren");
         }},
        {"signup", false,
         [](Screen& s) {
             s.screen.open_signup();
             s.type("wren@emberfall.test");
             s.key("Tab");
             s.type("Lantern7moss");
             s.key("Tab");
             s.type("Aldo");
             s.click_form(SignupForm::sex_box(0));
             s.click_form(SignupForm::class_box(3));
         }},
        {"new_hero", false,
         [](Screen& s) {
             s.screen.show_characters(detailed());
             // Slots count from 0: three heroes fill 0 to 2, so slot 3 is the free one that starts
             // a new character.
             s.click(LoginPage::slot(3));
             s.key("Enter");  // no choices yet: the hint shows
         }},
        {"opening", true, [](Screen& s) { s.screen.open(); }},
    };
    engine::CanvasItem& back = display->canvas().root().add_child(0);
    engine::CanvasItem& page = display->canvas().root().add_child(1);
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        // A new Screen per entry keeps typed text, selection and errors from reaching the next
        // picture.
        Screen s({}, p.touch, W, H);
        s.screen.can_sign_up = true;
        s.screen.open();  // the session opens the screen before anything else
        p.make(s);
        s.screen.paint(back, page);
        expect_like_golden(display->screenshot(), p.name);
    }
    // The last entry's drawing is still on both items, and the loading screen is handed only
    // `page`, so `back` must be emptied here or it could show in the picture.
    back.clear();
    page.clear();
    LoadingScreen loading;
    loading.setup(login_test::shared().logo.get());
    loading.show_progress(0.5, 0.7);
    loading.frame(1.0, page, W, H);
    expect_like_golden(display->screenshot(), "loading");
    page.clear();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
