#include "presentation/world/creature_strikes.h"

#include <gtest/gtest.h>

#include "model/game_state.h"

namespace {

constexpr uint32_t OWN = 1;
const Position C(100, 100, 7);

// The character at C and the creatures placed around it.
struct World {
    GameState state;
    World() {
        state.player.id = OWN;
        state.player.server_position = C;
        put(OWN, C);
    }
    CreaturePtr put(uint32_t id, Position at) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->position = at;
        c->is_on_map = true;
        return c;
    }
};

TEST(StrikeReading, OwnMeleeBlowEvenWhenTheTargetDiedThisFrame) {
    World w;
    CreaturePtr rat = w.put(50, {101, 100, 7});
    w.state.targets.attacking = 50;
    StrikeReading reading;
    EXPECT_TRUE(reading.read(w.state).empty());  // remembers the attacked creature's tile
    rat->is_on_map = false;                       // died in this frame
    reading.add_effect({101, 100, 7}, 5000);
    const auto blows = reading.read(w.state);
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0].creature->id, OWN);
    EXPECT_EQ(blows[0].strike.clip, "attack");
    EXPECT_EQ(blows[0].strike.msec, 5000);
    EXPECT_EQ(blows[0].strike.target, Position(101, 100, 7));
}

TEST(StrikeReading, AShotInTheSameFrameMakesItAShotBlow) {
    World w;
    w.put(50, {101, 100, 7});
    w.state.targets.attacking = 50;
    StrikeReading reading;
    reading.add_effect({101, 100, 7}, 5000);
    reading.add_shot(C, {101, 100, 7}, 5001, 2);
    const auto blows = reading.read(w.state);
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0].strike.clip, "cast");
    EXPECT_EQ(blows[0].strike.missile, 2);
    EXPECT_EQ(blows[0].strike.msec, 5001);
}

TEST(StrikeReading, MarksBiteBesideTheCharacterElseTheyCast) {
    const struct {
        Position at;
        std::optional<Position> effect;
        const char* clip;
    } cases[] = {
        {{102, 100, 7}, std::nullopt, "cast"},        // two tiles away
        {{101, 100, 7}, Position(103, 100, 7), "cast"},  // beside, a wave two tiles from it
        {{101, 100, 7}, std::nullopt, "attack"},      // beside, nothing near
        {{101, 101, 7}, Position(101, 101, 7), "attack"},  // an effect on its own tile is no wave
    };
    for (const auto& c : cases) {
        World w;
        CreaturePtr wolf = w.put(60, c.at);
        StrikeReading reading;
        if (c.effect) reading.add_effect(*c.effect, 4990);
        reading.add_struck(wolf, 5000);
        reading.add_struck(wolf, 5010);  // marks serve nobody: two marks, two blows
        const auto blows = reading.read(w.state);
        ASSERT_EQ(blows.size(), 2u) << c.clip;
        EXPECT_EQ(blows[0].strike.clip, c.clip);
        EXPECT_EQ(blows[0].strike.target, C);
        EXPECT_EQ(blows[1].strike.msec, 5010);
    }
}

TEST(StrikeReading, SpellGesturesAimWhereTheirEffectsFall) {
    const Position caster_at(110, 100, 7);
    for (bool around : {true, false}) {
        World w;
        w.put(70, caster_at);
        StrikeReading reading;
        reading.add_spell(caster_at, 5000, "sweep", "tesh wenna");
        if (around) {  // spread around the caster: their mean lies on its tile
            for (Position e : {Position(109, 100, 7), Position(111, 100, 7), Position(110, 99, 7),
                               Position(110, 101, 7)}) {
                reading.add_effect(e, 5000);
            }
        } else {  // three tiles east
            reading.add_effect({113, 99, 7}, 5000);
            reading.add_effect({113, 101, 7}, 5000);
        }
        const auto blows = reading.read(w.state);
        ASSERT_EQ(blows.size(), 1u);
        EXPECT_EQ(blows[0].creature->id, 70u);
        EXPECT_EQ(blows[0].strike.clip, "sweep");
        EXPECT_EQ(blows[0].strike.target, around ? caster_at : Position(113, 100, 7));
    }
}

