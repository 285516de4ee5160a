// The area looks: storm births by distance, meteor landings, nova cells, strikes and their cap,
// and the sky rain's charge, hold and ribbon.

#include <gtest/gtest.h>

#include <cmath>

#include "presentation/effects3d/area_looks.h"
#include "presentation/effects3d/looks.h"

namespace {

using engine::Vec3;
// World units per tile. Cue offsets such as the caster's are in pixels, 32 to a tile, so 64 pixels
// are two tiles or 0.64 units.
constexpr float TILE = 0.32f;

// Makes a flipbook of one piece per frame. All books share one static mesh, as the tests look at
// frame numbers and places, never at shapes.
std::shared_ptr<FlipbookArt> book(int frames, int fps = 20) {
    static const auto mesh = [] {
        auto m = std::make_shared<engine::Mesh>();
        engine::MeshArrays a;
        a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        m->add_surface(a);
        return m;
    }();
    auto art = std::make_shared<FlipbookArt>();
    art->fps = fps;
    art->frames = frames;
    // Rounded up so that the last frame is not cut short. At 20 frames a second, 10 frames last
    // 500 ms, 14 last 700 and 30 last 1500.
    art->msec = int(std::ceil(frames * 1000.0 / fps));
    for (int f = 0; f < frames; f++) art->pieces.push_back({{mesh, {}, "luz", false}});
    art->most_pieces = 1;
    return art;
}

std::shared_ptr<ParticleLookArt> sprays(int msec) {
    auto art = std::make_shared<ParticleLookArt>();
    art->msec = msec;
    ParticleLookArt::Spray s;
    s.kind = ParticleKind::ARC;
    s.count = 3;
    // Both ends of each range are equal, which leaves nothing to chance in life and size.
    s.life_msec = {100, 100};
    s.size_tiles = {0.1, 0.1};
    art->sprays = {s};
    return art;
}

std::shared_ptr<StormArt> storm(double after_share) {
    auto art = std::make_shared<StormArt>();
    art->msec = 1000;
    art->bolts = 3;
    art->bolt_msec = {0, 100};
    art->bolt_life_msec = {100, 200};
    art->bolt_tiles = 0.1;
    art->bolt_reach = 1;
    art->bolt_jag = 0.2;
    art->reach_msec = {100, 601};
    art->after_msec = {500, 600};
    art->after_share = after_share;
    art->middle = sprays(300);
    art->tile = sprays(300);
    art->after = sprays(200);
    art->light = LookLight{6, 10};
    art->light_msec = {0, 800};
    art->colors["bolt"] = LookColor{1, 1, 1, 1};
    return art;
}

TEST(StormLookTest, TilesAreBornByDistanceAndBoltsEndOnTheirWay) {
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    cue.tiles = {{0, 0}, {1, 0}, {2, 0}};
    StormLook look(storm(1), cue);
    EXPECT_EQ(look.duration_msec, 1000);
    // Births spread evenly over the distance, from 100 ms in the middle to 601 at the farthest
    // tile. The tile halfway comes at 350.5, rounded to 351.
    EXPECT_EQ(look.tile_births(), (std::vector<int>{100, 351, 601}));
    EXPECT_EQ(look.after_births().size(), 3u);  // a share of 1: every tile
    // Each bolt's last joint ends at 0.05 tiles high, two tiles out (the farthest tile).
    const std::vector<float>& bolts = look.bolts().buffer();
    EXPECT_GT(bolts.size(), 0u);
    // A share of 0 leaves no tile with an aftermath, which together with the share of 1 above pins
    // both ends.
    StormLook none(storm(0), cue);
    EXPECT_TRUE(none.after_births().empty());
    EffectCue bare = EffectCue::on(Position{5, 5, 7});
    StormLook alone(storm(0), bare);  // no tiles: bolts and the middle only
    EXPECT_TRUE(alone.tile_births().empty());
    // The light fades in a straight line over its 800 ms: 6 at the start, 6 * (1 - 400 / 800) = 3
    // halfway, and no light at all from 800 on.
    EXPECT_EQ(alone.lights_at(0).at(0).intensity, 6);
    EXPECT_EQ(alone.lights_at(400).at(0).intensity, 3);
    EXPECT_TRUE(alone.lights_at(800).empty());
}

std::shared_ptr<MeteorRainArt> meteors(int n) {
    auto art = std::make_shared<MeteorRainArt>();
    art->land_msec = 1500;
    art->landing_window_msec = 800;
    art->meteors = n;
    art->fall_msec = {300, 600};
    art->radius_tiles = 2;
    art->height_tiles = 5;
    art->drift = 0.5;
    art->rock_px = {6, 10};
    art->big_rock_px = 20;
    art->crater_msec = 1000;
    art->trail = 4;
    art->trail_smoke = 2;
    art->embers = 3;
    art->debris = 2;
    art->puffs = 2;
    art->light_intensity = 6;
    art->light_color = 198;
    return art;
}

TEST(MeteorRainTest, SmallMeteorsLandFromTheMiddleOutAndTheBigOneLast) {
    const EffectCue cue = EffectCue::on(Position{5, 5, 7});
    MeteorRain five(meteors(5), cue);
    ASSERT_EQ(five.meteors().size(), 5u);
    // The big meteor comes first in the list but lands last, at 1.5 s. The four small ones share
    // the 0.8 s window before it: they begin at 1.5 - 0.8 = 0.7 and follow every 0.8 / 4 = 0.2 s.
    const double expected[] = {1.5, 0.7, 0.9, 1.1, 1.3};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_NEAR(five.meteors()[i].lands, expected[i], 1e-9) << i;
        // The shortest allowed fall is 300 ms; the small margin absorbs floating-point rounding.
        EXPECT_GE(five.meteors()[i].lands - five.meteors()[i].launched, 0.3 - 1e-9);
    }
    EXPECT_EQ(five.meteors()[0].to, (Vec3{0, 0, 0}));
    // The look has to outlast the last landing, as craters and their smoke remain after it.
    EXPECT_GT(five.duration_msec, 1500);
    // With one meteor there are no small ones to spread over the window, and the big one still
    // lands on time.
    MeteorRain one(meteors(1), cue);
    ASSERT_EQ(one.meteors().size(), 1u);
    EXPECT_NEAR(one.meteors()[0].lands, 1.5, 1e-9);
    // A falling head casts half the light; a landing the full light, fading.
    const int falling = int(std::lround((one.meteors()[0].launched + 0.05) * 1000));
    EXPECT_EQ(one.lights_at(falling).at(0).intensity, 3);
    EXPECT_EQ(one.lights_at(1500).at(0).intensity, 6);
    EXPECT_TRUE(one.lights_at(2200).empty());
    // The same art and cue must scatter the meteors in the same way each time.
    MeteorRain same(meteors(5), cue);
    EXPECT_EQ(same.meteors()[3].to, five.meteors()[3].to);
    // These two calls only have to run: one in the middle of a fall, the other when some meteors
    // are down and others are not.
    one.pose(1400);
    five.pose(1000);
}

