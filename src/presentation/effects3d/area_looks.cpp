/*
 * Builds four area effects (a storm, a meteor rain, a nova and a sky rain) out of particle
 * batches, instanced meshes and flipbooks. Each constructor reads the shared art and the cue, adds
 * its nodes to the look and works out duration_msec from what plays longest or from the art. After
 * that pose(age) shows the state at that age, and lights_at, where there is one, computes the
 * lights from the age alone. Random choices are drawn in the constructors from the cue's seed, so
 * posing draws none. The nova is the one that can grow later: a strike it takes may add a part and
 * lengthen it.
 */
#include "presentation/effects3d/area_looks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "engine/random.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/pack_ranges.h"

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// Places and sizes given in tiles are multiplied by this to become scene units.
constexpr float TILE_UNITS = 0.32f;

// Takes one draw even when both ends of the span are equal, so narrowing a span does not shift the
// draws that follow it.
double pick(engine::SeededRandom& r, const LookSpan& span) {
    return span.smallest + r.next_real() * (span.biggest - span.smallest);
}

// The small subtraction keeps rounding noise from adding a millisecond: 1250.0000000001 gives
// 1250, while 1250.2 still gives 1251.
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

int round_msec(double msec) { return int(std::lround(msec)); }

// A name the art does not list gives opaque white, which leaves the piece visible instead of
// failing.
Vec4 color_of(const LookEntry::Colors& colors, const std::string& name) {
    const auto it = colors.find(name);
    return it == colors.end() ? Vec4{1, 1, 1, 1} : it->second.rgba();
}

// Blends the four channels, alpha included: t of 0 gives a, 1 gives b.
Vec4 mix(Vec4 a, Vec4 b, double t) {
    const auto m = [t](float x, float y) { return float(x + (y - x) * t); };
    return {m(a.x, b.x), m(a.y, b.y), m(a.z, b.z), m(a.w, b.w)};
}

// A ground direction at a uniform angle.
Vec3 outward(engine::SeededRandom& r) {
    const double a = r.next_real() * 2 * engine::PI;
    return {float(std::cos(a)), 0, float(std::sin(a))};
}

}  // namespace

// --- storm ---------------------------------------------------------------------------------

StormLook::StormLook(std::shared_ptr<const StormArt> art, const EffectCue& cue)
    : EffectLook("StormLook"), _art(std::move(art)) {
    // The bolts run out from above the middle, and the tile sprays follow by distance. One
    // generator serves both, so an extra draw in the bolt loop would also change which tiles get
    // an after spray.
    const StormArt& a = *_art;
    duration_msec = a.msec;
    // Starting at 1 keeps the division by farthest below valid when the cue has no tiles or just
    // the middle one, and gives the bolts some reach in that case.
    double farthest = 1;
    for (const EffectCue::TileOffset& t : cue.tiles) farthest = std::max(farthest, std::hypot(double(t.x), double(t.y)));
    engine::SeededRandom r(cue.seed);
    _bolts = std::make_unique<EffectParticles>(true, BOLT_PRIORITY);
    const double reach = farthest * a.bolt_reach;
    const Vec4 bolt = color_of(a.colors, "bolt");
    for (int b = 0; b < a.bolts; b++) {
        // Each bolt gets its own slice of the circle and a random place in it, so they cannot
        // bunch up on one side. With 4 bolts, bolt 1 lies between 90 and 180 degrees.
        const double angle = 2 * engine::PI * (b + r.next_real()) / a.bolts;
        const Vec3 way = {float(std::cos(angle)), 0, float(std::sin(angle))};
        const Vec3 side = {-way.z, 0, way.x};
        // At least one joint, so that a reach of 0 does not divide by zero in share. The small
        // subtraction stops a product a hair above 6 from giving 7 joints.
        const int joints = std::max(1, int(std::ceil(reach * JOINTS_PER_TILE - 1e-9)));
        const double born = pick(r, a.bolt_msec) / 1000.0;
        const double life = pick(r, a.bolt_life_msec) / 1000.0;
        const double size = a.bolt_tiles * TILE_UNITS * 0.5;
        Vec3 start = Vec3{0, float(BOLT_FROM_TILES), 0} * TILE_UNITS;
        for (int j = 0; j < joints; j++) {
            const double share = double(j + 1) / joints;
            // The last joint is not bent, so the bolt ends exactly at its reach along its way.
            // With 4 joints share runs 0.25, 0.5, 0.75, 1, and the first three are pushed sideways
            // by up to bolt_jag tiles.
            const double bend = j == joints - 1 ? 0.0 : r.next_range(-1, 1) * a.bolt_jag;
            const Vec3 end = (way * float(reach * share) + side * float(bend) +
                              Vec3{0, float(BOLT_FROM_TILES + (BOLT_TO_TILES - BOLT_FROM_TILES) * share), 0}) *
                             TILE_UNITS;
            _bolts->add_arc(start, end, born, life, size, bolt, r.next_real());
            // The next piece starts where this one ended, bend included; otherwise the bolt would
            // show gaps at its joints.
            start = end;
        }
    }
    add(_bolts->build(AIR));
    // The three sprays use the seed, the seed plus 1 and the seed plus 2, so that they do not
    // share one random sequence.
    _sprays = std::make_unique<SprayBatches>(*a.middle, cue.seed, std::vector<int>{0}, SPRAY_PRIORITY);
    std::vector<Vec3> places, after_places;
    for (const EffectCue::TileOffset& t : cue.tiles) {
        const double length = std::hypot(double(t.x), double(t.y));
        places.push_back(Vec3{float(t.x), 0, float(t.y)} * TILE_UNITS);
        // The birth grows linearly with the distance from the middle. With a span of 100 to 500
        // and the farthest tile 4 away, a tile at distance 2 is born at 100 + 400 * 2 / 4 = 300
        // ms.
        _tile_births.push_back(round_msec(a.reach_msec.smallest +
                                          (a.reach_msec.biggest - a.reach_msec.smallest) * length / farthest));
        // The chance is drawn only when the art has an after spray. Places and births are pushed
        // together, because stamp takes them as parallel lists.
        if (a.after && r.next_real() < a.after_share) {
            after_places.push_back(places.back());
            _after_births.push_back(round_msec(pick(r, a.after_msec)));
        }
    }
    if (!places.empty()) _sprays->stamp(*a.tile, cue.seed + 1, places, _tile_births);
    if (!after_places.empty()) _sprays->stamp(*a.after, cue.seed + 2, after_places, _after_births);
    for (auto& node : _sprays->build()) add(std::move(node));
}

