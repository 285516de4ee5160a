/*
 * Sets up a LoginScreen that a test can drive without a window and whose notifications it can read
 * back as text. The theme, texts and pictures are loaded once for the whole test program, and each
 * Screen borrows them by plain pointer. Input helpers build engine events and hand them to the
 * screen's take(); what the screen raises in answer runs through the Recorder's callbacks into a
 * list of lines that tests compare. The test itself calls open() or show_characters() first, as
 * construction stops at setup, sizing and listening.
 */
#pragma once
// The login screen over the shipped theme, texts and tables, with recorders of its
// notifications and helpers that send it keys, text and clicks as the platform would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/input.h"
#include "engine/key_names.h"
#include "engine/png.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/login/login_screen.h"

namespace login_test {

inline engine::Paths paths() {
    return engine::Paths(GAME_SOURCE_DIR, "/tmp");
}

// Owns what the screens borrow. A pointer stays null when its load fails: Screen expects the theme
// and the texts to be there, but passes a missing picture on as null.
struct Shared {
    std::unique_ptr<Theme> hud;
    std::unique_ptr<Theme> theme;
    std::unique_ptr<HudTexts> texts;
    std::unique_ptr<engine::Texture> background;
    std::unique_ptr<engine::Texture> logo;
};

// Loaded at the first call and kept until the program ends, so the pointers given to any Screen
// outlive it. Tests share these objects and must not change them.
inline Shared& shared() {
    static Shared s = [] {
        Shared made;
        made.hud = FrameTheme::load_from(paths());
        // The login theme is derived from the HUD theme, so it is not tried when that one failed
        // to load.
        if (made.hud) made.theme = FrameTheme::for_login(*made.hud, paths());
        made.texts = HudTexts::load_from(paths());
        engine::PngResult b = engine::Png::load(paths().data("assets/ui/login/background.png"));
        engine::PngResult l = engine::Png::load(paths().data("assets/ui/login/logo.png"));
        if (b.ok()) made.background = engine::Texture::from_image(std::move(b.image));
        if (l.ok()) made.logo = engine::Texture::from_image(std::move(l.image));
        return made;
    }();
    return s;
}

inline CharacterEntry hero(const std::string& name, const std::string& world = "Mirelands",
                           int level = 0, const std::string& vocation = "") {
    CharacterEntry e(name, world, "127.0.0.1", 7172);
    e.level = level;
    e.vocation = vocation;
    return e;
}

// Numbers the names from 0, so a hero's name tells its place in the list: with heroes(9) the last
// is "Hero 8" at index 8. A count of 0 gives an empty list.
inline CharacterList heroes(int count, int premium_days = 0) {
    CharacterList list;
    for (int i = 0; i < count; ++i) list.characters.push_back(hero("Hero " + std::to_string(i)));
    list.premium_days = premium_days;
    return list;
}

// Every notification the screen raised, in order, as one line each.
struct Recorder {
    std::vector<std::string> said;
    engine::ConnectionGroup links;
    // The callbacks keep this recorder's address, so it must stay where it is once it watches a
    // screen.
    void watch(LoginScreen& s) {
        // Arguments are joined by single spaces and empty ones are kept, so a login with two empty
        // fields reads "login" followed by two spaces.
        links.add(s.login_requested.connect([this](const std::string& a, const std::string& p) {
            said.push_back("login " + a + " " + p);
        }));
        links.add(s.login_cancelled.connect([this] { said.push_back("login cancelled"); }));
        links.add(s.character_chosen.connect(
            [this](const CharacterEntry& e) { said.push_back("chosen " + e.name); }));
        links.add(s.entering_cancelled.connect([this] { said.push_back("entering cancelled"); }));
        links.add(s.signup_requested.connect([this](const std::string& e, const std::string& p,
                                                    const std::string& n, const std::string& sex,
                                                    const std::string& v) {
            said.push_back("signup " + e + " " + p + " " + n + " " + sex + " " + v);
        }));
        links.add(s.hero_requested.connect(
            [this](const std::string& n, const std::string& sex, const std::string& v) {
                said.push_back("hero " + n + " " + sex + " " + v);
            }));
        links.add(s.delete_requested.connect(
            [this](const std::string& n) { said.push_back("delete " + n); }));
        links.add(s.site_cancelled.connect([this] { said.push_back("site cancelled"); }));
    }
    // Empty when nothing was raised, since back() may not be called on an empty vector.
    std::string last() const { return said.empty() ? std::string() : said.back(); }
};

// Members are destroyed in reverse order, so the recorder and its connections go before the screen
// whose signals they are tied to. A Screen must not be copied or moved, as its callbacks hold its
// address.
class Screen {
public:
    LoginScreen screen;
    Recorder heard;