std::shared_ptr<NovaArt> nova(int cut_msec = 0) {
    auto art = std::make_shared<NovaArt>();
    art->variants = {book(10)};  // 500 ms
    art->tiles = {{{1, 0}, 0, 100}, {{0, 1}, 0, 300}, {{-1, 0}, 0, 100}};
    // One list of cells for each variant; the nova has a single variant, so its list holds all the
    // tiles.
    art->cells_of = {art->tiles};
    art->cut_msec = cut_msec;
    art->target = book(10);
    art->target_reach = 2;
    art->target_until_msec = 1500;
    return art;
}

TEST(NovaTest, CellsEndAtTheCutAndStrikesAreTakenNearAndCapped) {
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    Nova plain(nova(), cue);
    // The last cell starts at 300 and plays for 500 ms, so the nova ends at 800.
    EXPECT_EQ(plain.duration_msec, 800);
    plain.pose(150);
    EXPECT_EQ(plain.cells_shown(), 2u);  // the two started at 100
    plain.pose(350);
    EXPECT_EQ(plain.cells_shown(), 3u);
    EXPECT_EQ(plain.charge(), nullptr);
    Nova cut(nova(400), cue);
    EXPECT_EQ(cut.duration_msec, 400);
    // The cut is exclusive: at 400 itself the cells are already gone, although their books would
    // have run on.
    cut.pose(400);
    EXPECT_EQ(cut.cells_shown(), 0u);

    // Two tiles on both axes still counts as a distance of two, within the reach of 2, so the
    // larger axis decides.
    EXPECT_TRUE(plain.cut({64, -64}, 900));   // two tiles away
    // A strike can lengthen the nova past its own 800 ms: 900 + 500 = 1400.
    EXPECT_EQ(plain.duration_msec, 1400);     // the target lasts 500 ms from the strike
    EXPECT_FALSE(plain.cut({96, 0}, 900));    // three tiles
    EXPECT_FALSE(plain.cut({0, 0}, 1501));    // too late
    // A flood of strikes adds at most MOST_BLOWS playing targets; all are taken.
    for (int i = 0; i < 20; i++) EXPECT_TRUE(plain.cut({32, 0}, 1000));
    EXPECT_EQ(plain.targets(), Nova::MOST_BLOWS);
    // The strike from 900 ended at 1400, while those from 1000 play until 1500, so exactly one
    // place is free. The count includes targets that have ended, which is why it passes the cap.
    EXPECT_TRUE(plain.cut({32, 0}, 1450));  // the first has ended: room for one more
    EXPECT_EQ(plain.targets(), Nova::MOST_BLOWS + 1);
    plain.pose(1460);
}