void StormLook::pose(int age_msec) {
    // The bolts count their age in seconds, the sprays in milliseconds.
    _bolts->set_age(age_msec / 1000.0);
    _sprays->set_age(age_msec);
}

std::vector<EffectLight> StormLook::lights_at(int age_msec) const {
    const StormArt& a = *_art;
    // The window includes its start and excludes its end. An empty window therefore returns here
    // for any age, and the division by span below cannot meet a zero.
    if (!a.light || age_msec < a.light_msec.smallest || age_msec >= a.light_msec.biggest) return {};
    const double span = a.light_msec.biggest - a.light_msec.smallest;
    // The light fades linearly over the window: with a window of 0 to 400 and intensity 6, age 100
    // leaves 0.75, and 4.5 rounds to 5. Near the end the result would round to 0, so it is held at
    // 1.
    const double left = 1 - (age_msec - a.light_msec.smallest) / span;
    return {{{0, 0}, std::max(1, int(std::lround(a.light->intensity * left))), a.light->color}};
}

// --- meteor rain ---------------------------------------------------------------------------

namespace {

// The rocks: lit by the light, coloured by each instance (the crust glowing toward its lava
// where it faces away from the light).
const char* METEOR_ROCK = R"(
uniform vec4 lava;
void main() {
    if (out_of_sight()) discard;
    vec3 crust = srgb_to_linear(v_instance_color.rgb);
    vec3 rgb = lit(crust, v_normal);
    float back = clamp(-dot(normalize(v_normal), u_light_dir), 0.0, 1.0);
    rgb += srgb_to_linear(lava.rgb) * back * 0.9;
    frag_color = finish_quick(vec4(rgb, 1.0));
}
)";

// The shader is made on the first call and shared by later meteor rains.
engine::Shader& meteor_rock() {
    static auto s = [] {
        auto shader = std::make_unique<engine::Shader>(
            "meteor_rock", std::string(EffectShaders::sight_source()) + METEOR_ROCK);
        shader->transparent = false;
        return shader;
    }();
    return *s;
}

}  // namespace

