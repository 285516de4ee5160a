// The missile looks: flight timings, where hops and hand missiles leave from, what a cue without
// a caster builds, and how particle missiles lay their parts.

#include <gtest/gtest.h>

#include <cmath>

#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/missile_looks.h"

namespace {

using engine::Vec3;

constexpr float TILE = 0.32f;

// A book of `frames` frames of one glowing triangle at `fps`.
std::shared_ptr<const FlipbookArt> book(int frames, int fps = 20) {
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
    art->msec = int(std::ceil(frames * 1000.0 / fps));
    for (int f = 0; f < frames; f++) art->pieces.push_back({{mesh, {}, "luz", false}});
    art->most_pieces = 1;
    return art;
}

std::shared_ptr<const ChainMissileArt> chain(bool flies, int hops = 2) {
    auto art = std::make_shared<ChainMissileArt>();
    art->kind = flies ? "flight" : "ray";
    art->tiles_per_s = flies ? 8 : 0;
    for (int i = 0; i < hops; i++) art->hops.push_back(book(20 + 4 * i));  // 1000 ms, 1200 ms
    art->tips = {Vec3{0, 1, -1}, Vec3{1, 1, 0}, Vec3{0, 1, 1}, Vec3{-1, 1, 0}};
    return art;
}

EffectCue cue_from(float east_px, float south_px, int among = 0) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    cue.caster = {east_px, south_px};
    cue.among = among;
    return cue;
}

float distance(Vec3 a, Vec3 b) { return (a - b).length(); }

TEST(ChainMissileTest, HopsLeaveTheTipOrThePreviousChestAndFlightsStopAtTheirArrival) {
    // A first hop from a caster two tiles east and one south leaves from the west tip.
    const ChainMissile first(chain(false), cue_from(64, 32));
    ASSERT_TRUE(first.built());
    EXPECT_LT(distance(first.start(), Vec3{0.64f - TILE, TILE, 0.32f}), 1e-5f);
    EXPECT_LT(distance(first.end(), Vec3{0, 0.8f * TILE, 0}), 1e-5f);
    EXPECT_EQ(first.duration_msec, 1000);  // a ray lasts its book

    // The third hop of a two-book chain plays the second book from the previous chest.
    ChainMissile third(chain(false), cue_from(-32, 0, 2));
    EXPECT_EQ(third.hop(), 2);
    EXPECT_EQ(third.duration_msec, 1200);
    EXPECT_LT(distance(third.start(), Vec3{-TILE, 0.8f * TILE, 0}), 1e-5f);

    // A flight of 8 tiles a second whose start lies 4 tiles from the end arrives after 500 ms.
    auto art = std::const_pointer_cast<ChainMissileArt>(chain(true));
    art->tips = {Vec3{0, 0.8f, 0}, Vec3{0, 0.8f, 0}, Vec3{0, 0.8f, 0}, Vec3{0, 0.8f, 0}};
    ChainMissile flight(art, cue_from(128, 0));
    EXPECT_NEAR(flight.arrival_msec(), 500, 1e-3);
    EXPECT_EQ(flight.duration_msec, 500);
    flight.pose(499);
    EXPECT_GE(flight.frames()->shown(), 0);
    flight.pose(500);
    EXPECT_EQ(flight.frames()->shown(), -1);
    third.pose(1100);  // a ray shows its book until the book ends
    EXPECT_GE(third.frames()->shown(), 0);

    // No caster: nothing is built and the look ends at once.
    ChainMissile bare(chain(false), EffectCue::on(Position{10, 10, 7}));
    EXPECT_FALSE(bare.built());
    EXPECT_EQ(bare.duration_msec, 0);
    bare.pose(10);
}