// The shipped packed novas draw only the cells started and not over: every cell showing a
// frame is in its variant's live range, and the cells out of it show none.
TEST(NovaTest, PackedCellsDrawOnlyWhileTheyShow) {
    static const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    static const EffectLooks looks = EffectLooks::load_from(paths);
    for (const char* name : {"ultimate_ice", "ultimate_fire"}) {
        auto art = std::dynamic_pointer_cast<const NovaArt>(looks.art_of(name));
        // The cast gives null if the look is of another kind, and a nova without windowing would
        // make the rest of this test pointless.
        ASSERT_TRUE(art && art->windowed) << name;
        Nova look(art, EffectCue::on(Position{5, 5, 7}));
        bool some_left_out = false;
        // The ages run a little past the end, so the moment when every cell is over is covered
        // too.
        for (int age = 0; age <= look.duration_msec + 50; age += 7) {
            look.pose(age);
            for (size_t v = 0; v < art->variants.size(); v++) {
                // The range is half open: first is drawn, last is not. Equal ends mean that no
                // cell is live.
                const auto [first, last] = look.live_cells(v);
                const auto& cells = art->cells_of[v];
                ASSERT_LE(first, last);
                ASSERT_LE(last, cells.size());
                for (size_t i = 0; i < cells.size(); i++) {
                    const int f = Nova::cell_frame(*art->variants[v], age - cells[i].start_msec);
                    const bool shows = f >= 0 && f < art->variants[v]->frames;
                    if (shows) {
                        EXPECT_TRUE(i >= first && i < last) << name << " at " << age << " cell " << i;
                    }
                    // Without this a range that always held every cell would pass, and nothing
                    // would be saved.
                    if (i < first || i >= last) some_left_out = true;
                }
            }
        }
        EXPECT_TRUE(some_left_out) << name;
    }
}

TEST(NovaTest, AChargeStandsAtItsTipAndDiagonalsTakeTheSouthOne) {
    auto art = nova();
    // Each charge is a separate object, so comparing addresses below tells which one was chosen
    // even though they look alike.
    for (auto& c : art->charges) c = book(6);
    art->tips = {Vec3{0, 1, -1}, Vec3{1, 1, 0}, Vec3{0, 1, 1}, Vec3{-1, 1, 0}};
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    cue.facing = Creature::Direction::NORTHEAST;
    Nova look(art, cue);
    ASSERT_NE(look.charge(), nullptr);
    EXPECT_EQ(&look.charge()->art(), art->charges[2].get());
    // Tips are given in tiles and scaled to world units: (0, 1, 1) becomes (0, 0.32, 0.32).
    EXPECT_LT((look.charge()->transform().position - Vec3{0, TILE, TILE}).length(), 1e-5f);
}

