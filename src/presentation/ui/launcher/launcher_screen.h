#pragma once
// The launcher's one page: its own title bar with close and minimise controls, the logo, the
// two tabs, the version, the release notes as cards, the update's status line, count, progress
// bar and hints, and the play button (play, retry or busy). It owns the update and paints what
// it reports, in page units of a 1100 by 620 page scaled to the window's width. All words come
// from the HUD texts' "launcher" section, all looks from the theme through the page ink.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/clock.h"
#include "engine/texture.h"
#include "launcher/launcher_update.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/page_ink.h"

class LauncherScreen {
public:
    enum class Hit { NOTHING, CLOSE, MINIMISE, SITE_TAB, PLAY, TITLE_BAR, FIRST_TAB };

    static constexpr double PAGE_WIDTH = 1100;
    static constexpr double PAGE_HEIGHT = 620;
    // Of the background's overflow, the share cut on the left and at the top.
    static constexpr engine::Vec2 BACKGROUND_FOCUS = {0.7f, 0.45f};
    static constexpr double TITLE_BAR = 36;
    static constexpr double MARGIN = 44;
    static constexpr engine::RectF CLOSE{1058, 4, 36, 28};
    static constexpr engine::RectF MINIMISE{1022, 4, 36, 28};
    static constexpr engine::RectF LOGO{44, 34, 210, 105};
    static constexpr double NAV_LEFT = 290;
    static constexpr double NAV_TOP = 66;
    static constexpr double NAV_GAP = 26;
    static constexpr double VERSION_TOP = 68;
    static constexpr double VERSION_RIGHT = 1056;
    static constexpr double STATUS_TOP = 534;
    static constexpr double STATUS_RIGHT = 808;
    static constexpr engine::RectF BAR{44, 556, 764, 8};
    static constexpr double SUB_TOP = 576;
    static constexpr double SUB_GAP = 16;
    static constexpr engine::RectF PLAY{836, 526, 220, 64};
    static constexpr double NOTES_TOP = 172;
    static constexpr double NOTES_BOTTOM = 500;
    static constexpr double NOTE_WIDTH = 330;
    static constexpr int64_t SPEED_EVERY_MSEC = 1000;
    static constexpr double SPEED_WEIGHT = 0.3;
    static constexpr double BYTES_PER_MB = 1048576;
    static constexpr int SECONDS_IN_MINUTE = 60;

    // What the page asks of the program around it.
    struct Calls {
        std::function<void(int exit_code)> quit;
        std::function<void()> minimise;
        std::function<void(const std::string& url)> open_page;
        std::function<bool(const std::string& path)> start_game;  // false when it failed
    };

    explicit LauncherScreen(engine::Clock& clock = engine::Clock::system());

    LauncherUpdate update;

    void setup(const Theme& theme, HudTextSection texts, std::string home, Calls calls);
    // The logo picture; without one the page draws the game's name on a plate in its place.
    void use_logo(const engine::Texture* logo) { _logo = logo; }
    void use_background(const engine::Texture* background) { _background = background; }
    void paint(engine::CanvasItem& item, double width);  // the whole page, anew
    void frame();  // once a frame: the update's step and the speed measure
    bool needs_paint() const { return _dirty || update.stage() == LauncherUpdate::Stage::FETCHING; }

    Hit hit(engine::Vec2 page_point) const;
    bool press(engine::Vec2 page_point);  // a left press; true when it starts a window drag
    void enter();                         // Enter: as a press of the play button
    bool pointing(engine::Vec2 page_point) const;  // a hand over the live controls

    // --- texts of the status, for the page and its tests
    std::string button_label() const;  // "play", "retry" or "busy"
    std::string count_text() const;
    std::string time_left() const;  // "" while the speed is unknown
    std::string time_left_for(int64_t bytes_left, double speed) const;
    std::string day_text(const std::string& date) const;  // "9 March"
    double shown_speed() const { return _speed; }
    int notes_drawn() const { return _notes_drawn; }

private:
    void on_changed();
    void play();
    std::string version() const;
    std::string megabytes(double bytes) const;
    double paint_notes();
    void paint_status();
    void paint_controls();

    engine::Clock& _clock;
    std::unique_ptr<PageInk> _ink;
    const engine::Texture* _logo = nullptr;
    const engine::Texture* _background = nullptr;  // none: the flat page colour
    HudTextSection _texts;
    std::string _home;
    Calls _calls;
    bool _dirty = true;
    double _speed = 0;
    int64_t _sample_msec = 0;
    int64_t _sample_done = 0;
    int _notes_drawn = 0;
    double _site_tab_left = 0;
    double _site_tab_width = 0;
};