TEST(ChainMissileTest, FlightSpaceCarriesTheHeadAndStopsAtTheEnd) {
    const Vec3 from{0, 0.2f, 0}, to{0.64f, 0.2f, 0};
    const engine::Mat4 early = ChainMissile::flight_space(from, to, ChainMissile::VIDEO_CAMERA, 0.64, 250);
    EXPECT_NEAR(early.origin().x, 0.16f, 1e-5);
    const engine::Mat4 late = ChainMissile::flight_space(from, to, ChainMissile::VIDEO_CAMERA, 0.64, 5000);
    EXPECT_NEAR(late.origin().x, 0.64f, 1e-5);
    EXPECT_NEAR(late.direction({1, 0, 0}).x, 1.0f, 1e-5);      // x along the flight
    EXPECT_GT(late.direction({0, 1, 0}).y, 0.5f);              // y toward the camera, upward
    const engine::Mat4 ray = ChainMissile::ray_space(from, to, ChainMissile::VIDEO_CAMERA);
    EXPECT_NEAR(ray.point({TILE, 0, 0}).x, 0.64f, 1e-5);       // one tile of model spans the ray
    // A flight of no length poses no NaN.
    const engine::Mat4 none = ChainMissile::flight_space(from, from, ChainMissile::VIDEO_CAMERA, 1, 10);
    for (float v : none.m) EXPECT_TRUE(std::isfinite(v));
}

TEST(HandMissileTest, TheHandMovesTheStartOnceAndTheLandingIsTold) {
    auto art = std::make_shared<HandMissileArt>();
    art->flight = book(20);
    art->chest_tiles = 1;
    art->tiles_per_s = 10;
    EffectCue cue = cue_from(-96, 0);
    cue.hand = [] { return std::vector<Vec3>{{0.5f, 0.6f, 0}}; };
    HandMissile look(art, cue);
    EXPECT_EQ(look.flight_msec(), 300);
    EXPECT_EQ(look.duration_msec, 300);
    int told = -1;
    look.lands = [&told](int msec) { told = msec; };
    look.pose(0);
    EXPECT_EQ(look.flight_msec(), 253);
    EXPECT_EQ(look.duration_msec, 254);
    EXPECT_EQ(told, 253);
    told = -1;
    look.pose(10);
    EXPECT_EQ(told, -1);  // told once

    // Without a hand it flies from the chest and still tells its landing.
    EffectCue no_hand = cue_from(-96, 0);
    no_hand.hand = [] { return std::vector<Vec3>{}; };
    HandMissile chest(art, no_hand);
    chest.lands = [&told](int msec) { told = msec; };
    chest.pose(0);
    EXPECT_EQ(told, 300);

    // The warm-up's bare cue (no caster) builds nothing: its start would be its end.
    HandMissile bare(art, EffectCue::on(Position{1, 1, 7}));
    EXPECT_FALSE(bare.built());
    EXPECT_EQ(bare.duration_msec, 0);
    bare.lands = [&told](int msec) { told = msec; };
    told = -1;
    bare.pose(0);
    EXPECT_EQ(told, -1);
}

MissileFlightArt::Part part(ParticleKind kind, int count, bool rides = false) {
    MissileFlightArt::Part p;
    p.kind = kind;
    p.count = count;
    p.life_msec = {400, 400};
    p.size_tiles = {0.2, 0.1};
    p.colors = {LookColor{1, 0.5f, 0, 1}, LookColor{1, 1, 0, 1}};
    p.rides = rides;
    return p;
}

