// The shipped missile and area looks off-screen on the software GL: missiles in flight (a chain's
// ray, a particle missile, a hand missile, a rod's flight and two thrown pieces) and a nova with
// its cells, each drawing where it flies, with tolerant golden pictures of both; a volley of pieces
// through its landing, sinking, quiver and fade.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "engine/display_video.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/random.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/looks.h"
#include "presentation/effects3d/missile_looks.h"
#include "shared_display.h"

namespace {

// Where a map point (px, at a height in px) shows in the pictures.
engine::Rect around(float x_px, float y_px, int w, int h) {
    return {int(x_px) - w / 2, int(y_px * 0.809017) - h / 2, w, h};
}

struct Shown {
    engine::Image ground, air;
};

Shown render(EffectStage& stage, int64_t now) {
    engine::Renderer3D* renderer = effects_display()->renderer3d();
    stage.show({0, 0, 544, 416}, 7, origin, now);
    renderer->render_now(*stage.ground_view());
    renderer->render_now(*stage.air_view());
    return {renderer->read_back(*stage.ground_view()), renderer->read_back(*stage.air_view())};
}

}  // namespace

TEST(MissileLooksOffscreen, MissilesInFlightAndANovaDrawWhereTheyStand) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    EffectMeshes::use_paths(engine::Paths(GAME_SOURCE_DIR, "/tmp"));  // thrown pieces
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");

    EffectStage missiles(&display->canvas());
    // Each flies from four tiles west of its landing tile.
    const struct {
        const char* name;
        Position lands;
        int age;
    } flights[] = {{"chain_fire", {12, 2, 7}, 200}, {"energy_missile", {12, 5, 7}, 250},
                   {"sorc_fire_missile", {12, 8, 7}, 200}, {"rod_holy_missile", {12, 11, 7}, 150},
                   {"thrown_spear", {6, 4, 7}, 250}, {"thrown_star", {6, 9, 7}, 250}};
    for (const auto& f : flights) {
        EffectCue cue = EffectCue::on(f.lands);
        cue.caster = {-128, 0};
        cue.from = {-128, -24};
        cue.flight_msec = 500;
        cue.facing = Creature::Direction::EAST;
        ASSERT_TRUE(missiles.add(f.lands, f.name, looks.art_of(f.name), 1000 - f.age, &cue)) << f.name;
    }
    const Shown flying = render(missiles, 1000);
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    for (const auto& f : flights) {
        // Something shows between the caster and the landing, in the air.
        const float x = f.lands.x * 32 + 16 - 64, y = f.lands.y * 32 + 16 - 24;
        EXPECT_GT(covered(flying.air, around(x, y, 150, 50)), 20) << f.name;
    }
    expect_like_golden(laid_over_ground(flying.ground, flying.air), "missiles.png");

    EffectStage nova(&display->canvas());
    EffectCue cue = EffectCue::on({8, 6, 7});
    cue.facing = Creature::Direction::SOUTH;
    ASSERT_TRUE(nova.add({8, 6, 7}, "ultimate_fire", looks.art_of("ultimate_fire"), 500, &cue));
    const Shown burning = render(nova, 1000);
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    // Cells burn all round the caster, two tiles out on every side.
    for (const auto& [dx, dy] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {0, 2}}) {
        const float x = (8 + dx) * 32 + 16, y = (6 + dy) * 32 + 16;
        EXPECT_GT(covered(burning.air, around(x, y - 8, 32, 40)) + covered(burning.ground, around(x, y, 32, 32)), 30)
            << dx << ", " << dy;
    }
    expect_like_golden(laid_over_ground(burning.ground, burning.air), "nova.png");
}

TEST(MissileLooksOffscreen, AnArrowRainFallsOnItsAreaFromTheCastersSide) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    EffectStage rain(&display->canvas());
    const Position lands{9, 6, 7};
    EffectCue cue = EffectCue::on(lands);
    cue.caster = {-128, 0};  // four tiles west: the arrows fly east
    ASSERT_TRUE(rain.add(lands, "arrow_rain", looks.art_of("arrow_rain"), 0, &cue));
    const Shown early = render(rain, 150), falling = render(rain, 800);
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    if (const char* out = std::getenv("GAME_SHOT_DIR")) {
        engine::Png::save(laid_over_ground(early.ground, early.air), std::string(out) + "/arrow_rain_150.png");
        engine::Png::save(laid_over_ground(falling.ground, falling.air), std::string(out) + "/arrow_rain_800.png");
    }
    const float x = lands.x * 32 + 16, y = lands.y * 32 + 16;
    // The volley leaves the caster's hands first; the arrows later stand all over the area.
    EXPECT_GT(covered(early.air, around(x - 128, y - 30, 64, 80)), 40);
    EXPECT_GT(covered(falling.air, around(x, y, 96, 96)), 400);
    EXPECT_GT(covered(falling.ground, around(x, y, 96, 96)), 400);
    EXPECT_LT(covered(falling.air, around(x + 160, y, 64, 64)), 10);
}

