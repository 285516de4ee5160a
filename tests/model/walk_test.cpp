/*
 * Checks how the player's own steps are shown before the server answers, and how its answers
 * confirm, replace or refuse them. pre_walk records a predicted position, which the player's
 * position follows at once; server_step, cancel and tick later settle it. Where a call needs the
 * time it is handed in as plain milliseconds, so the tests wait for nothing. The fixture ties the
 * player to a living creature with a speed, standing on ground, since step times and permission to
 * walk depend on these.
 */
#include <gtest/gtest.h>

#include "model/game_state.h"
#include "world_fixture.h"

namespace {

class WalkTest : public ::testing::Test {
protected:
    // Lays ground on 49 tiles, x and y from 98 to 104. The player's id has to equal the
    // creature's, as that is how the state finds the creature to walk with.
    void SetUp() override {
        for (int x = 98; x <= 104; x++) {
            for (int y = 98; y <= 104; y++)
                state.add_thing(Position(x, y, 7), item_of(types.ground));
        }
        state.player.id = 5;
        own = state.get_or_add_creature(5);
        own->health_percent = 100;
        own->speed = 220;
        state.add_thing(start, own);
    }
    PlayerWalk& walk() { return state.player.walk; }

    // Declared before the state and so destroyed after it, which keeps the types alive as long as
    // the items on the map.
    WorldTypes types;
    GameState state;
    CreaturePtr own;
    const Position start{100, 100, 7};
    const Position east{101, 100, 7};
    const Position east2{102, 100, 7};
};

TEST_F(WalkTest, StepTimeCountsPredictionsAndDiagonals) {
    // On ground of speed 150 at speed 220 a step takes 710, and a second outstanding prediction
    // adds 10. The diagonal's 2110 is 3 x 700 + 10: only the 700 is tripled, and passing true
    // leaves the tripling out.
    EXPECT_EQ(walk().step_msec(state, false), 710);
    walk().pre_walk(state, east, 0);
    EXPECT_EQ(walk().step_msec(state, false), 710);
    walk().pre_walk(state, east2, 710);
    EXPECT_EQ(walk().step_msec(state, false), 720);
    walk().server_step(start, Position(101, 101, 7), 800);  // an unpredicted diagonal
    EXPECT_EQ(walk().step_msec(state, false), 2110);
    EXPECT_EQ(walk().step_msec(state, true), 710);
    // Speed 0 gives a step time of 0 instead of dividing by it.
    own->speed = 0;
    EXPECT_EQ(walk().step_msec(state, false), 0);
}

TEST_F(WalkTest, CanWalkAllowsOnePredictionAheadOnly) {
    EXPECT_TRUE(walk().can_walk(state, 0));
    walk().pre_walk(state, east, 0);
    EXPECT_EQ(state.player_position(), east);
    EXPECT_EQ(own->direction, Creature::Direction::EAST);
    EXPECT_FALSE(walk().can_walk(state, 100));  // its step is still shown
    // The first step ends at 0 + 710, and walking on is allowed from that moment even though the
    // server has not confirmed it.
    EXPECT_TRUE(walk().can_walk(state, 710));
    walk().pre_walk(state, east2, 710);
    EXPECT_FALSE(walk().can_walk(state, 5000));  // two outstanding
    walk().tick(710 + 720 + 100);                // the confirmation timeout drops both
    EXPECT_FALSE(walk().is_predicting());
    EXPECT_EQ(state.player_position(), start);

    own->health_percent = 0;
    EXPECT_FALSE(walk().can_walk(state, 10000));
}

TEST_F(WalkTest, AutoWalkIsNotHeldBackByTheShownStep) {
    // The step begun at 0 is still shown at 100, which refuses a manual step in the test above;
    // with an auto walk running the next step may go out early.
    walk().start_auto_walk(Position(104, 100, 7));
    walk().pre_walk(state, east, 0);
    EXPECT_TRUE(walk().is_walking(state, 100));
    EXPECT_TRUE(walk().can_walk(state, 100));
}

TEST_F(WalkTest, ServerStepsConfirmOrReplacePredictions) {
    walk().pre_walk(state, east, 0);
    walk().pre_walk(state, east2, 710);
    // Matches the oldest prediction, which is dropped from the front. The step was already shown
    // when predicted, so it is not shown again as one of the server's.
    walk().server_step(start, east, 750);
    EXPECT_EQ(walk().predicted, (std::vector<Position>{east2}));
    EXPECT_FALSE(walk().is_server_walking(state, 760));

    // The remaining prediction was (102, 100), so a step to (101, 101) voids it, and the server's
    // step is shown from 800.
    walk().server_step(east, Position(101, 101, 7), 800);
    EXPECT_FALSE(walk().is_predicting());
    EXPECT_TRUE(walk().is_server_walking(state, 810));
    EXPECT_EQ(walk().step_shown_since(), 800);
    walk().tick(100000);  // the timeout was disarmed: nothing to drop, nothing breaks
}

TEST_F(WalkTest, CancelRetriesAnAutoWalkFourTimes) {
    EXPECT_EQ(walk().cancel(0), PlayerWalk::Refusal::PLAIN);
    walk().start_auto_walk(Position(104, 100, 7));
    // Without an auto walk a refusal is PLAIN; with one, four refusals in a row each schedule a
    // retry and the fifth gives up.
    const PlayerWalk::Refusal expect[] = {PlayerWalk::Refusal::RETRY, PlayerWalk::Refusal::RETRY,
                                          PlayerWalk::Refusal::RETRY, PlayerWalk::Refusal::RETRY,
                                          PlayerWalk::Refusal::GIVE_UP};
    for (int i = 0; i < 5; i++) EXPECT_EQ(walk().cancel(1000 * i), expect[i]) << i;
    EXPECT_FALSE(walk().is_auto_walking());
    // The fourth refusal came at 3000 and its retry is due 200 later. Taking it uses it up, so the
    // next call finds none.
    EXPECT_FALSE(walk().take_auto_walk_retry(3100));
    EXPECT_TRUE(walk().take_auto_walk_retry(3200));  // the last retry stays scheduled
    EXPECT_FALSE(walk().take_auto_walk_retry(3300));

    walk().start_auto_walk(Position(104, 100, 7));
    walk().server_step(start, east, 5000);  // a confirmed step resets the count
    EXPECT_EQ(walk().auto_walk_retries, 0);
    EXPECT_EQ(walk().cancel(6000), PlayerWalk::Refusal::RETRY);
}

TEST_F(WalkTest, CancelTakesThePredictionBackAndLocks) {
    walk().pre_walk(state, east, 0);
    // The refusal at 100 locks walking for 250, until just before 350.
    walk().cancel(100);
    EXPECT_FALSE(walk().is_predicting());
    EXPECT_EQ(walk().step_shown_since(), PlayerWalk::NEVER);
    EXPECT_TRUE(walk().is_locked(349));
    EXPECT_FALSE(walk().is_locked(350));
    // Either lock is judged by its end: 100 + 200 = 300 is before 350 and changes nothing, while
    // the later 1000 + 200 = 1200 extends it. Passing true to can_walk skips the lock but not the
    // step time.
    walk().lock(100, 200);  // never shortens the running lock
    EXPECT_TRUE(walk().is_locked(349));
    walk().lock(1000, 200);
    EXPECT_TRUE(walk().can_walk(state, 710, true));  // the step time has passed
    EXPECT_FALSE(walk().can_walk(state, 710));
}

TEST_F(WalkTest, JumpsAndFloorChangesEndTheShownStep) {
    // Two tiles away on the same floor, and straight up one floor: neither can be shown as a
    // walked step.
    const Position targets[] = {Position(102, 100, 7), Position(100, 100, 6)};
    for (const Position& to : targets) {
        // Starts a fresh step for each target, since the previous round ended the one before.
        walk().server_step(start, east, 0);
        ASSERT_TRUE(walk().is_walking(state, 10));
        walk().on_position_change(to, start);
        EXPECT_FALSE(walk().is_walking(state, 10));
        EXPECT_FALSE(walk().is_server_walking(state, 10));
    }
}

}  // namespace
