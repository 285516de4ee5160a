/*
 * Builds two timed looks, a beam laid from the caster's hand along its facing and a blessing that
 * blooms, swirls and sheds leaves around one spot. The constructors do nearly all the work: they
 * turn the art and the cue into meshes and particle batches with fixed birth times, hand the built
 * nodes to the base look and set the duration. After that, posing only passes an age to what was
 * built, and lights are worked out afresh from the age asked for. Randomness comes from the cue's
 * seed, so the order of the draws is part of the look.
 */
#include "presentation/effects3d/beam_looks.h"

#include <algorithm>
#include <cmath>

#include "engine/image.h"
#include "engine/random.h"
#include "presentation/effects3d/effect_shaders.h"

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using PKind = EffectParticles::Kind;

namespace {

constexpr float TILE_UNITS = EffectLook::TILE_UNITS;
constexpr double TWO_PI = 2.0 * engine::PI;
const Vec3 UP = {0, 1, 0};

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain floor of v
// + 0.5 would give -2.
int rounded(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Unit step on the map, with y growing southwards; any direction not named here counts as south.
Vec2 step_of(Creature::Direction facing) {
    switch (facing) {
        case Creature::Direction::NORTH: return {0, -1};
        case Creature::Direction::EAST: return {1, 0};
        case Creature::Direction::WEST: return {-1, 0};
        default: return {0, 1};
    }
}

// A colour the art does not name comes out as opaque white, so a lookup cannot fail.
Vec4 rgba(const LookEntry::Colors& colors, const char* name) {
    const auto it = colors.find(name);
    return it == colors.end() ? Vec4{1, 1, 1, 1} : it->second.rgba();
}

// The band: its fronts and thinning from `times`, a soft body of `width` (from the hand's
// width to the far end's) with a hot core of `core` of it, pulses running along it at `flow`.
const char* BEAM = R"(
uniform vec4 times;
uniform float extent;
uniform vec2 width;
uniform float core;
uniform float flow;
uniform float strength;
uniform vec4 body_color;  // linear light
uniform vec4 core_color;
uniform float age;
void main() {
    if (out_of_sight()) discard;
    float u = v_uv.x;
    float reach = times.y > times.x ? clamp((age - times.x) / (times.y - times.x), 0.0, 1.0)
                                    : (age >= times.x ? 1.0 : 0.0);
    if (u > reach) discard;
    float left = 1.0 - clamp((age - times.z) / max(times.w - times.z, 0.0001), 0.0, 1.0);
    if (left <= 0.0) discard;
    float widest = max(max(width.x, width.y), 0.0001);
    float half_share = mix(width.x, width.y, u) / widest * mix(0.3, 1.0, left);
    float d = abs(v_uv.y - 0.5) * 2.0 / max(half_share, 0.0001);
    if (d >= 1.0) discard;
    float along = u * extent;
    float pulse = 0.7 + 0.3 * sin((along - age * flow) * 38.0);
    float front = ramp(0.12, 0.0, reach - u) * (1.0 - step(1.0, reach));
    float q = 1.0 - d;  // q to the power 1.6 within 0.002, with no log or exp
    float body = (0.77 * q * sqrt(q) + 0.23 * q * q) * min(strength, 4.0) * 0.5 * pulse;
    float hot = core > 0.0 ? ramp(core, 0.0, d) : 0.0;
    vec3 rgb = mix(body_color.rgb, core_color.rgb, clamp(hot + front * 0.6, 0.0, 1.0));
    float a = clamp(body + hot + front * 0.5, 0.0, 1.0) * left * body_color.a;
    float start = ramp(0.0, 0.04, u);
    a *= start;
    if (a <= 0.002) discard;
    vec4 c = finish_quick(vec4(rgb, a));
    frag_color = vec4(c.rgb, c.a * 0.85);
}
)";

}  // namespace

// --- beams -----------------------------------------------------------------------------------

engine::Shader& BeamLook::shader() {
    // Made at the first call and shared by every beam. The shared source stands before BEAM
    // because GLSL needs a function declared before it is called.
    static auto s = [] {
        auto made = std::make_unique<engine::Shader>("effect_beam", std::string(EffectShaders::sight_source()) + BEAM);
        made->transparent = true;
        return made;
    }();
    return *s;
}

