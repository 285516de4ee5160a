/*
 * Checks how a command line becomes a LaunchOptions, mainly through one table of cases. Each row
 * holds the arguments, the exact problem text they must give and, where wanted, a check of the
 * fields they set. A single test walks the table, parsing every row afresh with
 * LaunchOptions::read, so no row depends on another. Two smaller tests cover what a row cannot
 * show well: that a password stays out of the problem text, and how the static helpers judge
 * numbers and decode percent escapes.
 */
#include "platform/launch_options.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/kinds.h"

namespace {

using Args = std::vector<std::string>;
using Check = std::function<bool(const LaunchOptions&)>;

// Rows fill this by position, so a new member belongs at the end, or every row of CASES has to
// change with it.
struct Case {
    Args args;
    // Compared as a whole string, so rewording a message in the parser means changing its rows
    // here too.
    std::string problem;  // "" when the command line is usable
    // Runs whether or not a problem is expected. A row with a bad value can therefore also pin
    // what the field is left at: --lights=yes gives a problem and leaves lights off.
    Check check;          // the fields it sets (may be empty)
};

// A default-made std::function holds no target and tests as false, which is how the test knows to
// skip it; calling it would throw std::bad_function_call. It has to stay above CASES, which copies
// it while being initialised: globals of one source file are set up in the order they are written.
const Check NONE;
// Ends at the comma on purpose, since each row adds its own tail, such as " not 'cast:0'". Like
// NONE, it must be defined before CASES, which builds strings from it.
const std::string SHOT_ON_PROBLEM =
    "--screenshot-on takes moments of [\"drawn\", \"cast\", \"typed\", \"stood\", \"answer\", "
    "\"appearance\", \"clicked\", \"borne\", \"fell\", \"opened\", \"rolled\", \"placed\", "
    "\"listed\", \"look\"], "
    "each with an optional :<count>, apart by commas,";

// Every option of the table with a good and (where it has one) a bad value, and every rule
// between options.
const std::vector<Case> CASES = {
    {{},
     "",
     [](const LaunchOptions& o) {
         // The defaults with no arguments at all. Where 0 is a value one can ask for, -1 marks an
         // option that was not given: follow_attack is -1 when unset, 0 for off and 1 for on, and
         // ambient_light may be a real 0. Plain bool switches have no such third state. The
         // graphics levels count from 1 (low is 1, the default is 3), while weather counts from 0
         // (snow, third in its list, is 2).
         return o.asks_on_screen() && o.lights && o.cover && o.ambient_light == -1 &&
                o.weather == -1 && o.graphics == 3 && !o.vsync && o.spell_hover == -1 &&
                o.stance == -1 && o.follow_attack == -1 && o.attack_players == -1 &&
                o.offer == -1 && o.logout_after_msec == -1 && o.equip == -1 && o.use == -1 &&
                o.cast_every_msec == -1 && o.act_at_unix == -1.0 && o.act_after_msec == -1 &&
                o.zoom_steps == 0 && o.screenshot_after_msec == 3000 &&
                o.screenshot_on_text == -1 && o.screenshot_text_wait_msec == 250 &&
                o.fps_seconds == 60 && o.window_size == LaunchOptions::Size{0, 0};
     }},
    // Logging in.
    {{"--account=100001", "--password=a=b", "--character=Orrin%20Vale"},
     "",
     [](const LaunchOptions& o) {
         // Only the first '=' parts name from value, so "--password=a=b" keeps "a=b". The %20 in
         // the character's name is decoded to a space, and the account stays text.
         return o.account == "100001" && o.password == "a=b" && o.character == "Orrin Vale" &&
                !o.asks_on_screen();
     }},
    {{"--account=1"},
     "--account and --character go together (without both, the login screen asks)",
     NONE},
    {{"--character=X"},
     "--account and --character go together (without both, the login screen asks)",
     NONE},
    // Switches.
    {{"--lights=off", "--cover=off", "--vsync=on", "--smart-walk=on", "--phone=on"},
     "",
     [](const LaunchOptions& o) {
         // Every value here is the opposite of the default where the first row shows one (lights
         // and cover start on, vsync off), so an option that was ignored would fail the check.
         return !o.lights && !o.cover && o.vsync && o.smart_walk && o.phone;
     }},
    {{"--lights=yes"},
     "--lights takes on or off, not 'yes'",
     [](const LaunchOptions& o) { return !o.lights; }},
    {{"--cover=1"}, "--cover takes on or off, not '1'", NONE},
    {{"--vsync"}, "--vsync takes on or off, not ''", NONE},
    {{"--smart-walk=On"}, "--smart-walk takes on or off, not 'On'", NONE},
    {{"--phone=true"}, "--phone takes on or off, not 'true'", NONE},
    {{"--follow-attack=on", "--attack-players=off"},
     "",
     [](const LaunchOptions& o) { return o.follow_attack == 1 && o.attack_players == 0; }},
    {{"--follow-attack=maybe"},
     "--follow-attack takes on or off, not 'maybe'",
     [](const LaunchOptions& o) { return o.follow_attack == 0; }},
    {{"--attack-players=x"}, "--attack-players takes on or off, not 'x'", NONE},
    // Graphics and window.
    {{"--ambient-light=0"}, "", [](const LaunchOptions& o) { return o.ambient_light == 0; }},
    {{"--ambient-light=100"}, "", [](const LaunchOptions& o) { return o.ambient_light == 100; }},
    {{"--ambient-light=101"}, "--ambient-light takes a percent from 0 to 100, not '101'", NONE},
    {{"--ambient-light=5.5"}, "--ambient-light takes a percent from 0 to 100, not '5.5'", NONE},
    {{"--weather=snow"}, "", [](const LaunchOptions& o) { return o.weather == 2; }},
    {{"--weather=hail"},
     "--weather takes [\"none\", \"rain\", \"snow\", \"fog\"], not 'hail'",
     NONE},
    {{"--graphics=low"}, "", [](const LaunchOptions& o) { return o.graphics == 1; }},
    {{"--graphics=ultra"}, "--graphics takes [\"low\", \"medium\", \"high\"], not 'ultra'", NONE},
    {{"--end-window=respawn"},
     "",
     [](const LaunchOptions& o) { return o.end_window == "respawn"; }},
    {{"--window-size=1280x720"},
     "",
     [](const LaunchOptions& o) {
         // The unset size is 0 by 0, and a given width of 0 is refused in the next row, so that
         // cannot pass for a real size.
         return o.window_size == LaunchOptions::Size{1280, 720};
     }},
    {{"--window-size=0x720"}, "--window-size takes <width>x<height>, not '0x720'", NONE},
    {{"--window-size=1280"}, "--window-size takes <width>x<height>, not '1280'", NONE},
    {{"--zoom=2"}, "", [](const LaunchOptions& o) { return o.zoom_steps == 2; }},
    {{"--zoom=-1"}, "--zoom takes a count of steps, not '-1'", NONE},
    // HUD at start.
    {{"--tab=skills", "--spell-group=fire", "--spell-hover=0"},
     "",
     [](const LaunchOptions& o) {
         // Cells count from 0, so 0 must be kept apart from the unset -1; that is why -1 is
         // refused when typed as a value.
         return o.tab == "skills" && o.spell_group == "fire" && o.spell_hover == 0;
     }},
    {{"--spell-hover=-1"}, "--spell-hover takes a cell of the grid, not '-1'", NONE},
    // Scripted play.
    {{"--stance=DeFensive"}, "", [](const LaunchOptions& o) { return o.stance == 2; }},
    {{"--stance=brave"}, "--stance takes offensive, balanced or defensive, not 'brave'", NONE},
    {{"--attack=Marsh Rat", "--ride=A%20B", "--invite=C%2c", "--join=D", "--trade=E%"},
     "",
     [](const LaunchOptions& o) {
         // Names may come with a raw space or percent-encoded. Hex digits may be lower case, so
         // "C%2c" becomes "C,", and a lone '%' with no digits after it, as in "E%", is kept as it
         // is.
         return o.attack == "Marsh Rat" && o.ride == "A B" && o.invite == "C," && o.join == "D" &&
                o.trade == "E%";
     }},
    {{"--offer=2400"}, "", [](const LaunchOptions& o) { return o.offer == 2400; }},
    {{"--offer=junk"}, "", [](const LaunchOptions& o) { return o.offer == -1; }},
    {{"--accept-trade=whatever", "--npc-window", "--map-window", "--options-window",
      "--creature-menu", "--exit-menu", "--signup", "--quit-after-screenshot", "--mem-log"},
     "",
     [](const LaunchOptions& o) {
         // These are set by being present: "--accept-trade=whatever" still turns it on. The on/off
         // switches differ, as a bare --vsync is a problem.
         return o.accept_trade && o.npc_window && o.map_window && o.options_window &&
                o.creature_menu && o.exit_menu && o.signup && o.quit_after_screenshot && o.mem_log;
     }},
    {{"--type=hi%0Athere"}, "", [](const LaunchOptions& o) { return o.type == "hi\nthere"; }},
    {{"--hotkey-picker=item"},
     "",
     [](const LaunchOptions& o) { return o.hotkey_picker == "item"; }},
    {{"--hotkey-picker=rune"}, "--hotkey-picker takes spell or item, not 'rune'", NONE},
    {{"--point=1.5,-2"},
     "",
     [](const LaunchOptions& o) { return o.point.given && o.point.dx == 1.5 && o.point.dy == -2; }},
    {{"--point=1.5"}, "--point takes tiles from the character, <dx>,<dy>, not '1.5'", NONE},
    {{"--point=inf,1"}, "--point takes tiles from the character, <dx>,<dy>, not 'inf,1'", NONE},
    {{"--point-px=10,20", "--click", "--shift"},
     "",
     [](const LaunchOptions& o) {
         // The three go together because --shift needs --click and --click needs a point. Window
         // pixels must be whole numbers, so 1.5 is refused here although --point accepts it.
         return o.point_px.given && o.point_px.x == 10 && o.click && o.shift;
     }},
    {{"--point-px=1.5,2"}, "--point-px takes a px of the window, <x>,<y>, not '1.5,2'", NONE},
    {{"--clicks=left,1,2,0;right,-1.5,0,500"},
     "",
     [](const LaunchOptions& o) {
         // Clicks are parted by ';' and each is button, dx, dy, msec. Tiles may be fractions or
         // negative. The times may not go back: 0 then 500 passes, while 500 then 400 is refused
         // further down, with the whole value quoted and not just the one click.
         return o.clicks ==
                std::vector<ScriptedClick>{{ScriptedClick::Button::LEFT, 1, 2, 0},
                                           {ScriptedClick::Button::RIGHT, -1.5, 0, 500}};
     }},
    {{"--clicks=left,1,2,500;middle,0,0,600"},
     "--clicks takes <left|right>,<dx>,<dy>,<msec> clicks, not 'middle,0,0,600'",
     NONE},
    {{"--clicks=left,0,0,500;left,0,0,400"},
     "--clicks go in the order they are made, not 'left,0,0,500;left,0,0,400'",
     NONE},
    {{"--drag=-1,1,1.5,2"},
     "",
     [](const LaunchOptions& o) {
         // The second pair is also measured from the character, not from where the drag starts:
         // "-1,1,1.5,2" goes from tile (-1, 1) to tile (1.5, 2).
         return o.drag.given && o.drag.dx == -1 && o.drag.dy == 1 && o.drag.to_dx == 1.5 &&
                o.drag.to_dy == 2;
     }},
    {{"--drag=1,1,2"},
     "--drag takes two tiles from the character, <dx>,<dy>,<to_dx>,<to_dy>, not '1,1,2'",
     NONE},
    {{"--logout-after=0"}, "", [](const LaunchOptions& o) { return o.logout_after_msec == 0; }},
    {{"--logout-after=soon"}, "--logout-after takes milliseconds, not 'soon'", NONE},
    {{"--equip=3350"}, "", [](const LaunchOptions& o) { return o.equip == 3350; }},
    {{"--equip=0"}, "--equip takes an item id, not '0'", NONE},
    {{"--use=2874,1,-1"},
     "",
     [](const LaunchOptions& o) {
         // The id comes first and the tile after it, and the tile may be negative. An id with only
         // one coordinate is refused, not filled up with 0.
         return o.use == 2874 && o.use_offset == LaunchOptions::Offset{1, -1};
     }},
    {{"--use=2874,1"}, "--use takes an item id and a tile from the character, not '2874,1'", NONE},
    {{"--cast=Ember%20Dart", "--cast-every=700", "--cast-at=1,2;Marsh%20Rat"},
     "",
     [](const LaunchOptions& o) {
         // Aims are split at ';'. "1,2" reads as a tile, giving {true, 1, 2, ""}, and
         // "Marsh%20Rat" as a name, giving {false, 0, 0, "Marsh Rat"}. Two aims are allowed here
         // only because --cast-every is given. A trailing ';' leaves an empty aim, which is a
         // problem.
         return o.cast == "Ember Dart" && o.cast_every_msec == 700 &&
                o.cast_at == std::vector<CastAim>{{true, 1, 2, ""}, {false, 0, 0, "Marsh Rat"}};
     }},
    {{"--cast=x", "--cast-at=1,2", "--cast-every=5", "--cast-at=Rat"},
     "",
     [](const LaunchOptions& o) { return o.cast_at.size() == 2; }},  // aims add up
    {{"--cast=x", "--cast-every=0"}, "--cast-every takes milliseconds, not '0'", NONE},
    {{"--cast=x", "--cast-at=1,2;"},
     "--cast-at takes tiles from the character, <dx>,<dy>, or creatures' names, apart by ;",
     NONE},
    {{"--cast=x", "--act-at=1700000000.5"},
     "",
     [](const LaunchOptions& o) { return o.act_at_unix == 1700000000.5; }},
    {{"--act-at=0"}, "--act-at takes a Unix time in seconds, not '0'", NONE},
    {{"--use=1,0,0", "--act-after=250"},
     "",
     [](const LaunchOptions& o) { return o.act_after_msec == 250; }},
    {{"--act-after=-5"}, "--act-after takes milliseconds, not '-5'", NONE},
    // Screenshots and logs.
    {{"--screenshot=a.png", "--screenshot-after=-200", "--screenshot-on-text=Experience",
      "--screenshot-text-wait=0", "--dump-layers=out"},
     "",
     [](const LaunchOptions& o) {
         // --screenshot-after takes a negative time, unlike the waits, which refuse -1. The kind
         // of text is held as an int so that -1 can mean none, hence the cast. "Experience" is
         // accepted with its capital, whereas --screenshot-on refuses "Cast".
         return o.screenshot == "a.png" && o.screenshot_after_msec == -200 &&
                o.screenshot_on_text == int(FloatingText::Kind::EXPERIENCE) &&
                o.screenshot_text_wait_msec == 0 && o.dump_layers == "out";
     }},
    {{"--screenshot-after=+3"},
     "",
     [](const LaunchOptions& o) { return o.screenshot_after_msec == 3; }},
    {{"--screenshot-after=3s"}, "--screenshot-after takes milliseconds, not '3s'", NONE},
    {{"--screenshot-after=99999999999999999999"},
     "--screenshot-after takes milliseconds, not '99999999999999999999'",
     NONE},
    {{"--screenshot-on-text=loud"},
     "--screenshot-on-text takes a kind of text (physical, experience...), not 'loud'",
     NONE},
    {{"--screenshot-text-wait=-1"}, "--screenshot-text-wait takes milliseconds, not '-1'", NONE},
    {{"--screenshot-on=cast:10,answer,stood:2,drawn,typed,appearance,clicked:5,borne:3,fell,opened:"
      "2,"
      "rolled,placed,listed,look:2",
      "--screenshot-on-wait=120"},
     "",
     [](const LaunchOptions& o) {
         using L = LaunchOptions;
         // The vector compare checks order as well as content: steps stay in the order typed. A
         // moment without a count gets 1, so "cast:10,answer" becomes {SHOT_CAST, 10},
         // {SHOT_ANSWER, 1}.
         return o.screenshot_on ==
                    std::vector<ShotStep>{
                        {L::SHOT_CAST, 10},   {L::SHOT_ANSWER, 1}, {L::SHOT_STOOD, 2},
                        {L::SHOT_DRAWN, 1},   {L::SHOT_TYPED, 1},  {L::SHOT_APPEARANCE, 1},
                        {L::SHOT_CLICKED, 5}, {L::SHOT_BORNE, 3},  {L::SHOT_FELL, 1},
                        {L::SHOT_OPENED, 2},  {L::SHOT_ROLLED, 1}, {L::SHOT_PLACED, 1},
                        {L::SHOT_LISTED, 1},  {L::SHOT_LOOK, 2}} &&
                o.screenshot_on_wait_msec == 120;
     }},
    // A bad step leaves no moment to wait for.
    {{"--screenshot-on=cast,answer", "--screenshot-on=cast:0"},
     SHOT_ON_PROBLEM + " not 'cast:0'",
     [](const LaunchOptions& o) { return o.screenshot_on.empty(); }},
    {{"--screenshot-on=cast:"}, SHOT_ON_PROBLEM + " not 'cast:'", NONE},
    {{"--screenshot-on=cast:2x"}, SHOT_ON_PROBLEM + " not 'cast:2x'", NONE},
    {{"--screenshot-on=cast,,answer"}, SHOT_ON_PROBLEM + " not 'cast,,answer'", NONE},
    {{"--screenshot-on=Cast"}, SHOT_ON_PROBLEM + " not 'Cast'", NONE},
    {{"--screenshot-on="}, SHOT_ON_PROBLEM + " not ''", NONE},
    {{"--screenshot-on-wait=-1"}, "--screenshot-on-wait takes milliseconds, not '-1'", NONE},
    {{"--fps-log=f.csv", "--fps-seconds=1", "--frame-times=t.txt"},
     "",
     [](const LaunchOptions& o) {
         // Shows 1 as an accepted length replacing the default of 60; 0 is refused in the next
         // row.
         return o.fps_log == "f.csv" && o.fps_seconds == 1 && o.frame_times == "t.txt";
     }},
    {{"--fps-seconds=0"}, "--fps-seconds takes a number of seconds, not '0'", NONE},
    // A scripted picture steps the frames' clock; a measuring run keeps the real time.
    {{"--screenshot=s.png", "--frame-step-msec=20"},
     "",
     [](const LaunchOptions& o) { return o.steps_frames() && o.frame_step_msec == 20; }},
    {{"--screenshot=s.png"},
     "",
     [](const LaunchOptions& o) {
         // Naming a screenshot is enough to step the frames, with the default step when none is
         // given. The rows below show the other side: --fps-log or --frame-times turns stepping
         // off, and --frame-step-msec alone does not turn it on.
         return o.steps_frames() && o.frame_step_msec == LaunchOptions::DEFAULT_FRAME_STEP_MSEC;
     }},
    {{"--screenshot=s.png", "--fps-log=f.csv"},
     "",
     [](const LaunchOptions& o) { return !o.steps_frames(); }},
    {{"--screenshot=s.png", "--frame-times=t.txt"},
     "",
     [](const LaunchOptions& o) { return !o.steps_frames(); }},
    {{"--frame-step-msec=5"}, "", [](const LaunchOptions& o) { return !o.steps_frames(); }},
    {{"--frame-step-msec=0"}, "--frame-step-msec takes milliseconds from 1 to 1000, not '0'", NONE},
    {{"--frame-step-msec=1001"},
     "--frame-step-msec takes milliseconds from 1 to 1000, not '1001'",
     NONE},
    // Unknown arguments; a mistyped password option keeps its value out of the text.
    {{"--speed=3"}, "unknown argument --speed=3", NONE},
    {{"account=1"}, "unknown argument account=1", NONE},
    {{"--pasword=hunter2"}, "unknown argument --pasword=...", NONE},
    // Two bad options: the later text stands and the rules are not looked at.
    {{"--account=1", "--lights=yes", "--zoom=x"}, "--zoom takes a count of steps, not 'x'", NONE},
    // A later good value replaces an earlier one.
    {{"--zoom=1", "--zoom=3"}, "", [](const LaunchOptions& o) { return o.zoom_steps == 3; }},
    // The rules between options, in their order.
    {{"--point=1,1", "--point-px=1,1"},
     "--point and --point-px go apart (one place for the mouse)",
     NONE},
    {{"--click"}, "--click needs --point or --point-px (where it clicks)", NONE},
    {{"--clicks=left,0,0,0", "--point=1,1"},
     "--clicks and --point go apart (one script for the mouse)",
     NONE},
    {{"--drag=0,0,1,1", "--clicks=left,0,0,0"},
     "--drag goes apart from --point and --clicks (one script for the mouse)",
     NONE},
    {{"--shift"}, "--shift needs --click (what it is held through)", NONE},
    {{"--act-at=5"}, "--act-at needs --use, --cast or --attack (what waits for it)", NONE},
    {{"--act-after=5"}, "--act-after needs --use, --cast or --attack (what waits for it)", NONE},
    {{"--cast-every=5"}, "--cast-every and --cast-at need --cast (the spell)", NONE},
    {{"--cast-at=Rat"}, "--cast-every and --cast-at need --cast (the spell)", NONE},
    {{"--cast=x", "--cast-at=Rat;Toad"},
     "several --cast-at aims need --cast-every (when each is cast)",
     NONE},
    {{"--signup", "--account=1", "--character=X"},
     "--signup needs the login screen (no --account)",
     NONE},
    // The first rule that fails stands.
    {{"--account=1", "--shift"},
     "--account and --character go together (without both, the login screen asks)",
     NONE},
};

TEST(LaunchOptions, EveryOptionProblemAndRule) {
    // The checks inside are EXPECT and not ASSERT, so one failing row does not hide the rows after
    // it.
    for (const Case& c : CASES) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        // Adds the row's arguments to any failure message until the end of this turn of the loop;
        // without it a failure would not say which row it came from.
        SCOPED_TRACE(shown);
        const LaunchOptions o = LaunchOptions::read(c.args);
        // Holds for good rows too: their "" proves that nothing was complained about.
        EXPECT_EQ(o.problem, c.problem);
        if (c.check) {
            EXPECT_TRUE(c.check(o));
        }
    }
}

