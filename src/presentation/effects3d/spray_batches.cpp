/*
 * Turns the spans of a look's sprays into single particles with numbers drawn from a seeded
 * generator. Laying at one place and stamping at many both fetch their batch by layer and glow,
 * and the batch is made on first use. The draws come in a fixed order, so adding, dropping or
 * moving one changes the values drawn after it. Building makes a node from each batch laid so far,
 * and the age then moves all batches together.
 */
#include "presentation/effects3d/spray_batches.h"

#include <cmath>

namespace {

constexpr float TILE_UNITS = 0.32f;

// In whole turns from +x towards +z, the same measure _lay_spray feeds to cos for x and sin for z;
// south is therefore 0.25.
double turn_of(Creature::Direction facing) {
    switch (facing) {
        case Creature::Direction::NORTH: return -0.25;
        case Creature::Direction::EAST: return 0.0;
        case Creature::Direction::WEST: return 0.5;
        default: return 0.25;
    }
}

double pick(engine::SeededRandom& r, const LookSpan& span) {
    return span.smallest + r.next_real() * (span.biggest - span.smallest);
}

}  // namespace

SprayBatches::SprayBatches(const ParticleLookArt& art, uint32_t seed, const std::vector<int>& births,
                           int first_priority, Creature::Direction facing)
    : _first_priority(first_priority), _facing_turn(turn_of(facing)) {
    lay(art, seed, births);
}

EffectParticles& SprayBatches::_batch_for(const ParticleLookArt& art, int layer, bool glows) {
    // Each layer gets two keys, even for plain and odd for glowing: layer 3 has 6 and 7. The
    // material values come from the art that first needs the batch; art laid into it later shares
    // them.
    const int key = layer * 2 + (glows ? 1 : 0);
    if (EffectParticles* found = _by_key[key]) return *found;
    auto batch = std::make_unique<EffectParticles>(glows, _first_priority + int(_batches.size()));
    engine::Material& m = *batch->material.material;
    if (glows && art.hot.a > 0) m.set("hot", art.hot.r, art.hot.g, art.hot.b, art.hot.a);
    if (!glows && art.lava.a > 0) m.set("lava", art.lava.r, art.lava.g, art.lava.b, art.lava.a);
    for (const auto& [name, p] : art.impact) {
        if (p.whole) {
            std::vector<int32_t> ints(p.values.begin(), p.values.end());
            m.set_ints(name, ints, p.components);
        } else {
            m.set_floats(name, p.values, p.components);
        }
    }
    _by_key[key] = batch.get();
    // Kept in step with _batches, since build and stamp pair the two lists by index.
    _layers.push_back(uint32_t(layer));
    _batches.push_back(std::move(batch));
    return *_batches.back();
}

void SprayBatches::lay(const ParticleLookArt& art, uint32_t seed, const std::vector<int>& births,
                       engine::Vec3 at) {
    engine::SeededRandom random(seed);
    for (int birth : births) {
        // Starting the numbers over gives each birth the same particles, differing only in when
        // they are born.
        random.reseed(seed);
        for (const ParticleLookArt::Spray& spray : art.sprays) _lay_spray(art, spray, random, birth / 1000.0, at);
    }
}