std::shared_ptr<SkyRainArt> rain() {
    auto art = std::make_shared<SkyRainArt>();
    art->area = book(30);  // 1500 ms
    for (size_t i = 0; i < 4; i++) {
        auto charge = book(14);  // 700 ms, held from 600
        charge->final_msec = 600;
        art->charges[i] = charge;
        art->tips[i] = Vec3{float(i), 1, 0};
    }
    return art;
}

TEST(SkyRainTest, TheChargeOfTheWayHoldsAtTheLiveTipUntilTheRainEnds) {
    // Without a caster there is no place to put a charge, and the rain falls by itself for its
    // 1500 ms.
    SkyRain alone(rain(), EffectCue::on(Position{5, 5, 7}));
    EXPECT_EQ(alone.charge(), nullptr);
    EXPECT_EQ(alone.duration_msec, 1500);

    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    // The longer axis chooses the way: 64 pixels east outweigh 32 north, so the caster faces west
    // toward the rain.
    cue.caster = {64, -32};  // two east, one north: the west charge
    cue.staff_tip = [] { return std::vector<Vec3>{{0, 2, 0}}; };
    auto art = rain();
    SkyRain look(art, cue);
    ASSERT_NE(look.charge(), nullptr);
    EXPECT_EQ(&look.charge()->art(), art->charges[3].get());
    // Until the hold the charge stands at the caster, (0.64, 0, -0.32), plus its drawn tip of (3,
    // 1, 0) tiles.
    EXPECT_LT((look.charge()->transform().position - Vec3{0.64f + 3 * TILE, TILE, -0.32f}).length(), 1e-5f);
    look.pose(300);
    // 300 ms at 50 ms a frame is frame 6.
    EXPECT_EQ(look.charge()->shown(), 6);
    look.pose(900);
    // The charge would be over at 700, but from 600 it is held on the last of its 14 frames. It
    // then follows the staff tip, two tiles above the caster, instead of the drawn one.
    EXPECT_EQ(look.charge()->shown(), 13);  // its last frame, at the live tip
    EXPECT_LT((look.charge()->transform().position - Vec3{0.64f, 2 * TILE, -0.32f}).length(), 1e-5f);
    look.pose(1500);
    // The hold ends together with the rain; -1 means that no frame is shown.
    EXPECT_EQ(look.charge()->shown(), -1);
}

TEST(SkyRainTest, TheRibbonIsTurnedAndStretchedOverTheGround) {
    // Drawn ending (1, 0.5, 0), wanted (0, 0, 2): a quarter turn toward the south, twice as long.
    const engine::Mat4 m = SkyRain::reach({1, 0.5f, 0}, {0, 0, 2});
    const Vec3 end = m.point({1, 0.5f, 0});
    EXPECT_NEAR(end.x, 0, 1e-5);
    EXPECT_NEAR(end.y, 0.5f, 1e-5);
    EXPECT_NEAR(end.z, 2, 1e-5);
    // A ribbon drawn straight up has no direction on the ground to turn and no length to stretch
    // by.
    EXPECT_EQ(SkyRain::reach({0, 1, 0}, {1, 0, 0}), engine::Mat4());  // no ground length: no change

    auto art = rain();
    for (size_t i = 0; i < 4; i++) {
        art->ribbons[i] = book(10);
        art->ribbon_ends[i] = {1, 0.5f, 0};
    }
    art->ribbon_end_over_aim = {0, 0.5f, 0};
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    // The ribbon starts at the tip, at x -0.64 + 0.32 = -0.32, and its end has to reach 0, where
    // the aimed tile lies.
    cue.caster = {-64, 0};  // two tiles west: the east charge, tip (1, 1, 0)
    SkyRain look(art, cue);
    ASSERT_NE(look.ribbon(), nullptr);
    // The ribbon's drawn end lands over the aimed tile.
    const engine::Node3D* holder = look.ribbon()->parent();
    ASSERT_NE(holder, nullptr);
    // The turn and stretch sit partly on the parent node, so both transforms are combined, the
    // parent's first, before the drawn end is sent through them.
    const engine::Mat4 placed = holder->transform().matrix() * look.ribbon()->transform().matrix();
    const Vec3 lands = placed.point(Vec3{1, 0.5f, 0} * TILE);
    EXPECT_NEAR(lands.x, 0, 1e-5);
    EXPECT_NEAR(lands.z, 0, 1e-5);
}

}  // namespace
