#pragma once
// The game's own command line (the arguments after "--") read into one record of typed fields
// with one problem text. Reading never fails hard: a bad option leaves its field at its default
// (a bad switch reads as off) and sets `problem`, the last bad option's text standing; the rules
// between options are looked at only when every option read cleanly. The password's value is
// never written into a problem text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted_click.h"

// One aim of --cast-at: a tile offset from the character, or a creature's name.
struct CastAim {
    bool is_tile = false;
    int dx = 0;
    int dy = 0;
    std::string name;  // when not a tile
    bool operator==(const CastAim&) const = default;
};

// One step of --screenshot-on: a logged moment of the run (an index into SHOT_EVENT_NAMES) and
// how many of it, counted from the step before, make the step.
struct ShotStep {
    int event = 0;
    int count = 1;
    bool operator==(const ShotStep&) const = default;
};

struct LaunchOptions {
    static constexpr int64_t DEFAULT_SCREENSHOT_AFTER_MSEC = 3000;
    static constexpr int DEFAULT_FPS_SECONDS = 60;
    static constexpr int MAX_AMBIENT_LIGHT = 100;
    static constexpr std::string_view HOTKEY_PICK_SPELL = "spell";
    static constexpr std::string_view HOTKEY_PICK_ITEM = "item";
    static constexpr int64_t DEFAULT_SCREENSHOT_TEXT_WAIT_MSEC = 250;
    // The most a scripted picture's run moves its clock from one frame to the next: about what
    // a quiet machine's frames take off screen, so a loaded one shows the same moments.
    static constexpr int64_t DEFAULT_FRAME_STEP_MSEC = 50;
    static constexpr int64_t MAX_FRAME_STEP_MSEC = 1000;
    // The names of --weather in the weather kinds' order, and of --graphics in quality order.
    static constexpr std::string_view WEATHER_NAMES[] = {"none", "rain", "snow", "fog"};
    static constexpr std::string_view GRAPHICS_NAMES[] = {"low", "medium", "high"};
    static constexpr std::string_view STANCE_NAMES[] = {"offensive", "balanced", "defensive"};
    // The moments --screenshot-on waits for: the world first drawn, a scripted cast asked, the
    // last key of --type pressed, the character standing on the last --clicks tile, an effect,
    // missile or aura shown (the server's answer), the appearance window asked for, a --clicks
    // click made, a figure's held piece borne to the hand or to its sheathed place, the start of
    // the character's fall, a window the server opens (a trade's as it stands, an NPC's, the
    // bank's), a creature's roll shown, an item the server put on a tile (a drop or a throw
    // answered), the character list shown again after leaving the world (its picture is then
    // the list's, taken once the list is drawn with every hero's figure), a 3D look first shown
    // (counted from its own age 0, whenever the frame that first shows it comes).
    static constexpr std::string_view SHOT_EVENT_NAMES[] = {
        "drawn",   "cast",  "typed", "stood",  "answer", "appearance", "clicked",
        "borne",   "fell",  "opened", "rolled", "placed", "listed",    "look"};
    enum ShotEvent {
        SHOT_DRAWN,
        SHOT_CAST,
        SHOT_TYPED,
        SHOT_STOOD,
        SHOT_ANSWER,
        SHOT_APPEARANCE,
        SHOT_CLICKED,
        SHOT_BORNE,  // a figure's held piece went to the hand or to its sheathed place
        SHOT_FELL,   // the character's fall began
        SHOT_OPENED,
        SHOT_ROLLED,
        SHOT_PLACED,  // an item was put on a tile of the map
        SHOT_LISTED,  // back at the character list after leaving the world
        SHOT_LOOK     // a 3D look first shown, at its age 0
    };

    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    struct TilePoint {
        bool given = false;
        double dx = 0;
        double dy = 0;
    };
    // A drag over the world with the left button: from a tile to another, each in tiles from
    // the character.
    struct TileDrag {
        bool given = false;
        double dx = 0;
        double dy = 0;
        double to_dx = 0;
        double to_dy = 0;
    };
    struct PixelPoint {
        bool given = false;
        int x = 0;
        int y = 0;
    };
    struct Offset {
        int dx = 0;
        int dy = 0;
        bool operator==(const Offset&) const = default;
    };

    std::string problem;  // "" when the command line is usable

    // Logging in.
    std::string account;
    std::string password;
    std::string character;
    // Graphics and window.
    bool lights = true;
    bool cover = true;
    int ambient_light = -1;
    int weather = -1;  // index into WEATHER_NAMES
    int graphics = 3;  // the quality number of GRAPHICS_NAMES (1 low .. 3 high)
    bool vsync = false;
    std::string end_window;
    bool smart_walk = false;
    bool phone = false;
    Size window_size;  // (0, 0): none
    // HUD at start.
    std::string tab;
    std::string spell_group;
    int spell_hover = -1;
    // Scripted play.
    int stance = -1;  // index into STANCE_NAMES
    int follow_attack = -1;
    int attack_players = -1;
    std::string attack;
    std::string ride;
    std::string invite;
    std::string join;
    std::string trade;
    int64_t offer = -1;
    bool accept_trade = false;
    std::string type;
    bool npc_window = false;
    bool map_window = false;
    bool options_window = false;
    bool creature_menu = false;
    bool exit_menu = false;
    std::string hotkey_picker;
    TilePoint point;
    PixelPoint point_px;
    bool click = false;
    bool shift = false;
    std::vector<ScriptedClick> clicks;
    TileDrag drag;
    int64_t logout_after_msec = -1;
    bool signup = false;
    int equip = -1;
    int use = -1;
    Offset use_offset;
    std::string cast;
    int64_t cast_every_msec = -1;
    std::vector<CastAim> cast_at;
    double act_at_unix = -1.0;
    int64_t act_after_msec = -1;
    int zoom_steps = 0;
    // Screenshots and measurement logs.
    std::string screenshot;
    int64_t screenshot_after_msec = DEFAULT_SCREENSHOT_AFTER_MSEC;
    int screenshot_on_text = -1;  // a FloatingText kind
    int64_t screenshot_text_wait_msec = DEFAULT_SCREENSHOT_TEXT_WAIT_MSEC;
    std::vector<ShotStep> screenshot_on;  // the moments waited for, in their order
    int64_t screenshot_on_wait_msec = 0;  // from the last of them to the picture
    std::string dump_layers;
    bool quit_after_screenshot = false;
    std::string fps_log;
    int fps_seconds = DEFAULT_FPS_SECONDS;
    bool mem_log = false;
    bool pass_times = false;  // logs where the frames' drawing goes, pass by pass
    std::string frame_times;
    int64_t frame_step_msec = DEFAULT_FRAME_STEP_MSEC;

    bool account_given = false;
    bool character_given = false;

    static LaunchOptions read(const std::vector<std::string>& arguments);
    bool asks_on_screen() const { return !account_given && !character_given; }
    // A run that takes a scripted picture and measures nothing: off screen its frames step the
    // clock (frame_step_msec at most), so the picture does not hang on the machine's speed.
    // A measuring run keeps the real time: that is what it measures.
    bool steps_frames() const {
        return !screenshot.empty() && fps_log.empty() && frame_times.empty();
    }

    // Value rules shared with the session.
    static bool is_whole(std::string_view text);  // an optional sign and decimal digits
    static bool is_real(std::string_view text);   // the usual decimal forms, no inf or nan
    static std::string percent_decoded(std::string_view text);  // bad escapes stay as written
    static std::string name_list(const std::vector<std::string_view>& names);  // ["a", "b"]
};