TEST(StrikeReading, AnEffectGestureOnAMonsterNeedsTheCharactersItemUse) {
    const Position monster_at(103, 100, 7);
    const struct {
        int64_t used_at;  // -1: no use
        bool blow;
    } cases[] = {{-1, false}, {4000, true}, {3999, false}, {5001, false}};
    for (const auto& c : cases) {
        World w;
        w.put(80, monster_at);
        StrikeReading reading;
        if (c.used_at >= 0) reading.add_use(80, c.used_at);
        reading.add_effect(monster_at, 5000, "pray");
        const auto blows = reading.read(w.state);
        ASSERT_EQ(blows.size(), c.blow ? 1u : 0u) << c.used_at;
        if (c.blow) {
            EXPECT_EQ(blows[0].creature->id, OWN);
            EXPECT_EQ(blows[0].strike.clip, "cast_rune");
            EXPECT_EQ(blows[0].strike.target, monster_at);
        }
    }
}

TEST(StrikeRhythm, LearnsThePaceAwaitsTheNextBlowAndLetsItLapse) {
    World w;
    CreaturePtr target = w.put(90, {101, 100, 7});
    StrikeRhythm rhythm;
    for (int64_t t : {10000, 11000, 12000}) rhythm.blow(CreatureStrike(t, "attack", target->position), target.get());
    EXPECT_EQ(rhythm.pace_msec(), 1000);
    EXPECT_EQ(rhythm.count(), 3);
    EXPECT_FALSE(rhythm.next(target.get(), C, 12499));
    const auto awaited = rhythm.next(target.get(), C, 12500);
    ASSERT_TRUE(awaited);
    EXPECT_EQ(awaited->msec, 13000);
    EXPECT_EQ(awaited->hit_msec, 13000);
    EXPECT_TRUE(awaited->awaited);
    EXPECT_EQ(awaited->clip, "attack");
    EXPECT_TRUE(rhythm.next(target.get(), C, 13400));
    EXPECT_FALSE(rhythm.next(target.get(), C, 13401));  // the fourth blow never came
    EXPECT_EQ(rhythm.pace_msec(), 0);
    // A blow 450 ms after the one before begins a new series.
    rhythm.blow(CreatureStrike(13450, "attack", target->position), target.get());
    rhythm.blow(CreatureStrike(13900, "attack", target->position), target.get());
    EXPECT_EQ(rhythm.count(), 1);
    EXPECT_TRUE(rhythm.began_run());
}

TEST(StrikeRhythm, OnGuardAfterTheFirstBlowWhileTheTargetStaysNear) {
    World w;
    CreaturePtr target = w.put(90, {101, 100, 7});
    StrikeRhythm rhythm;
    rhythm.blow(CreatureStrike(10000, "attack", target->position), target.get());
    EXPECT_TRUE(rhythm.guards(target.get(), C, 12600));
    EXPECT_FALSE(rhythm.guards(target.get(), C, 12601));
    target->position = {103, 100, 7};  // out of reach
    EXPECT_FALSE(rhythm.guards(target.get(), C, 11000));
    // Any other clip reaches across the floor.
    StrikeRhythm caster;
    caster.blow(CreatureStrike(10000, "cast", target->position), target.get());
    EXPECT_TRUE(caster.guards(target.get(), C, 11000));
}

