// The looks that stay a while: the aura's beat, start and end; the storm's vines and length;
// the hurricane's line, walk, stop and cuts; the shield's rise, loop, blows and their cap; the
// mend's light and particles.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "engine/mesh3d.h"
#include "presentation/effects3d/aura_looks.h"

namespace {

using Dir = Creature::Direction;

// A flipbook of `frames` frames of one glowing quad each.
std::shared_ptr<const FlipbookArt> book(int frames, int fps, engine::Vec2 aim = {0, 1}) {
    // The quad mesh is built once and shared by the books of this file, so a hurricane of 130
    // tiles adds frames but no further meshes.
    static const auto mesh = engine::MeshBuilder::mesh_of(engine::MeshBuilder::quad(0.2f, 0.2f));
    auto art = std::make_shared<FlipbookArt>();
    art->frames = frames;
    art->fps = fps;
    art->aim = aim;
    // Rounded up so that the last frame is never cut short: 3 frames at 10 fps give 300 ms, 12 at
    // 24 fps give 500.
    art->msec = int(std::ceil(frames * 1000.0 / fps));
    art->pieces.assign(size_t(frames), {FlipbookArt::Piece{mesh, engine::Mat4(), "luz", false}});
    art->most_pieces = 1;
    return art;
}

// Births at 0 and a life as long as the art keep the particles alive for the whole of msec, so the
// length of a part is exactly the number passed in.
std::shared_ptr<const ParticleLookArt> particles(int msec, int count = 3) {
    auto art = std::make_shared<ParticleLookArt>();
    art->msec = msec;
    ParticleLookArt::Spray s;
    s.kind = ParticleKind::GLOW;
    s.count = count;
    s.birth_msec = {0, 0};
    s.life_msec = {double(msec), double(msec)};
    s.size_tiles = {0.1, 0.1};
    s.colors = {LookColor{1, 1, 1, 1}, LookColor{1, 1, 1, 1}};
    art->sprays.push_back(s);
    return art;
}

// The caster is an offset in pixels from the effect's tile, 32 to a tile and y growing southward.
// Left at zero, with no struck tiles, this is the bare cue the looks are warmed up with.
EffectCue cue_with(engine::Vec2 caster = {}, int lasts = 0) {
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    cue.caster = caster;
    cue.lasts_msec = lasts;
    return cue;
}

}  // namespace

// With no length in the cue the look lasts start + beat + end, 300 + 800 + 500 = 1600 ms, and its
// end begins at 1600 - 500 = 1100.
TEST(AuraLookTest, TheBeatLoopsBetweenItsStartAndEnd) {
    auto art = std::make_shared<AuraLookArt>();
    art->start = particles(300);
    art->beat = particles(800);
    art->end = particles(500);
    art->every_msec = 400;
    AuraLook look(art, cue_with());
    EXPECT_EQ(look.duration_msec, 1600);
    EXPECT_EQ(look.ends_at(), 1100);
    // The beat begins together with the start and plays to its 800 ms, then falls back by
    // every_msec: age 800 shows 400 and age 1099 shows 699. The one-time part shows during the
    // first 300 ms and again from 1100, where the beat stops (-1).
    const struct {
        int age, beat;
        bool once;
    } poses[] = {{200, 200, true}, {399, 399, false}, {400, 400, false}, {800, 400, false},
                 {1099, 699, false}, {1100, -1, true}, {1599, -1, true}};
    for (const auto& p : poses) {
        look.pose(p.age);
        EXPECT_EQ(look.beat_age(), p.beat) << p.age;
        EXPECT_EQ(look.once_shown(), p.once) << p.age;
    }
    // A length in the cue replaces the art's own: 5000 - 500 puts the end at 4500. At 4499 the
    // beat has gone round many times: 400 + (4499 - 400) % 400 = 499.
    AuraLook lasting(art, cue_with({}, 5000));
    lasting.pose(4499);
    EXPECT_EQ(lasting.beat_age(), 499);
    lasting.pose(4500);
    EXPECT_EQ(lasting.beat_age(), -1);

    // A copy, because the full art is needed again below for the short-lived look.
    auto bare = std::make_shared<AuraLookArt>(*art);
    bare->start = bare->end = nullptr;
    AuraLook plain(bare, cue_with());
    EXPECT_FALSE(plain.has_once());
    EXPECT_EQ(plain.duration_msec, 800);
    AuraLook short_lived(art, cue_with({}, 200));  // shorter than its end: no beat at all
    // 200 - 500 would be negative, so the end's start is held at 0 and the end plays from the
    // first pose.
    EXPECT_EQ(short_lived.ends_at(), 0);
    short_lived.pose(0);
    EXPECT_EQ(short_lived.beat_age(), -1);
    EXPECT_TRUE(short_lived.once_shown());
}