// Nova cells and packed books draw only the shown frames' parts of their meshes (runs of cells
// showing one frame, one draw each): the pictures equal those of drawing every packed frame and
// letting the shaders drop the rest, all through the looks' lives.
TEST(MissileLooksOffscreen, PackedPiecesDrawOnlyTheirShownFramesAlike) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    EffectStage stage(&display->canvas());
    const struct {
        const char* name;
        Position at;
    } played[] = {{"ultimate_ice", {4, 4, 7}}, {"ultimate_fire", {12, 4, 7}}, {"storm_nova", {4, 9, 7}},
                  {"arrow_rain", {12, 9, 7}}};
    for (const auto& p : played) {
        EffectCue cue = EffectCue::on(p.at);
        cue.caster = {-128, 0};
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++) cue.tiles.push_back({dx, dy});
        ASSERT_TRUE(stage.add(p.at, p.name, looks.art_of(p.name), 0, &cue)) << p.name;
    }
    int ranged = 0;
    for (int now = 0; now < 2400; now += 23) {
        const Shown parts = render(stage, now);
        std::map<engine::Node3D*, std::vector<engine::DrawRange>> kept;
        stage.world().each([&](engine::Node3D& n) {
            auto* ranges = engine::as_mesh(&n) ? &engine::as_mesh(&n)->draw_ranges
                           : engine::as_instanced(&n) ? &engine::as_instanced(&n)->draw_ranges
                                                      : nullptr;
            if (ranges && !ranges->empty()) kept[&n] = std::exchange(*ranges, {});
        });
        ranged += int(kept.size());
        renderer->render_now(*stage.ground_view());
        renderer->render_now(*stage.air_view());
        const Shown whole = {renderer->read_back(*stage.ground_view()), renderer->read_back(*stage.air_view())};
        for (auto& [n, ranges] : kept) (engine::as_mesh(n) ? engine::as_mesh(n)->draw_ranges : engine::as_instanced(n)->draw_ranges) = ranges;
        EXPECT_EQ(test_display::pixels_off(parts.ground, whole.ground, {0, true, 1}), 0) << now;
        EXPECT_EQ(test_display::pixels_off(parts.air, whole.air, {0, true, 1}), 0) << now;
    }
    EXPECT_GT(ranged, 100);  // the parts were drawn by ranges
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
}

namespace {

// A volley of spears dropped with gravity onto a row of ground points south-east of a look's
// tile, from up in the west, one launched every 60 ms, laid into that look: the pieces sink
// `sink` of their length into the ground and quiver there.
struct Volley {
    std::unique_ptr<ArrowVolley> volley;
    PieceMaterial material;
    engine::InstancedMesh3D* node = nullptr;
};

Volley drop_spears(EffectLook& look, double sink, double swing) {
    Volley v;
    const auto mesh = EffectMeshes::piece("lanca");
    const double scale = 0.7 * 0.32 / mesh->aabb().size.y;
    v.volley = std::make_unique<ArrowVolley>(scale, mesh, EffectMeshes::piece_colours("lanca"));
    const double flight = 0.5, gravity = 3.0;
    for (int i = 0; i < 5; i++) {
        const engine::Vec3 to = {float(0.32 * (1.5 + 0.6 * i)), 0,
                                 float(0.32 * (1.5 + 0.3 * (i % 2)))};
        const engine::Vec3 from = to + engine::Vec3{-1.3f, 1.2f, -0.4f};
        const engine::Vec3 velocity =
            (to - from) * float(1 / flight) + engine::Vec3{0, float(0.5 * gravity * flight), 0};
        v.volley->add(0.06 * i, 0.06 * i + flight, from, to, velocity, gravity);
    }
    v.material = EffectLook::material(ArrowVolley::shader(), 1);
    v.material.material->set("tint", 1.0f, 1.0f, 1.0f, 0.0f);
    v.material.material->set("shine", 0.4f);
    v.material.material->set("quiver_swing", float(swing));
    engine::SeededRandom random(5);
    auto node = v.volley->build(v.material, sink, 500, {1300, 1700}, EffectLook::AIR, random);
    v.node = node.get();
    look.add(std::move(node));
    return v;
}

}  // namespace

