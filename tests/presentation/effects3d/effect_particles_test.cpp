// Particle batches and spray batches: families, refusals, thinning by density, stamping, arcs,
// the particles alive at an age, and particle looks laid from real art.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/looks.h"

using Kind = EffectParticles::Kind;

namespace {

// Thinning density is shared by all batches, so it is set for a scope only. The destructor puts
// back 1.0, not the earlier value, so scopes must not be nested.
struct Density {
    explicit Density(double share) { EffectParticles::set_density(share); }
    ~Density() { EffectParticles::set_density(1.0); }
};

// Fills in the sizes, colour and last value that these tests don't look at, leaving kind, place,
// motion and lifetime to vary.
void add(EffectParticles& b, Kind kind, engine::Vec3 start = {}, engine::Vec3 velocity = {},
         double birth = 0, double life = 1) {
    b.add(kind, start, velocity, birth, life, 0.1, 0.1, {1, 1, 1, 1}, 0.5);
}

std::shared_ptr<const ParticleLookArt> art_of(std::string_view text) {
    std::string problem;
    const std::optional<engine::Json> entry = engine::Json::parse(text, &problem);
    EXPECT_TRUE(entry) << problem;
    return ParticleLookArt::from_entry(*entry);
}

// The tests below depend on these numbers: 8 air and 4 ground particles, 600 msec in all, and a
// light of intensity 4 that is gone at 400 msec.
const char* SPARKS = R"({"msec": 600, "light": {"intensity": 4, "color": 198}, "light_msec": 400,
    "sprays": [
      {"kind": "fire", "layer": "air", "count": 8, "birth_msec": [0, 100], "life_msec": [200, 400],
       "height_tiles": [0.1, 0.3], "spread_tiles": [0, 0.1], "out_tiles": [0.2, 0.6],
       "up_tiles": [0.5, 1], "size_tiles": [0.3, 0.1], "colors": ["ff8020", "ffd040"]},
      {"kind": "smoke", "layer": "ground", "count": 4, "birth_msec": [50, 150], "life_msec": [300, 400],
       "height_tiles": [0, 0.1], "spread_tiles": [0, 0.2], "out_tiles": [0, 0.3],
       "up_tiles": [0.1, 0.3], "size_tiles": [0.4, 0.8], "colors": ["40404080", "60606060"]}]})";

}  // namespace

TEST(EffectParticlesTest, FamiliesAndLivesAreChecked) {
    engine::LogCapture log;
    EffectParticles glow(true, 0), haze(false, 0);
    add(glow, Kind::SMOKE);
    add(haze, Kind::FIRE);
    // The family is right here, so only the zero life can cause the refusal.
    add(glow, Kind::FIRE, {}, {}, 0, 0);
    EXPECT_EQ(glow.count(), 0u);
    EXPECT_EQ(haze.count(), 0u);
    // A refused particle must not lengthen the batch either.
    EXPECT_EQ(glow.lasts, 0);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"EffectParticles: SMOKE is not of this batch's family",
                                                      "EffectParticles: FIRE is not of this batch's family",
                                                      "EffectParticles: a particle lives 0.000000 s"}));
    EXPECT_EQ(EffectParticles::kind_named("shockwave"), int(Kind::SHOCKWAVE));
    EXPECT_EQ(EffectParticles::kind_named("sparkle"), -1);
}

