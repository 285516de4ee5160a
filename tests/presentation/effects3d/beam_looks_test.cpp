// The beam, blessing, fire orb, charge and crystal arrow looks built from small arts: when the
// beam's front reaches each tile and lights it, how the blessing's and the orb's lights rise and
// fall, which blows a charge takes, and how a crystal arrow flies, is cut and held.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "presentation/effects3d/beam_looks.h"
#include "presentation/effects3d/charge_looks.h"
#include "presentation/effects3d/orb_looks.h"

namespace {

using engine::Json;
using Dir = Creature::Direction;

std::shared_ptr<const ParticleLookArt> glow_part(int msec) {
    std::string problem;
    const auto e = Json::parse(R"({"msec": )" + std::to_string(msec) + R"(, "sprays": [{"kind": "glow",
        "layer": "air", "count": 2, "birth_msec": [0, 0], "life_msec": [100, 100], "height_tiles": [0, 0],
        "spread_tiles": [0, 0], "out_tiles": [0, 0], "up_tiles": [0, 0], "size_tiles": [0.1, 0.1],
        "colors": ["fff", "fff"]}]})", &problem);
    return ParticleLookArt::from_entry(*e);
}

std::shared_ptr<BeamArt> beam_art() {
    auto a = std::make_shared<BeamArt>();
    a->msec = 900;
    a->strands = 2;
    a->reach_msec = {100, 300};
    a->thin_msec = {600, 800};
    a->width_tiles = {0.2, 0.4};
    a->hand_tiles = 0.5;
    a->height_tiles = 0.3;
    a->core_share = 0.3;
    a->strength = 2;
    a->strand_tiles = 0.1;
    a->stray_tiles = 0.1;
    a->light = {6, 161};
    a->tile = glow_part(400);
    return a;
}

EffectCue facing(Dir d, std::vector<EffectCue::TileOffset> tiles = {}) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    cue.facing = d;
    cue.tiles = std::move(tiles);
    return cue;
}

TEST(BeamLookTest, TheFrontLightsEachTileOfItsLineAsItArrives) {
    const auto art = beam_art();
    BeamLook beam(art, facing(Dir::EAST, {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {-1, 0}}));
    EXPECT_EQ(beam.births(), (std::vector<int>{140, 220, 300, 220, 100}));
    ASSERT_EQ(beam.lit().size(), 4u);  // (2, 1) lies off the line
    EXPECT_EQ(beam.lit()[0].offset, (engine::Vec2{32, 0}));
    EXPECT_NEAR(beam.extent(), 2.5 * 0.32, 1e-6);
    EXPECT_EQ(beam.duration_msec, 900);
    EXPECT_EQ(beam.lights_at(139).size(), 1u);  // only the tile behind, at 100
    EXPECT_EQ(beam.lights_at(220).size(), 3u);
    const auto full = beam.lights_at(500);
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full[0].intensity, 6);
    EXPECT_EQ(full[0].color, 161);
    EXPECT_EQ(beam.lights_at(600)[0].intensity, 6);
    EXPECT_EQ(beam.lights_at(700)[0].intensity, 3);
    EXPECT_TRUE(beam.lights_at(800).empty());
    EXPECT_TRUE(beam.strands_shown());

    // No tiles: one tile ahead; the warm-up's tile 0, 0: a beam of reach 1 lit on its own tile.
    BeamLook ahead(art, facing(Dir::NORTH));
    ASSERT_EQ(ahead.lit().size(), 1u);
    EXPECT_EQ(ahead.lit()[0].offset, (engine::Vec2{0, -32}));
    BeamLook warm(art, facing(Dir::SOUTH, {{0, 0}}));
    ASSERT_EQ(warm.lit().size(), 1u);
    EXPECT_EQ(warm.lit()[0].offset, (engine::Vec2{0, 0}));
    EXPECT_EQ(warm.births(), (std::vector<int>{100}));
    EXPECT_NEAR(warm.extent(), 0.5 * 0.32, 1e-6);
}

TEST(BeamLookTest, ABeamWithoutStrandsStillShowsItsBand) {
    auto art = beam_art();
    art->strands = 0;
    BeamLook beam(art, facing(Dir::EAST, {{1, 0}}));
    EXPECT_FALSE(beam.strands_shown());
    EXPECT_TRUE(beam.band().mesh());
    beam.pose(400);
    const engine::Material::Param* age = beam.band().active_material(0)->find("age");
    ASSERT_TRUE(age);
    EXPECT_NEAR(age->floats[0], 0.4f, 1e-6);
}