// Plans the rocks' paths and times first, then fills the particle batches from that plan, and last
// makes the rock mesh. The flames, smoke and landing effects reuse the same launch and landing
// times as pose, which keeps them on the rocks.
MeteorRain::MeteorRain(std::shared_ptr<const MeteorRainArt> art, const EffectCue& cue)
    : EffectLook("MeteorRain"), _art(std::move(art)) {
    const MeteorRainArt& a = *_art;
    engine::SeededRandom r(cue.seed);
    const int n = a.meteors;
    const double land = a.land_msec / 1000.0, window = a.landing_window_msec / 1000.0;
    const double radius = a.radius_tiles * TILE_UNITS, height = a.height_tiles * TILE_UNITS;
    const double turn = r.next_real() * 2 * engine::PI;
    const Vec3 north_west = Vec3{-1, 0, -1}.normalized();
    for (int i = 0; i < n; i++) {
        Meteor m;
        // The first rock falls on the middle. The square root spreads the others evenly over the
        // area instead of crowding them inward: with 5 rocks, rock 1 lies at half the spread
        // radius and rock 4 at the whole. The division is reached from the second rock on, so n -
        // 1 is at least 1 there.
        const double distance = i == 0 ? 0.0 : radius * SPREAD * std::sqrt(double(i) / (n - 1));
        const double angle = turn + i * GOLDEN_ANGLE + r.next_range(-ANGLE_JITTER, ANGLE_JITTER);
        m.to = {float(std::cos(angle) * distance), 0, float(std::sin(angle) * distance)};
        // The middle rock lands last, at land, and the others come before it within the window.
        // With 5 rocks, land 1.0 s and a window of 0.4 s, rock 1 lands at 0.6 s and rock 4 at 0.9
        // s.
        m.lands = i == 0 ? land : land - window * (1 - double(i - 1) / std::max(n - 1, 1));
        const double fall = r.next_int(a.fall_msec.first, a.fall_msec.second) / 1000.0;
        // A fall longer than the landing time gives a launch before age 0; such a rock is already
        // partway down when the effect starts.
        m.launched = m.lands - fall;
        // The rock starts up high and off to the north-west; drift is the sideways way as a share
        // of the height.
        m.from = m.to + north_west * float(a.drift * height) + Vec3{0, float(height), 0};
        m.size = (i == 0 ? a.big_rock_px : r.next_range(a.rock_px.first, a.rock_px.second)) * UNIT_PER_PX;
        _meteors.push_back(m);
    }
    // The batches are held by pointer, so the references taken below stay valid while the list
    // grows.
    auto batch = [this](bool glows, int priority) {
        _batches.push_back(std::make_unique<EffectParticles>(glows, priority));
        return _batches.back().get();
    };
    EffectParticles& scorch = *batch(false, SCORCH_PRIORITY);
    EffectParticles& floor = *batch(true, FLOOR_GLOW_PRIORITY);
    EffectParticles& smoke = *batch(false, SMOKE_PRIORITY);
    EffectParticles& fire = *batch(true, FIRE_PRIORITY);
    EffectParticles& debris = *batch(false, DEBRIS_PRIORITY);
    EffectParticles& embers = *batch(true, EMBER_PRIORITY);
    using K = EffectParticles::Kind;
    const auto c = [&a](const char* name) { return color_of(a.colors, name); };
    const double mark = (a.radius_tiles + MARK_REACH) * TILE_UNITS / MARK_EDGE;
    // The mark lies on the ground from age 0 until land, so it goes out as the middle rock hits.
    floor.add(K::MARK, {0, 0.002f, 0}, {}, 0, land, mark, mark, c("mark"), r.next_real(), 0, 0, 0, true);
    for (Meteor& m : _meteors) {
        const double fall = m.lands - m.launched;
        // A constant velocity that covers the whole path in exactly the fall time, so the glow
        // stays on the rock that pose moves by lerp. The lower bound guards against a fall of 0.
        const Vec3 velocity = (m.to - m.from) * float(1 / std::max(fall, 0.001));
        const double s = m.size;
        fire.add(K::GLOW, m.from, velocity, m.launched, fall, 3.6 * s, 3.6 * s, c("glow"), r.next_real());
        // Gives a point on the path and, through born, the moment the rock passes it. Particle k
        // stays in its own slice of the path: with 10 of them, particle 3 lies between 0.3 and 0.4
        // of the way. This leaves no long gaps in the trail.
        const auto along_path = [&](int k, int count, double& born) {
            const double along = (k + r.next_real()) / count;
            born = m.launched + (m.lands - m.launched) * along;
            return engine::lerp(m.from, m.to, float(along));
        };
        for (int k = 0; k < a.trail; k++) {
            double born;
            const Vec3 at = along_path(k, a.trail, born);
            const Vec3 v = {float(r.next_range(-0.25, 0.25)), 0.35f, float(r.next_range(-0.25, 0.25))};
            // The flame is out at most 0.22 s after the landing: one born 0.1 s before it lives no
            // longer than 0.32 s. As born is not later than the landing, the life stays above
            // zero.
            const double life = std::min(r.next_range(0.22, 0.42), m.lands + 0.22 - born);
            const Vec4 tint = mix(c("fire"), c("fire_hot"), r.next_real() * 0.4);
            fire.add(K::FIRE, at, v, born, life, 2.2 * s, 0.7 * s, tint, r.next_real());
        }
        for (int k = 0; k < a.trail_smoke; k++) {
            double born;
            const Vec3 at = along_path(k, a.trail_smoke, born);
            const Vec3 v = {float(r.next_range(-0.25, 0.25)), 0.35f, float(r.next_range(-0.25, 0.25))};
            smoke.add(K::SMOKE, at, v, born, r.next_range(0.5, 0.85), 1.4 * s, 4.0 * s, c("smoke"), r.next_real());
        }
        const Vec3 at = m.to;
        // The scorch starts at the landing and has its own length, crater_msec, which can make it
        // the part that decides how long the effect lasts.
        scorch.add(K::SCORCH, at + Vec3{0, 0.001f, 0}, {}, m.lands, a.crater_msec / 1000.0, 3.2 * s, 3.2 * s,
                   c("scorch"), r.next_real(), 0, 0, 0, true);
        floor.add(K::GLOW, at, {}, m.lands, 0.8, 4.5 * s, 3.0 * s, c("glow"), r.next_real(), 0, 0, 0, true);
        floor.add(K::RING, at, {}, m.lands, 0.25, 2.0 * s, 7.0 * s, c("ring"), r.next_real(), 0, 0, 0, true);
        for (int k = 0; k < a.puffs; k++) {
            const Vec3 v = outward(r) * float(r.next_range(0.15, 0.4)) + Vec3{0, 0.25f, 0};
            const double born = m.lands + r.next_range(0, 0.12);
            smoke.add(K::SMOKE, at, v, born, r.next_range(0.9, 1.25), 2.0 * s, 5.5 * s, c("smoke"), r.next_real());
        }
        fire.add(K::FLASH, at, {}, m.lands, 0.08, 3.0 * s, 5.0 * s, c("fire_hot"), r.next_real());
        for (int k = 0; k < 7; k++) {
            const Vec3 v = outward(r) * float(r.next_range(0.5, 1.4)) + Vec3{0, float(r.next_range(0.3, 1.0)), 0};
            const double life = r.next_range(0.3, 0.55);
            const Vec4 tint = mix(c("fire"), c("fire_hot"), r.next_real() * 0.4);
            fire.add(K::FIRE, at, v, m.lands, life, 1.6 * s, 3.2 * s, tint, r.next_real());
        }
        for (int k = 0; k < a.debris; k++) {
            const Vec3 v = outward(r) * float(r.next_range(0.6, 1.8)) + Vec3{0, float(r.next_range(1.4, 2.6)), 0};
            const double life = r.next_range(0.7, 1.2);
            const double size = r.next_range(0.25, 0.45) * s;
            debris.add(K::DEBRIS, at, v, m.lands, life, size, 0.25 * s, c("crust"), r.next_real(), 9.0,
                       r.next_range(-9, 9), 0, true);
        }
        for (int k = 0; k < a.embers; k++) {
            const Vec3 v = outward(r) * float(r.next_range(1.2, 3.4)) + Vec3{0, float(r.next_range(1.5, 3.2)), 0};
            const double life = r.next_range(0.45, 0.9);
            embers.add(K::EMBER, at, v, m.lands, life, 0.16 * s, 0.08 * s, c("lava"), r.next_real(), 9.0, 0, 0.9,
                       true);
        }
        m.spin_axis = Vec3{float(r.next_range(-1, 1)), float(r.next_range(-1, 1)), float(r.next_range(-1, 1))};
        // Three draws near zero give a vector too short to normalize, so the rock then spins about
        // the upright axis.
        if (m.spin_axis.length() < 1e-4f) m.spin_axis = {0, 1, 0};
        m.spin_axis = m.spin_axis.normalized();
        m.spin_rate = r.next_range(3.0, 8.0);
    }
    // One entry for each batch, in the order the batches were made above: scorch and floor on the
    // ground, the rest in the air. A new batch needs its entry at the same place.
    const uint32_t layers[] = {GROUND, GROUND, AIR, AIR, AIR, AIR};
    double last = land;
    for (size_t i = 0; i < _batches.size(); i++) {
        // The effect lasts until its longest batch has ended, and at least until the middle rock
        // lands.
        last = std::max(last, _batches[i]->lasts);
        add(_batches[i]->build(layers[i]));
    }
    auto rocks = std::make_unique<engine::InstancedMesh3D>("MeteorRocks", EffectMeshes::rock());
    const PieceMaterial material = EffectLook::material(meteor_rock(), ROCK_PRIORITY);
    const Vec4 lava = c("lava_hot");
    material.material->set("lava", lava.x, lava.y, lava.z, lava.w);
    EffectLook::dress(*rocks, material);
    rocks->layers = AIR;
    rocks->custom_aabb = EffectParticles::BOUNDS;
    // One instance per rock, with its index fixed for the whole effect. The zeros collapse the
    // rocks to nothing until pose writes real transforms.
    rocks->set_buffer(std::vector<float>(_meteors.size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f));
    _rocks = &add(std::move(rocks));
    duration_msec = ceil_msec(1000 * last);
}

