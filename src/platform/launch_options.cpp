/*
 * Turns the command line into one LaunchOptions record. read() splits an argument at its first =,
 * finds the name in the OPTIONS table and, by the row's shape, stores the text, stores it
 * percent-decoded, sets a flag or calls the row's own reader. Readers give back "" or a message,
 * and reading goes on after a fault to the last argument. Only when no argument was at fault does
 * rule_problem check how the options fit together. The outcome is one text in `problem`, empty
 * when nothing was found.
 */
#include "platform/launch_options.h"

#include <charconv>
#include <cstdlib>

#include "engine/text.h"
#include "model/kinds.h"

// Sections: value readers, the option table, the rules between options, read().

namespace {

using engine::Text;

// ---- value readers ----

bool whole_in(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
    // The form is checked first because from_chars would stop quietly at the first odd character.
    // It also refuses a leading +, so that sign is dropped below; after this it can fail only on a
    // number too big for 64 bits. `out` is written on success alone, so callers can set their
    // fallback beforehand.
    if (!LaunchOptions::is_whole(text)) return false;
    if (text[0] == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;  // out of range
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// `lo` and `hi` have to lie within int, or the cast would change the value.
bool int_in(std::string_view text, int64_t lo, int64_t hi, int& out) {
    int64_t value = 0;
    if (!whole_in(text, lo, hi, value)) return false;
    out = int(value);
    return true;
}

bool real_of(std::string_view text, double& out) {
    // strtod by itself would also take "inf", "nan", hex numbers and leading spaces; is_real
    // refuses those. The copy supplies the closing zero that strtod needs and a string_view does
    // not promise.
    if (!LaunchOptions::is_real(text)) return false;
    const std::string copy(text);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
}

// Splits at every `sep`; "a,,b" gives three parts.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        // What follows the last separator is a part even when it is empty: "" gives one empty part
        // and "a;" gives two. So an empty value still reaches the callers' loops and is refused
        // there.
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

int index_of(std::string_view value, const std::string_view* names, int count, bool any_case) {
    // Only the searched value is lowered, so a list used with any_case has to be in lower case
    // itself. The index found is what --weather and --stance store, so the order of their names
    // carries meaning.
    const std::string wanted = any_case ? Text::lower(value) : std::string(value);
    for (int i = 0; i < count; i++) {
        if (names[i] == wanted) return i;
    }
    return -1;
}

std::string names_of(const std::string_view* names, int count) {
    return LaunchOptions::name_list(std::vector<std::string_view>(names, names + count));
}

std::string switch_problem(std::string_view name, std::string_view value) {
    return Text::format("%s takes on or off, not '%s'", name, value);
}

// A switch: "on" or "off"; anything else reads as off and is a problem.
std::string read_switch(std::string_view name, std::string_view value, bool& out) {
    out = value == "on";
    if (value == "on" || value == "off") return "";
    return switch_problem(name, value);
}

std::string read_switch_number(std::string_view name, std::string_view value, int& out) {
    bool on = false;
    std::string problem = read_switch(name, value, on);
    out = on ? 1 : 0;
    return problem;
}

std::string read_clicks(std::string_view value, std::vector<ScriptedClick>& out) {
    out.clear();
    // Starting at -1 lets a first click at 0 ms through. Equal times are in order and only a step
    // back is refused: 0, 500, 500 passes, 500, 400 does not.
    int64_t last = -1;
    for (std::string_view entry : split(value, ';')) {
        const std::vector<std::string_view> parts = split(entry, ',');
        ScriptedClick click;
        // The count of parts is tested first because the tests after it index into them.
        const bool ok = parts.size() == 4 && (parts[0] == "left" || parts[0] == "right") &&
                        real_of(parts[1], click.tile_x) && real_of(parts[2], click.tile_y) &&
                        whole_in(parts[3], 0, INT64_MAX, click.msec);
        if (!ok) {
            // One faulty click drops those read before it, so a script is kept whole or not at
            // all.
            out.clear();
            return Text::format("--clicks takes <left|right>,<dx>,<dy>,<msec> clicks, not '%s'",
                                entry);
        }
        click.button =
            parts[0] == "right" ? ScriptedClick::Button::RIGHT : ScriptedClick::Button::LEFT;
        if (click.msec < last) {
            out.clear();
            return Text::format("--clicks go in the order they are made, not '%s'", value);
        }
        last = click.msec;
        out.push_back(click);
    }
    return "";
}

std::string read_cast_at(std::string_view value, std::vector<CastAim>& out) {
    for (std::string_view aim_text : split(value, ';')) {
        if (aim_text.empty()) {
            return "--cast-at takes tiles from the character, <dx>,<dy>, or creatures' names, "
                   "apart by ;";
        }
        CastAim aim;
        const std::vector<std::string_view> parts = split(aim_text, ',');
        if (parts.size() == 2 && int_in(parts[0], INT32_MIN, INT32_MAX, aim.dx) &&
            int_in(parts[1], INT32_MIN, INT32_MAX, aim.dy)) {
            aim.is_tile = true;
        } else {
            // Whatever is not two whole numbers is a name. "3,-2" is a tile, but with "3,x" the 3
            // is already in aim.dx when the second part fails, so the aim is made afresh before
            // the name goes in.
            aim = CastAim();
            aim.name = LaunchOptions::percent_decoded(aim_text);
        }
        out.push_back(aim);
    }
    return "";
}

// "<event>[:<count>]" steps apart by commas, e.g. "cast:10,answer".
std::string read_screenshot_on(std::string_view value, std::vector<ShotStep>& out) {
    out.clear();
    // Built before the loop because an unknown event and a wrong count give the same message,
    // which quotes the whole value and not just the step.
    const std::string problem = Text::format(
        "--screenshot-on takes moments of %s, each with an optional :<count>, apart by commas, not "
        "'%s'",
        LaunchOptions::name_list(
            std::vector<std::string_view>(std::begin(LaunchOptions::SHOT_EVENT_NAMES),
                                          std::end(LaunchOptions::SHOT_EVENT_NAMES))),
        value);
    for (std::string_view step_text : split(value, ',')) {
        // Without a colon the name is the whole step and the count keeps the default of ShotStep.
        // In "cast:10,answer" the first step gets 10 and the second that default. "cast:" and
        // "cast:0" are refused, since a written count must be at least 1.
        const size_t colon = step_text.find(':');
        const std::string_view name = step_text.substr(0, colon);
        ShotStep step;
        step.event = -1;
        for (size_t i = 0; i < std::size(LaunchOptions::SHOT_EVENT_NAMES); i++) {
            if (LaunchOptions::SHOT_EVENT_NAMES[i] == name) step.event = int(i);
        }
        if (step.event < 0 || (colon != std::string_view::npos &&
                               !int_in(step_text.substr(colon + 1), 1, INT32_MAX, step.count))) {
            out.clear();
            return problem;
        }
        out.push_back(step);
    }
    return "";
}

// ---- the option table ----

enum class Shape { TEXT, DECODED, FLAG, OTHER };

// One row of the table. `shape` decides which of the three pointers read() follows, so that one
// must be set; the others may stay null.
struct Option {
    std::string_view name;
    Shape shape;
    std::string LaunchOptions::*text = nullptr;  // TEXT and DECODED
    bool LaunchOptions::*flag = nullptr;         // FLAG
    // OTHER: reads the value into the record; gives the problem or "".
    std::string (*read)(LaunchOptions&, std::string_view name, std::string_view value) = nullptr;
};

using L = LaunchOptions;

std::string bad(std::string_view templ, std::string_view value) {
    return Text::format(templ, value);
}

// Names are matched whole, so --point does not catch --point-px and the rows may stand in any
// order. The lambdas capture nothing, which is what lets them be stored as plain function
// pointers. Where a reader resets its field before parsing, a repeated option with a faulty value
// does not keep the earlier good one.
const Option OPTIONS[] = {
    {"--account", Shape::TEXT, &L::account},
    {"--password", Shape::TEXT, &L::password},
    {"--character", Shape::DECODED, &L::character},
    {"--lights", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view n, std::string_view v) { return read_switch(n, v, o.lights); }},
    {"--cover", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view n, std::string_view v) { return read_switch(n, v, o.cover); }},
    {"--ambient-light", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         // int_in leaves the field alone on failure, so the -1 set here is what a faulty percent
         // leaves behind. Other numeric options below work the same way with their own fallbacks.
         o.ambient_light = -1;
         if (int_in(v, 0, L::MAX_AMBIENT_LIGHT, o.ambient_light)) return "";
         return Text::format("--ambient-light takes a percent from 0 to %d, not '%s'",
                             L::MAX_AMBIENT_LIGHT, v);
     }},
    {"--weather", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.weather = index_of(v, L::WEATHER_NAMES, 4, false);
         if (o.weather >= 0) return "";
         return Text::format("--weather takes %s, not '%s'", names_of(L::WEATHER_NAMES, 4), v);
     }},
    {"--graphics", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         const int index = index_of(v, L::GRAPHICS_NAMES, 3, false);
         if (index >= 0) {
             // Presets count from 1 and the list of names from 0. A name that is not in the list
             // falls back to preset 3.
             o.graphics = index + 1;
             return "";
         }
         o.graphics = 3;
         return Text::format("--graphics takes %s, not '%s'", names_of(L::GRAPHICS_NAMES, 3), v);
     }},
    {"--vsync", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view n, std::string_view v) { return read_switch(n, v, o.vsync); }},
    {"--end-window", Shape::TEXT, &L::end_window},
    {"--smart-walk", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view n, std::string_view v) { return read_switch(n, v, o.smart_walk); }},
    {"--phone", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view n, std::string_view v) { return read_switch(n, v, o.phone); }},
    {"--window-size", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         // Both sides must be whole numbers of at least 1: "800x600" is taken, "800x" and "0x600"
         // are not. Parsing goes into a local, so a good width with a faulty height does not reach
         // the record.
         const std::vector<std::string_view> parts = split(v, 'x');
         L::Size size;
         if (parts.size() == 2 && int_in(parts[0], 1, INT32_MAX, size.width) &&
             int_in(parts[1], 1, INT32_MAX, size.height)) {
             o.window_size = size;
             return "";
         }
         o.window_size = L::Size();
         return bad("--window-size takes <width>x<height>, not '%s'", v);
     }},
    {"--tab", Shape::TEXT, &L::tab},
    {"--spell-group", Shape::TEXT, &L::spell_group},
    {"--spell-hover", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.spell_hover = -1;
         if (int_in(v, 0, INT32_MAX, o.spell_hover)) return "";
         return bad("--spell-hover takes a cell of the grid, not '%s'", v);
     }},
    {"--stance", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         // The one list searched in any case: "Balanced" is looked up as "balanced".
         o.stance = index_of(v, L::STANCE_NAMES, 3, true);
         if (o.stance >= 0) return "";
         return bad("--stance takes offensive, balanced or defensive, not '%s'", v);
     }},
    {"--follow-attack", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view n, std::string_view v) {
         return read_switch_number(n, v, o.follow_attack);
     }},
    {"--attack-players", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view n, std::string_view v) {
         return read_switch_number(n, v, o.attack_players);
     }},
    {"--attack", Shape::TEXT, &L::attack},
    {"--ride", Shape::DECODED, &L::ride},
    {"--invite", Shape::DECODED, &L::invite},
    {"--join", Shape::DECODED, &L::join},
    {"--trade", Shape::DECODED, &L::trade},
    {"--offer", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         // Taken without a check: what is not a number offers nothing.
         o.offer = -1;
         // The result can be dropped because whole_in writes only on success: "abc" leaves the -1
         // in place.
         whole_in(v, INT64_MIN, INT64_MAX, o.offer);
         return "";
     }},
    {"--accept-trade", Shape::FLAG, nullptr, &L::accept_trade},
    {"--type", Shape::DECODED, &L::type},
    {"--npc-window", Shape::FLAG, nullptr, &L::npc_window},
    {"--map-window", Shape::FLAG, nullptr, &L::map_window},
    {"--options-window", Shape::FLAG, nullptr, &L::options_window},
    {"--creature-menu", Shape::FLAG, nullptr, &L::creature_menu},
    {"--exit-menu", Shape::FLAG, nullptr, &L::exit_menu},
    {"--hotkey-picker", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         if (v == L::HOTKEY_PICK_SPELL || v == L::HOTKEY_PICK_ITEM) {
             o.hotkey_picker = std::string(v);
             return "";
         }
         o.hotkey_picker.clear();
         return Text::format("--hotkey-picker takes %s or %s, not '%s'", L::HOTKEY_PICK_SPELL,
                             L::HOTKEY_PICK_ITEM, v);
     }},
    {"--point", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         const std::vector<std::string_view> parts = split(v, ',');
         L::TilePoint point;
         if (parts.size() == 2 && real_of(parts[0], point.dx) && real_of(parts[1], point.dy)) {
             // `given` tells the tile 0,0 from no point at all; rule_problem tests it and not the
             // coordinates.
             point.given = true;
             o.point = point;
             return "";
         }
         o.point = L::TilePoint();
         return bad("--point takes tiles from the character, <dx>,<dy>, not '%s'", v);
     }},
    {"--point-px", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         const std::vector<std::string_view> parts = split(v, ',');
         L::PixelPoint point;
         if (parts.size() == 2 && int_in(parts[0], INT32_MIN, INT32_MAX, point.x) &&
             int_in(parts[1], INT32_MIN, INT32_MAX, point.y)) {
             point.given = true;
             o.point_px = point;
             return "";
         }
         o.point_px = L::PixelPoint();
         return bad("--point-px takes a px of the window, <x>,<y>, not '%s'", v);
     }},
    {"--drag", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         const std::vector<std::string_view> parts = split(v, ',');
         L::TileDrag drag;
         if (parts.size() == 4 && real_of(parts[0], drag.dx) && real_of(parts[1], drag.dy) &&
             real_of(parts[2], drag.to_dx) && real_of(parts[3], drag.to_dy)) {
             drag.given = true;
             o.drag = drag;
             return "";
         }
         o.drag = L::TileDrag();
         return bad(
             "--drag takes two tiles from the character, <dx>,<dy>,<to_dx>,<to_dy>, "
             "not '%s'",
             v);
     }},
    {"--click", Shape::FLAG, nullptr, &L::click},
    {"--shift", Shape::FLAG, nullptr, &L::shift},
    {"--clicks", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) { return read_clicks(v, o.clicks); }},
    {"--logout-after", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         // A delay of 0 is a valid request, so the fallback has to be a negative number.
         o.logout_after_msec = -1;
         if (whole_in(v, 0, INT64_MAX, o.logout_after_msec)) return "";
         return bad("--logout-after takes milliseconds, not '%s'", v);
     }},
    {"--signup", Shape::FLAG, nullptr, &L::signup},
    {"--equip", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.equip = -1;
         if (int_in(v, 1, INT32_MAX, o.equip)) return "";
         return bad("--equip takes an item id, not '%s'", v);
     }},
    {"--use", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         const std::vector<std::string_view> parts = split(v, ',');
         // The id and the offset reach the record together or not at all. With "5,1,x" the 5 and
         // the 1 parse but stay in these locals, and the record gets -1 and a fresh offset.
         int id = 0;
         L::Offset offset;
         if (parts.size() == 3 && int_in(parts[0], 1, INT32_MAX, id) &&
             int_in(parts[1], INT32_MIN, INT32_MAX, offset.dx) &&
             int_in(parts[2], INT32_MIN, INT32_MAX, offset.dy)) {
             o.use = id;
             o.use_offset = offset;
             return "";
         }
         o.use = -1;
         o.use_offset = L::Offset();
         return bad("--use takes an item id and a tile from the character, not '%s'", v);
     }},
    {"--cast", Shape::DECODED, &L::cast},
    {"--cast-every", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.cast_every_msec = -1;
         // The least interval is 1 ms, because rule_problem takes 0 or less as no repeat.
         if (whole_in(v, 1, INT64_MAX, o.cast_every_msec)) return "";
         return bad("--cast-every takes milliseconds, not '%s'", v);
     }},
    {"--cast-at", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) { return read_cast_at(v, o.cast_at); }},
    {"--act-at", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         double unix_sec = 0;
         // The time must be above 0, because rule_problem reads act_at_unix > 0 as the sign that
         // it was given.
         if (real_of(v, unix_sec) && unix_sec > 0) {
             o.act_at_unix = unix_sec;
             return "";
         }
         o.act_at_unix = -1.0;
         return bad("--act-at takes a Unix time in seconds, not '%s'", v);
     }},
    {"--act-after", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.act_after_msec = -1;
         if (whole_in(v, 0, INT64_MAX, o.act_after_msec)) return "";
         return bad("--act-after takes milliseconds, not '%s'", v);
     }},
    {"--zoom", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.zoom_steps = 0;
         if (int_in(v, 0, INT32_MAX, o.zoom_steps)) return "";
         return bad("--zoom takes a count of steps, not '%s'", v);
     }},
    {"--screenshot", Shape::TEXT, &L::screenshot},
    {"--screenshot-after", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.screenshot_after_msec = L::DEFAULT_SCREENSHOT_AFTER_MSEC;
         // The whole 64-bit range passes, negative numbers too, unlike the two other screenshot
         // waits, which start at 0.
         if (whole_in(v, INT64_MIN, INT64_MAX, o.screenshot_after_msec)) return "";
         return bad("--screenshot-after takes milliseconds, not '%s'", v);
     }},
    {"--screenshot-on-text", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.screenshot_on_text = FloatingText::kind_named(v);
         // A negative answer from kind_named is taken as an unknown kind.
         if (o.screenshot_on_text >= 0) return "";
         return bad("--screenshot-on-text takes a kind of text (physical, experience...), not '%s'",
                    v);
     }},
    {"--screenshot-text-wait", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.screenshot_text_wait_msec = L::DEFAULT_SCREENSHOT_TEXT_WAIT_MSEC;
         if (whole_in(v, 0, INT64_MAX, o.screenshot_text_wait_msec)) return "";
         return bad("--screenshot-text-wait takes milliseconds, not '%s'", v);
     }},
    {"--screenshot-on", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) {
         return read_screenshot_on(v, o.screenshot_on);
     }},
    {"--screenshot-on-wait", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.screenshot_on_wait_msec = 0;
         if (whole_in(v, 0, INT64_MAX, o.screenshot_on_wait_msec)) return "";
         return bad("--screenshot-on-wait takes milliseconds, not '%s'", v);
     }},
    {"--dump-layers", Shape::TEXT, &L::dump_layers},
    {"--quit-after-screenshot", Shape::FLAG, nullptr, &L::quit_after_screenshot},
    {"--fps-log", Shape::TEXT, &L::fps_log},
    {"--fps-seconds", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.fps_seconds = L::DEFAULT_FPS_SECONDS;
         if (int_in(v, 1, INT32_MAX, o.fps_seconds)) return "";
         return bad("--fps-seconds takes a number of seconds, not '%s'", v);
     }},
    {"--mem-log", Shape::FLAG, nullptr, &L::mem_log},
    {"--pass-times", Shape::FLAG, nullptr, &L::pass_times},
    {"--frame-times", Shape::TEXT, &L::frame_times},
    {"--frame-step-msec", Shape::OTHER, nullptr, nullptr,
     [](L& o, std::string_view, std::string_view v) -> std::string {
         o.frame_step_msec = L::DEFAULT_FRAME_STEP_MSEC;
         // The message below spells out the upper limit as 1000, so it has to change together with
         // MAX_FRAME_STEP_MSEC.
         if (whole_in(v, 1, L::MAX_FRAME_STEP_MSEC, o.frame_step_msec)) return "";
         return bad("--frame-step-msec takes milliseconds from 1 to 1000, not '%s'", v);
     }},
};