std::shared_ptr<BlessingArt> blessing_art() {
    auto a = std::make_shared<BlessingArt>();
    a->radius_tiles = 1.5;
    a->mark_msec = 1200;
    a->ends_msec = 2000;
    a->petals = 8;
    a->leaves = 7;
    a->motes = 13;
    a->bloom_msec = {200, 400};
    a->swirl_msec = {100, 600};
    a->life_msec = {500, 900};
    a->light = {8, 215};
    for (const char* c : {"mark", "glow", "petal", "leaf", "vein", "mote", "hot"}) a->colors[c] = {1, 1, 1, 1};
    return a;
}

int count_kind(const EffectParticles& b, EffectParticles::Kind kind) {
    int n = 0;
    for (size_t i = 0; i + EffectParticles::STRIDE <= b.buffer().size(); i += EffectParticles::STRIDE) {
        n += int(b.buffer()[i + 18]) == int(kind);
    }
    return n;
}

TEST(BlessingLookTest, TheLightSwellsWithTheBloomAndTheLeavesFall) {
    const auto art = blessing_art();
    const Blessing look(art, EffectCue::on(Position{1, 2, 7}));
    const auto intensity = [&](int age) {
        const auto l = look.lights_at(age);
        return l.empty() ? 0 : l.front().intensity;
    };
    EXPECT_EQ(intensity(200), 4);
    EXPECT_EQ(intensity(400), 8);
    EXPECT_EQ(intensity(800), 4);
    EXPECT_EQ(intensity(1200), 0);
    EXPECT_TRUE(look.lights_at(1300).empty());
    EXPECT_EQ(look.lights_at(400).front().color, 215);
    EXPECT_EQ(Blessing::falling_of(7), 4);
    EXPECT_EQ(Blessing::falling_of(0), 0);
    EXPECT_EQ(count_kind(look.leaves(), EffectParticles::Kind::DEBRIS), 7 + 4);
    EXPECT_EQ(count_kind(look.motes(), EffectParticles::Kind::STAR), 3);  // motes 0, 6 and 12
    EXPECT_EQ(count_kind(look.motes(), EffectParticles::Kind::EMBER), 10);
    EXPECT_EQ(count_kind(look.ground(), EffectParticles::Kind::GLOW), 2 + 8);
    // Every falling leaf has landed by the end.
    for (size_t i = 0; i + EffectParticles::STRIDE <= look.leaves().buffer().size(); i += EffectParticles::STRIDE) {
        const float* p = &look.leaves().buffer()[i];
        EXPECT_LE(p[16] + p[17], 2.0f + 1e-4f);
    }
    EXPECT_GE(look.duration_msec, 2000);
    // One seed, one blessing; fewer particles kept, the same duration.
    const Blessing again(art, EffectCue::on(Position{1, 2, 7}));
    EXPECT_EQ(again.leaves().buffer(), look.leaves().buffer());
    EffectParticles::set_density(0.3);
    const Blessing thin(art, EffectCue::on(Position{1, 2, 7}));
    EffectParticles::set_density(1.0);
    EXPECT_LT(thin.motes().count(), look.motes().count());
    EXPECT_EQ(thin.duration_msec, look.duration_msec);
}

std::shared_ptr<FireOrbArt> orb_art() {
    auto a = std::make_shared<FireOrbArt>();
    a->head_px = 9;
    a->launch_tiles = 1;
    a->trail = 6;
    a->trail_smoke = 3;
    a->trail_embers = 3;
    a->flash_msec = 200;
    a->swell_msec = 300;
    a->burst_fire = 6;
    a->tongues = 2;
    a->embers = 4;
    a->smoke = 3;
    a->scorch_msec = 1000;
    a->ends_msec = 1200;
    a->tongue_msec = {40, 300};
    a->flight_light = {5, 198};
    a->burst_light = {9, 199};
    for (const char* c : {"fire", "fire_hot", "glow", "ring", "ember", "smoke", "scorch"}) a->colors[c] = {1, 0.5f, 0, 1};
    return a;
}

