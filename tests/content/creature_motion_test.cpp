/*
 * Pins down how a step between two tiles becomes a pixel offset, a draw tile and a walking or
 * running state. Steps arrive in two ways: stepping() fills a creature in a GameState for
 * of_creature() to read, or a test sets the position on a bare CreatureMotion and calls lay_step()
 * itself. Time is passed in as a plain argument, so no clock takes part and each moment of a step
 * can be picked exactly.
 */
#include <gtest/gtest.h>

#include "content/creature_motion.h"
#include "model/game_state.h"

namespace {

using Px = CreatureMotion::Px;

// A creature stepping from `from` to `to` with a 600 ms straight step (speed 250, no tile
// under it, so the default ground speed 150 and the beat of 50).
CreaturePtr stepping(GameState& state, Position from, Position to, int64_t started,
                     int speed = 250) {
    CreaturePtr c = state.get_or_add_creature(7);
    c->speed = speed;
    // The position is already the target while step_from keeps the old tile; a position other than
    // step_to would end the walk.
    c->position = to;
    c->is_on_map = true;
    c->step_from = from;
    c->step_to = to;
    c->step_started_msec = started;
    return c;
}

TEST(CreatureMotion, LaysTheWalkedPartOfAStep) {
    struct Case {
        Position from, to;
        int64_t elapsed;
        bool walking;
        Px offset;
    };
    const Position at(100, 100, 7);
    // Offsets count back from the target tile: after 300 of 600 ms, 16 of 32 px are walked, so a
    // step east shows at -16. The diagonal runs on the same 600 ms: 150 / 600 * 32 = 8 px walked,
    // 24 left on both axes.
    const Case cases[] = {
        {{99, 100, 7}, at, 300, true, {-16, 0}},   // east, half way
        {{100, 101, 7}, at, 300, true, {0, 16}},   // north, half way
        {{99, 100, 7}, at, 0, true, {-32, 0}},     // just begun: a whole tile back
        {{99, 100, 7}, at, 600, false, {0, 0}},    // over
        {{99, 100, 7}, at, 5000, false, {0, 0}},
        {{99, 101, 7}, at, 150, true, {-24, 24}},  // north-east, 8 px walked
    };
    for (const Case& c : cases) {
        GameState state;
        CreaturePtr creature = stepping(state, c.from, c.to, 1000);
        // Because the step starts at 1000 and not 0, the offsets come out right only if the start
        // time is subtracted.
        const CreatureMotion m = CreatureMotion::of_creature(*creature, state, 1000 + c.elapsed);
        EXPECT_EQ(m.walking, c.walking) << c.elapsed;
        EXPECT_EQ(m.walk_offset, c.offset) << c.elapsed;
        if (m.walking) {
            EXPECT_EQ(m.step_msec, 600);
        }
    }
}

TEST(CreatureMotion, DiagonalStepIsDrawnUnderTheTileItCameFrom) {
    GameState state;
    CreaturePtr c = stepping(state, {99, 101, 7}, {100, 100, 7}, 0);
    const CreatureMotion m = CreatureMotion::of_creature(*c, state, 150);
    EXPECT_EQ(m.direction, Creature::Direction::NORTHEAST);
    EXPECT_EQ(m.walking_tile, Position(99, 101, 7));
}

TEST(CreatureMotion, DrawTileSwitchesAtNineAndTwentyFourPx) {
    // 32 ms steps: one px a ms.
    struct Case {
        Position from;
        int64_t walked;
        Position tile;
    };
    const Position at(50, 50, 7);
    // The switch depends on the direction: going east or south the target tile takes over at 9 px,
    // going west or north the old tile is kept through 23 px.
    const Case cases[] = {
        {{49, 50, 7}, 8, {49, 50, 7}},  {{49, 50, 7}, 9, at},   // east: at 9 px
        {{51, 50, 7}, 23, {51, 50, 7}}, {{51, 50, 7}, 24, at},  // west: at 24 px
        {{50, 49, 7}, 9, at},           {{50, 51, 7}, 23, {50, 51, 7}},
    };
    for (const Case& c : cases) {
        CreatureMotion m;
        m.position = at;
        m.lay_step(c.from, at, c.walked, 32);
        EXPECT_EQ(m.walking_tile, c.tile) << c.from.x << "," << c.from.y << " " << c.walked;
    }
}

TEST(CreatureMotion, RunsAtQuickStepsOrWhenTheCharacterIsHasted) {
    // 400 ms is the longest step that still counts as running.
    for (auto [duration, running] : {std::pair{400, true}, {401, false}}) {
        CreatureMotion m;
        m.position = {1, 1, 7};
        m.lay_step({0, 1, 7}, {1, 1, 7}, 10, duration);
        EXPECT_EQ(m.running, running) << duration;
    }
    GameState state;
    state.player.id = 5;
    state.player.server_position = {10, 10, 7};
    // No step is set, so haste alone makes the player run here while walking stays false.
    state.player.set_conditions(LocalPlayerBase::HASTED);
    const CreatureMotion m = CreatureMotion::of_player(state, 0);
    EXPECT_TRUE(m.running);
    EXPECT_TRUE(m.hasted);
    EXPECT_EQ(m.position, Position(10, 10, 7));
    EXPECT_FALSE(m.walking);
}

TEST(CreatureMotion, NoWalkWhenPlacedElsewhereOrTooSlow) {
    GameState state;
    CreaturePtr c = stepping(state, {99, 100, 7}, {100, 100, 7}, 0);
    c->position = {120, 100, 7};  // placed elsewhere since
    EXPECT_FALSE(CreatureMotion::of_creature(*c, state, 100).walking);
    // Back on the target tile, so the zero speed is the only thing left that can stop the walk.
    c->position = {100, 100, 7};
    c->speed = 0;  // a step of 0 ms
    EXPECT_FALSE(CreatureMotion::of_creature(*c, state, 100).walking);
}

TEST(CreatureMotion, CarriersPlaceTheFigure) {
    GameState state;
    CreaturePtr c = stepping(state, {99, 100, 7}, {100, 100, 7}, 0);
    CreatureMotion m = CreatureMotion::of_creature(*c, state, 100);
    ASSERT_TRUE(m.walking);
    // Being carried replaces the walk of the step: 40 px east is one tile of 32 and 8 px more, so
    // the draw tile moves from 100 to 101.
    m.carry({40, 0}, 90.0);
    EXPECT_FALSE(m.walking);
    EXPECT_TRUE(m.carried);
    EXPECT_TRUE(m.moves());
    EXPECT_EQ(m.walking_tile, Position(101, 100, 7));
    // run_along() turns walking on again with its own stride and step time, and the figure still
    // counts as carried.
    m.run_along({0, 0}, 180.0, 1.5, 250);
    EXPECT_TRUE(m.walking && m.running && m.carried);
    EXPECT_DOUBLE_EQ(m.stride, 1.5);
    EXPECT_EQ(m.step_msec, 250);
}

TEST(CreatureMotion, SeatedFiguresStandOnNoElevation) {
    GameState state;
    ItemType raised;
    raised.id = 300;
    raised.flags = ItemType::ELEVATION;
    raised.elevation = 8;
    const Position at(5, 5, 7);
    state.map.add_thing(at, Thing(std::make_shared<Item>(raised, 0)));
    CreatureMotion m;
    m.position = at;
    EXPECT_EQ(m.draw_elevation(state.map), 8);
    // Sitting drops the 8 px of the raised item although the tile stays the same.
    m.seated = true;
    EXPECT_EQ(m.draw_elevation(state.map), 0);
    m.seated = false;
    m.position = {6, 6, 7};  // no tile there
    EXPECT_EQ(m.draw_elevation(state.map), 0);
}

}  // namespace