void SprayBatches::_lay_spray(const ParticleLookArt& art, const ParticleLookArt::Spray& s,
                              engine::SeededRandom& r, double born_from, engine::Vec3 at) {
    const EffectParticles::Kind kind = EffectParticles::Kind(int(s.kind));
    EffectParticles& batch = _batch_for(art, s.layer, EffectParticles::glows(kind));
    const double first = r.next_real();
    const double aimed_at = _facing_turn + (s.aim.empty() ? 0.0 : s.aim_turns());
    const bool measured = kind == EffectParticles::Kind::SHOCKWAVE || kind == EffectParticles::Kind::IMPACT;
    for (int i = 0; i < s.count; i++) {
        // Each particle draws within its own slice of the circle, so they spread evenly: the
        // second of 4 with a draw of 0.5 lies at 0.375 turns, plus the offset shared by the spray.
        double turn = (i + r.next_real()) / s.count + first;
        // The part of the turn past a whole one is centred on the aim and squeezed into the fan:
        // 0.75 with a fan of 0.2 lands 0.05 turns past the aim.
        if (!s.aim.empty()) turn = aimed_at + ((turn - std::floor(turn)) - 0.5) * s.fan_turns;
        // Drawn even for the measured kinds, which ignore it, so the later draws do not depend on
        // that choice.
        const double varied = TILE_UNITS * r.next_range(1 - SIZE_VARIETY, 1 + SIZE_VARIETY);
        const double size = measured ? TILE_UNITS : varied;
        const double born = born_from + pick(r, s.birth_msec) / 1000.0;
        const double life = pick(r, s.life_msec) / 1000.0;
        const float height = float(pick(r, s.height_tiles)) * TILE_UNITS;
        const float out = float(pick(r, s.spread_tiles)) * TILE_UNITS;
        const float going = float(pick(r, s.out_tiles)) * TILE_UNITS;
        const float rising = float(pick(r, s.up_tiles)) * TILE_UNITS;
        // One number mixes all four channels, keeping the tint between the two colours.
        const double mix = r.next_real();
        const LookColor& a = s.colors[0];
        const LookColor& b = s.colors[1];
        const engine::Vec4 tint = {float(a.r + (b.r - a.r) * mix), float(a.g + (b.g - a.g) * mix),
                                   float(a.b + (b.b - a.b) * mix), float(a.a + (b.a - a.a) * mix)};
        if (s.orbit > 0) {
            batch.add_orbiting(kind, height, out, going, rising, born, life, s.size_tiles[0] * size,
                               s.size_tiles[1] * size, tint, turn - std::floor(turn),
                               s.orbit * 2 * engine::PI, at);
            continue;
        }
        const float angle = float(2 * engine::PI * turn);
        const engine::Vec3 way = {std::cos(angle), 0, std::sin(angle)};
        const engine::Vec3 up = {0, 1, 0};
        // Drawn in a statement of its own, because C++ leaves the order of arguments open and the
        // spin is drawn among them below.
        const double seed = r.next_real();
        batch.add(kind, at + way * out + up * height, way * going + up * rising, born, life,
                  s.size_tiles[0] * size, s.size_tiles[1] * size, tint, seed,
                  s.gravity_tiles * TILE_UNITS, pick(r, s.spin), s.stretch, s.grounded);
    }
}

void SprayBatches::stamp(const ParticleLookArt& art, uint32_t seed, const std::vector<engine::Vec3>& places,
                         const std::vector<int>& births) {
    // With no places this is 0, but then the loop that divides by it never runs.
    const size_t k = std::min<size_t>(STAMPS, places.size());
    std::vector<std::unique_ptr<SprayBatches>> layouts;
    for (size_t j = 0; j < k; j++) {
        layouts.push_back(std::make_unique<SprayBatches>(art, uint32_t(seed + j), std::vector<int>{0}, 0,
                                                         Creature::Direction::SOUTH));
    }
    for (size_t i = 0; i < places.size(); i++) {
        // With 4 layouts, place 6 takes layout 2 and passes 6 / 4 = 1 as its turn, so a layout
        // comes back turned differently in the next round.
        const SprayBatches& layout = *layouts[i % k];
        for (size_t b = 0; b < layout._batches.size(); b++) {
            const EffectParticles& laid = *layout._batches[b];
            EffectParticles& into = _batch_for(art, int(layout._layers[b]), laid.glows());
            // The layouts are born at 0, so a place's own birth is its whole delay; places beyond
            // the end of the births start at 0.
            const double delay = i < births.size() ? births[i] / 1000.0 : 0.0;
            into.stamp(laid, places[i], delay, int(i / k));
        }
    }
}

std::vector<std::unique_ptr<engine::InstancedMesh3D>> SprayBatches::build() {
    std::vector<std::unique_ptr<engine::InstancedMesh3D>> nodes;
    for (size_t i = 0; i < _batches.size(); i++) nodes.push_back(_batches[i]->build(_layers[i]));
    return nodes;
}

void SprayBatches::set_age(int age_msec) {
    for (auto& b : _batches) b->set_age(age_msec / 1000.0);
}