TEST(BlightStormTest, VinesOnStruckTilesAndItsLength) {
    auto art = std::make_shared<BlightStormArt>();
    art->middle = book(10, 10);
    art->stain = book(9, 10);  // 900 ms
    art->vines = {{{1, 0}, book(4, 10)}, {{0, 1}, book(4, 10)}};
    // A fraction of a millisecond is rounded up, which is why the duration below is 1201.
    art->msec = 1200.5;
    art->cycle_frames = 4;
    art->ring_from = 7;
    EffectCue cue = cue_with();
    // Three cases in one cue: the caster's own tile has no vine and passes silently, (1, 0) has
    // one, and (5, 5) has none and is logged.
    cue.tiles = {{0, 0}, {1, 0}, {5, 5}};
    // The capture must exist before the storm is built, since the constructor logs the missing
    // vine.
    engine::LogCapture log;
    BlightStorm storm(art, cue);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Blight Storm: no vine (5, 5) from his tile");
    EXPECT_EQ(storm.parts().size(), 2u);  // the stain and one vine
    EXPECT_TRUE(storm.vine_at({1, 0}));
    EXPECT_EQ(storm.duration_msec, 1201);
    storm.pose(1100);
    // 1100 ms at 10 fps is frame 11, beyond the ten frames of the book; it comes back as 7, one
    // cycle of four frames earlier. The middle is reached through its own accessor and isn't
    // counted in parts().
    EXPECT_EQ(storm.middle().shown(), 7);
    EXPECT_EQ(storm.parts()[0]->shown(), -1);  // the stain played once

    BlightStormArt many = *art;  // more vines than the flipbooks have orders
    many.vines.clear();
    for (int e = 1; e <= 140; e++) many.vines.push_back({{e, -1}, book(4, 10)});
    many.vines.push_back({{0, 1}, book(4, 10)});
    BlightStorm wide(std::make_shared<BlightStormArt>(many), cue_with());
    // Orders do not follow the sequence in which vines were added: (0, 1) went in last and still
    // gets 2, while (140, -1) is held at 126, the highest order.
    EXPECT_EQ(wide.vine_order({140, -1}), 126);
    EXPECT_EQ(wide.vine_order({0, 1}), 2);
    EXPECT_EQ(wide.duration_msec, 1201);  // the warm-up's bare cue: middle and stain alone
    EXPECT_TRUE(wide.parts().size() == 1u);
}

namespace {

// Builds one leaving and one funnel for each of the four ways, and one stop for each way and line
// length, keyed by name such as the way's name, an underscore and 3. A line longer than most_tiles
// therefore finds no stop.
std::shared_ptr<HurricaneArt> hurricane(int most_tiles = 4) {
    auto art = std::make_shared<HurricaneArt>();
    art->release_msec = 200;
    art->tile_msec = 100;
    art->least_tiles = 1.5;
    for (int i = 0; i < 4; i++) {
        const auto& way = HurricaneArt::WAYS[i];
        art->leavings[way.direction] = book(4, 10, way.step);
        art->funnels[way.direction] = book(10, 10, way.step);
        for (int n = 1; n <= most_tiles; n++) {
            art->stops[std::string(way.name) + "_" + std::to_string(n)] = book(10, 10, way.step);
        }
    }
    // The swap from funnel to stop is at 600 ms for any line length, which keeps the ages in the
    // test simple.
    for (int n = 1; n <= most_tiles; n++) {
        art->swaps_msec[n] = 600;
        art->marks.push_back(book(8, 10));
        art->struck.push_back(book(3, 10));
    }
    return art;
}

}  // namespace