void MeteorRain::pose(int age_msec) {
    const double age = age_msec / 1000.0;
    for (auto& b : _batches) b->set_age(age);
    const Vec4 crust = color_of(_art->colors, "crust");
    for (size_t i = 0; i < _meteors.size(); i++) {
        const Meteor& m = _meteors[i];
        const double fall = m.lands - m.launched;
        // A rock outside its fall keeps its instance but is scaled to nothing, so the indices of
        // the others do not shift. The test for fall also keeps the division below away from zero.
        if (age < m.launched || age >= m.lands || fall <= 0) {
            _rocks->set_instance(i, Mat4::scaling({0, 0, 0}), crust, {});
            continue;
        }
        const Vec3 at = engine::lerp(m.from, m.to, float((age - m.launched) / fall));
        const engine::Quat turn = engine::Quat::axis_angle(m.spin_axis, float(m.spin_rate * (age - m.launched)));
        const float s = float(m.size * 0.5);
        _rocks->set_instance(i, Mat4::trs(at, turn, {s, s, s}), crust, {float(m.launched), float(fall), 0, 0});
    }
}

std::vector<EffectLight> MeteorRain::lights_at(int age_msec) const {
    const double age = age_msec / 1000.0;
    std::vector<EffectLight> lights;
    // Turns a scene point into a flat offset in pixels. Height is taken off the southward part, so
    // the light of a rock high in the air lies further up the picture and slides down to the
    // landing place.
    const auto seen = [](Vec3 p) {
        return Vec2{float(p.x / UNIT_PER_PX), float((p.z - 0.726543 * p.y) / UNIT_PER_PX)};
    };
    for (const Meteor& m : _meteors) {
        // A falling rock carries a steady light; from its landing that place has one that fades to
        // nothing over LANDING_LIGHT_LIFE. The two ranges meet without overlapping, so one rock
        // gives at most one light at a time.
        if (age >= m.launched && age < m.lands) {
            const Vec3 at = engine::lerp(m.from, m.to, float((age - m.launched) / (m.lands - m.launched)));
            lights.push_back({seen(at), std::max(1, int(std::lround(_art->light_intensity * HEAD_LIGHT))),
                              _art->light_color});
        } else if (age >= m.lands && age < m.lands + LANDING_LIGHT_LIFE) {
            const double left = 1 - (age - m.lands) / LANDING_LIGHT_LIFE;
            lights.push_back({seen(m.to), std::max(1, int(std::lround(_art->light_intensity * left))),
                              _art->light_color});
        }
    }
    return lights;
}

// --- nova ----------------------------------------------------------------------------------

namespace {

// Cells of a packed variant: the instance's frame from the age and its start; only the vertices
// marked with that frame within the shown window draw.
// A cell's frame `age` ms after its own start (.x of its instance's custom values).
const char* CELL_FRAME = R"(
uniform float age_msec;
uniform vec4 timing;   // fps, phase, final, ends
uniform int frames;
uniform int window_first;
int cell_frame(float age) {
    if (age < timing.y) return -1;
    if (timing.z > 0.0 && age >= timing.z) {
        return age < timing.z + 1000.0 / timing.x ? frames - 1 : frames;
    }
    int f = int(floor((age - timing.y) * timing.x / 1000.0));
    return timing.z > 0.0 ? min(f, frames - 2) : f;
}
)";

// v_custom is the vertex's frame counted from the start of the window. With window_first 8, an
// instance at frame 13 draws just the vertices marked 5; the half added before the cut to int
// absorbs interpolation noise.
const char* CELLS = R"(
uniform bool shown_colors;
void main() {
    if (out_of_sight()) discard;
    int frame = cell_frame(age_msec - v_instance_custom.x);
    if (frame < 0 || frame >= frames || int(v_custom + 0.5) != frame - window_first) discard;
    frag_color = finish_srgb(v_color);
}
)";

// The other frames' vertices are dropped before their pixels are shaded.
const char* CELLS_VERTEX = R"(
bool vertex_dropped() {
    if (!u_instanced) return false;
    int frame = cell_frame(age_msec - a_icustom.x);
    return frame < 0 || frame >= frames || int(a_custom + 0.5) != frame - window_first;
}
)";

