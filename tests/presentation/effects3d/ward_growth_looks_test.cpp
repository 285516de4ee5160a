// The rampart's wall and blow, the roll shot, the roots, the shapeshift and the sprouts, built
// from small in-memory art: which plate a blow flashes and for how long, which run and turn a
// blow plays, the shot's mouth, flight and missile frames, which crack and hold the roots take,
// the shapeshift's timing and the sprouts' rows and draws.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "model/kinds.h"
#include "presentation/effects3d/growth_looks.h"
#include "presentation/effects3d/ward_looks.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// A flipbook of `frames` empty frames at `fps`, aimed south.
std::shared_ptr<FlipbookArt> card(int frames, int fps = 10) {
    auto b = std::make_shared<FlipbookArt>();
    b->fps = fps;
    b->frames = frames;
    b->msec = int(std::ceil(frames * 1000.0 / fps));
    b->pieces.assign(size_t(frames), {});
    return b;
}

EffectCue cue_with(Vec2 caster = {}, int lasts = 0) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    cue.caster = caster;
    cue.from = caster;
    cue.lasts_msec = lasts;
    return cue;
}

std::shared_ptr<RampartWallArt> wall_art() {
    auto a = std::make_shared<RampartWallArt>();
    a->plate = card(40);  // 4000 ms at 10 fps
    a->ring = card(30);
    a->flash_frames = 3;
    a->flash = card(120, 20);
    return a;
}

}  // namespace

TEST(RampartWallTest, ABlowFlashesThePlateOnItsSideForItsFlashFrames) {
    const std::pair<Vec2, int> sides[] = {{{0, 32}, 6}, {{32, 0}, 0}, {{-32, -32}, 3}, {{64, -32}, 1},
                                          {{0, -32}, 2}, {{-32, 0}, 4}, {{-32, 32}, 5}, {{32, 32}, 7}};
    for (const auto& [struck, plate] : sides) EXPECT_EQ(RampartWall::plate_of(struck), plate);

    RampartWall wall(wall_art(), cue_with({}, 3000));
    EXPECT_EQ(wall.duration_msec, 3000);  // the aura's length
    EXPECT_EQ(RampartWall(wall_art(), cue_with()).duration_msec, 4000);
    EXPECT_FALSE(wall.cut({0, 0}, 100));
    EXPECT_TRUE(wall.cut({0, 32}, 1000));
    EXPECT_EQ(wall.flash_frame(6, 1000), 10 * 3);      // the wall's frame 10, the flash's first
    EXPECT_EQ(wall.flash_frame(6, 1040), 10 * 3 + 1);  // at 20 fps
    EXPECT_EQ(wall.flash_frame(6, 1200), -1);          // three flash frames, then the plain plate
    EXPECT_EQ(wall.flash_frame(0, 1000), -1);
    EXPECT_TRUE(wall.cut({0, 32}, 1100));  // again during the flash: it restarts
    EXPECT_EQ(wall.flash_frame(6, 1100), 11 * 3);
    wall.pose(1100);
    EXPECT_TRUE(wall.cut({32, 0}, 4500));
    EXPECT_EQ(wall.flash_frame(0, 4500), -1);  // the wall's own frame is past its card
}

TEST(RampartBlowTest, ABlowTurnsItsRunTowardTheKnightAndAnswersArrows) {
    auto a = std::make_shared<RampartBlowArt>();
    a->reach = 2;
    a->each = 3;
    a->block = card(18, 12);
    a->block_arrow = card(18, 12);
    a->back = card(18, 12);
    a->ways = RampartBlowArt::ways_of(2);
    a->burst = card(48, 12);
    a->arrows = {Missile::kind_named("arrow")};

    RampartBlow north(a, cue_with({0, -32}));  // the knight one tile north: step (0, 1)
    ASSERT_EQ(north.parts().size(), 3u);
    EXPECT_EQ(north.parts()[0].first, 0);
    EXPECT_EQ(&north.parts()[0].frames->art(), a->block.get());
    EXPECT_NEAR(north.parts()[0].frames->transform().rotation.rotate({1, 0, 0}).z, 1, 1e-5);  // east turned south
    EXPECT_EQ(north.duration_msec, 250);
    EXPECT_TRUE(north.cut({5, -30}, 10));
    EXPECT_FALSE(north.cut({0, 0}, 10));

    EffectCue arrow = cue_with({-64, -32});  // two west and one north: step (2, 1)
    arrow.answered = Missile::kind_named("arrow");
    RampartBlow far(a, arrow);
    EXPECT_EQ(far.parts()[0].first, 4 * 3);
    EXPECT_EQ(&far.parts()[0].frames->art(), a->block_arrow.get());
    EXPECT_NEAR(far.parts()[0].frames->transform().rotation.rotate({1, 0, 0}).x, 1, 1e-5);  // unturned
    far.pose(100);  // frame 1 of the run
    EXPECT_EQ(far.parts()[0].frames->shown(), 13);
    far.pose(250);
    EXPECT_EQ(far.parts()[0].frames->shown(), -1);

    RampartBlow none(a, cue_with());
    EXPECT_TRUE(none.parts().empty());
    EXPECT_EQ(none.duration_msec, 0);
    EXPECT_TRUE(RampartBlow(a, cue_with({10, 5})).parts().empty());  // nearer than half a tile
}