TEST(MissileFlightTest, PartsMakeBatchesByFamilyAndRidersNeverOutliveTheFlight) {
    auto art = std::make_shared<MissileFlightArt>();
    art->launch_tiles = 0.5;
    art->flight_light = LookLight{3, 100};
    art->parts = {part(ParticleKind::FIRE, 10, true), part(ParticleKind::GLOW, 4), part(ParticleKind::SMOKE, 6),
                  part(ParticleKind::EMBER, 5)};
    EffectCue cue = cue_from(-96, 0);
    cue.from = {-96, 0};
    cue.flight_msec = 1000;
    MissileFlight look(art, cue);
    ASSERT_EQ(look.batches().size(), 3u);  // glow, haze, glow
    for (int i = 0; i < 3; i++) EXPECT_EQ(look.batches()[size_t(i)]->material.priority, i);
    EXPECT_EQ(look.batches()[0]->count(), 14u);
    // Rider i is born at i / 10 of the flight and lives at most until the landing.
    const std::vector<float>& riders = look.batches()[0]->buffer();
    for (int i = 0; i < 10; i++) {
        const float born = riders[size_t(i * EffectParticles::STRIDE + EffectParticles::BIRTH)];
        const float lives = riders[size_t(i * EffectParticles::STRIDE + EffectParticles::BIRTH + 1)];
        EXPECT_NEAR(born, i / 10.0, 1e-5);
        EXPECT_LE(born + lives, 1.0 + 1e-5);
    }
    EXPECT_GE(look.duration_msec, 1000);
    EXPECT_NEAR(look.launch().y, 0.5f * TILE, 1e-5);
    EXPECT_NEAR(look.launch().z, 0.726543f * 0.5f * TILE, 1e-5);  // seen at its px offset
    const std::vector<EffectLight> mid = look.lights_at(500);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_NEAR(mid[0].offset.x, -48, 0.01);
    EXPECT_TRUE(look.lights_at(1000).empty());

    // A flight of no time draws nothing and ends at once; equal seeds lay equal missiles.
    cue.flight_msec = 0;
    const MissileFlight none(art, cue);
    EXPECT_TRUE(none.batches().empty());
    EXPECT_EQ(none.duration_msec, 0);
    cue.flight_msec = 1000;
    const MissileFlight again(art, cue);
    EXPECT_EQ(again.batches()[1]->buffer(), look.batches()[1]->buffer());
}

}  // namespace