// CELL_FRAME goes into both stages, so the vertex and the pixel test work out the frame by the
// same rule.
engine::Shader& cells_shader() {
    static auto s = [] {
        auto shader = std::make_unique<engine::Shader>(
            "effect_flipbook_cells", std::string(EffectShaders::sight_source()) + std::string(EffectShaders::piece_source()) + CELL_FRAME + CELLS,
            std::string(CELL_FRAME) + CELLS_VERTEX);
        shader->transparent = true;
        return shader;
    }();
    return *s;
}

const engine::Mat4& tile_scale() {
    static const Mat4 m = Mat4::scaling({TILE_UNITS, TILE_UNITS, TILE_UNITS});
    return m;
}

}  // namespace

// Picks the parts to draw on the processor, while the shader's cell_frame picks the pixels. The
// two must keep the same timing rules, or cells would lose frames.
int Nova::cell_frame(const FlipbookArt& b, double age) {
    return FlipbookPack::cell_frame(age, b.fps, b.phase_msec, b.final_msec, b.frames);
}

// One material for each pair of layer and shown_colors, made on first use and kept for the
// program's life. The returned reference stays valid, since a map does not move its entries when
// it grows.
const PieceMaterial& Nova::cell_material(const std::string& layer, bool shown_colors) {
    static std::map<std::pair<std::string, bool>, PieceMaterial> shared;
    auto it = shared.find({layer, shown_colors});
    if (it == shared.end()) {
        PieceMaterial m = EffectLook::material(cells_shader(), FlipbookFrames::base_of(layer) + AREA_ORDER);
        m.material->set("shown_colors", shown_colors);
        it = shared.emplace(std::make_pair(layer, shown_colors), m).first;
    }
    return it->second;
}

// Sets up the area book, the cells and the caster's charge, each of them optional, and lasts as
// long as the longest. Windowed art gets its cell meshes here; otherwise _pose_cells makes them
// when they are needed.
Nova::Nova(std::shared_ptr<const NovaArt> art, const EffectCue& cue) : EffectLook("Nova"), _art(std::move(art)) {
    const NovaArt& a = *_art;
    double ends = 0;
    if (a.area) {
        _area = &add(std::make_unique<FlipbookFrames>(a.area, AREA_ORDER));
        ends = a.area->ends_msec();
    }
    double cells_end = 0;
    for (const NovaArt::Cell& c : a.tiles) {
        cells_end = std::max(cells_end, c.start_msec + a.variants[size_t(c.variant)]->ends_msec());
    }
    // A cut of 0 means none. Otherwise it shortens the cells alone, not the area or the charge: a
    // last cell starting at 600 with a book of 500 ends at 1100, and a cut of 900 brings that to
    // 900.
    if (a.cut_msec > 0) cells_end = std::min(cells_end, double(a.cut_msec));
    ends = std::max(ends, cells_end);
    if (a.windowed) {
        // -1 stands for no window shown, so the first real window differs from it and is set up.
        _shown_window.assign(a.variants.size(), -1);
        for (size_t v = 0; v < a.variants.size(); v++) {
            const FlipbookArt& book = *a.variants[v];
            std::vector<engine::InstancedMesh3D*> slots;
            {
                // A mesh that is not drawn, used to write the rows in the engine's own instance
                // layout. Its buffer is then kept as the full list from which _draw_live_cells
                // copies runs.
                engine::InstancedMesh3D rows("rows");
                std::vector<float> buffer(a.cells_of[v].size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f);
                rows.set_buffer(buffer);
                for (size_t i = 0; i < a.cells_of[v].size(); i++) {
                    const NovaArt::Cell& c = a.cells_of[v][i];
                    // The start time travels in the custom values, so the shader can work out each
                    // cell's own frame from one shared age.
                    rows.set_instance(i, Mat4::translation(Vec3{c.at.x, 0, c.at.y} * TILE_UNITS) * tile_scale(),
                                      {1, 1, 1, 1}, {float(c.start_msec), 0, 0, 0});
                }
                _cell_rows.push_back(rows.buffer());
                // _live names the rows the slots hold at the moment. It starts with the full list
                // because the slots below are given the whole buffer.
                _live.push_back({0, a.cells_of[v].size()});
            }
            // _show_window fills these slots and makes no new ones, so most_pieces has to cover
            // the window with the most pieces.
            for (int s = 0; s < book.most_pieces; s++) {
                auto mesh = std::make_unique<engine::InstancedMesh3D>("cells");
                mesh->set_buffer(_cell_rows[v]);
                mesh->instance_params.set("timing", Vec4{float(book.fps), float(book.phase_msec),
                                                          float(book.final_msec), float(book.ends_msec())});
                mesh->instance_params.set("frames", int32_t(book.frames));
                mesh->custom_aabb = EffectParticles::BOUNDS;
                mesh->set_visible(false);
                slots.push_back(&add(std::move(mesh)));
            }
            _slots.push_back(std::move(slots));
        }
    }
    _charge_art = a.charge_of(cue.facing);
    if (_charge_art) {
        // charge_of gives a bare pointer, while FlipbookFrames is built from the shared one, so
        // the loop looks up its owner. The book has to be one of a.charges for _charge to be set
        // before it is placed.
        for (const auto& c : a.charges) {
            if (c.get() == _charge_art) {
                _charge = &add(std::make_unique<FlipbookFrames>(c, CHARGE_ORDER));
                break;
            }
        }
        _charge->set_position(a.tip_of(cue.facing) * TILE_UNITS);
        ends = std::max(ends, _charge_art->ends_msec());
    }
    duration_msec = ceil_msec(ends);
}