// An unknown argument is echoed whole, unless its name looks like a password's (a mistyped
// --password must not put the secret into the error log).
std::string unknown_argument(std::string_view argument, std::string_view name) {
    const std::string lower = Text::lower(name);
    const bool secret =
        lower.find("pas") != std::string::npos || lower.find("pw") != std::string::npos;
    // The lengths differ only if the argument has a =, so only then is there a value to leave out.
    // "--pasword=abc" is reported as "--pasword=..."; short fragments are searched for so that
    // names with a letter missing match too.
    if (secret && name.size() < argument.size()) {
        return Text::format("unknown argument %s=...", name);
    }
    return Text::format("unknown argument %s", argument);
}

// ---- the rules between options ----

std::string rule_problem(const LaunchOptions& o) {
    // The actions that --act-at and --act-after can hold back. The rules below return at the first
    // one broken, so their order decides which message shows when several are.
    const bool scripted = o.use > 0 || !o.cast.empty() || !o.attack.empty();
    // Given means that the name stood on the command line, even with nothing after it:
    // "--account=" together with "--character=" passes this rule.
    if (o.account_given != o.character_given) {
        return "--account and --character go together (without both, the login screen asks)";
    }
    if (o.point.given && o.point_px.given) {
        return "--point and --point-px go apart (one place for the mouse)";
    }
    if (o.click && !o.point.given && !o.point_px.given) {
        return "--click needs --point or --point-px (where it clicks)";
    }
    if (!o.clicks.empty() && (o.point.given || o.point_px.given)) {
        return "--clicks and --point go apart (one script for the mouse)";
    }
    if (o.drag.given && (o.point.given || o.point_px.given || !o.clicks.empty())) {
        return "--drag goes apart from --point and --clicks (one script for the mouse)";
    }
    if (o.shift && !o.click) return "--shift needs --click (what it is held through)";
    if (o.act_at_unix > 0 && !scripted) {
        return "--act-at needs --use, --cast or --attack (what waits for it)";
    }
    // 0 counts as given here, while --act-at needs more than 0.
    if (o.act_after_msec >= 0 && !scripted) {
        return "--act-after needs --use, --cast or --attack (what waits for it)";
    }
    if ((o.cast_every_msec > 0 || !o.cast_at.empty()) && o.cast.empty()) {
        return "--cast-every and --cast-at need --cast (the spell)";
    }
    if (o.cast_at.size() > 1 && o.cast_every_msec <= 0) {
        return "several --cast-at aims need --cast-every (when each is cast)";
    }
    // Both flags are equal by now, since the first rule returns when they differ.
    if (o.signup && (o.account_given || o.character_given)) {
        return "--signup needs the login screen (no --account)";
    }
    return "";
}

}  // namespace