TEST(FireOrbLookTest, TheLightFollowsTheOrbThenFlaresAtTheBurst) {
    const auto art = orb_art();
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    cue.from = {-96, -32};
    cue.flight_msec = 400;
    const FireOrb orb(art, cue);
    const auto first = orb.lights_at(0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].offset.x, -96, 0.01);  // seen where it leaves
    EXPECT_NEAR(first[0].offset.y, -32, 0.01);
    EXPECT_EQ(first[0].intensity, 5);
    EXPECT_EQ(orb.lights_at(700).front().intensity, 5);  // 9 x 0.5 rounded away from zero
    EXPECT_EQ(orb.lights_at(700).front().color, 199);
    EXPECT_EQ(orb.lights_at(990).front().intensity, 1);
    EXPECT_TRUE(orb.lights_at(1000).empty());
    EXPECT_GE(orb.duration_msec, 1600);
    const FireOrbFlight flight(art, cue);
    EXPECT_EQ(flight.lights_at(200).size(), 1u);
    EXPECT_TRUE(flight.lights_at(400).empty());
    EXPECT_GE(flight.duration_msec, 400);

    // Without a flight (the warm-up's cue) the orb bursts at once and the flight is nothing.
    const EffectCue still = EffectCue::on(Position{5, 5, 7});
    const FireOrb burst(art, still);
    EXPECT_EQ(burst.lights_at(0).front().intensity, 9);
    EXPECT_NEAR(burst.reach(), 0.16, 1e-6);
    const FireOrbFlight none(art, still);
    EXPECT_EQ(none.duration_msec, 0);
    EXPECT_TRUE(none.lights_at(0).empty());
    EffectCue wide = still;
    wide.tiles = {{0, 0}, {2, 0}, {1, 0}};
    EXPECT_NEAR(FireOrb(art, wide).reach(), 0.8, 1e-6);
}

// A flipbook of `frames` empty frames at 20 fps aimed south.
std::shared_ptr<FlipbookArt> book(int frames, engine::Vec2 aim = {0, 1}) {
    auto b = std::make_shared<FlipbookArt>();
    b->fps = 20;
    b->frames = frames;
    b->aim = aim;
    b->msec = frames * 50;
    b->pieces.resize(size_t(frames));
    return b;
}

std::shared_ptr<ChargeArt> charge_art(int blow_frames = 30) {
    auto a = std::make_shared<ChargeArt>();
    a->set_off_msec = 100;
    a->tile_msec = 150;
    for (auto& run : a->runs) {
        for (std::string_view p : ChargeArt::PARTS) run[std::string(p)] = book(p == "blow" ? blow_frames : 16);
    }
    return a;
}

TEST(ChargeLookTest, ABlowAheadTurnsAndRedrawsTheRunOnce) {
    const auto art = charge_art();
    Charge charge(art, facing(Dir::EAST));
    EXPECT_EQ(charge.tiles(), 4);
    EXPECT_FALSE(charge.part("blow"));
    EXPECT_FALSE(charge.cut({0, 0}, 100));          // its own tile
    EXPECT_FALSE(charge.cut({6 * 32, 0}, 100));     // too far
    EXPECT_FALSE(charge.cut({-64, 0}, 100));        // behind
    ASSERT_TRUE(charge.cut({64, 0}, 100));
    EXPECT_EQ(charge.tiles(), 1);
    EXPECT_EQ(charge.blow_tiles(), 2);
    ASSERT_TRUE(charge.part("blow"));
    EXPECT_NEAR(charge.part("blow")->transform().position.z, 2 * 0.32, 1e-6);
    EXPECT_FALSE(charge.cut({32, 0}, 120));  // once only
    EXPECT_EQ(charge.duration_msec, 1500);

    Charge diagonal(art, facing(Dir::EAST));
    ASSERT_TRUE(diagonal.cut({96, 96}, 0));
    EXPECT_EQ(diagonal.blow_tiles(), 3);
    EXPECT_NEAR(diagonal.blow_reach(), std::sqrt(18.0), 1e-9);
    EXPECT_EQ(diagonal.tiles(), 3);
    EXPECT_NEAR(diagonal.way().x, std::sqrt(0.5), 1e-6);
    Charge near(art, facing(Dir::SOUTH));
    ASSERT_TRUE(near.cut({0, 32}, 0));
    EXPECT_EQ(near.tiles(), 1);

    // The body runs along the way: the art aims south, so along the holder's own south.
    Charge run(art, facing(Dir::SOUTH));
    run.pose(250);  // frame 5: 1 of 4 tiles... of a 4-tile run at 150 ms a tile: (250 - 100) / 600 x 4
    EXPECT_NEAR(run.part("body")->transform().position.z, 1.0 * 0.32, 1e-6);
    EXPECT_EQ(run.part("body")->transform().position.x, 0.0f);

    const ChargeHit hit(art, facing(Dir::EAST));
    EXPECT_EQ(hit.start_msec(), 600);
    EXPECT_EQ(hit.duration_msec, 900);
    const ChargeHit short_hit(charge_art(10), facing(Dir::EAST));
    EXPECT_EQ(short_hit.duration_msec, 0);
}