// Puts the pieces of window w of one variant into its slots and hides the slots left over. A w of
// -1, or one past the last window, has no pieces and hides them all. Asking for the window already
// shown costs nothing.
void Nova::_show_window(size_t v, int w) {
    if (_shown_window[v] == w) return;
    _shown_window[v] = w;
    const FlipbookArt& book = *_art->variants[v];
    static const std::vector<FlipbookArt::Piece> none;
    const std::vector<FlipbookArt::Piece>& pieces = w >= 0 && w < int(book.pieces.size()) ? book.pieces[size_t(w)] : none;
    for (size_t s = 0; s < _slots[v].size(); s++) {
        engine::InstancedMesh3D& slot = *_slots[v][s];
        if (s >= pieces.size()) {
            slot.set_visible(false);
            continue;
        }
        const FlipbookArt::Piece& piece = pieces[s];
        slot.set_mesh(piece.mesh);
        auto own = _own_materials.find(piece.layer);
        if (own == _own_materials.end()) {
            const PieceMaterial& shared = cell_material(piece.layer, book.shown_colors);
            // The shared material is copied because age_msec belongs to this nova: written into
            // the shared one, it would set the age of other novas using that layer too.
            PieceMaterial copy{std::make_shared<engine::Material>(*shared.material), shared.priority};
            copy.material->set("age_msec", float(std::max(_last_age, 0)));
            own = _own_materials.emplace(piece.layer, copy).first;
        }
        EffectLook::dress(slot, own->second);
        slot.layers = FlipbookFrames::layer_of(piece.layer);
        // Window w begins at frame w * stride: with a stride of 8, window 2 begins at 16. The
        // shader subtracts this to compare a frame with the vertex marks.
        slot.instance_params.set("window_first", int32_t(w * book.stride));
        slot.set_visible(true);
    }
}

void Nova::_draw_live_cells(size_t v, int age) {
    // A cell draws from its start until its book ends; starts come earliest first, so the
    // live cells are one run of the list. A millisecond either side keeps every cell the
    // shader might still show at a frame's edge.
    const std::vector<NovaArt::Cell>& cells = _art->cells_of[v];
    const double ends = _art->variants[v]->ends_msec();
    // At age 500 with a book of 300 ms, cells that started before 199 are dropped from the front
    // and cells starting after 501 from the back. Both loops stop at the first cell to keep, so
    // they rely on the order by start.
    size_t first = 0, last = cells.size();
    while (first < last && cells[first].start_msec + ends < age - 1.0) first++;
    while (last > first && cells[last - 1].start_msec > age + 1.0) last--;
    // The buffer is sent again only when a cell has joined or left the run; in between, the
    // shader's age alone moves the frames.
    if (_live[v] == std::make_pair(first, last)) return;
    _live[v] = {first, last};
    const size_t row = engine::InstancedMesh3D::FLOATS_PER_INSTANCE;
    // Row 0 of the slots is now cell first, not cell 0. _draw_cell_frames counts its instances
    // from there.
    const std::span<const float> rows(_cell_rows[v].data() + first * row, (last - first) * row);
    for (engine::InstancedMesh3D* slot : _slots[v]) slot->set_buffer(rows);
}

// Plays the art's list of window changes with a cursor, so a step forward handles just the changes
// that have come due. The list has to be in order of age, since the loop stops at the first later
// one.
void Nova::_pose_packed(int age) {
    const NovaArt& a = *_art;
    // The cursor cannot run backwards, so for an earlier age the windows are cleared and the list
    // is played again from its start.
    if (age < _last_age) {
        _next_change = 0;
        for (size_t v = 0; v < _shown_window.size(); v++) _show_window(v, -1);
    }
    _last_age = age;
    // After a long step several changes may be due at once; they are applied in order, and the
    // last one for a variant stands.
    while (_next_change < a.window_ages.size() && a.window_ages[_next_change] <= age) {
        _show_window(size_t(a.window_variants[_next_change]), a.window_shown[_next_change]);
        _next_change++;
    }
    for (size_t v = 0; v < _slots.size(); v++) {
        // The live run must be settled first, because the frame ranges are counted from its first
        // cell.
        _draw_live_cells(v, age);
        _draw_cell_frames(v, age);
    }
    for (auto& [layer, m] : _own_materials) m.material->set("age_msec", float(age));
}

void Nova::_draw_cell_frames(size_t v, int age) {
    // Each live cell draws only its frame's part of the window's meshes: cells sorted by start
    // show frames in runs, one draw each. A millisecond either side takes both frames of a cell
    // at a frame's edge (the shaders keep the one shown).
    const FlipbookArt& book = *_art->variants[v];
    const std::vector<NovaArt::Cell>& cells = _art->cells_of[v];
    const int first_frame = _shown_window[v] * book.stride;
    struct Run {
        int low, high;
        uint32_t first, count;
    };
    std::vector<Run> runs;
    const auto [live_first, live_last] = _live[v];
    for (size_t i = live_first; i < live_last && _shown_window[v] >= 0; i++) {
        const double since = age - cells[i].start_msec;
        // Frames are counted from the window's start and cut to the window. With a window of 8
        // frames from frame 8, a cell at frame 10 gives 2 to 2, while one at frame 7 gives low 0
        // and high -1 and is skipped, as is a cell that has not started.
        const int low = std::max(cell_frame(book, since - 1.0), first_frame) - first_frame;
        const int high = std::min({cell_frame(book, since + 1.0), book.frames - 1, first_frame + book.pack - 1}) - first_frame;
        if (low > high) continue;
        const uint32_t at = uint32_t(i - live_first);
        // A run grows while the next row shows the same frames. Five cells with the first three at
        // frame 5 and the last two at frame 4 give two runs: 3 instances from row 0 and 2 from row
        // 3.
        if (!runs.empty() && runs.back().low == low && runs.back().high == high && runs.back().first + runs.back().count == at) {
            runs.back().count++;
        } else {
            runs.push_back({low, high, at, 1});
        }
    }
    for (engine::InstancedMesh3D* slot : _slots[v]) {
        if (!slot->visible()) continue;
        const std::vector<engine::DrawRange>& marks = PackRanges::of(slot->mesh(), std::max(book.pack, 1));
        std::vector<engine::DrawRange> ranges;
        for (const Run& r : runs) {
            if (marks.empty()) {  // not marked as packed: all of it
                ranges.push_back({0, UINT32_MAX, r.first, r.count});
                continue;
            }
            const engine::DrawRange part = PackRanges::spanning(marks, r.low, r.high, r.first, r.count);
            // A piece may have nothing for these frames; such parts are left out of the list.
            if (part.count > 0) ranges.push_back(part);
        }
        // No run: nothing to draw (an empty list would draw everything).
        if (ranges.empty()) ranges.push_back({0, 0, 0, 0});
        slot->draw_ranges = std::move(ranges);
    }
}

