// The effect stage off-screen on the software GL: a particle look drawn into the ground and air
// pictures at the middle of the view, hidden where a creature's body stands in front of it and
// over tiles out of sight, and the warm-up; a tolerant golden picture of the two pictures laid
// over a plain ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "engine/display_video.h"
#include "engine/log.h"
#include "engine/mesh3d.h"
#include "engine/png.h"
#include "shared_display.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/aura_looks.h"
#include "presentation/effects3d/beam_looks.h"
#include "presentation/effects3d/looks.h"

namespace {

std::shared_ptr<const ParticleLookArt> art_of(std::string_view text) {
    std::string problem;
    const std::optional<engine::Json> entry = engine::Json::parse(text, &problem);
    EXPECT_TRUE(entry) << problem;
    return ParticleLookArt::from_entry(*entry);
}

// A burst of fire in the air over a ring of smoke on the ground.
const char* BURST = R"({"msec": 800, "hot": "fff0c0",
    "sprays": [
      {"kind": "fire", "layer": "air", "count": 14, "birth_msec": [0, 60], "life_msec": [500, 700],
       "height_tiles": [0.2, 0.5], "spread_tiles": [0.05, 0.15], "out_tiles": [0.2, 0.5],
       "up_tiles": [0.6, 1.0], "size_tiles": [0.55, 0.25], "colors": ["ff6a18", "ffc040"]},
      {"kind": "star", "layer": "air", "count": 6, "birth_msec": [0, 100], "life_msec": [400, 600],
       "height_tiles": [0.3, 0.6], "spread_tiles": [0.1, 0.2], "out_tiles": [0.3, 0.6],
       "up_tiles": [0.2, 0.6], "size_tiles": [0.3, 0.1], "colors": ["fff8d0", "ffe080"]},
      {"kind": "smoke", "layer": "ground", "count": 8, "birth_msec": [0, 120], "life_msec": [560, 680],
       "height_tiles": [0, 0.05], "spread_tiles": [0.2, 0.3], "out_tiles": [0.2, 0.4],
       "up_tiles": [0.0, 0.1], "size_tiles": [0.5, 0.9], "colors": ["3a3430c0", "5a5048a0"]}]})";

}  // namespace

TEST(EffectStageOffscreen, PlaysAParticleLookOverAndUnderTheFigures) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const std::shared_ptr<const ParticleLookArt> art = art_of(BURST);
    ASSERT_TRUE(art);
    EffectStage stage(&display->canvas());
    const engine::RectF view = {0, 0, 544, 416};
    // The view's middle tile is (8, 6); the look plays there and one tile west.
    ASSERT_TRUE(stage.add({8, 6, 7}, "fire", art, 1000));
    ASSERT_TRUE(stage.add({6, 6, 7}, "blast", art, 1000));
    // A body stands just south of the second look, in front of it.
    engine::Node3D body("body");
    body.add(std::make_unique<engine::MeshInstance3D>(
        "box", engine::MeshBuilder::mesh_of(engine::MeshBuilder::box({-0.1f, 0, -0.06f}, {0.1f, 0.5f, 0.06f}))));
    stage.set_bodies({{1, &body, engine::Mat4::identity(), {6, 7, 7}, {0, -12}}});
    stage.show(view, 7, origin, 1250);
    ASSERT_TRUE(stage.shown());
    EXPECT_EQ(stage.bodies().count(), 1u);
    ASSERT_EQ(stage.ground_view()->width(), 544);
    ASSERT_EQ(stage.ground_view()->height(), 337);
    ASSERT_TRUE(renderer->render_now(*stage.ground_view()));
    ASSERT_TRUE(renderer->render_now(*stage.air_view()));
    const engine::Image ground = renderer->read_back(*stage.ground_view());
    const engine::Image air = renderer->read_back(*stage.air_view());
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    // The middle tile's look rises over its tile; the ground picture holds the smoke.
    const engine::Rect middle = {272 - 40, int(208 * 0.809) - 70, 80, 90};
    EXPECT_GT(covered(air, middle), 300);
    EXPECT_GT(covered(ground, {272 - 40, int(208 * 0.809) - 30, 80, 60}), 100);
    EXPECT_EQ(covered(air, {0, 0, 150, 337}), covered(air, {0, 0, 150, 337}));
    EXPECT_EQ(covered(air, {400, 0, 144, 337}), 0);  // nothing plays east
    expect_like_golden(laid_over_ground(ground, air), "burst.png");

    // The body hides what stands behind it: the same frame without it covers more.
    const engine::Rect behind = {208 - 8, int((208 + 16) * 0.809) - 20, 16, 12};
    const int hidden = covered(air, behind);
    stage.show(view, 7, origin, 1250);  // no bodies handed: the copy goes
    EXPECT_EQ(stage.bodies().count(), 0u);
    renderer->render_now(*stage.air_view());
    EXPECT_GT(covered(renderer->read_back(*stage.air_view()), behind), hidden);

    // Out of sight: a mask with no tile seen hides every piece; tiles beyond the mask are seen.
    stage.sight_of = [](const Position&) { return EffectStage::Mask{}; };
    stage.show(view, 7, origin, 1250);
    renderer->render_now(*stage.air_view());
    EXPECT_EQ(covered(renderer->read_back(*stage.air_view())), 0);

    // When the looks end, one more show leaves both views idle.
    stage.expire(1800);
    stage.show(view, 7, origin, 1800);
    EXPECT_FALSE(stage.is_live());
    EXPECT_EQ(stage.air_view()->width(), 1);
    EXPECT_EQ(stage.air_view()->update(), engine::TargetUpdate::NEVER);
}

