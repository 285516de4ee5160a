// What the world view's carriers ask of the stage: the flight of the look the last play
// started, which the first shots and hand shots move and a hand missile tells its landing
// through; a wand aura kept until it is ended; and a dodge roll's shot, shot by the first held piece the roll shot has a shaft for.

#include <gtest/gtest.h>

#include <cmath>

#include "content/effect_catalog.h"
#include "content/missile_art.h"
#include "engine/log.h"
#include "presentation/effects3d/looks.h"
#include "presentation/effects3d/ward_looks.h"
#include "presentation/world/look_cues.h"
#include "presentation/effects3d/world_look_stage.h"
#include "presentation/world/world_overlays.h"

namespace {

const Position TARGET(100, 100, 7);

struct ShippedStage {
    const engine::Paths paths{GAME_SOURCE_DIR, "/tmp"};
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(paths);
    WorldLookStage stage{nullptr};
    ShippedStage() {
        if (catalog) stage.set_up(paths, *catalog, [](const Position&) { return Sight::Mask{}; });
    }
    const EffectStage::Played* played(const std::string& name) const {
        for (const EffectStage::Played& p : const_cast<WorldLookStage&>(stage).stage().played())
            if (p.look_name == name) return &p;
        return nullptr;
    }
};

}  // namespace

TEST(WorldLookStage, AHandMissileFlightIsMovedAndToldItsLanding) {
    ShippedStage s;
    ASSERT_TRUE(s.catalog);
    const std::string name = "sorc_fire_missile";
    const HandMissileArt* art = s.stage.looks().art_as<HandMissileArt>(name);
    ASSERT_TRUE(art);
    EffectCue cue = EffectCue::on(TARGET);
    cue.caster = {-3 * 32, 0};
    ASSERT_TRUE(s.stage.play(TARGET, name, 1000, &cue, {}));
    const std::optional<LookStage::Flight> flight = s.stage.last_flight();
    ASSERT_TRUE(flight);
    EXPECT_TRUE(flight->hand);
    EXPECT_EQ(flight->hits, art->hits);
    EXPECT_GT(flight->flight_msec, 0);

    EXPECT_TRUE(s.stage.restart(flight->id, 1200));
    const EffectStage::Played* p = s.played(name);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->start_msec, 1200);
    // Its first pose leaves from the hand given (half a tile up from the caster's feet) and
    // tells the flight from there.
    int told = -1;
    ASSERT_TRUE(s.stage.when_lands(flight->id, [] { return std::vector<engine::Vec3>{{0, 0.5f, 0}}; },
                                   [&told](int msec) { told = msec; }));
    p->look->pose(0);
    EXPECT_EQ(told, int(std::lround(3.0 / art->tiles_per_s * 1000.0 *
                                    std::hypot(1.0, (art->chest_tiles - 0.5) / 3.0))));

    // A look of another class is a flight without a landing to tell; a refused play none.
    EffectCue other = EffectCue::on(TARGET);
    other.caster = {-2 * 32, 0};
    ASSERT_TRUE(s.stage.play(TARGET, "energy_missile", 1000, &other, {}));
    const std::optional<LookStage::Flight> plain = s.stage.last_flight();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->hand);
    EXPECT_FALSE(s.stage.when_lands(plain->id, {}, [](int) {}));
    EXPECT_FALSE(s.stage.play(TARGET, "no such look", 1000, &other, {}));
    EXPECT_FALSE(s.stage.last_flight());
}

TEST(WorldLookStage, ARollShotIsShotByTheFirstPieceWithAShaft) {
    ShippedStage s;
    ASSERT_TRUE(s.catalog);
    const Position start(97, 100, 7);
    EXPECT_FALSE(s.stage.roll_shot(start, TARGET, {"espada_longa", "broquel"}, 1000));
    EXPECT_FALSE(s.played("roll_shot"));
    EXPECT_FALSE(
        s.stage.roll_shot(start, {100, 100, 6}, {"arco"}, 1000));  // another floor: refused
    // The shipped bow "arco" has a shaft, names of no shipped piece have none.
    ASSERT_TRUE(
        s.stage.roll_shot(start, TARGET, {"espada_longa", "crossbow", "bow", "arco"}, 1000));
    const EffectStage::Played* p = s.played("roll_shot");
    ASSERT_TRUE(p);
    const auto* shot = dynamic_cast<const RollShot*>(p->look);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->piece(), "arco");
}

// The shipped crossbow "besta" has a shaft of its own: a roller holding it and the bow shoots
// with the piece it names first.
TEST(WorldLookStage, ARollShotFromTheCrossbowLoosesItsOwnShaft) {
    ShippedStage s;
    ASSERT_TRUE(s.catalog);
    ASSERT_TRUE(s.stage.roll_shot({97, 100, 7}, TARGET, {"espada_longa", "besta", "arco"}, 1000));
    const EffectStage::Played* p = s.played("roll_shot");
    ASSERT_TRUE(p);
    const auto* shot = dynamic_cast<const RollShot*>(p->look);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->piece(), "besta");
}