TEST(RollShotTest, AShotFliesFromItsMouthToTheChestInMissileFrames) {
    const Vec3 east = RollShot::turned_mouth({0.5f, 1, 0.3f}, {1, 0});
    EXPECT_NEAR(east.x, 0.3f, 1e-5);
    EXPECT_NEAR(east.y, 1, 1e-5);
    EXPECT_NEAR(east.z, -0.5f, 1e-5);

    auto a = std::make_shared<RollShotArt>();
    a->speed_tiles = 5;
    a->chest_tiles = 0;
    RollShotArt::Shot shot;
    shot.missile = card(7);
    shot.mouth = card(2);
    shot.hit = card(2);  // 200 ms
    shot.progress_per_frame = 0.25;
    shot.final_progress = 1.5;
    a->shafts = {{"bow", shot}, {"crossbow", shot}};
    a->shafts[1].second.mouth_south = {0, 0.5f, 0};
    RollShot look(a, cue_with({0, -64}));  // two tiles north: a 400 ms flight
    EXPECT_NEAR(look.flight_msec(), 400, 1e-3);
    const std::pair<int, int> frames[] = {{0, 0}, {149, 1}, {449, 4}, {450, 5}, {599, 5}, {600, 6}, {699, 6}, {700, -1}};
    for (const auto& [age, frame] : frames) EXPECT_EQ(look.missile_frame(age), frame) << age;
    EXPECT_EQ(look.duration_msec, 700);

    engine::LogCapture log;
    look.aim({}, "sling");
    EXPECT_EQ(log.errors(), std::vector<std::string>{"RollShot: no shot for sling"});
    EXPECT_EQ(look.piece(), "bow");
    look.aim({}, "crossbow");
    EXPECT_EQ(look.piece(), "crossbow");
    EXPECT_NEAR(look.leaves().y, 0.5f * FlipbookFrames::TILE, 1e-5);

    RollShot south(a, cue_with());
    EXPECT_NEAR(south.leaves().z, 0, 1e-6);  // a zero `from` shoots from the tile itself, south
    EXPECT_EQ(south.missile_frame(0), -1);   // no flight: no missile

    // The line's lay stays finite for a ray of no length and for one seen end on.
    for (const auto& [from, to] : {std::pair{Vec3{}, Vec3{}}, std::pair{Vec3{0, 0, 0}, Vec3{0, 0.809017f, 0.587785f}}}) {
        const engine::Mat4 m = RollShot::line_space(from, to, RollShot::TOWARD_CAMERA, FlipbookFrames::TILE);
        for (float v : m.m) EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(std::fabs(m.inverse().at(0, 0)) + std::fabs(m.at(1, 1)) + std::fabs(m.at(2, 2)), 0);
    }
    const engine::Mat4 m = RollShot::line_space({0, 0, 0}, {0.64f, 0, 0}, RollShot::TOWARD_CAMERA, 0.32f);
    const Vec3 end = m.point({0.32f, 0, 0});  // the card's x of one tile reaches the ray's end
    EXPECT_NEAR(end.x, 0.64f, 1e-5);
}