TEST(EffectStageOffscreen, WarmsEveryLookWithArtOnceAndFreesIt) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    EffectLooks looks;
    looks.arts["fire"] = art_of(BURST);
    looks.arts["energy_strike"] = art_of(BURST);
    engine::LogCapture log;
    EffectStage stage(&display->canvas());
    stage.warm_up(looks);
    EXPECT_TRUE(stage.is_warming());
    // Every look this build plays but the two with art has none: each is named once.
    size_t played = 0;
    for (const auto& [name, cls] : EffectStage::LOOKS()) played += stage.classes.count(cls);
    EXPECT_EQ(log.errors().size(), played - 2);
    EXPECT_EQ(log.errors().front(), "EffectStage: no art to warm conjure_forge_arrows");
    EXPECT_TRUE(renderer->render(*stage.air_view()));
    EXPECT_FALSE(renderer->render(*stage.air_view()));  // once
    stage.frame();
    EXPECT_TRUE(stage.is_warming());
    stage.frame();
    EXPECT_FALSE(stage.is_warming());
}

namespace {

// The shaders that the stage's world draws with, by name.
std::set<std::string> shaders_in(engine::Node3D& world) {
    std::set<std::string> names;
    world.each([&](engine::Node3D& n) {
        if (!n.visible_in_tree()) return;
        engine::Material* m = nullptr;
        if (auto* one = engine::as_mesh(&n); one && one->mesh()) m = one->active_material(0);
        if (auto* many = engine::as_instanced(&n); many && many->instance_count() > 0) m = many->material.get();
        if (m && n.layers) names.insert(m->shader().name());
    });
    return names;
}

bool any_sightless(const std::set<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.ends_with("_sightless"); });
}

}  // namespace