std::shared_ptr<engine::Mesh> BeamLook::band_mesh() {
    // One square serves all beams; each beam's size and direction live in its node, so the mesh
    // must not be changed for a single beam.
    static const std::shared_ptr<engine::Mesh> mesh =
        engine::MeshBuilder::mesh_of(engine::MeshBuilder::subdivided_square(1.0f, BAND_SEGMENTS));
    return mesh;
}

BeamLook::BeamLook(std::shared_ptr<const BeamArt> art, const EffectCue& cue)
    : EffectLook("BeamLook"), _art(std::move(art)) {
    const BeamArt& a = *_art;
    const float tile = TILE_UNITS;
    const Vec2 way = step_of(cue.facing);
    const Vec3 forward = {way.x, 0, way.y};
    double farthest = 1;
    // The dot product measures each tile along the facing and ignores its sideways offset: facing
    // east, tiles (1,0) and (3,1) give 3. Starting from 1 lets a cue without tiles still reach one
    // tile.
    for (const EffectCue::TileOffset& t : cue.tiles) farthest = std::max(farthest, double(t.x * way.x + t.y * way.y));
    const Vec3 hand = forward * float(a.hand_tiles * tile) + UP * float(a.height_tiles * tile);
    // Measured from the hand and not from the caster's middle: a farthest tile of 3 with the hand
    // at 0.5 makes a beam 2.5 tiles long.
    _extent = (farthest - a.hand_tiles) * tile;

    // The band.
    _band_material = material(shader(), BAND_PRIORITY);
    engine::Material& m = *_band_material.material;
    // The front travels from x to y and the band thins away from z to w. All four are in seconds
    // because pose gives the shader its age in seconds.
    m.set("times", float(a.reach_msec.smallest / 1000), float(a.reach_msec.biggest / 1000),
          float(a.thin_msec.smallest / 1000), float(a.thin_msec.biggest / 1000));
    m.set("extent", float(_extent));
    // The shader divides these by the wider one, which is also the node's z scale below, so both
    // must come from the same pair. Widths of 0.2 and 0.4 fill half of the square at the hand and
    // all of it at the far end.
    m.set("width", Vec2{float(a.width_tiles.smallest * tile), float(a.width_tiles.biggest * tile)});
    m.set("core", float(a.core_share));
    m.set("flow", float(a.flow_tiles * tile));
    m.set("strength", float(a.strength));
    // The colours in linear light once here rather than at every fragment.
    const Vec4 body = rgba(a.colors, "body"), core = rgba(a.colors, "core");
    using engine::srgb_to_linear;
    m.set("body_color", srgb_to_linear(body.x), srgb_to_linear(body.y), srgb_to_linear(body.z), body.w);
    m.set("core_color", srgb_to_linear(core.x), srgb_to_linear(core.y), srgb_to_linear(core.z), core.w);
    m.set("age", 0.0f);
    auto band = std::make_unique<engine::MeshInstance3D>("beam_band");
    band->set_mesh(band_mesh());
    band->layers = uint32_t(a.layer);
    dress(*band, _band_material);
    // The square is centred on its origin: its middle stands halfway along the beam.
    band->set_position(hand + forward * float(_extent * 0.5));
    // Turns the square's own x axis onto the facing. For north, forward is (0, 0, -1), so the
    // angle is atan2(1, 0), a quarter turn.
    band->set_rotation(engine::Quat::axis_angle(UP, float(std::atan2(-forward.z, forward.x))));
    // The floor keeps the x scale above zero when the beam has no length.
    band->set_scale({float(std::max(_extent, 0.0001)), 1.0f,
                     float(std::max(a.width_tiles.smallest, a.width_tiles.biggest) * tile)});
    _band = &add(std::move(band));

    // The strands, wound arc by arc.
    engine::SeededRandom random(cue.seed);
    _strands = std::make_unique<EffectParticles>(true, STRAND_PRIORITY);
    const Vec3 side = {-forward.z, 0, forward.x};
    // Taking off 1e-9 stops rounding noise from adding an arc: 6.0000000001 gives 6, not 7. There
    // is at least one arc, so the divisions by arcs below hold.
    const int arcs = std::max(1, int(std::ceil(_extent / tile * ARCS_PER_TILE - 1e-9)));
    const double reach0 = a.reach_msec.smallest / 1000, reach1 = a.reach_msec.biggest / 1000;
    const double until = a.thin_msec.biggest / 1000;
    const Vec4 strand = rgba(a.colors, "strand");
    for (int s = 0; s < a.strands; s++) {
        // Strands share the circle evenly and each is shifted by a random part of its own slot:
        // the second of four, with a draw of 0.5, starts at 90 + 45 = 135 degrees.
        const double phase = TWO_PI * s / a.strands + random.next_real() * TWO_PI / a.strands;
        const double stray = a.stray_tiles * tile, size = a.strand_tiles * tile * 0.5;
        // A point on the winding strand. The stray grows from nothing over the first tile, so all
        // strands leave from the same hand point, and the upward swing is half the sideways one.
        const auto point = [&](double along) {
            const double turn = phase + TWO_PI * TURNS_PER_TILE * along / tile;
            const double off = stray * std::clamp(along / tile, 0.0, 1.0);
            return hand + forward * float(along) + side * float(std::sin(turn) * off) +
                   UP * float(std::cos(turn) * off * 0.5);
        };
        for (int i = 0; i < arcs; i++) {
            // Arcs are born one after another as the front passes, and all end together at
            // `until`. With a reach from 100 to 300 ms and four arcs, births fall at 100, 150, 200
            // and 250 ms.
            const double birth = reach0 + (reach1 - reach0) * i / arcs;
            _strands->add_arc(point(_extent * i / arcs), point(_extent * (i + 1) / arcs), birth,
                              until - birth, size, strand, random.next_real());
        }
    }
    // With no strands nothing is built, and pose takes a null node to mean just that.
    if (_strands->count() > 0) _strands_node = &add(_strands->build(uint32_t(a.layer)));

    // The sprays: at the hand, stamped on every struck tile, at the far end.
    _sprays = std::make_unique<SprayBatches>(*a.tile, cue.seed, std::vector<int>{}, SPRAY_PRIORITY);
    if (a.hand) _sprays->lay(*a.hand, cue.seed, {0}, forward * float(a.hand_tiles * tile));
    std::vector<EffectCue::TileOffset> struck = cue.tiles;
    // A cue without tiles still shows a hit, on the tile straight ahead.
    if (struck.empty()) struck.push_back({int(way.x), int(way.y)});
    std::vector<Vec3> places;
    for (const EffectCue::TileOffset& t : struck) {
        const double along = t.x * way.x + t.y * way.y;
        // A tile is struck when the front gets there. With the hand at 0.5, the farthest tile at
        // 2.5 and a reach from 100 to 300 ms, a tile at 1 has a share of 0.25 and a birth at 150
        // ms. Tiles behind the hand are clamped to the earliest birth.
        const double share = std::clamp((along - a.hand_tiles) / (farthest - a.hand_tiles), 0.0, 1.0);
        const int birth = rounded(a.reach_msec.smallest + (a.reach_msec.biggest - a.reach_msec.smallest) * share);
        places.push_back(Vec3{float(t.x), 0, float(t.y)} * tile);
        _births.push_back(birth);
        // Only tiles exactly on the middle line give light, though all of them get a spray: facing
        // east, (2,0) is lit and (2,1) is not. The offset is in map pixels, unlike the places
        // above.
        if (t.x * -way.y + t.y * way.x == 0) _lit.push_back({{float(t.x * TILE), float(t.y * TILE)}, birth});
    }
    // Places and births are matched by index, so the loop above must add to both for each tile.
    _sprays->stamp(*a.tile, cue.seed + 1, places, _births);
    if (a.end) _sprays->lay(*a.end, cue.seed, {int(a.reach_msec.biggest)}, forward * float(farthest * tile));
    for (auto& node : _sprays->build()) add(std::move(node));
    duration_msec = a.msec;
}