// ---- read() and the shared value rules ----

LaunchOptions LaunchOptions::read(const std::vector<std::string>& arguments) {
    LaunchOptions o;
    for (const std::string& argument : arguments) {
        // Only the first = parts name from value, so a value may hold more of them: "--type=a=b"
        // gives "a=b". Without a = the value is empty, which a switch reports as a problem and a
        // text option simply stores.
        const size_t eq = argument.find('=');
        const std::string_view whole = argument;
        const std::string_view name = whole.substr(0, eq);
        const std::string_view value =
            eq == std::string::npos ? std::string_view() : whole.substr(eq + 1);
        const Option* option = nullptr;
        for (const Option& candidate : OPTIONS) {
            if (candidate.name == name) option = &candidate;
        }
        if (!option) {
            o.problem = unknown_argument(whole, name);
            continue;
        }
        if (name == "--account") o.account_given = true;
        if (name == "--character") o.character_given = true;
        std::string problem;
        switch (option->shape) {
            case Shape::TEXT:
                // Follows the row's member pointer into this record; a repeated option overwrites
                // the text of the one before.
                o.*(option->text) = std::string(value);
                break;
            case Shape::DECODED:
                o.*(option->text) = percent_decoded(value);
                break;
            case Shape::FLAG:
                // Presence alone turns a flag on: the value is not looked at.
                o.*(option->flag) = true;
                break;
            case Shape::OTHER:
                problem = option->read(o, name, value);
                break;
        }
        // A later fault replaces an earlier one, so the last of several is reported. A good option
        // after a faulty one leaves the message standing.
        if (!problem.empty()) o.problem = problem;
    }
    // The rules run only when each argument was read well. Otherwise a --point reset by a faulty
    // value would also break the rule for --click, and that message would hide the real cause.
    if (o.problem.empty()) o.problem = rule_problem(o);
    return o;
}