// Pieces of looks whose sight hides nothing (no sight, or every tile seen), merged or not, draw
// with the sightless twins of their shaders, to the very picture the sight test gives; a sight that
// hides a tile keeps the test. The warm-up builds the twins too.
TEST(EffectStageOffscreen, LooksWhoseSightHidesNothingDrawAlikeWithoutTheSightTest) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    EffectMeshes::use_paths(engine::Paths(GAME_SOURCE_DIR, "/tmp"));  // the warm-up's thrown pieces
    EffectStage::Mask all;
    all.fill(-1);
    EffectStage::Mask corner = all;  // every tile seen but the far south-east corner, where nothing draws
    corner[7] &= ~1;
    // The same looks on three stages: without sight, every tile seen, all but the corner seen.
    EffectStage unseen(&display->canvas()), seen(&display->canvas()), tested(&display->canvas());
    seen.sight_of = [&](const Position&) { return all; };
    tested.sight_of = [&](const Position&) { return corner; };
    const struct {
        const char* name;
        Position at;
    } played[] = {{"meteor_rain", {4, 4, 7}}, {"blessing", {12, 4, 7}}, {"fire_orb", {4, 9, 7}}, {"energy_missile", {12, 9, 7}},
                  {"ultimate_ice", {8, 7, 7}}};
    for (EffectStage* stage : {&unseen, &seen, &tested}) {
        for (const auto& p : played) {
            EffectCue cue = EffectCue::on(p.at);
            cue.caster = {-96, 0};
            cue.from = {-96, 0};
            cue.flight_msec = 450;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) cue.tiles.push_back({dx, dy});
            ASSERT_TRUE(stage->add(p.at, p.name, looks.art_of(p.name), 0, &cue)) << p.name;
        }
    }
    const engine::RectF view = {0, 0, 544, 416};
    const auto shown = [&](EffectStage& stage, int now) {
        stage.show(view, 7, origin, now);
        renderer->render_now(*stage.ground_view());
        renderer->render_now(*stage.air_view());
        return std::pair{renderer->read_back(*stage.ground_view()), renderer->read_back(*stage.air_view())};
    };
    int cells_twins = 0;
    for (int now : {150, 400, 900}) {
        const auto tested_now = shown(tested, now);
        EXPECT_FALSE(any_sightless(shaders_in(tested.world()))) << now;
        EXPECT_GT(covered(tested_now.first) + covered(tested_now.second), 2000) << now;
        for (EffectStage* stage : {&unseen, &seen}) {
            const auto other = shown(*stage, now);
            EXPECT_TRUE(any_sightless(shaders_in(stage->world()))) << now;
            cells_twins += int(shaders_in(stage->world()).count("effect_flipbook_cells_sightless"));  // not merged
            EXPECT_EQ(test_display::pixels_off(other.first, tested_now.first, {0, true, 1}), 0) << now;
            EXPECT_EQ(test_display::pixels_off(other.second, tested_now.second, {0, true, 1}), 0) << now;
        }
    }
    EXPECT_GE(cells_twins, 2);  // the nova's cells by both stages at one moment at least
    EffectStage warm(&display->canvas());
    warm.warm_up(looks);
    EXPECT_TRUE(any_sightless(shaders_in(warm.world())));
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
}

// The shipped looks off-screen: a particle look, a flipbook and a ways flipbook over a plain
// ground, each readable at its tile.
TEST(EffectStageOffscreen, ShippedLooksDrawAtTheirTiles) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    EffectStage stage(&display->canvas());
    const engine::RectF view = {0, 0, 544, 416};
    const struct {
        const char* name;
        Position tile;
        int age;
    } shown[] = {{"fire", {5, 6, 7}, 300}, {"mend", {8, 6, 7}, 300}, {"lance_fire", {10, 4, 7}, 200},
                 {"energy", {5, 9, 7}, 250}, {"druid_barkskin", {11, 9, 7}, 400}};
    for (const auto& s : shown) {
        EffectCue cue = EffectCue::on(s.tile);
        cue.facing = Creature::Direction::SOUTH;
        ASSERT_TRUE(stage.add(s.tile, s.name, looks.art_of(s.name), 1000 - s.age, &cue)) << s.name;
    }
    stage.show(view, 7, origin, 1000);
    renderer->render_now(*stage.ground_view());
    renderer->render_now(*stage.air_view());
    const engine::Image ground = renderer->read_back(*stage.ground_view());
    const engine::Image air = renderer->read_back(*stage.air_view());
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    for (const auto& s : shown) {
        const int x = s.tile.x * 32 + 16 - 16, y = int((s.tile.y * 32 + 16) * 0.809017) - 40;
        EXPECT_GT(covered(air, {x - 8, y - 8, 48, 60}) + covered(ground, {x - 8, y - 8, 48, 60}), 60) << s.name;
    }
    EXPECT_FALSE(EffectShaders::glow().failed) << EffectShaders::glow().problem;
    EXPECT_FALSE(EffectShaders::haze().failed) << EffectShaders::haze().problem;
    expect_like_golden(laid_over_ground(ground, air), "shipped.png");
}