// The band and the strands run on seconds, the sprays on whole milliseconds; a new piece must be
// given the unit its birth times use.
void BeamLook::pose(int age_msec) {
    const float seconds = float(age_msec / 1000.0);
    _band_material.material->set("age", seconds);
    if (_strands_node) _strands->set_age(seconds);
    _sprays->set_age(age_msec);
}

// All lights fade together by the art's remaining share, but each waits for the front to reach its
// tile. An intensity that rounds to 0, such as 6 * 0.05 = 0.3, gives no lights at all.
std::vector<EffectLight> BeamLook::lights_at(int age_msec) const {
    const int intensity = rounded(_art->light.intensity * _art->left_at(age_msec));
    if (intensity <= 0) return {};
    std::vector<EffectLight> lights;
    for (const Lit& l : _lit) {
        if (age_msec >= l.birth_msec) lights.push_back({l.offset, intensity, _art->light.color});
    }
    return lights;
}

// --- the blessing ----------------------------------------------------------------------------

int Blessing::falling_of(int leaves) { return rounded(leaves * FALLING_SHARE); }

// A single random stream feeds the ground, leaves and motes in turn, so adding, removing or moving
// a draw changes everything after it for the same seed.
Blessing::Blessing(std::shared_ptr<const BlessingArt> art, const EffectCue& cue)
    : EffectLook("Blessing"), _art(std::move(art)) {
    const BlessingArt& a = *_art;
    const double tile = TILE_UNITS;
    const double radius = a.radius_tiles * tile;
    engine::SeededRandom random(cue.seed);
    const auto u = [&random]() { return random.next_real(); };
    const auto draw = [&random](double lo, double hi) { return lo + (hi - lo) * random.next_real(); };
    _ground = std::make_unique<EffectParticles>(true, GROUND_PRIORITY);
    _leaves = std::make_unique<EffectParticles>(false, LEAF_PRIORITY);
    const Vec4 vein = rgba(a.colors, "vein");
    // The vein colour is set once on the material and so holds for the whole leaf batch, while the
    // leaf tint is passed with each particle.
    _leaves->material.material->set("lava", vein.x, vein.y, vein.z, vein.w);
    _motes = std::make_unique<EffectParticles>(true, MOTE_PRIORITY);
    const Vec3 still = {0, 0, 0};
    const double mark = a.mark_msec / 1000.0;
    // `bloom` is a length, not an end: a range from 200 to 700 ms gives a start of 0.2 s and 0.5 s
    // of blooming.
    const double bloom0 = a.bloom_msec.smallest / 1000.0, bloom = (a.bloom_msec.biggest - a.bloom_msec.smallest) / 1000.0;

    // The ground: a glow, a ring, the heart and the petals.
    Vec4 glow = rgba(a.colors, "glow");
    glow.w *= float(FLOOR_GLOW_DIM);
    // Dividing by RING_LINE makes that share of the ring's size come to the radius plus half a
    // tile.
    const double floor_glow = radius * FLOOR_GLOW_SIZE, ring = (radius + 0.5 * tile) / RING_LINE;
    _ground->add(PKind::GLOW, still, still, 0, mark, (floor_glow) * SIZE_SHARE, (floor_glow) * SIZE_SHARE, glow, u(), 0, 0, 0, true);
    _ground->add(PKind::RING, still, still, 0, mark, (ring) * SIZE_SHARE, (ring) * SIZE_SHARE, rgba(a.colors, "mark"), u(), 0, 0, 0, true);
    _ground->add(PKind::GLOW, {0, float(0.05 * tile), 0}, still, bloom0, bloom, (HEART_SIZE[0] * tile) * SIZE_SHARE,
                 (HEART_SIZE[1] * tile) * SIZE_SHARE, rgba(a.colors, "hot"), u());
    // One random turn for the whole flower; the petals stay evenly spaced from it.
    const double start = u() * TWO_PI;
    // The speed that carries a petal from PETAL_START to PETAL_OPEN in exactly the bloom time.
    const double speed = (PETAL_OPEN - PETAL_START) * tile / bloom;
    for (int i = 0; i < a.petals; i++) {
        const double angle = start + TWO_PI * i / a.petals;
        const Vec3 out = {float(std::cos(angle)), 0, float(std::sin(angle))};
        _ground->add(PKind::GLOW, out * float(PETAL_START * tile) + Vec3{0, float(0.03 * tile), 0}, out * float(speed),
                     bloom0, bloom, (PETAL_SIZE[0] * tile) * SIZE_SHARE, (PETAL_SIZE[1] * tile) * SIZE_SHARE, rgba(a.colors, "petal"), u(), 0, 0,
                     PETAL_STRETCH);
    }

    // Swirlers: the leaves, then (after the falling leaves) the motes.
    const double swirl0 = a.swirl_msec.smallest, swirl1 = a.swirl_msec.biggest;
    // Each swirler is born at a random moment inside its own slot, so births spread without
    // bunching: for i = 1 of 4 between 1000 and 2000 ms, a draw of 0.5 gives 1375 ms. The draws
    // are separate statements because C++ leaves the order of evaluating call arguments open,
    // which could change the look between builds.
    const auto swirl = [&](EffectParticles& batch, int count, int i, PKind kind, const double (&size)[2], Vec4 tint) {
        const double life = draw(a.life_msec.smallest, a.life_msec.biggest) / 1000.0;
        const double birth = (swirl0 + (swirl1 - swirl0) * (i + u()) / count) / 1000.0;
        const double height = draw(SWIRL_HEIGHT[0], SWIRL_HEIGHT[1]) * tile;
        const double rise = draw(-DRIFT, DRIFT) * tile;
        const double seed = u();
        const double turning = draw(TURNING[0], TURNING[1]);
        // The outward speed covers what is left of the radius in one life, so a swirler starts at
        // SWIRL_START of the radius and reaches the full radius as it dies.
        batch.add_orbiting(kind, height, radius * SWIRL_START, radius * (1 - SWIRL_START) / life, rise, birth, life,
                           (size[0] * tile) * SIZE_SHARE, (size[1] * tile) * SIZE_SHARE, tint, seed, turning);
    };
    for (int i = 0; i < a.leaves; i++) swirl(*_leaves, a.leaves, i, PKind::DEBRIS, LEAF_SIZE, rgba(a.colors, "leaf"));
    const double ends = a.ends_msec / 1000.0;
    // These leaves come on top of the swirling ones, in the same batch.
    for (int i = 0, n = falling_of(a.leaves); i < n; i++) {
        const double angle = u() * TWO_PI;
        const Vec3 out = {float(std::cos(angle)), 0, float(std::sin(angle))};
        const double distance = draw(0.3, 1.0) * radius;
        const double height = draw(FALL_HEIGHT[0], FALL_HEIGHT[1]) * tile;
        // Falls begin after the last swirl birth and early enough to leave the shortest life: with
        // an end at 3000 ms and a shortest life of 800 ms, none starts after 2200 ms.
        const double fall = draw(swirl1, a.ends_msec - a.life_msec.smallest) / 1000.0;
        const double seed = u();
        const double spin = draw(-LEAF_SPIN, LEAF_SPIN);
        // A falling leaf lives until the blessing's end, and the floor of 0.001 s keeps its life
        // positive.
        _leaves->add(PKind::DEBRIS, out * float(distance) + Vec3{0, float(height), 0}, out * float(FALL_SPREAD * tile),
                     fall, std::max(ends - fall, 0.001), (LEAF_SIZE[1] * tile) * SIZE_SHARE, (LEAF_SIZE[1] * tile) * SIZE_SHARE,
                     rgba(a.colors, "leaf"), seed, GRAVITY * tile, spin, 0, true);
    }
    for (int i = 0; i < a.motes; i++) {
        // Counting from 0 makes the first mote a star, so even a single mote shows one.
        const bool star = i % STAR_EVERY == 0;
        swirl(*_motes, a.motes, i, star ? PKind::STAR : PKind::EMBER, MOTE_SIZE, rgba(a.colors, star ? "hot" : "mote"));
    }

    // Built only after the last particle is added; the batches stay members because pose ages
    // them.
    add(_ground->build(GROUND));
    add(_leaves->build(AIR));
    add(_motes->build(AIR));
    // A swirler born late can outlive the art's own end, so the duration stretches to the last
    // particle. Taking off 1e-6 keeps 2400.0000001 ms at 2400 instead of 2401.
    const double latest = std::max({_ground->lasts, _leaves->lasts, _motes->lasts});
    duration_msec = std::max(a.ends_msec, int(std::ceil(latest * 1000 - 1e-6)));
}

void Blessing::pose(int age_msec) {
    const double seconds = age_msec / 1000.0;
    _ground->set_age(seconds);
    _leaves->set_age(seconds);
    _motes->set_age(seconds);
}

// One light at the middle, as strong as the art says for this age, and none once that falls to
// zero.
std::vector<EffectLight> Blessing::lights_at(int age_msec) const {
    const int intensity = _art->intensity_at(age_msec);
    if (intensity <= 0) return {};
    return {{{0, 0}, intensity, _art->light.color}};
}