std::shared_ptr<CrystalArrowArt> arrow_art(int held_frames = 5) {
    auto a = std::make_shared<CrystalArrowArt>();
    a->release_msec = 100;
    a->tip_ahead_tiles = 0.3;
    a->tail_step_tiles = 0.5;
    a->tail_most_tiles = 2;
    a->trail_every_tiles = 1;
    a->strike_msec = 200;
    a->tip_from_tiles = {0.2f, 0.4f, 0.1f};
    CrystalArrowArt::Card card;
    card.leaves = book(6);
    card.flies = book(4);
    card.tail = book(5);
    card.strike = book(6);
    card.held = book(held_frames);
    card.miss = book(8);
    card.trails = {book(6), book(6)};
    a->cards.push_back(card);
    return a;
}

EffectCue shot_from_west(int tiles, int flight) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    cue.caster = {float(-32 * tiles), 0};
    cue.flight_msec = flight;
    return cue;
}

TEST(CrystalArrowLookTest, FliesLeavesTrailsAndIsCutOrMissed) {
    const auto art = arrow_art();
    CrystalArrow arrow(art, shot_from_west(3, 300));
    EXPECT_EQ(arrow.trail_births(), (std::vector<double>{100, 200, 300}));
    ASSERT_EQ(arrow.trails().size(), 3u);
    EXPECT_NEAR(arrow.trails()[1]->transform().position.x, -2 * 0.32, 1e-3);  // along the tip's line
    EXPECT_EQ(arrow.duration_msec, 100 + 300 + 400);  // the miss plays after the landing
    arrow.pose(250);
    EXPECT_GE(arrow.flies_part()->shown(), 0);
    EXPECT_LT(arrow.miss()->shown(), 0);
    EXPECT_FALSE(arrow.cut({0, 0}, 50));  // not loosed yet
    arrow.pose(450);
    EXPECT_GE(arrow.miss()->shown(), 0);
    ASSERT_TRUE(arrow.cut({8, 0}, 450));  // after the landing: the strike replaces the miss
    EXPECT_FALSE(arrow.cut({8, 0}, 460));
    arrow.pose(460);
    EXPECT_LT(arrow.miss()->shown(), 0);
    EXPECT_GE(arrow.strike().shown(), 0);
    EXPECT_EQ(arrow.duration_msec, 650);

    // Struck in flight: trails born after the strike are hidden and no longer counted.
    CrystalArrow early(art, shot_from_west(3, 300));
    ASSERT_TRUE(early.cut({-32, 0}, 150));
    early.pose(350);
    EXPECT_LT(early.trails()[2]->shown(), 0);
    EXPECT_LT(early.flies_part()->shown(), 0);
    EXPECT_EQ(early.duration_msec, 100 + 300);  // the first trail's end, the landing
}

TEST(CrystalArrowLookTest, AStruckArrowIsHeldOnceNearItsStrike) {
    const auto art = arrow_art(5);
    CrystalArrow arrow(art, shot_from_west(2, 200));
    ASSERT_TRUE(arrow.cut({0, 0}, 300));
    EXPECT_FALSE(arrow.hold({20, 0}, 1000, 320));
    ASSERT_TRUE(arrow.hold({10, 0}, 1000, 320));
    EXPECT_FALSE(arrow.hold({0, 0}, 1000, 330));
    EXPECT_EQ(arrow.held_msec(), 20 + 1000);
    EXPECT_EQ(arrow.duration_msec, 300 + 1020);
    // After the strike the loop cycles its frames but the last: 0 to 3 of 5 (its grid starts at
    // the hold's start, 500 ms; the strike shows half a frame past it).
    std::vector<int> shown;
    for (int age = 560; age < 960; age += 50) {
        arrow.pose(age);
        shown.push_back(arrow.held().shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}));

    // Without a flight (the warm-up's cue) only the strike plays, for strike_msec.
    CrystalArrow still(art, EffectCue::on(Position{1, 1, 7}));
    EXPECT_FALSE(still.flies());
    EXPECT_EQ(still.duration_msec, 200);
    still.pose(100);
    EXPECT_GE(still.strike().shown(), 0);
    EXPECT_FALSE(still.cut({0, 0}, 150));
}

}  // namespace
