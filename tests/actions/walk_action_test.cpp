/*
 * Tests what one request to walk does in each situation the walk action tells apart. WalkWorld
 * adds the action and counters for its two signals to the ActionWorld, and a table of WalkCase
 * rows sets up a state, walks once and checks the result, the recorded calls, the signals and the
 * character's position. Two more tests cover the lock after a stopped auto-walk, and turning and
 * locking through the action. Times are plain milliseconds passed in by the test, so nothing waits
 * on a real clock.
 */
#include "actions/walk_action.h"

#include <functional>

#include "action_fixture.h"

namespace {

using Dir = Creature::Direction;
using R = WalkAction::Result;

struct WalkWorld : ActionWorld {
    // The base ActionWorld is built first, so state and protocol exist before the action takes
    // them. The handlers capture this, so a WalkWorld must stay where it was built.
    WalkWorld() : walk(state, protocol) {
        walk.walking.connect([this] { walking++; });
        walk.walked.connect([this] { walked++; });
    }
    WalkAction walk;
    int walking = 0;
    int walked = 0;
};

// One row of the table. The setup runs on a new world just before the walk, and calls holds all
// that may be recorded, so an empty list means that nothing was sent.
struct WalkCase {
    const char* name;
    std::function<void(WalkWorld&)> setup;
    Dir direction;
    R result;
    std::vector<std::string> calls;
    bool announced;     // walking was announced
    Position position;  // the character's position afterwards
};

TEST(WalkAction, ResultsInTheirOrder) {
    const Position east{101, 100, 7};
    // DEAD, RIDING and LOCKED come back before walking is announced, the later results after it.
    // Only a plain SENT moves the character at once; a floor change is sent too, but the position
    // stays at HOME.
    const std::vector<WalkCase> cases = {
        {"a free step is predicted",
         [](WalkWorld&) {},
         Dir::EAST,
         R::SENT,
         {"walk EAST"},
         true,
         east},
        {"dead even while riding and locked",
         [](WalkWorld& t) {
             // All three obstacles hold together, so the result shows which is checked first. The
             // next row drops this one and shows riding ahead of the lock.
             t.own->health_percent = 0;
             t.state.riders[9] = ActionWorld::OWN_ID;
             t.state.player.walk.lock(1000, 0);
         },
         Dir::EAST,
         R::DEAD,
         {},
         false,
         HOME},
        {"riding even while locked",
         [](WalkWorld& t) {
             t.state.riders[9] = ActionWorld::OWN_ID;
             t.state.player.walk.lock(1000, 0);
         },
         Dir::EAST,
         R::RIDING,
         {},
         false,
         HOME},
        {"locked",
         [](WalkWorld& t) { t.state.player.walk.lock(10, 0); },
         Dir::EAST,
         R::LOCKED,
         {},
         false,
         HOME},
        {"a creature blocks",
         [](WalkWorld& t) {
             t.add_creature(7, {101, 100, 7}, Creature::Kind::MONSTER);
         },
         Dir::EAST,
         R::BLOCKED,
         {},
         true,
         HOME},
        {"a missing tile blocks",
         [](WalkWorld& t) {
             // Nothing lies below or above the gap either, so no floor change can take the place
             // of the step.
             t.state.map.clean_tile({101, 100, 7});
         },
         Dir::EAST,
         R::BLOCKED,
         {},
         true,
         HOME},
        {"stairs one floor deeper",
         [](WalkWorld& t) {
             // The tile ahead must be gone for the step to lead down. Floor 8 lies below floor 7,
             // as z grows downwards.
             t.state.map.clean_tile({101, 100, 7});
             t.put({101, 100, 8}, t.item(ActionTypes::GROUND));
             t.put({101, 100, 8}, t.item(ActionTypes::STAIRS));
         },
         Dir::EAST,
         R::SENT_FLOOR_CHANGE,
         {"walk EAST"},
         true,
         HOME},
        {"three boxes lift the character one floor up",
         [](WalkWorld& t) {
             // Three boxes on the character's own tile raise it enough to step up. The wall closes
             // the way on floor 7, and the ground over it at z 6 is where the step leads. The next
             // row has the same wall and ground but one box less, and is blocked.
             for (int i = 0; i < 3; i++) t.put(HOME, t.item(ActionTypes::BOX));
             t.put({101, 100, 7}, t.item(ActionTypes::WALL));
             t.put({101, 100, 6}, t.item(ActionTypes::GROUND));
         },
         Dir::EAST,
         R::SENT_FLOOR_CHANGE,
         {"walk EAST"},
         true,
         HOME},
        {"two boxes are not enough",
         [](WalkWorld& t) {
             for (int i = 0; i < 2; i++) t.put(HOME, t.item(ActionTypes::BOX));
             t.put({101, 100, 7}, t.item(ActionTypes::WALL));
             t.put({101, 100, 6}, t.item(ActionTypes::GROUND));
         },
         Dir::EAST,
         R::BLOCKED,
         {},
         true,
         HOME},
        {"two predictions outstanding",
         [](WalkWorld& t) {
             // The second step starts at 710, when the first one ends. The clock then stands at
             // 5000, long after both, so NOT_YET comes from the two steps the server has not
             // confirmed and not from a step still running.
             t.state.player.walk.pre_walk(t.state, {101, 100, 7}, 0);
             t.state.player.walk.pre_walk(t.state, {102, 100, 7}, 710);
             t.clock.set_msec(5000);
         },
         Dir::EAST,
         R::NOT_YET,
         {},
         true,
         {102, 100, 7}},
        {"an auto-walk is stopped",
         [](WalkWorld& t) {
             // The key press only ends the auto-walk: "stop" is sent in place of the step, and the
             // character stays where it is.
             t.state.player.walk.start_auto_walk({105, 100, 7});
         },
         Dir::EAST,
         R::STOPPED,
         {"stop"},
         true,
         HOME},
        {"a server step is stopped",
         [](WalkWorld& t) {
             // The step to HOME starts at 0, the time of the walk, so it is still running when the
             // key is pressed.
             t.state.player.walk.server_step({99, 100, 7}, HOME, 0);
         },
         Dir::EAST,
         R::STOPPED,
         {"stop"},
         true,
         HOME},
    };
    for (const WalkCase& c : cases) {
        // A new world for each row, so that locks, predictions and counters do not carry over.
        WalkWorld t;
        c.setup(t);
        // Comparing names instead of values makes a failure readable.
        EXPECT_STREQ(WalkAction::name_of(t.walk.walk(c.direction, t.clock.now_msec())),
                     WalkAction::name_of(c.result))
            << c.name;
        EXPECT_EQ(t.protocol.calls, c.calls) << c.name;
        EXPECT_EQ(t.walking, c.announced ? 1 : 0) << c.name;
        // walked is expected once if the single call starts with "walk", and not at all for "stop"
        // or no call. rfind with position 0 is a test for the prefix.
        EXPECT_EQ(t.walked, c.calls.size() == 1 && c.calls[0].rfind("walk", 0) == 0 ? 1 : 0)
            << c.name;
        EXPECT_EQ(t.state.player_position(), c.position) << c.name;
    }
}

TEST(WalkAction, StoppingAnAutoWalkLocksForOneStepAndFifty) {
    WalkWorld w;
    auto& state = w.state;
    auto& walk = w.walk;
    auto& protocol = w.protocol;
    state.player.walk.start_auto_walk({105, 100, 7});
    // Stopping at 0 locks walking for the 710 ms of a step plus 50, so 759 is refused and 760 is
    // sent. The refused try records nothing.
    EXPECT_EQ(walk.walk(Dir::EAST, 0), R::STOPPED);
    EXPECT_FALSE(state.player.walk.is_auto_walking());
    EXPECT_EQ(walk.walk(Dir::EAST, 759), R::LOCKED);  // 710 + 50
    EXPECT_EQ(walk.walk(Dir::EAST, 760), R::SENT);
    EXPECT_EQ(protocol.calls, (std::vector<std::string>{"stop", "walk EAST"}));
}

TEST(WalkAction, TurnAndLockPassThrough) {
    WalkWorld w;
    auto& state = w.state;
    auto& walk = w.walk;
    auto& protocol = w.protocol;
    auto& own = w.own;
    // A dead character can't walk, yet the turn is still sent: turn() does not make walk()'s
    // check.
    own->health_percent = 0;
    walk.turn(Dir::WEST);
    EXPECT_EQ(protocol.calls, (std::vector<std::string>{"turn WEST"}));
    // The arguments are the duration and the present time. The end is exclusive, so a lock of 100
    // from 0 holds at 99 and is over at 100.
    walk.lock(100, 0);
    EXPECT_TRUE(state.player.walk.is_locked(99));
    EXPECT_FALSE(state.player.walk.is_locked(100));
}

}  // namespace