// The way for art without windows: cells on the same frame of the same variant are gathered, and
// each piece of that frame is drawn once with an instance per cell. The groups are rebuilt at each
// pose.
void Nova::_pose_cells(int age) {
    const NovaArt& a = *_art;
    // Groups of (variant, frame) in order of first appearance, each with its cells' places.
    std::vector<std::pair<std::pair<int, int>, std::vector<Vec3>>> groups;
    _cells_shown = 0;
    // From cut_msec on no cell is gathered, so the whole pool is hidden at the end.
    if (a.cut_msec == 0 || age < a.cut_msec) {
        for (const NovaArt::Cell& c : a.tiles) {
            const FlipbookArt& book = *a.variants[size_t(c.variant)];
            const int f = cell_frame(book, age - c.start_msec);
            // Pieces are indexed by frame here, not by window as in the packed way, so the frame
            // is checked against both counts.
            if (f < 0 || f >= book.frames || f >= int(book.pieces.size())) continue;
            const std::pair<int, int> key = {c.variant, f};
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
            if (it == groups.end()) {
                groups.push_back({key, {}});
                it = groups.end() - 1;
            }
            it->second.push_back(Vec3{c.at.x, 0, c.at.y} * TILE_UNITS);
            _cells_shown++;
        }
    }
    size_t used = 0;
    for (const auto& [key, places] : groups) {
        const FlipbookArt& book = *a.variants[size_t(key.first)];
        for (const FlipbookArt::Piece& piece : book.pieces[size_t(key.second)]) {
            // The pool grows to the most pieces shown at once and is reused from its start at each
            // pose; the meshes stay in place and are refilled.
            if (used == _pool.size()) {
                auto mesh = std::make_unique<engine::InstancedMesh3D>("cells");
                mesh->custom_aabb = EffectParticles::BOUNDS;
                _pool.push_back(&add(std::move(mesh)));
            }
            engine::InstancedMesh3D& mesh = *_pool[used++];
            mesh.set_mesh(piece.mesh);
            std::vector<float> buffer(places.size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f);
            mesh.set_buffer(buffer);
            for (size_t i = 0; i < places.size(); i++) {
                // Read from the right: the piece takes its place within the tile, is scaled from
                // tiles to units and then moved to its cell.
                mesh.set_instance(i, Mat4::translation(places[i]) * tile_scale() * piece.at, {1, 1, 1, 1}, {});
            }
            if (const PieceMaterial* m = FlipbookFrames::material_of(piece.layer, 0, piece.solid, false,
                                                                     book.shown_colors)) {
                EffectLook::dress(mesh, *m);
            }
            mesh.layers = FlipbookFrames::layer_of(piece.layer);
            mesh.set_visible(true);
        }
    }
    // Meshes filled by an earlier pose but not this time would otherwise keep showing their old
    // cells.
    for (size_t i = used; i < _pool.size(); i++) _pool[i]->set_visible(false);
}

// The area and the charge run on the effect's own age, while each target runs from the moment it
// was struck.
void Nova::pose(int age_msec) {
    if (_area) _area->show_frame(_art->area->frame_at(age_msec));
    if (_charge) _charge->show_frame(_charge_art->frame_at(age_msec));
    if (_art->windowed) {
        _pose_packed(age_msec);
    } else if (!_art->tiles.empty()) {
        _pose_cells(age_msec);
    }
    for (const Target& t : _targets) t.frames->show_frame(_art->target->frame_at(age_msec - t.struck_msec));
}

// Returns whether the strike belongs to this nova, and if so plays the target book where it fell.
// The place comes in pixels and is asked for in tiles: (64, -32) becomes (2, -1).
bool Nova::cut(Vec2 struck, int age_msec) {
    if (!_art->strikes({struck.x / 32.0f, struck.y / 32.0f}, age_msec)) return false;
    const double lasts = _art->target->ends_msec();
    // Targets that have run out stay in the list but do not count, so new blows find room again
    // once older ones have ended.
    const size_t playing = size_t(std::count_if(_targets.begin(), _targets.end(), [&](const Target& t) {
        return age_msec < t.struck_msec + lasts;
    }));
    // A flood of strikes would add a part per blow: past MOST_BLOWS playing at once the nova
    // still takes the strike (it is its own) but adds nothing more.
    if (playing >= MOST_BLOWS) return true;
    auto frames = std::make_unique<FlipbookFrames>(_art->target, TARGET_ORDER);
    frames->set_position(units_of(struck));
    _targets.push_back({&add(std::move(frames)), age_msec});
    // A late blow keeps the nova alive until its book has played: struck at 900 with a book of 400
    // ms, a nova of 1000 ms now lasts 1300.
    duration_msec = std::max(duration_msec, ceil_msec(age_msec + lasts));
    return true;
}