    explicit Screen(LoginMemory memory = {}, bool touch = false, int width = 1280, int height = 800,
                    std::string memory_path = {}) {
        Shared& s = shared();
        EXPECT_TRUE(s.theme && s.texts);
        // The layout is chosen before setup() and resize(), so both already work with it.
        screen.touch = touch;
        LoginScreen::Setup setup;
        setup.theme = s.theme.get();
        setup.texts = s.texts->section("login");
        setup.memory = std::move(memory);
        setup.background = s.background.get();
        setup.logo = s.logo.get();
        setup.memory_path = std::move(memory_path);
        setup.worlds_path = paths().data("data/ui/worlds.json");
        setup.vocations_path = paths().data("data/ui/vocations.json");
        setup.data_root = GAME_SOURCE_DIR;
        setup.version = "1.2.3";
        // Reads the member at the time of the paste, so a test can set the clipboard after
        // construction.
        setup.clipboard = [this] { return clipboard; };
        screen.setup(std::move(setup));
        screen.resize(width, height);
        // Connected before the test calls open(), so a login that open() asks for at once is
        // recorded too.
        heard.watch(screen);
    }
    std::string clipboard;

    static engine::InputEvent key_event(const std::string& name, engine::Modifiers mods = {}) {
        engine::InputEvent e;
        e.type = engine::InputType::KEY_DOWN;
        e.key = name;
        e.key_code = engine::KeyNames::code_of(name);
        e.modifiers = mods;
        return e;
    }
    void key(const std::string& name, engine::Modifiers mods = {}) {
        screen.take(key_event(name, mods), false);
    }
    // Sends one event per byte, so the text must be plain ASCII. The unsigned type keeps bytes
    // above 127 from becoming negative code points.
    void type(const std::string& text) {
        for (unsigned char c : text) {
            engine::InputEvent e;
            e.type = engine::InputType::TEXT;
            e.code_point = c;
            screen.take(e, false);
        }
    }
    void press_at(engine::Vec2 screen_point, engine::MouseButton button = engine::MouseButton::LEFT,
                  int clicks = 1) {
        engine::InputEvent e;
        e.type = engine::InputType::MOUSE_DOWN;
        e.button = button;
        e.clicks = clicks;
        e.x = screen_point.x;
        e.y = screen_point.y;
        // The second argument tells whether the left button is held: true for a left press, false
        // for the release and for wheel steps, which arrive as buttons of their own.
        screen.take(e, button == engine::MouseButton::LEFT);
        e.type = engine::InputType::MOUSE_UP;
        screen.take(e, false);
    }
    // A click at the middle of a rectangle of the login page's panel.
    void click(const engine::RectF& panel_rect, int clicks = 1) {
        press_at(
            screen.point_of({panel_rect.x + panel_rect.w / 2, panel_rect.y + panel_rect.h / 2}),
            engine::MouseButton::LEFT, clicks);
    }
    // A click at the middle of a rectangle of the signup form.
    void click_form(const engine::RectF& form_rect) {
        press_at(
            screen.page_point_of({form_rect.x + form_rect.w / 2, form_rect.y + form_rect.h / 2}));
    }
    void wheel(bool up) {
        press_at({10, 10}, up ? engine::MouseButton::WHEEL_UP : engine::MouseButton::WHEEL_DOWN);
    }
};

}  // namespace login_test
