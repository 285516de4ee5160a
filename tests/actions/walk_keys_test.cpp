/*
 * Tests how key events become steps and turns, from the key repeat through the walking keys to the
 * recorded calls. In KeyWorld, KeyRepeat signals key down, press and up; the handlers pick a walk
 * or a turn by key and modifier and pass it to WalkKeysAction, whose queued presses are worked off
 * by update(). Some tests run the whole chain frame by frame with run(), others call the action
 * directly with chosen times to check its limits. The last test takes KeyRepeat alone.
 */
#include <functional>
#include <map>

#include "action_fixture.h"
#include "platform/key_repeat.h"
#include "actions/walk_keys_action.h"
#include "engine/key_names.h"

namespace {

using Dir = Creature::Direction;

// Keys are written by name in the tests; the handlers turn the codes back into names with name_of.
int32_t code(const char* name) {
    return engine::KeyNames::code_of(name);
}

// The world input's calling pattern around a key repeat and the walking keys, driven by a
// timeline of key events and frames; every walk request is recorded with its time.
struct KeyWorld : ActionWorld {
    KeyWorld() : walk(state, protocol), keys(state, walk) {
        repeat.key_down.connect([this](int32_t key) {
            Dir d;
            // A walk needs no modifier at all and a turn needs exactly Ctrl, so the same arrow
            // does one or the other and Shift with an arrow does neither.
            if (WalkKeysAction::walk_direction_of(engine::KeyNames::name_of(key), false, d) &&
                repeat.modifiers == 0) {
                // A delay of 1 lets a held walking key press again on every 10 ms frame, so the
                // next step can start on the very frame the last one ends.
                repeat.set_delay(key, 1);
                keys.walk_key_down(d);
            } else if (WalkKeysAction::turn_direction_of(engine::KeyNames::name_of(key), false,
                                                         d) &&
                       repeat.modifiers == KeyRepeat::CTRL) {
                keys.turn_key_down(d, now);
            }
        });
        repeat.key_press.connect([this](int32_t key, int64_t auto_repeat) {
            // The value is how long the key has been held. The first press, at 0, passes and those
            // below 200 are dropped, so a short tap asks for one step and not several.
            if (auto_repeat > 0 && auto_repeat < 200) return;
            Dir d;
            const std::string name = engine::KeyNames::name_of(key);
            if (WalkKeysAction::walk_direction_of(name, false, d) && repeat.modifiers == 0) {
                keys.walk_key_press(d, now);
            } else if (WalkKeysAction::turn_direction_of(name, false, d) &&
                       repeat.modifiers == KeyRepeat::CTRL) {
                keys.turn_key_press(d, now);
            }
        });
        repeat.key_up.connect([this](int32_t key) {
            Dir d;
            const std::string name = engine::KeyNames::name_of(key);
            // Unlike the other two handlers, this one ignores modifiers for walking keys.
            // Otherwise an arrow released while Shift is held would go on counting as held.
            if (WalkKeysAction::walk_direction_of(name, false, d)) {
                repeat.set_delay(key, KeyRepeat::DEFAULT_DELAY_MSEC);
                keys.walk_key_up(d);
            }
            // Ctrl must still be down here, so a turn key let go after Ctrl does not reach
            // turn_key_up.
            if (WalkKeysAction::turn_direction_of(name, false, d) &&
                repeat.modifiers == KeyRepeat::CTRL)
                keys.turn_key_up(now);
        });
    }
    // Runs frames every 10 ms up to `until`, doing the timeline's key events on their frame.
    void run(int64_t until, const std::multimap<int64_t, std::function<void()>>& events = {}) {
        // now is kept between calls, and the frame at until is included. Events are looked up by
        // exact time, so they must lie on a frame, a multiple of 10, or they never run.
        for (; now <= until; now += 10) {
            auto [from, to] = events.equal_range(now);
            for (auto it = from; it != to; ++it) it->second();
            // Key events come first, then repeats, then update(), so a key pressed on a frame can
            // walk on that same frame. Passing false for a held modifier makes update() drop what
            // is queued.
            repeat.fire(now);
            keys.update(now, repeat.modifiers == 0);
            // Emptying the record on each frame is what gives a call its time, as in "710 walk
            // EAST".
            for (std::string& call : protocol.take())
                sent.push_back(std::to_string(now) + " " + call);
        }
    }
    WalkAction walk;
    WalkKeysAction keys;
    KeyRepeat repeat;
    int64_t now = 0;
    std::vector<std::string> sent;
};

TEST(WalkKeys, HeldArrowWalksAtOnceAndRepeatsWhenTheStepEnds) {
    KeyWorld w;
    // A step takes 710 ms. The third would start at 1420, after the end of the run.
    w.run(1000, {{0, [&] { w.repeat.down(code("Right"), 0); }}});
    EXPECT_EQ(w.sent, (std::vector<std::string>{"0 walk EAST", "710 walk EAST"}));
}

TEST(WalkKeys, TapDuringAStepIsKeptAndWalkedFiftyAfterIt) {
    KeyWorld w;
    // Down is pressed and released within the step to the east. With no key held any more, the
    // kept press is walked at 760, which is 710 plus 50, while a held key walks on at 710.
    w.run(1000, {{0, [&] { w.repeat.down(code("Right"), 0); }},
                 {10, [&] { w.repeat.up(code("Right")); }},
                 {300, [&] { w.repeat.down(code("Down"), 300); }},
                 {310, [&] { w.repeat.up(code("Down")); }}});
    EXPECT_EQ(w.sent, (std::vector<std::string>{"0 walk EAST", "760 walk SOUTH"}));
}

TEST(WalkKeys, EventsDueWhileAModifierIsHeldAreDropped) {
    KeyWorld w;
    // The press goes straight to the walking keys, past the handlers, which would have ignored it
    // with Shift down. It is dropped on its own frame, so releasing Shift at 50 brings nothing
    // back.
    w.run(100, {{0, [&] { w.repeat.down(code("Shift"), 0); }},
                {10, [&] { w.keys.walk_key_press(Dir::EAST, 10); }},
                {50, [&] { w.repeat.up(code("Shift")); }}});
    EXPECT_TRUE(w.sent.empty());
    EXPECT_EQ(w.keys.queued(), 0u);
}

TEST(WalkKeys, QuickPressesReplaceOnlyAfterTwentyMs) {
    KeyWorld w;
    const struct {
        int64_t at;
        size_t queued;
    } presses[] = {{1000, 1}, {1010, 2}, {1015, 3}, {1021, 3}, {1030, 4}};
    // No update() runs, so presses leave the queue only by being replaced. At 1021 the first press
    // is 21 ms old and the count stays at 3; at 1030 the second is exactly 20 ms old and the count
    // grows to 4.
    for (const auto& p : presses) {
        w.keys.walk_key_press(Dir::EAST, p.at);
        EXPECT_EQ(w.keys.queued(), p.queued) << p.at;
    }
}

TEST(WalkKeys, SmartWalkPicksTheDiagonal) {
    const int N = int(Dir::NORTH), NE = int(Dir::NORTHEAST);
    struct Step {
        bool down;
        Dir direction;
        // An int and not a Dir, so that it can also hold NO_DIRECTION.
        int smart;
    };
    const struct {
        const char* name;
        bool smart_walk;
        std::vector<Step> steps;
    } cases[] = {
        {"north then east",
         true,
         {{true, Dir::NORTH, N}, {true, Dir::EAST, NE}, {false, Dir::EAST, N}}},
        {"a diagonal front combines with nothing",
         true,
         {{true, Dir::NORTHEAST, NE}, {true, Dir::WEST, int(Dir::WEST)}}},
        {"keypad 9 held, then west, then 9 again",
         true,
         {{true, Dir::WEST, int(Dir::WEST)}, {true, Dir::NORTHEAST, NE}}},
        {"off: the latest key", false, {{true, Dir::NORTH, N}, {true, Dir::EAST, int(Dir::EAST)}}},
        {"all released",
         true,
         {{true, Dir::SOUTH, int(Dir::SOUTH)},
          {true, Dir::WEST, int(Dir::SOUTHWEST)},
          {false, Dir::SOUTH, int(Dir::WEST)},
          {false, Dir::WEST, WalkKeysAction::NO_DIRECTION}}},
    };
    for (const auto& c : cases) {
        KeyWorld w;
        w.keys.smart_walk = c.smart_walk;
        for (const Step& s : c.steps) {
            s.down ? w.keys.walk_key_down(s.direction) : w.keys.walk_key_up(s.direction);
            // Checked after every step, since a release matters as much as a press: north and east
            // give NORTHEAST, and letting go of east gives NORTH again.
            EXPECT_EQ(w.keys.smart_direction(), s.smart) << c.name;
        }
    }
    KeyWorld w;  // queued events walk the smart direction
    w.keys.smart_walk = true;
    // Both arrows go down on frame 0, before update() runs. The direction is taken when the queued
    // event is walked, so one diagonal step is sent instead of a step north.
    w.run(0, {{0, [&] {
                   w.repeat.down(code("Up"), 0);
                   w.repeat.down(code("Right"), 0);
               }}});
    EXPECT_EQ(w.sent, (std::vector<std::string>{"0 walk NORTHEAST"}));
}

TEST(WalkKeys, TurnsHaveGapsAndLocks) {
    KeyWorld w;
    PlayerWalk& walk = w.state.player.walk;
    // A turn locks walking for 100 ms, here until 200.
    w.keys.turn_key_down(Dir::NORTH, 100);
    EXPECT_TRUE(walk.is_locked(199));
    EXPECT_FALSE(walk.is_locked(200));
    w.keys.turn_key_down(Dir::WEST, 150);  // 50 ms: not more than the gap
    w.keys.turn_key_down(Dir::WEST, 151);
    // A repeated press needs a longer gap than a key going down: more than 150 ms after the turn
    // at 151, so 301 is too early and 302 is sent.
    w.keys.turn_key_press(Dir::SOUTH, 301);  // 150 ms after the last turn
    w.keys.turn_key_press(Dir::SOUTH, 302);
    EXPECT_EQ(w.protocol.take(),
              (std::vector<std::string>{"turn NORTH", "turn WEST", "turn SOUTH"}));
    EXPECT_EQ(w.keys.smart_direction(), int(Dir::SOUTH));  // a turn holds its direction

    w.state.map.get_tile({100, 99, 7});
    walk.pre_walk(w.state, {100, 99, 7}, 1000);  // facing north during the step
    // The last turn was at 302, so the gap is long over. Nothing is sent because the character
    // already faces north on its way.
    w.keys.turn_key_down(Dir::NORTH, 1100);
    EXPECT_TRUE(w.protocol.take().empty());

    // Releasing a turn key locks walking for 200 ms and a teleport for 50, each counted from the
    // time passed in.
    w.keys.turn_key_up(5000);
    EXPECT_TRUE(walk.is_locked(5199));
    EXPECT_FALSE(walk.is_locked(5200));
    w.keys.on_teleport(9000);
    EXPECT_TRUE(walk.is_locked(9049));
    EXPECT_FALSE(walk.is_locked(9050));
}

TEST(WalkKeys, CtrlArrowTurnsThroughTheKeyRepeat) {
    KeyWorld w;
    w.run(300, {{100,
                 [&] {
                     // Ctrl has to go down before Left, or the arrow would be taken as a walk.
                     w.repeat.down(code("Ctrl"), 100);
                     w.repeat.down(code("Left"), 100);
                 }},
                {200, [&] { w.repeat.up(code("Left")); }}});
    // The first press follows the key down at the same time, with no gap after the turn, so it
    // adds no second one.
    EXPECT_EQ(w.sent, (std::vector<std::string>{"100 turn WEST"}));
    EXPECT_TRUE(w.state.player.walk.is_locked(399));  // the turn key's release locks 200 ms
}

TEST(KeyRepeat, PressesRepeatAtTheKeysDelay) {
    KeyRepeat r;
    std::vector<std::string> heard;
    r.key_down.connect([&](int32_t k) {
        heard.push_back("down " + engine::KeyNames::name_of(k));
        r.set_delay(k, 1);
    });
    r.key_press.connect([&](int32_t k, int64_t ms) {
        heard.push_back("press " + engine::KeyNames::name_of(k) + " " + std::to_string(ms));
    });
    r.key_up.connect([&](int32_t k) { heard.push_back("up " + engine::KeyNames::name_of(k)); });
    // A modifier only sets its flag: no down, press or up is heard for Ctrl.
    r.down(code("Ctrl"), 0);
    EXPECT_EQ(r.modifiers, KeyRepeat::CTRL);
    r.down(code("Kp 8"), 0);
    // Ignored, so there is no second "down" and the hold time still counts from 0.
    r.down(code("Kp 8"), 1);  // already held
    // With a delay of 1, a press comes once more than 1 ms has passed since the last: at 2 and 4,
    // not at 1 or 3.
    for (int64_t t = 0; t <= 4; t++) r.fire(t);
    r.down(code("Kp 2"), 4);
    // Releasing Num Lock lets go of the held keypad keys, so both are reported up here.
    r.up(code("Num Lock"));
    // The first press comes from down() itself: "press Up 0" is heard although fire() is not
    // called again.
    r.down(code("Up"), 10);
    // Reports the held key as up and clears the modifiers, so Ctrl does not stay set.
    r.release_all();
    EXPECT_EQ(r.modifiers, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "down Kp 8", "press Kp 8 0", "press Kp 8 2", "press Kp 8 4", "down Kp 2",
                         "press Kp 2 0", "up Kp 2", "up Kp 8", "down Up", "press Up 0", "up Up"}));
}

}  // namespace