namespace {

std::shared_ptr<const ThrownArt> rock(double spin = 2) {
    auto art = std::make_shared<ThrownArt>();
    art->piece = "rock";
    art->length_tiles = 0.5;
    art->launch_tiles = 0.5;
    art->spin_turns = spin;
    art->spin_axis = {0, 0, 1};
    art->fade_msec = 300;
    art->colors["tint"] = LookColor{0.5f, 0.5f, 0.5f, 1};
    art->colors["streak"] = LookColor{1, 0.8f, 0.4f, 1};
    return art;
}

TEST(ThrownFlightTest, APieceFliesItsTimeLeavesAStreakAndFadesAfterLanding) {
    EffectCue cue = cue_from(-96, 0);
    cue.from = {-96, -10};
    cue.flight_msec = 400;
    ThrownFlight look(rock(), cue);
    EXPECT_EQ(look.duration_msec, 700);
    const ArrowVolley& volley = look.volley();
    ASSERT_EQ(volley.arrows().size(), 1u);
    EXPECT_NEAR(volley.length(), 0.5 * TILE * EffectMeshes::rock()->aabb().size.y /
                                     std::max({EffectMeshes::rock()->aabb().size.x, EffectMeshes::rock()->aabb().size.y,
                                               EffectMeshes::rock()->aabb().size.z}),
                1e-5);
    // One streak living from the launch until the piece sticks, 0.9 lengths behind it.
    ASSERT_EQ(look.streaks().count(), 1u);
    const std::vector<float>& streak = look.streaks().buffer();
    EXPECT_NEAR(streak[EffectParticles::BIRTH], 0, 1e-6);
    EXPECT_NEAR(streak[EffectParticles::BIRTH + 1], 0.4, 1e-6);
    const ArrowVolley::Arrow& a = volley.arrows()[0];
    const Vec3 behind = a.from - a.velocity.normalized() * float(0.9 * volley.length());
    EXPECT_NEAR(streak[EffectParticles::START_X], behind.x, 1e-5);
    EXPECT_NEAR(streak[EffectParticles::START_Z], behind.z, 1e-5);
    look.pose(200);
    look.pose(650);

    cue.flight_msec = 0;  // a thrown piece cued with no flight time flies for 1 ms
    const ThrownFlight quick(rock(0), cue);
    EXPECT_DOUBLE_EQ(quick.flight_seconds(), 0.001);
    EXPECT_EQ(quick.duration_msec, 301);
    cue.flight_msec = 400;
    const ThrownFlight again(rock(), cue);
    EXPECT_EQ(again.streaks().buffer(), look.streaks().buffer());  // the same seed, the same streak
}

const engine::InstancedMesh3D* pieces_of(const EffectLook& look) {
    for (size_t i = 0; i < look.child_count(); i++) {
        if (look.child(i).name() == "ArrowVolley") return engine::as_instanced(&look.child(i));
    }
    return nullptr;
}

std::vector<float> param(const engine::Material& m, const char* name) {
    const engine::Material::Param* p = m.find(name);
    return p ? p->floats : std::vector<float>{};
}

// The piece is laid once: its instance holds its flight for the shader (velocity; gravity,
// flight time and scale; its start; its launch and a random number), which posing leaves as it
// is, setting only the material's age. A made shape's colour picture is its tint, an equipment
// piece's its own picture.
TEST(ThrownFlightTest, ThePieceIsLaidOnceAsItsFlightAndPosedByTheShadersAge) {
    EffectMeshes::use_paths(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    EffectCue cue = cue_from(-96, 0);
    cue.from = {-96, -10};
    cue.flight_msec = 400;
    ThrownFlight look(rock(), cue);
    const engine::InstancedMesh3D* pieces = pieces_of(look);
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->instance_count(), 1u);
    const std::vector<float> laid = pieces->buffer();
    const ArrowVolley::Arrow& a = look.volley().arrows()[0];
    const float expected[20] = {a.velocity.x,
                                0,
                                0,
                                a.from.x,
                                a.velocity.y,
                                0.4f,
                                0,
                                a.from.y,
                                a.velocity.z,
                                float(look.volley().scale()),
                                0,
                                a.from.z,
                                1,
                                1,
                                1,
                                1,
                                0,
                                0,
                                0,
                                laid[19]};
    for (int i = 0; i < 20; i++) EXPECT_NEAR(laid[size_t(i)], expected[i], 1e-5) << i;
    EXPECT_GE(laid[19], 0);
    EXPECT_LT(laid[19], 1);
    EXPECT_EQ(pieces->layers, EffectLook::AIR);
    ASSERT_TRUE(pieces->material);
    EXPECT_EQ(pieces->material->shader().name(), "effect_arrow");

    look.pose(650);
    EXPECT_EQ(pieces->buffer(), laid);
    const engine::Material& m = look.piece_material();
    EXPECT_EQ(param(m, "age"), std::vector<float>{0.65f});
    EXPECT_EQ(param(m, "fade"), (std::vector<float>{0.4f, 0.7f}));
    EXPECT_EQ(param(m, "quiver_life"), std::vector<float>{0.3f});
    EXPECT_EQ(param(m, "sink"), std::vector<float>{0});
    EXPECT_EQ(param(m, "quiver_swing"), std::vector<float>{0});
    EXPECT_EQ(param(m, "spin_rate"), std::vector<float>{2});
    EXPECT_EQ(param(m, "length_units"), std::vector<float>{EffectMeshes::rock()->aabb().size.y});
    EXPECT_EQ(param(m, "tint"), (std::vector<float>{0, 0, 0, 0}));
    const engine::Material::Param* colours = m.find("colours");
    ASSERT_TRUE(colours && colours->texture);
    EXPECT_EQ(colours->texture->width(), 1);
    EXPECT_EQ(colours->texture->image().pixel(0, 0), (engine::Color{128, 128, 128, 255}));

    auto knife = std::make_shared<ThrownArt>(*rock(0));
    knife->piece = "adaga";
    knife->colors["tint"] = LookColor{1, 0.5f, 1, 1};
    const ThrownFlight thrown(knife, cue);
    const engine::Material& k = thrown.piece_material();
    EXPECT_EQ(param(k, "tint"), (std::vector<float>{1, 0.5f, 1, 1}));
    ASSERT_TRUE(k.find("colours") && EffectMeshes::piece_colours("adaga"));
    EXPECT_EQ(k.find("colours")->texture, EffectMeshes::piece_colours("adaga").get());
    EXPECT_GT(EffectMeshes::piece_colours("adaga")->width(), 1);
}

}  // namespace