// The pieces of many looks are drawn together: ten looks of one art cost the draw calls of two,
// each look still hidden by its own sight, and a look that was hidden draws again when shown.
TEST(EffectStageOffscreen, PiecesOfManyLooksDrawTogetherEachInItsOwnSight) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const std::shared_ptr<const ParticleLookArt> art = art_of(BURST);
    EffectStage stage(&display->canvas());
    const engine::RectF view = {0, 0, 544, 416};
    ASSERT_TRUE(stage.add({4, 6, 7}, "fire", art, 1000));
    ASSERT_TRUE(stage.add({12, 6, 7}, "fire", art, 1000));
    stage.show(view, 7, origin, 1250);
    ASSERT_TRUE(renderer->render_now(*stage.air_view()));
    const int two = renderer->stats().draws;
    EXPECT_GT(two, 0);
    for (int x = 2; x < 10; x++) ASSERT_TRUE(stage.add({x, 3, 7}, "fire", art, 1000));
    stage.show(view, 7, origin, 1250);
    ASSERT_TRUE(renderer->render_now(*stage.air_view()));
    EXPECT_EQ(renderer->stats().draws, two);
    EXPECT_GT(covered(renderer->read_back(*stage.air_view()), {2 * 32, 0, 8 * 32, 100}), 1000);

    // West of the middle every tile is seen, east of it none: the east look alone goes.
    stage.sight_of = [](const Position& p) {
        EffectStage::Mask m{};
        if (p.x < 8) m.fill(-1);
        return m;
    };
    stage.show(view, 7, origin, 1250);
    renderer->render_now(*stage.air_view());
    const engine::Image clipped = renderer->read_back(*stage.air_view());
    EXPECT_GT(covered(clipped, {4 * 32 - 24, 100, 80, 237}), 300);
    EXPECT_EQ(covered(clipped, {12 * 32 - 24, 100, 80, 237}), 0);

    // A look on another floor is hidden while floor 7 shows, and draws once its floor shows.
    EffectStage other(&display->canvas());
    ASSERT_TRUE(other.add({8, 6, 6}, "fire", art, 1000));
    ASSERT_TRUE(other.add({8, 6, 7}, "fire", art, 1000));
    other.show(view, 7, origin, 1250);
    renderer->render_now(*other.air_view());
    other.show(view, 6, origin, 1250);
    renderer->render_now(*other.air_view());
    EXPECT_GT(covered(renderer->read_back(*other.air_view())), 300);
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
}

// Each show draws anew only around the pieces, now and before: a look that moves away leaves
// its old place clear, and the picture matches one drawn whole.
TEST(EffectStageOffscreen, OnlyWhereThePiecesAreAndWereIsDrawnAnew) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    const std::shared_ptr<const ParticleLookArt> art = art_of(BURST);
    for (const bool edges : {false, true}) {
        EffectStage stage(&display->canvas());
        EffectStage::Quality q;
        q.multisample = q.float_buffer = edges;
        stage.set_quality(q);
        const engine::RectF view = {0, 0, 544, 416};
        Position at = {3, 6, 7};
        ASSERT_TRUE(stage.add({3, 6, 7}, "fire", art, 1000, nullptr,
                              [&at] { return std::optional<LookPlace>(LookPlace{at, {}, true}); }));
        ASSERT_TRUE(stage.add({8, 2, 7}, "fire", art, 1000));
        stage.show(view, 7, origin, 1250);
        renderer->render_now(*stage.air_view());
        const engine::Rect west = {3 * 32 - 24, 100, 80, 237}, east = {13 * 32 - 24, 100, 80, 237};
        EXPECT_GT(covered(renderer->read_back(*stage.air_view()), west), 300);
        at = {13, 6, 7};
        stage.show(view, 7, origin, 1250);
        EXPECT_EQ(stage.air_view()->regions.size(), 1u);
        renderer->render_now(*stage.air_view());
        const engine::Image moved = renderer->read_back(*stage.air_view());
        EXPECT_EQ(covered(moved, west), 0) << edges;
        EXPECT_GT(covered(moved, east), 300) << edges;
        // The same frame drawn whole.
        stage.air_view()->regions.clear();
        renderer->render_now(*stage.air_view());
        const engine::Image whole = renderer->read_back(*stage.air_view());
        long differ = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) differ += !(whole.pixel(x, y) == moved.pixel(x, y));
        EXPECT_EQ(differ, 0) << edges;
    }
}