TEST(HurricaneTest, TheLineTheWalkTheStopAndCuts) {
    using T = Hurricane::Tile;
    // One tile per step along the longer axis, the other coordinate rounded to the nearest with
    // halves going up: 1/3 gives 0 and 2/3 gives 1, while -0.5 gives 0 and 0.5 gives 1. That is
    // why the lines to (2, -1) and (2, 1) are no mirror images.
    EXPECT_EQ(Hurricane::line_tiles({3, 1}), (std::vector<T>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(Hurricane::line_tiles({2, -1}), (std::vector<T>{{0, 0}, {1, 0}, {2, -1}}));
    EXPECT_EQ(Hurricane::line_tiles({2, 1}), (std::vector<T>{{0, 0}, {1, 1}, {2, 1}}));
    const auto art = hurricane();
    // The funnel is at 1 + (age - 200) / 100 tiles, never below 1.5 nor beyond the line's 4: age
    // 300 gives 2, 500 gives 4, and 900 would give 8 but stays at 4.
    const std::pair<double, double> walks[] = {{0, 1.5}, {250, 1.5}, {300, 2}, {500, 4}, {900, 4}};
    for (auto [age, tiles] : walks) EXPECT_DOUBLE_EQ(Hurricane::walked_tiles(*art, age, 4), tiles) << age;
    // An age is taken back to the start of its frame: at 10 fps frames begin every 100 ms, so 340
    // becomes 300.
    EXPECT_DOUBLE_EQ(Hurricane::on_grid_msec(*art->funnels.at(Dir::EAST), 340), 300);

    Hurricane look(art, cue_with({-96, -32}));  // struck tile three east and one south
    ASSERT_EQ(look.tiles(), 3);
    ASSERT_TRUE(look.funnel());
    EXPECT_EQ(look.parts().size(), 6u);  // leaving, funnel, stop, three marks
    EXPECT_EQ(look.duration_msec, 1000);
    look.pose(300);
    EXPECT_GE(look.funnel()->shown(), 0);
    EXPECT_EQ(look.stopped()->shown(), -1);
    look.pose(700);  // the funnel's frame 7 lies past the swap at 600 ms
    EXPECT_EQ(look.funnel()->shown(), -1);
    // The stop runs on the same clock as the funnel, so it takes over at frame 7 and doesn't begin
    // again at 0.
    EXPECT_EQ(look.stopped()->shown(), 7);

    EXPECT_TRUE(look.cut({-32, 0}, 400));  // line tile 2, (2, 1) from the caster
    // A second blow on a tile already struck is accepted but adds neither a tile to struck_on()
    // nor a part.
    EXPECT_TRUE(look.cut({-32, 0}, 450));
    EXPECT_EQ(look.struck_on(), std::vector<int>{2});
    EXPECT_EQ(look.parts().size(), 7u);
    EXPECT_FALSE(look.cut({-96, -32}, 450));  // the caster's own tile
    EXPECT_FALSE(look.cut({-48, 16}, 450));   // half a tile from every line tile

    engine::LogCapture log;
    Hurricane far(art, cue_with({-224, 0}));
    EXPECT_FALSE(far.funnel());
    // Without a stop for seven tiles only the leaving is kept, and with no funnel there is nothing
    // to cut.
    EXPECT_EQ(far.parts().size(), 1u);
    EXPECT_FALSE(far.cut({-32, 0}, 100));
    ASSERT_FALSE(log.errors().empty());
    EXPECT_EQ(log.errors()[0], "Hurricane: no funnel stopped 7 tiles EAST");
    Hurricane warm(art, cue_with());
    EXPECT_EQ(warm.duration_msec, 0);
    EXPECT_EQ(warm.child_count(), 0u);

    // A line longer than the flipbooks have orders draws its last marks at the highest one.
    Hurricane long_line(hurricane(130), cue_with({-130 * 32, 0}));
    ASSERT_EQ(long_line.tiles(), 130);
    // No tile has been struck, so the last part is the mark of the farthest tile. Its first frame
    // is shown by hand to fill the slot whose priority is read.
    FlipbookFrames* last = long_line.parts().back();
    last->show_frame(0);
    const auto* slot = engine::as_mesh(&last->slot(0));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->render_priority(), FlipbookFrames::base_of("luz") + 126);
}

TEST(ManaShieldTest, RiseLoopBlowsAndTheirCap) {
    auto art = std::make_shared<ManaShieldArt>();
    for (auto& rise : art->rises) rise = book(10, 20);
    art->loop = book(12, 24);
    auto blows = std::make_shared<WaysFlipbookArt>();
    for (auto& way : blows->ways) way = book(4, 10);  // 400 ms
    art->blows = blows;
    ManaShield shield(art, cue_with());
    EXPECT_EQ(shield.duration_msec, 200000);
    // The ten-frame rise at 20 fps is over at 500 ms, yet its last frame is held until the loop
    // takes its place.
    shield.pose(600);
    EXPECT_EQ(shield.rise().shown(), 9);
    EXPECT_EQ(shield.loop().shown(), -1);
    // The loop counts from 700: 250 ms later at 24 fps is frame 6, and after its 500 ms it starts
    // over at 1200.
    const std::pair<int, int> loops[] = {{700, 0}, {950, 6}, {1199, 11}, {1200, 0}};
    for (auto [age, frame] : loops) {
        shield.pose(age);
        EXPECT_EQ(shield.loop().shown(), frame) << age;
        EXPECT_EQ(shield.rise().shown(), -1);
    }
    // The longer axis decides the side. A tie goes to the vertical one, so (32, -32) is north, and
    // no offset at all counts as south.
    EXPECT_EQ(ManaShield::side_of({64, -32}), Dir::EAST);
    EXPECT_EQ(ManaShield::side_of({32, -32}), Dir::NORTH);
    EXPECT_EQ(ManaShield::side_of({0, 0}), Dir::SOUTH);
    EXPECT_EQ(ManaShield::side_of({-40, 10}), Dir::WEST);

    // A blow near the end lengthens the shield to let it play out: 199900 + 400 = 200300. At
    // 200000 it is 100 ms old, frame 1 at 10 fps.
    EXPECT_TRUE(shield.cut({64, 0}, 199900));
    EXPECT_EQ(shield.duration_msec, 200300);
    shield.pose(200000);
    EXPECT_EQ(shield.blow(0).shown(), 1);
    shield.pose(200301);  // played out
    EXPECT_EQ(shield.blows(), 0u);

    // The twenty blows come within 20 ms and each lasts 400, so none has expired by 5020 and only
    // the cap can limit their number.
    for (int i = 0; i < 20; i++) shield.cut({0, 32}, 5000 + i);
    EXPECT_EQ(shield.blows(), ManaShield::MOST_BLOWS);
    shield.pose(5020);
    EXPECT_EQ(shield.blows(), ManaShield::MOST_BLOWS);

    EffectCue facing = cue_with();
    facing.facing = Dir::NORTHEAST;
    // A rise of a different length makes the south one recognizable by its frame count; a diagonal
    // facing has no rise of its own.
    art->rises[2] = book(5, 20);
    ManaShield diagonal(art, facing);
    EXPECT_EQ(diagonal.rise().art().frames, 5);  // the south rise
}

namespace {

std::shared_ptr<MendArt> mend(int motes) {
    auto art = std::make_shared<MendArt>();
    art->ring_msec = 300;
    art->rise_msec = {300, 600};
    art->thin_msec = {800, 1000};
    art->ends_msec = 1500;
    art->motes = motes;
    art->radius_tiles = 0.3;
    art->height_tiles = 2;
    art->light = {6, 30};
    for (std::string_view name : MendArt::COLOR_NAMES) art->colors[std::string(name)] = {0.5f, 1, 0.6f, 1};
    return art;
}

}  // namespace

TEST(MendTest, ItsLightRisesAndFadesAndItsMotesAreLaid) {
    Mend look(mend(5), cue_with());
    // The light climbs from 0 to 6 over the ring's 300 ms and fades between 800 and 1000, so 150
    // and 900 both give 3. At zero the list may be empty, which is read as 0.
    const std::pair<int, int> lights[] = {{0, 0}, {150, 3}, {300, 6}, {800, 6}, {900, 3}, {1000, 0}};
    for (auto [age, intensity] : lights) {
        const auto l = look.lights_at(age);
        EXPECT_EQ(l.empty() ? 0 : l[0].intensity, intensity) << age;
        if (!l.empty()) {
            EXPECT_EQ(l[0].color, 30);
        }
    }
    ASSERT_EQ(look.batches().size(), 2u);
    EXPECT_EQ(look.batches()[0]->count(), 2u);
    EXPECT_EQ(look.batches()[1]->count(), 8u);  // 5 motes, 3 specks of dust
    EXPECT_EQ(look.duration_msec, 1500);
    EXPECT_FALSE(look.has_sprays());
    look.pose(700);
    const auto* age = look.column().find("age");
    ASSERT_TRUE(age);
    // The material takes its age in seconds, hence 0.7 for 700 ms.
    EXPECT_FLOAT_EQ(age->floats.at(0), 0.7f);
    Mend none(mend(0), cue_with());
    // With no motes there is no dust either.
    EXPECT_EQ(none.batches()[1]->count(), 0u);
}