TEST(EffectParticlesTest, ThinningKeepsAnEvenShareOfEachKind) {
    // In these rows, n particles leave n times the share, rounded up: at 0.75, three give 3
    // (2.25), the fourth adds none (3.0), and the fifth makes 4 (3.75). The first is kept at any
    // of these shares.
    const struct {
        double share;
        std::vector<int> kept;  // which of the first ten FIRE particles stay (from 1)
    } cases[] = {{1.0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {0.5, {1, 3, 5, 7, 9}}, {0.25, {1, 5, 9}},
                 {0.75, {1, 2, 3, 5, 6, 7, 9, 10}}};
    for (const auto& c : cases) {
        Density d(c.share);
        EffectParticles b(true, 0);
        // The last argument carries the particle's number, so the survivors can be told apart in
        // the buffer.
        for (int i = 1; i <= 10; i++) b.add(Kind::FIRE, {}, {}, 0, 1, 0.1, 0.1, {1, 1, 1, 1}, double(i));
        std::vector<int> kept;
        // A particle takes 20 floats, and the last of them holds the number given above.
        for (size_t i = 0; i < b.count(); i++) kept.push_back(int(b.buffer()[i * 20 + 19]));
        EXPECT_EQ(kept, c.kept) << c.share;
    }
    Density half(0.5);
    EffectParticles b(true, 0);
    for (int i = 0; i < 10; i++) add(b, Kind::FIRE, {}, {}, 0, 1);
    for (int i = 0; i < 3; i++) add(b, Kind::EMBER, {}, {}, 0.5, 2);
    // Half of 10 FIRE is 5, and half of 3 EMBER rounds up to 2.
    EXPECT_EQ(b.count(), 7u);
    // The batch lasts until its latest death: an EMBER born at 0.5 that lives 2, not the FIRE that
    // ends at 1.
    EXPECT_DOUBLE_EQ(b.lasts, 2.5);
}

TEST(EffectParticlesTest, StampTurnsMovesAndDelays) {
    EffectParticles laid(true, 0);
    add(laid, Kind::FIRE, {1, 0, 0}, {1, 0, 0}, 0.1, 1);
    laid.add_orbiting(Kind::RING, 0.2, 0.5, 0.1, 0.0, 0, 1, 0.1, 0.1, {1, 1, 1, 1}, 0.25, 3.0, {1, 0, 0});
    // One quarter turns +x into +z. Five quarters must match one, so turns wrap at four.
    for (const auto& [quarters, x, z] : {std::tuple{0, 1.f, 0.f}, {1, 0.f, 1.f}, {2, -1.f, 0.f}, {5, 0.f, 1.f}}) {
        EffectParticles b(true, 0);
        b.stamp(laid, {10, 0, 20}, 0.5, quarters);
        const std::vector<float>& f = b.buffer();
        ASSERT_EQ(b.count(), 2u);
        // Floats 3, 7 and 11 of a particle hold its start, and 0, 4 and 8 its velocity, as x, y
        // and z.
        EXPECT_NEAR(f[3], 10 + x, 1e-6) << quarters;
        EXPECT_NEAR(f[11], 20 + z, 1e-6) << quarters;
        EXPECT_NEAR(f[0], x, 1e-6) << quarters;  // the velocity turns too
        EXPECT_NEAR(f[8], z, 1e-6) << quarters;
        // Float 16 is the birth: 0.1 as laid plus the stamp's delay of 0.5.
        EXPECT_NEAR(f[16], 0.6, 1e-6);
        EXPECT_NEAR(f[20 + 3], 10 + x, 1e-6);  // an orbit's middle turns, its radius does not
        EXPECT_EQ(f[20 + 0], 0.5f);
        // The delay moves the end too: the FIRE ends at 0.1 + 1 + 0.5 = 1.6, after the RING at
        // 1.5.
        EXPECT_NEAR(b.lasts, 1.6, 1e-9);
    }
    // Screen y grows downward, so up comes out negative and south positive.
    const engine::Vec2 up = EffectParticles::on_screen_of({0, 1, 0});
    const engine::Vec2 south = EffectParticles::on_screen_of({0, 0, 1});
    EXPECT_NEAR(up.y, -0.587785, 1e-6);
    EXPECT_NEAR(south.y, 0.809017, 1e-6);
    EffectParticles arcs(true, 0);
    // Both ends are the same point, so the arc has no length or direction. The exact zero below
    // would fail on a NaN from dividing by that length.
    arcs.add_arc({1, 0, 1}, {1, 0, 1}, 0, 1, 0.1, {1, 1, 1, 1}, 0);
    EXPECT_EQ(arcs.buffer()[9], 0.0f);
}

TEST(EffectParticlesTest, OnlyLivingParticlesAreDrawn) {
    EffectParticles b(true, 3);
    // FIRE lives from 0 to 0.5 and GLOW from 0.4 to 0.9, so the ages below meet one, both and
    // neither.
    add(b, Kind::FIRE, {}, {0, 1, 0}, 0.0, 0.5);
    add(b, Kind::GLOW, {}, {}, 0.4, 0.5);
    std::unique_ptr<engine::InstancedMesh3D> node = b.build(EffectLook::AIR);
    EXPECT_EQ(node->layers, EffectLook::AIR);
    EXPECT_EQ(node->render_priority, 3);
    EXPECT_EQ(node->instance_count(), 1u);
    // The node built earlier follows the batch: setting the batch's age changes what the node
    // draws.
    b.set_age(0.45);
    EXPECT_EQ(node->instance_count(), 2u);
    EXPECT_NEAR(node->buffer()[7], 0.45, 1e-5);  // risen 0.45 units
    b.set_age(0.95);
    EXPECT_EQ(node->instance_count(), 0u);
}

TEST(SprayBatchesTest, ParticleLooksLayTheSameParticlesFromTheSameSeed) {
    const std::shared_ptr<const ParticleLookArt> art = art_of(SPARKS);
    ASSERT_TRUE(art);
    EffectCue cue = EffectCue::on(Position{3, 4, 7});
    ParticleLook one(art, cue), two(art, cue);
    EXPECT_EQ(one.duration_msec, 600);
    ASSERT_EQ(one.sprays().batches().size(), 2u);
    EXPECT_EQ(one.sprays().layers(), (std::vector<uint32_t>{EffectLook::AIR, EffectLook::GROUND}));
    EXPECT_EQ(one.sprays().batches()[1]->material.priority, 1);
    for (size_t i = 0; i < 2; i++) EXPECT_EQ(one.sprays().batches()[i]->buffer(), two.sprays().batches()[i]->buffer());
    EXPECT_EQ(one.child_count(), 2u);
    // Every particle stays within its reach of the tile's middle.
    for (const auto& batch : one.sprays().batches()) {
        for (size_t i = 0; i < batch->count(); i++) {
            const float* p = &batch->buffer()[i * 20];
            // Float 17 is the life, so this is the distance from the middle at death. The widest
            // spray allows 0.1 + 0.6 = 0.7 tiles, and a tile is 0.32 units, so 0.75 leaves a
            // little room.
            const double reach = std::hypot(p[3] + p[0] * p[17], p[11] + p[8] * p[17]);
            EXPECT_LE(reach, 0.75 * 0.32 + 1e-6);
        }
    }
    EXPECT_EQ(one.lights_at(0), (std::vector<EffectLight>{{{0, 0}, 4, 198}}));
    // The light fades evenly over its 400 msec: at 300 a quarter is left, 4 * 0.25 = 1. At 400
    // itself there is no light entry at all, rather than one of intensity 0.
    EXPECT_EQ(one.lights_at(300), (std::vector<EffectLight>{{{0, 0}, 1, 198}}));
    EXPECT_TRUE(one.lights_at(400).empty());
    EffectCue struck = cue;
    // One tile east is 0.32 units for the child node but 32 for the light's offset.
    struck.tiles = {{1, 0}};
    StrikeLook strike(art, struck);
    EXPECT_EQ(strike.child(0).transform().position, (engine::Vec3{0.32f, 0, 0}));
    EXPECT_EQ(strike.lights_at(0)[0].offset, (engine::Vec2{32, 0}));
}

TEST(SprayBatchesTest, StampingReusesFourLayoutsTurned) {
    const std::shared_ptr<const ParticleLookArt> art = art_of(SPARKS);
    ASSERT_TRUE(art);
    SprayBatches area(*art, 9, {});
    std::vector<engine::Vec3> places;
    for (int i = 0; i < 6; i++) places.push_back({float(i), 0, 0});
    // Six places are more than the four layouts, so some layout must serve twice. The last two
    // places also start later, and the counts below show that neither reuse nor delay drops a
    // particle.
    area.stamp(*art, 9, places, {0, 0, 0, 0, 100, 100});
    ASSERT_EQ(area.batches().size(), 2u);
    EXPECT_EQ(area.batches()[0]->count(), 6u * 8u);
    EXPECT_EQ(area.batches()[1]->count(), 6u * 4u);
}