// The pieces fly, stick where they land, sink into the ground (their buried part is not
// drawn), quiver and fade, all from the volley's one laid buffer and the material's age; a
// shipped thrown spear flies and stays at its landing beside them.
TEST(MissileLooksOffscreen, AVolleyFliesSinksQuiversAndFades) {
    engine::VideoDisplay* display = effects_display();
    ASSERT_TRUE(display);
    engine::LogCapture log;
    EffectMeshes::use_paths(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(looks.problem, "");
    EffectStage stage(&display->canvas()), plain(&display->canvas()), still(&display->canvas());
    // A thrown spear lands on tile (5, 4) of each stage, the volley beside it.
    std::vector<EffectLook*> spears;
    for (EffectStage* s : {&stage, &plain, &still}) {
        EffectCue cue = EffectCue::on({5, 4, 7});
        cue.from = {-128, -24};
        cue.flight_msec = 500;
        const EffectStage::Played* played =
            s->add({5, 4, 7}, "thrown_spear", looks.art_of("thrown_spear"), 0, &cue);
        ASSERT_TRUE(played);
        spears.push_back(played->look);
    }
    Volley sunk = drop_spears(*spears[0], 0.35, 14), unsunk = drop_spears(*spears[1], 0, 14),
           calm = drop_spears(*spears[2], 0.35, 0);
    const std::vector<float> laid = sunk.node->buffer();
    const auto at = [&](EffectStage& s, Volley& v, int msec) {
        v.material.material->set("age", float(msec / 1000.0));
        return render(s, msec);
    };
    const int moments[] = {250, 560, 800, 1600};
    // The four moments side by side, each the part where the pieces fly, twice its size.
    const engine::Rect part = {110, 30, 220, 150};
    engine::Image strip =
        engine::Image::make(part.w * 4, part.h * 4, engine::PixelFormat::RGBA8, {0, 0, 0, 255});
    std::vector<Shown> shown;
    for (int i = 0; i < 4; i++) {
        shown.push_back(at(stage, sunk, moments[i]));
        const engine::Image laid_out = laid_over_ground(shown.back().ground, shown.back().air);
        for (int y = 0; y < part.h * 2; y++)
            for (int x = 0; x < part.w * 2; x++)
                strip.set_pixel(part.w * 2 * (i % 2) + x, part.h * 2 * (i / 2) + y,
                                laid_out.pixel(part.x + x / 2, part.y + y / 2));
    }
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    EXPECT_FALSE(ArrowVolley::shader().failed) << ArrowVolley::shader().problem;
    EXPECT_EQ(sunk.node->buffer(), laid);  // posing never touched the instances
    if (const char* out = std::getenv("GAME_SHOT_DIR"))
        engine::Png::save(strip, std::string(out) + "/volley.png");
    // In flight the pieces are up in the west; landed, on their row; faded late.
    const engine::Rect landing = {200, 135, 110, 35};
    EXPECT_GT(covered(shown[0].air, {130, 30, 50, 75}), 40);
    EXPECT_EQ(covered(shown[0].air, landing), 0);
    EXPECT_GT(covered(shown[2].air, landing), 60);
    const auto opacity = [](const engine::Image& im, engine::Rect r) {
        long sum = 0;
        for (int y = r.y; y < r.y + r.h; y++)
            for (int x = r.x; x < r.x + r.w; x++) sum += im.pixel(x, y).a;
        return sum;
    };
    EXPECT_LT(opacity(at(stage, sunk, 1650).air, landing), opacity(shown[2].air, landing) * 0.6);
    // Sunk, a piece shows less of itself than one that stuck on the ground's face; quivering,
    // it stands otherwise than a calm one, and alike once its quiver has died.
    const Shown deep = at(stage, sunk, 1000), shallow = at(plain, unsunk, 1000);
    EXPECT_LT(covered(deep.air, landing), covered(shallow.air, landing) * 0.85);
    EXPECT_GT(covered(deep.air, landing), 40);
    const Shown swung = at(stage, sunk, 640), calmed = at(still, calm, 640);
    EXPECT_GT(test_display::pixels_off(swung.air, calmed.air, {24, true, 1}), 40);
    const Shown later = at(stage, sunk, 1280), later_calm = at(still, calm, 1280);
    EXPECT_EQ(test_display::pixels_off(later.air, later_calm.air, {24, true, 1}), 0);
    const Shown gone = at(stage, sunk, 1750);
    EXPECT_EQ(covered(gone.air, landing), 0);
    expect_like_golden(strip, "volley.png");
}