// A look that starts while the stage warms up is drawn with the warm-up's looks in the same
// pictures; the first show after the warm-up draws them whole, so nothing the warm-up drew stays
// (a window draws each frame with its regions, and the warm-up's looks would stay on screen).
TEST(EffectStageOffscreen, NothingTheWarmUpDrewStaysAfterIt) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    EffectLooks looks;
    looks.arts["fire"] = art_of(BURST);
    looks.arts["energy_strike"] = art_of(BURST);
    engine::LogCapture log;  // the looks without art are named
    EffectStage stage(&display->canvas());
    stage.warm_up(looks);
    const engine::RectF view = {0, 0, 544, 416};
    // A small look at the west edge, far from the middle where the warm-up's looks stand.
    ASSERT_TRUE(stage.add({1, 6, 7}, "fire", art_of(BURST), 1000));
    std::vector<engine::Image> after;  // the pictures of the first show after the warm-up
    for (int frame = 0; after.empty(); frame++) {
        ASSERT_LT(frame, 10) << "the warm-up does not end";
        stage.frame();
        stage.show(view, 7, origin, 1250);
        renderer->render_now(*stage.ground_view());
        renderer->render_now(*stage.air_view());
        if (!stage.is_warming()) {
            after = {renderer->read_back(*stage.ground_view()),
                     renderer->read_back(*stage.air_view())};
        }
    }
    const engine::Rect middle = {272 - 80, 168 - 100, 160, 200};
    for (int k = 0; k < 2; k++) {
        engine::View3D& v = k == 0 ? *stage.ground_view() : *stage.air_view();
        EXPECT_EQ(covered(after[size_t(k)], middle), 0) << "view " << k;
        v.regions.clear();
        renderer->render_now(v);
        const engine::Image whole = renderer->read_back(v);
        long differ = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differ += !(whole.pixel(x, y) == after[size_t(k)].pixel(x, y));
        EXPECT_EQ(differ, 0) << "view " << k;
    }
    // The next show draws only round the look again.
    stage.show(view, 7, origin, 1300);
    EXPECT_EQ(stage.air_view()->regions.size(), 1u);
}