TEST(RollShotTest, AShotTheStageRefusesIsNotTaken) {
    auto a = std::make_shared<RollShotArt>();
    RollShotArt::Shot shot;
    shot.missile = card(7);
    shot.mouth = card(2);
    shot.hit = card(2);
    shot.progress_per_frame = 0.25;
    shot.final_progress = 1.5;
    a->shafts = {{"bow", shot}, {"crossbow", shot}};
    EffectLooks looks;
    EffectStage stage(nullptr);
    const Position from{10, 10, 7}, to{13, 10, 7};
    EXPECT_FALSE(RollShot::shoot(stage, looks, from, to, "bow", 100));  // no art
    looks.arts["roll_shot"] = a;
    EXPECT_FALSE(RollShot::shoot(stage, looks, from, to, "sling", 100));  // no shot for the piece
    EXPECT_FALSE(RollShot::shoot(stage, looks, from, {13, 10, 6}, "bow", 100));  // another floor
    ASSERT_TRUE(RollShot::shoot(stage, looks, from, to, "crossbow", 100));
    ASSERT_EQ(stage.count(), 1u);
    const auto& shot_look = dynamic_cast<const RollShot&>(*stage.played().front().look);
    EXPECT_EQ(shot_look.piece(), "crossbow");
    EXPECT_NEAR(shot_look.leaves().x, -3 * 0.32f, 1e-5);  // shot from three tiles west
    // A full stage refuses the look: the shot is not taken.
    auto other = std::make_shared<RollShotArt>(*a);
    for (size_t i = stage.count(); i < EffectStage::MOST_LOOKS; i++) {
        stage.add({int(i % 30), int(i / 30), 7}, "roll_shot", other, 100);
    }
    engine::LogCapture log;
    EXPECT_FALSE(RollShot::shoot(stage, looks, from, {20, 20, 7}, "bow", 100));
}

TEST(RootsTest, RootsCrackTowardTheFoeAndHoldForTheirTime) {
    auto a = std::make_shared<RootsArt>();
    a->leaves = card(5);
    a->cracks = {{"2_1", card(6)}, {"3_0", card(7)}};
    a->held = {{2000, card(20)}};
    engine::LogCapture log;
    Roots west(a, cue_with({-64, 32}, 2000));  // two west and one south of the foe
    EXPECT_EQ(west.parts(), 3u);
    EXPECT_EQ(west.duration_msec, 2000);
    EXPECT_EQ(Roots(a, cue_with({0, -96})).parts(), 2u);  // three north: crack 3_0, no hold
    EXPECT_TRUE(log.errors().empty());
    Roots held(a, cue_with({}, 2000));
    EXPECT_EQ(held.parts(), 1u);
    Roots lost(a, cue_with({32, 32}, 1500));
    EXPECT_EQ(lost.parts(), 1u);  // the leaving alone
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"Roots: no crack for a foe (-1, -1) away",
                                                      "Roots: no roots for a hold of 1500 ms"}));
    EXPECT_EQ(Roots(a, cue_with()).duration_msec, 0);
}

TEST(ShapeshiftTest, TheRoarGlowAndWispsComeAfterTheSwap) {
    auto a = std::make_shared<ShapeshiftArt>();
    a->swap = card(30);
    a->swap_msec = 500;
    a->wisps = {{0, 0.4f, 0.6f, 1}, {2, 0.3f, 0.2f, 1}};
    for (const char* name : {"glow", "white", "green", "gold", "lion_light"}) a->colors[name] = {1, 1, 1, 1};
    Shapeshift look(a, cue_with());
    EXPECT_EQ(look.duration_msec, 3000);
    look.pose(499);
    EXPECT_EQ(look.glow().triangles(), 0u);  // only the swap before the swap time
    EXPECT_EQ(look.arcs_at(500 + 319), 1);
    EXPECT_EQ(look.arcs_at(500 + 320), 2);
    EXPECT_EQ(look.arcs_at(500 + 600), 3);
    EXPECT_EQ(look.arcs_at(500 + 721), 1);  // the second ends at 720
    EXPECT_EQ(look.arcs_at(500 + 841), 0);
    double least = 2, most = 0;
    for (int age = 660; age < 3000; age += 7) {
        least = std::min(least, look.glow_at(age));
        most = std::max(most, look.glow_at(age));
    }
    EXPECT_NEAR(least, 0.7, 0.01);
    EXPECT_NEAR(most, 1.0, 0.01);
    look.pose(900);
    EXPECT_GT(look.glow().triangles(), 0u);
}