// The world view's frame: blows become shown strikes, the rhythm's awaited strike is shown before
// the next blow comes, and the blow that then comes continues it.
TEST(WorldStrikes, AwaitedStrikesAreShownAndTheNextBlowWindsThemUp) {
    World w;
    CreaturePtr wolf = w.put(60, {101, 100, 7});
    StrikeReading reading;
    WorldStrikes world;
    for (int64_t t : {10000, 11000, 12000}) {
        reading.add_struck(wolf, t);
        world.read(reading, w.state, t);
        world.await(w.state, t);
    }
    ASSERT_EQ(world.strikes.count(60), 1u);
    EXPECT_FALSE(world.strikes.at(60).awaited);
    world.await(w.state, 12500);
    ASSERT_TRUE(world.strikes.at(60).awaited);
    EXPECT_EQ(world.strikes.at(60).msec, 13000);
    EXPECT_EQ(world.repaint.back(), 60u);  // marked for repainting
    reading.add_struck(wolf, 13050);
    const auto blows = world.read(reading, w.state, 13050);
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_TRUE(world.strikes.at(60).wound_up);
    EXPECT_EQ(world.strikes.at(60).hit_msec, 13000);

    // A gesture the striker's figure cannot play is dropped; one it can play is shown.
    w.put(70, {110, 100, 7});
    reading.add_spell({110, 100, 7}, 14000, "sweep");
    EXPECT_TRUE(world.read(reading, w.state, 14000).empty());
    world.use_hooks({.plays_gesture = [](const Creature&, const std::string& word) { return word == "sweep"; }});
    reading.add_spell({110, 100, 7}, 14100, "sweep");
    EXPECT_EQ(world.read(reading, w.state, 14100).size(), 1u);
    EXPECT_EQ(world.strikes.at(70).clip, "sweep");
}

TEST(WorldStrikes, AChargesAwaitedStrikeLapsesOnceItsRunIsOver) {
    // The character charges and its awaited blow never comes: once the run is over and the
    // strike LATE_MS past, it is forgotten, so a later blow swings whole and is not wound up.
    World w;
    w.put(60, {103, 100, 7});
    bool running = true;
    WorldStrikes world;
    world.use_hooks({.runs = [&running](uint32_t) { return running; }});
    CreatureStrike charge(20000, "attack", {102, 100, 7});
    charge.awaited = true;
    world.expect(OWN, charge);
    world.await(w.state, 21000);  // still running: kept
    ASSERT_EQ(world.strikes.count(OWN), 1u);
    running = false;
    world.await(w.state, 20000 + StrikeRhythm::LATE_MS);  // not yet lapsed
    ASSERT_EQ(world.strikes.count(OWN), 1u);
    world.await(w.state, 21000);
    EXPECT_EQ(world.strikes.count(OWN), 0u);
    EXPECT_EQ(world.repaint.back(), OWN);

    w.state.targets.attacking = 60;
    w.put(60, {101, 100, 7});
    StrikeReading reading;
    reading.add_effect({101, 100, 7}, 24000);
    ASSERT_EQ(world.read(reading, w.state, 24000).size(), 1u);
    EXPECT_FALSE(world.strikes.at(OWN).wound_up);
    EXPECT_EQ(world.strikes.at(OWN).hit_msec, 24000);
}

TEST(FightMemory, RemembersStrikersAndTheStruckForTwoMinutes) {
    World w;
    w.put(90, {101, 100, 7});
    FightMemory memory;
    std::map<uint32_t, CreatureStrike> strikes;
    strikes.emplace(60, CreatureStrike(1000, "attack", Position(101, 100, 7)));
    memory.note(strikes, w.state, 1000);
    EXPECT_TRUE(memory.fighting(60, w.state, 1000 + 119000));
    EXPECT_TRUE(memory.fighting(90, w.state, 1000 + 119000));  // stood on the struck tile
    EXPECT_FALSE(memory.fighting(60, w.state, 1000 + 120000));
    EXPECT_FALSE(memory.fighting(OWN, w.state, 1000));  // the character: its in-fight condition
    w.state.player.set_conditions(LocalPlayer::IN_FIGHT);
    EXPECT_TRUE(memory.fighting(OWN, w.state, 1000));
}

}  // namespace