TEST(WorldLookStage, AKeptWandAuraPlaysUntilItIsEndedOrItsCreatureIsLost) {
    ShippedStage s;
    ASSERT_TRUE(s.catalog);
    EXPECT_EQ(LookCues::WAND_AURA, WandAura::LOOK);  // the cueing names the looks the stage plays
    EXPECT_EQ(s.stage.keep_last(), 0u);              // nothing played yet
    bool here = true;
    const LookStage::Follow follow = [&here]() -> std::optional<LookPlace> {
        if (!here) return std::nullopt;
        return LookPlace{TARGET, {}, true};
    };
    EffectCue cue = EffectCue::on(7u);
    ASSERT_TRUE(s.stage.play(TARGET, "wand_aura_fire", 1000, &cue, follow));
    const uint64_t fire = s.stage.keep_last();
    ASSERT_NE(fire, 0u);
    ASSERT_TRUE(s.stage.play(TARGET, "wand_aura_ice", 1000, &cue, follow));
    const uint64_t ice = s.stage.keep_last();
    ASSERT_NE(ice, fire);
    s.stage.stage().expire(1000 + 3600 * 1000);  // an hour on, both still play
    EXPECT_TRUE(s.stage.playing(fire));
    EXPECT_TRUE(s.stage.playing(ice));

    s.stage.end(fire);
    EXPECT_FALSE(s.stage.playing(fire));
    s.stage.stage().expire(1000 + 3600 * 1000 + 16);
    EXPECT_FALSE(s.played("wand_aura_fire"));
    EXPECT_TRUE(s.played("wand_aura_ice"));
    // The creature it follows is lost: the stage drops it, and its handle no longer plays.
    here = false;
    s.stage.stage().expire(1000 + 3600 * 1000 + 32);
    EXPECT_FALSE(s.stage.playing(ice));
    s.stage.end(ice);  // ending a look that is gone does nothing
    EXPECT_FALSE(s.stage.play(TARGET, "wand_aura_none", 1000, &cue, follow));
    EXPECT_EQ(s.stage.keep_last(), 0u);
}

// Two casters fire the same missile at one target in the same moment: the world's overlays
// start both shots on the shipped stage, each flying from its own caster; a shot told twice in
// that moment flies twice (the server shot it twice).
TEST(WorldLookStage, TwoCastersShotsAtOneTargetInOneMomentBothFly) {
    ShippedStage s;
    ASSERT_TRUE(s.catalog);
    const int death = Missile::kind_named("death");
    ASSERT_GE(death, 0);
    ASSERT_EQ(s.catalog->missile_art(death).look, "death_missile");
    GameState state;
    WorldOverlays::Content content;
    content.effects = s.catalog.get();
    content.looks = &s.stage;
    int64_t now = 5000;
    WorldOverlays overlays(state, content, [&now] { return now; });
    const auto flights = [&s] {
        std::vector<engine::Vec2> from;
        for (const EffectStage::Played& p : s.stage.stage().played())
            if (p.look_name == "death_missile") from.push_back(p.from);
        return from;
    };
    state.missile_shot.emit({97, 100, 7}, TARGET, Missile::Kind(death));
    state.missile_shot.emit({100, 97, 7}, TARGET, Missile::Kind(death));
    now += 16;
    overlays.start_looks(now);
    const std::vector<engine::Vec2> two = flights();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);

    state.missile_shot.emit({97, 104, 7}, TARGET, Missile::Kind(death));
    state.missile_shot.emit({97, 104, 7}, TARGET, Missile::Kind(death));
    now += 16;
    overlays.start_looks(now);
    EXPECT_EQ(flights().size(), 4u);
}

// Two taunts shown on one creature's tile in one frame: the world's overlays start both crowns on
// the shipped stage, counted 0 and 1 among the looks of their name, and both play.
TEST(WorldLookStage, TwoCrownsOnOneTileInOneFrameBothPlay) {
    ShippedStage s;
    ASSERT_TRUE(s.catalog);
    const int taunt = MagicEffect::kind_named("taunt_target");
    ASSERT_GE(taunt, 0);
    ASSERT_EQ(s.catalog->effect_art(taunt).look, "taunt_target");
    GameState state;
    WorldOverlays::Content content;
    content.effects = s.catalog.get();
    content.looks = &s.stage;
    int64_t now = 5000;
    WorldOverlays overlays(state, content, [&now] { return now; });
    state.effect_shown.emit(TARGET, MagicEffect::Kind(taunt));
    state.effect_shown.emit(TARGET, MagicEffect::Kind(taunt));
    now += 16;
    overlays.start_looks(now);
    int crowns = 0;
    for (const EffectStage::Played& p : s.stage.stage().played()) crowns += p.look_name == "taunt_target";
    EXPECT_EQ(crowns, 2);
}

// More looks than the stage holds: a missile whose look finds no room and that has no 2D art is
// not shown, and the world view says why (the stage is full), not that it has no stage.
TEST(WorldLookStage, AMissileLeftOutOfAFullStageSaysTheStageIsFull) {
    ShippedStage s;
    ASSERT_TRUE(s.catalog);
    const int death = Missile::kind_named("death");
    ASSERT_GE(death, 0);
    ASSERT_FALSE(s.catalog->missile_art(death).sheet) << "the missile has 2D art to stand in";
    GameState state;
    WorldOverlays::Content content;
    content.effects = s.catalog.get();
    content.looks = &s.stage;
    int64_t now = 5000;
    WorldOverlays overlays(state, content, [&now] { return now; });
    engine::LogCapture log;
    for (int i = 0; !s.stage.full() && i < 1000; i++) {
        EffectCue cue = EffectCue::on(Position{i % 40, i / 40, 7});
        cue.caster = {-64, 0};
        s.stage.play({i % 40, i / 40, 7}, "death_missile", now, &cue, {});
    }
    ASSERT_TRUE(s.stage.full());
    ASSERT_EQ(s.stage.stage().count(), EffectStage::MOST_LOOKS);
    state.missile_shot.emit({97, 100, 7}, TARGET, Missile::Kind(death));
    now += 16;
    overlays.start_looks(now);
    EXPECT_TRUE(log.has_error_containing(
        "WorldView: the missile death is not shown: the effect stage is full"));
    EXPECT_FALSE(log.has_error_containing("which has no stage yet"));
}