// The account is given without a character so that a rule fails and there is a problem text to
// search.
TEST(LaunchOptions, PasswordNeverInAProblem) {
    const LaunchOptions o = LaunchOptions::read({"--password=hunter2", "--account=5"});
    EXPECT_EQ(o.problem.find("hunter2"), std::string::npos);
    // Keeps the check above from passing for nothing, since a search in an empty text finds no
    // password either.
    EXPECT_FALSE(o.problem.empty());
}

// The cases mark where the two helpers part. A whole number is an optional sign and at least one
// digit, so "-0" passes and "+" does not. A real number also allows a fraction, with digits on
// either side of the point, and a complete exponent: "1e3" passes, "1e" does not. "nan", "0x10"
// and " 1" are refused although strtod would read them, so a plain call to it could not stand in
// for is_real.
TEST(LaunchOptions, ValueRules) {
    const struct {
        const char* text;
        bool whole;
        bool real;
    } cases[] = {{"12", true, true},   {"+5", true, true},    {"-0", true, true},
                 {"", false, false},   {"+", false, false},   {"1.5", false, true},
                 {".5", false, true},  {"5.", false, true},   {"1e3", false, true},
                 {"1e", false, false}, {"nan", false, false}, {"0x10", false, false},
                 {" 1", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LaunchOptions::is_whole(c.text), c.whole) << c.text;
        EXPECT_EQ(LaunchOptions::is_real(c.text), c.real) << c.text;
    }
    // "%20" becomes a space. "%zz" has no hex digits and "%4" ends one digit short, so both stay
    // as typed and nothing is read past the end.
    EXPECT_EQ(LaunchOptions::percent_decoded("a%20b%zz%4"), "a b%zz%4");
}

}  // namespace