// --- sky rain ------------------------------------------------------------------------------

Mat4 SkyRain::reach(Vec3 drawn, Vec3 wanted) {
    // Gives the transform that lays a drawn way onto the wanted one on the ground: a turn about
    // up, then a stretch along the wanted way. Height does not enter, so slopes keep their drawn
    // rise.
    const Vec2 d = {drawn.x, drawn.z}, w = {wanted.x, wanted.z};
    const double dl = std::hypot(d.x, d.y), wl = std::hypot(w.x, w.y);
    // A way with almost no ground length has no direction and would divide by nearly zero, so
    // nothing is changed.
    if (dl < 0.0001 || wl < 0.0001) return Mat4();
    const Vec3 along = {float(w.x / wl), 0, float(w.y / wl)};
    const double stretch = wl / dl - 1;
    // The signed turn about up from the drawn ground direction to `along` (y up, z south).
    const double angle = std::atan2(-w.y, w.x) - std::atan2(-d.y, d.x);
    const Mat4 turn = Mat4::rotation(engine::Quat::axis_angle({0, 1, 0}, float(angle)));
    Mat4 s;
    const float a[3] = {along.x, along.y, along.z};
    for (int row = 0; row < 3; row++) {
        // Adds the stretch along one direction and leaves the directions across it as they are.
        // Drawn 2 and wanted 3 gives a stretch of 0.5, so lengths along the way grow by 1.5.
        for (int col = 0; col < 3; col++) s.at(row, col) += float(stretch * a[row] * a[col]);
    }
    // The turn is applied first; the stretch is along the wanted way and would skew the ribbon if
    // it came before.
    return s * turn;
}

SkyRain::SkyRain(std::shared_ptr<const SkyRainArt> art, const EffectCue& cue)
    : EffectLook("SkyRain"), _art(std::move(art)), _tip(cue.staff_tip) {
    const SkyRainArt& a = *_art;
    _area = &add(std::make_unique<FlipbookFrames>(a.area, AREA_ORDER));
    double ends = a.area->ends_msec();
    // The caster's place is counted from the aim. At (0, 0) there is no direction to cast in, so
    // the charge and the ribbon are left out and the area plays alone.
    if (cue.caster.x != 0 || cue.caster.y != 0) {
        // The minus turns the caster's offset into the way toward the aim: a caster south of it
        // casts north. The same index picks the charge, the tip and the ribbon, so those lists
        // must share one order.
        const size_t way = size_t(SkyRainArt::way_of({-cue.caster.x, -cue.caster.y}));
        _caster = units_of(cue.caster);
        const Vec3 tip = _caster + a.tips[way] * FlipbookFrames::TILE;
        _charge = &add(std::make_unique<FlipbookFrames>(a.charges[way], CHARGE_ORDER));
        _charge->set_position(tip);
        ends = std::max(ends, a.charges[way]->ends_msec());
        if (a.has_ribbon()) {
            // reach() as two nodes, since a stretch along a slanted way is no scale of one
            // node: the holder turns x onto the wanted way and stretches along it, the ribbon
            // inside turns its drawn way onto x.
            const Vec3 drawn = a.ribbon_ends[way] * FlipbookFrames::TILE;
            // The aim is the origin here, so taking away the tip gives the way from the staff to
            // the ribbon's end.
            const Vec3 wanted = a.ribbon_end_over_aim * FlipbookFrames::TILE - tip;
            auto holder = std::make_unique<engine::Node3D>("ribbon");
            holder->set_position(tip);
            auto ribbon = std::make_unique<FlipbookFrames>(a.ribbons[way], CHARGE_ORDER);
            const double dl = std::hypot(drawn.x, drawn.z), wl = std::hypot(wanted.x, wanted.z);
            // When either way is too short to have a direction, the ribbon stays as drawn, the
            // same limit as in reach().
            if (dl >= 0.0001 && wl >= 0.0001) {
                const float to_wanted = float(std::atan2(-wanted.z, wanted.x));
                const float to_drawn = float(std::atan2(-drawn.z, drawn.x));
                holder->set_rotation(engine::Quat::axis_angle({0, 1, 0}, to_wanted));
                // Drawn 2 and wanted 3 gives a scale of 1.5 along x, with height and breadth
                // unchanged.
                holder->set_scale({float(wl / dl), 1, 1});
                ribbon->set_rotation(engine::Quat::axis_angle({0, 1, 0}, -to_drawn));
            }
            // The pointer is taken before the holder is handed over; the node itself does not
            // move, so it stays valid.
            _ribbon = &holder->add(std::move(ribbon));
            add(std::move(holder));
            ends = std::max(ends, a.ribbons[way]->ends_msec());
        }
    }
    duration_msec = ceil_msec(ends);
}

void SkyRain::pose(int age_msec) {
    _area->show_frame(_art->area->frame_at(age_msec));
    if (_ribbon) _ribbon->show_frame(_ribbon->art().frame_at(age_msec));
    if (!_charge) return;
    const FlipbookArt& charge = _charge->art();
    // Once the charge reaches its final frames it is held while the area still plays. With
    // final_msec 400 and an area of 2000 ms, ages 400 to 1999 show the last frame; after that
    // frame_at decides again.
    if (charge.final_msec > 0 && age_msec >= charge.final_msec && age_msec < _art->area->ends_msec()) {
        // While held, the charge follows the staff's current tip, asked anew at each pose. Without
        // an answer it stays where it was last put.
        if (_tip) {
            const std::vector<Vec3> tip = _tip();
            if (!tip.empty()) _charge->set_position(_caster + tip.front() * FlipbookFrames::TILE);
        }
        _charge->show_frame(charge.frames - 1);
        return;
    }
    _charge->show_frame(charge.frame_at(age_msec));
}