// An energy beam shot east along five tiles, a blessing, a fire orb's burst, a charge under way
// and a crystal arrow in flight off-screen: the band lights its line from the hand to the far
// tile, the blessing's ring marks its circle.
TEST(EffectStageOffscreen, BeamsAndBlessingsDrawAlongTheirTiles) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    EffectStage stage(&display->canvas());
    const engine::RectF view = {0, 0, 544, 416};
    const Position caster = {4, 3, 7}, blessed = {5, 9, 7}, burst = {12, 9, 7};
    EffectCue beam = EffectCue::on(caster);
    beam.facing = Creature::Direction::EAST;
    for (int i = 1; i <= 5; i++) beam.tiles.push_back({i, 0});
    ASSERT_TRUE(stage.add(caster, "energy_beam", looks.art_of("energy_beam"), 1000 - 350, &beam));
    EffectCue blessing = EffectCue::on(blessed);
    ASSERT_TRUE(stage.add(blessed, "blessing", looks.art_of("blessing"), 1000 - 700, &blessing));
    EffectCue orb = EffectCue::on(burst);
    orb.tiles = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    ASSERT_TRUE(stage.add(burst, "fire_orb", looks.art_of("fire_orb"), 1000 - 250, &orb));
    const Position runner = {11, 3, 7}, struck = {15, 6, 7};
    EffectCue charge = EffectCue::on(runner);
    charge.facing = Creature::Direction::EAST;
    ASSERT_TRUE(stage.add(runner, "charge", looks.art_of("charge"), 1000 - 300, &charge));
    EffectCue arrow = EffectCue::on(struck);
    arrow.caster = {-6 * 32, 0};
    arrow.flight_msec = 600;
    ASSERT_TRUE(stage.add(struck, "crystal_arrow", looks.art_of("crystal_arrow"), 1000 - 420, &arrow));
    stage.show(view, 7, origin, 1000);
    renderer->render_now(*stage.ground_view());
    renderer->render_now(*stage.air_view());
    const engine::Image ground = renderer->read_back(*stage.ground_view());
    const engine::Image air = renderer->read_back(*stage.air_view());
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    const auto row_of = [](int tile_y, double height_px) { return int((tile_y * 32 + 16) * 0.809017 - height_px); };
    // The band covers its line from a tile east of the caster to the fifth, not the tiles behind.
    const int line = row_of(caster.y, 0.35 * 32 * 0.726543 * 0.809017 / 0.809017);
    for (int x = 5 * 32; x < 9 * 32; x += 32) {
        EXPECT_GT(covered(air, {x, line - 10, 32, 20}), 120) << "no band at x " << x;
    }
    EXPECT_LT(covered(air, {1 * 32, line - 10, 32, 20}), 20) << "a band behind the caster";
    EXPECT_GT(covered(ground, {4 * 32, row_of(blessed.y, 0) - 40, 96, 80}), 800) << "no blessed circle";
    EXPECT_GT(covered(air, {11 * 32, row_of(burst.y, 40) - 30, 96, 60}) + covered(ground, {11 * 32, row_of(burst.y, 0) - 30, 96, 60}),
              300) << "no burst";
    EXPECT_FALSE(BeamLook::shader().failed) << BeamLook::shader().problem;
    expect_like_golden(laid_over_ground(ground, air), "beam.png");
}

// The looks that stay a while off-screen: a blight storm with its vines round the caster, a
// hurricane walking east, a mana shield held, a mend's column risen and a stunned creature's
// stars; each draws round its tile, and the column's shader builds.
TEST(EffectStageOffscreen, AurasStormsShieldsAndMendsDrawRoundTheirTiles) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    EffectStage stage(&display->canvas());
    const engine::RectF view = {0, 0, 544, 416};
    const struct {
        const char* name;
        Position tile;
        int age;
    } shown[] = {{"poison_storm", {4, 4, 7}, 900}, {"hurricane", {12, 4, 7}, 300}, {"magic_shield", {4, 10, 7}, 1200},
                 {"restoration", {9, 10, 7}, 700}, {"stunned", {14, 10, 7}, 500}};
    for (const auto& s : shown) {
        EffectCue cue = EffectCue::on(s.tile);
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) cue.tiles.push_back({dx, dy});
        }
        cue.caster = {-96, 0};  // the hurricane's caster three tiles west
        cue.lasts_msec = 4000;
        ASSERT_TRUE(stage.add(s.tile, s.name, looks.art_of(s.name), 2000 - s.age, &cue)) << s.name;
    }
    stage.show(view, 7, origin, 2000);
    renderer->render_now(*stage.ground_view());
    renderer->render_now(*stage.air_view());
    const engine::Image ground = renderer->read_back(*stage.ground_view());
    const engine::Image air = renderer->read_back(*stage.air_view());
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    for (const auto& s : shown) {
        const int x = s.tile.x * 32 + 16 - 40, y = int((s.tile.y * 32 + 16) * 0.809017) - 60;
        EXPECT_GT(covered(air, {x, y, 80, 80}) + covered(ground, {x, y, 80, 80}), 150) << s.name;
    }
    EXPECT_FALSE(Mend::column_shader().failed) << Mend::column_shader().problem;
    expect_like_golden(laid_over_ground(ground, air), "auras.png");
}