// At most one sign, then at least one digit and nothing else: "+5" and "-0" pass, while "", "-"
// and "--5" do not. The size of the number is not judged here; whole_in does that.
bool LaunchOptions::is_whole(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Digits before and after the point are counted together, so "5." and ".5" pass and "." does not.
bool LaunchOptions::is_real(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, digits++;
    if (i < text.size() && text[i] == '.') {
        i++;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, digits++;
    }
    if (digits == 0) return false;
    // An exponent needs digits of its own: "1e3" and "1e-3" pass, "1e" does not.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
        size_t exponent = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, exponent++;
        if (exponent == 0) return false;
    }
    // Anything left over, such as a space or a unit, refuses the text.
    return i == text.size();
}

std::string LaunchOptions::percent_decoded(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        // Both characters after the % must exist and be hex digits, or the % is kept as it stands:
        // "100%" and "%zz" come through unchanged, while "a%20b" becomes "a b" (2 * 16 + 0 = 32, a
        // space). A + stays a +. Each escape gives one byte, so a letter of several UTF-8 bytes
        // takes several escapes.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out.push_back(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            // Steps over the two digits, and the loop's own step over the %. What was decoded is
            // not decoded again: "%2541" gives "%41".
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Shared by the messages that list the allowed names; an empty list gives "[]".
std::string LaunchOptions::name_list(const std::vector<std::string_view>& names) {
    std::string out = "[";
    for (size_t i = 0; i < names.size(); i++) {
        if (i) out += ", ";
        out += Text::quoted(names[i]);
    }
    return out + "]";
}
