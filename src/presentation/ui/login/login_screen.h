#pragma once
// The full-window screen before the world: the phone layout's opening page, the login form,
// the wait, the character list, the worlds page, the signup and new-character form and the
// delete page. It talks to no server: every request leaves as a notification, every answer
// comes back as a call, and until an answer or a cancel it stays waiting. It also turns the
// keys, clicks, wheel turns and drags that reach it into those steps, fits its pages to any
// window and paints them. Main thread only.
//
// Sections: set-up and the owner's calls · the flow · input · fitting and painting

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/character_list.h"
#include "platform/login_memory.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/login/login_page.h"
#include "presentation/ui/login/signup_page.h"
#include "presentation/ui/login_field.h"
#include "presentation/ui/signup_form.h"

class LoginScreen {
public:
    enum class Step { OPENING, ENTER, WAITING, CHARACTERS, WORLDS, SIGNUP, DELETE };

    static constexpr engine::Vec2 BACKGROUND_FOCUS = {0.5f, 0.55f};
    static constexpr int64_t BLINK_MSEC = 600;
    static constexpr int ENDLESS_PREMIUM = 65535;
    static constexpr int HEROES_IN_SIGHT = LoginPage::HEROES_IN_SIGHT;
    // The desktop layout's page scale is at most the fit of this least screen into the
    // window (and never above 1), so every page fits from the smallest window up.
    static constexpr engine::Vec2 LEAST_SCREEN = {1024, 760};

    // What the screen is given once.
    struct Setup {
        const Theme* theme = nullptr;  // the login theme
        HudTextSection texts;          // the "login" section
        // The HUD's interface scale for a window size in px; none: the fit of LEAST_SCREEN.
        std::function<double(int width, int height)> scale_for;
        const engine::Texture* background = nullptr;
        const engine::Texture* logo = nullptr;
        LoginPage::Figure figure;
        LoginMemory memory;
        std::string memory_path;  // login.cfg in the user data folder
        std::string worlds_path;
        std::string vocations_path;
        std::string data_root;  // where the vocation pictures' paths start
        std::string version;    // the application's version
        std::function<std::string()> clipboard;
        // The platform's virtual keyboard: shown with the field's text (a password keyboard
        // when hidden) or hidden; none on a desktop.
        std::function<void(bool shown, const std::string& text, bool password)> virtual_keyboard;
    };

    Step step = Step::ENTER;
    LoginField account;
    LoginField password{true};
    bool remember = false;
    bool auto_login = false;
    std::optional<CharacterList> characters;
    int selected = 0;
    std::string error;
    bool touch = false;                  // the phone layout; set before setup
    LoginField* keyboard_for = nullptr;  // the field the touch keyboard types into
    bool can_sign_up = false;            // an accounts site exists
    SignupForm signup;
    LoginField doomed;
    bool deleting = false;
    std::string motd;  // the login server's message of the day, shown beside the list

    // --- notifications
    engine::Signal<const std::string&, const std::string&> login_requested;  // account, password
    engine::Signal<> login_cancelled;
    engine::Signal<const CharacterEntry&> character_chosen;
    engine::Signal<> entering_cancelled;
    // e-mail, password, character name, sex, vocation
    engine::Signal<const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&>
        signup_requested;
    engine::Signal<const std::string&, const std::string&, const std::string&> hero_requested;
    engine::Signal<const std::string&> delete_requested;
    engine::Signal<> site_cancelled;

    LoginScreen() = default;
    LoginScreen(const LoginScreen&) = delete;
    LoginScreen& operator=(const LoginScreen&) = delete;

    // --- set-up and the owner's calls
    void setup(Setup setup);
    void open();
    void return_to(const CharacterList& list);
    void enter_with(const CharacterEntry& entry);
    void show_characters(const CharacterList& list);
    void fail(const std::string& text);
    void account_created();
    void close();
    void open_signup();
    void open_new_hero();
    void open_delete();
    bool offers_delete() const;
    bool offers_new_hero() const;
    std::string status() const;
    bool visible() const { return _visible; }
    const LoginMemory& memory() const { return _memory; }
    void details_changed() { _dirty = true; }  // the list's details arrived later

    // --- the flow (what keys and clicks start)
    void request_login();
    void choose();
    void enter_world();
    void cancel_wait();
    void request_signup();
    void cancel_signup();
    void leave_signup();
    void request_delete();
    void leave_delete();
    void leave_list();
    void show_heroes();
    void select(int row);
    void scroll(int rows);
    void drag(double page_units);
    int first_row() const { return _first_row; }
    double dragged() const { return _dragged; }
    Step back_step() const { return _back; }
    LoginField& focused() { return *_field; }
    bool caret_shown() const { return _caret_shown; }
    bool blinking() const { return _blinking; }

    // --- input
    // Every event that reaches the screen is handled; `left_held` is whether the left button
    // is down now (a list drag goes on only while it is).
    bool take(const engine::InputEvent& event, bool left_held);
    void focus_changed(bool focused);  // a lost focus cancels a drag under way
    bool dragging() const { return _dragging; }
    void keyboard_opened(int height_px);

    // --- fitting and painting
    void resize(int width, int height);
    void frame(int64_t now_msec);  // the caret blink
    bool needs_paint() const { return _dirty; }
    void paint(engine::CanvasItem& background, engine::CanvasItem& page);
    engine::Vec2 point_of(engine::Vec2 panel_point) const;      // login page's panel units
    engine::Vec2 page_point_of(engine::Vec2 form_point) const;  // signup form units
    engine::Vec2 screen_size() const { return {float(_width), float(_height)}; }
    LoginPage* page() { return _page.get(); }
    SignupPage* signup_page() { return _signup_page.get(); }
    int rows_in_sight() const;
    int keyboard_height() const { return _keyboard_height; }

private:
    void show(Step next);
    void fill_from_memory();
    void list(const CharacterList& list);
    void remember_login();
    void save_memory();
    void show_caret();
    void open_keyboard();
    void close_keyboard();
    void fit();
    void bring_into_sight();
    std::optional<int> row_at(engine::Vec2 local) const;
    void take_key(const engine::InputEvent& key);
    void type_into(LoginField& field, const engine::InputEvent& event);
    void click(engine::Vec2 screen_point, bool double_click);
    void click_signup(engine::Vec2 local);
    void click_page(engine::Vec2 local, bool double_click);
    Step first_step() const { return touch ? Step::OPENING : Step::ENTER; }
    Step shown_step() const { return step == Step::WAITING ? _back : step; }
    engine::Vec2 panel_size() const;
    const CharacterEntry* chosen_entry() const;
    std::string clipboard() const;

    Setup _setup;
    LoginMemory _memory;
    std::unique_ptr<LoginPage> _page;
    std::unique_ptr<SignupPage> _signup_page;
    LoginField* _field = &account;
    Step _back = Step::ENTER;
    int _first_row = 0;
    double _dragged = 0;
    bool _dragging = false;
    int _keyboard_height = 0;
    bool _visible = false;
    bool _blinking = false;
    bool _blink_restart = false;
    int64_t _blink_since = 0;
    bool _caret_shown = true;
    bool _dirty = true;
    int _width = 0, _height = 0;
};