// The walking trail follows the bearer's steps: nothing while it stands, leaves behind it and
// the wind once it walks; the record gives points between and past its entries.
TEST(ShapeshiftTest, TheTrailFollowsTheBearersSteps) {
    auto a = std::make_shared<ShapeshiftArt>();
    a->swap = card(30);
    a->swap_msec = 5000;  // no roar, glow or wisps within the walk
    a->gaits = {{2, 1.4f}, {4, 2.4f}};
    a->leaves = {{0.0f, 0.2f, 1, 0}, {0.5f, -0.2f, 1, 1}};
    a->leaf_colors = {{0.2f, 0.6f, 0.2f, 1}, {0.3f, 0.7f, 0.2f, 1}};
    for (const char* name : {"glow", "white", "green", "gold", "lion_light"}) a->colors[name] = {1, 1, 1, 1};
    Shapeshift look(a, cue_with());
    const float tile = EffectLook::TILE_UNITS;
    for (int age = 0; age <= 200; age += 20) look.followed({0, 0, 0}, age);  // standing
    look.pose(200);
    EXPECT_FALSE(look.trail().walk_start());
    EXPECT_EQ(look.glow().triangles() + look.solid().triangles(), 0u);
    // Four tiles a second east for a second.
    for (int age = 220; age <= 1200; age += 20) look.followed({float((age - 200) * 0.004) * tile, 0, 0}, age);
    const ShapeTrail& trail = look.trail();
    ASSERT_TRUE(trail.walk_start());
    EXPECT_EQ(*trail.walk_start(), 220);
    EXPECT_NEAR(trail.walked(), 4.0, 1e-3);
    EXPECT_NEAR(trail.pace(), 4.0 * 1000 / 980, 1e-2);
    EXPECT_NEAR(trail.at(1.5).point.x, 1.5f * tile, 1e-4);
    EXPECT_NEAR(trail.at(1.5).heading, 90.0, 1e-6);       // east
    EXPECT_NEAR(trail.at(5.0).point.x, 5.0f * tile, 1e-4);  // past the last, along its heading
    EXPECT_EQ(trail.at(-1).point.x, 0.0f);
    look.pose(1200);
    EXPECT_GT(look.solid().triangles(), 0u);  // leaves from the steps
    EXPECT_GT(look.glow().triangles(), 0u);   // the wind
    // Standing again: the wind has faded a moment after the last step.
    for (int age = 1220; age <= 1800; age += 20) look.followed({4.0f * tile, 0, 0}, age);
    look.pose(1800);
    EXPECT_EQ(look.glow().triangles(), 0u);
    // Headings turn the shorter way between entries.
    ShapeTrail turning;
    turning.record(0, {0, 0, 0}, 350);
    turning.record(1, {tile, 0, 0}, 10);
    EXPECT_NEAR(turning.at(0.5).heading, 360.0, 1e-6);
}

TEST(SproutsTest, ThornsBreakOutTileAfterTileAheadOfTheCaster) {
    auto a = std::make_shared<SproutArt>();
    a->tiles = 3;
    a->tile_msec = 200;
    a->sink_msec = 300;
    a->ends_msec = 2000;
    a->dust = 2, a->clods = 2, a->chips = 1, a->motes = 2;
    a->sprouts = {2, 2};
    a->length_tiles = {0.3, 0.5};
    a->tilt_degrees = {10, 40};
    a->grow_msec = {100, 300};
    a->recede_msec = {900, 1000};
    a->spread_tiles = 0.3;
    for (std::string_view name : SproutArt::COLOR_NAMES) a->colors[std::string(name)] = {0.5f, 0.4f, 0.3f, 1};
    EffectCue east = cue_with();
    east.facing = Creature::Direction::EAST;
    Sprouts look(a, east);
    ASSERT_EQ(look.middles().size(), 3u);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(look.middles()[size_t(k)].x, (k + 1) * 0.32f, 1e-5);
        EXPECT_NEAR(look.middles()[size_t(k)].z, 0, 1e-6);
        EXPECT_NEAR(look.cracks().buffer()[size_t(k) * EffectParticles::STRIDE + EffectParticles::BIRTH], k * 0.2, 1e-6);
    }
    EXPECT_EQ(look.sprouts().size(), 6u);  // two a tile
    EXPECT_EQ(look.duration_msec, 2000);
    EffectCue diagonal = east;
    diagonal.facing = Creature::Direction::NORTHEAST;
    EXPECT_NEAR(Sprouts(a, diagonal).middles()[0].z, 0.32f, 1e-5);  // southward

    Sprouts again(a, east);  // equal seeds, equal thickets
    for (size_t i = 0; i < look.sprouts().size(); i++) {
        EXPECT_EQ(look.sprouts()[i].foot, again.sprouts()[i].foot);
        EXPECT_EQ(look.sprouts()[i].start, again.sprouts()[i].start);
    }
    // A sprout that begins to sink before its motes could live out is still grown first: no
    // mote is born before its sprout has grown.
    auto early = std::make_shared<SproutArt>(*a);
    early->recede_msec = {900, 900};
    early->grow_msec = {300, 300};
    early->tiles = 3;
    Sprouts tight(early, east);
    const std::vector<float>& motes = tight.motes().buffer();
    for (size_t i = 0; i + EffectParticles::STRIDE <= motes.size(); i += EffectParticles::STRIDE) {
        if (int(motes[i + 18]) != int(EffectParticles::Kind::EMBER)) continue;
        EXPECT_GE(motes[i + EffectParticles::BIRTH] + 1e-4, 0.3f);
    }
    look.pose(700);
    EXPECT_TRUE(look.child_count() >= 3);
}
