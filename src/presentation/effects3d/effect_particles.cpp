/*
 * Lays particles as records of 20 floats, which `add` and `add_orbiting` write, `stamp` copies and
 * alters, and `set_age` reads back, so these four must agree on what each slot holds. Place, size
 * and fade are worked out afresh from the record and the batch's age, so ages may jump or run
 * backward. Density acts when a particle is laid, not when it is drawn. `build` gives the node to
 * its caller while the batch keeps a bare pointer, so `set_age` may run only while that node
 * lives.
 */
#include "presentation/effects3d/effect_particles.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/log.h"
#include "engine/mesh3d.h"
#include "engine/text.h"
#include "presentation/effects3d/effect_shaders.h"

// Corner, then size: x and z run from -12 to 12, y from -1 to 13.
const engine::Aabb EffectParticles::BOUNDS = {{-12, -1, -12}, {24, 14, 24}};

namespace {

double g_density = 1.0;

const std::shared_ptr<engine::Mesh>& shared_quad() {
    static const std::shared_ptr<engine::Mesh> quad = engine::MeshBuilder::mesh_of(engine::MeshBuilder::quad(2, 2));
    return quad;
}

// The camera's axes in the effect world: right, up on the picture, toward the viewer.
constexpr engine::Vec3 RIGHT = {1, 0, 0};
// Must stay at right angles to RIGHT and TOWARD, as the quads are spanned from these axes; all
// three come from the same tilt.
constexpr engine::Vec3 UP = {0, float(EffectParticles::COS_TILT), -float(EffectParticles::SIN_TILT)};
// How far past its size a kind's soft shape reaches: the size is the bright core, the quad also
// holds the glow or haze around it.
float reach_of(int kind) {
    switch (EffectParticles::Kind(kind)) {
        case EffectParticles::Kind::FIRE:
        case EffectParticles::Kind::GLOW:
        case EffectParticles::Kind::FLASH:
        case EffectParticles::Kind::SMOKE: return 2.2f;
        case EffectParticles::Kind::SHOCKWAVE:
        case EffectParticles::Kind::IMPACT: return 1.0f;
        default: return 1.6f;
    }
}

constexpr engine::Vec3 TOWARD = {0, float(EffectParticles::SIN_TILT), float(EffectParticles::COS_TILT)};

}  // namespace

// The index found is the enum value, so KIND_NAMES must keep the order of Kind.
int EffectParticles::kind_named(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (int k = 0; k < KINDS; k++) {
        if (KIND_NAMES[size_t(k)] == upper) return k;
    }
    return -1;
}

// Shared by all batches, but read only while particles are laid: a change leaves batches already
// laid as they are. A share of 0 becomes 0.01.
void EffectParticles::set_density(double share) { g_density = std::clamp(share, 0.01, 1.0); }
double EffectParticles::density() { return g_density; }

engine::Vec2 EffectParticles::on_screen_of(const engine::Vec3& v) {
    // The y is the negated part along UP: one unit of height gives about -0.59, one unit south
    // about 0.81.
    return {v.x, float(v.z * SIN_TILT - v.y * COS_TILT)};
}

EffectParticles::EffectParticles(bool glowing, int priority)
    : material(EffectLook::material(glowing ? EffectShaders::glow() : EffectShaders::haze(), priority)),
      _glows(glowing) {
    // Set on every batch, so that none keeps another batch's heat.
    material.material->set(glowing ? "hot" : "lava", 0.0f, 0.0f, 0.0f, 0.0f);
}

// A batch draws with one material, so a kind of the other family is refused. A refused particle
// counts neither toward the thinning nor toward `lasts`.
bool EffectParticles::_accept(Kind kind, double life) {
    if (glows(kind) != _glows) {
        engine::Log::error(engine::Text::format("EffectParticles: %s is not of this batch's family",
                                                KIND_NAMES[size_t(kind)]));
        return false;
    }
    // Written as a negation so that a NaN life is refused as well.
    if (!(life > 0)) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", life);
        engine::Log::error(std::string("EffectParticles: a particle lives ") + text + " s");
        return false;
    }
    return true;
}

void EffectParticles::_append(const float (&slots)[STRIDE]) {
    _buffer.insert(_buffer.end(), std::begin(slots), std::end(slots));
}

void EffectParticles::add(Kind kind, engine::Vec3 start, engine::Vec3 velocity, double birth,
                          double life, double size_birth, double size_death, engine::Vec4 tint,
                          double seed, double gravity, double spin, double stretch, bool grounded) {
    if (!_accept(kind, life)) return;
    // Comes before the thinning, so a look lasts equally long at any density.
    lasts = std::max(lasts, birth + life);
    // Thinning in whole numbers: keep the (n + 1)-th when ceil((n + 1) s) > ceil(n s), with the
    // share in millionths so that no float ceiling decides a tie.
    const int n = _offered[size_t(kind)]++;
    const int64_t share = std::llround(g_density * 1000000.0);
    const auto ceiling = [share](int64_t i) { return (i * share + 999999) / 1000000; };
    // At a share of 0.5 the ceilings run 0, 1, 1, 2, 2, so the first and third particles stay and
    // the second and fourth go. The first of a kind is kept at any share, so no kind vanishes
    // altogether.
    if (ceiling(n + 1) <= ceiling(n)) return;
    // Read as three rows of four, the columns are velocity, motion (fall, spin, stretch), sizes
    // with the mode, and start. Gravity is stored negated, so a positive one pulls down.
    const float slots[STRIDE] = {velocity.x, float(-gravity), float(size_birth), start.x,
                                 velocity.y, float(spin), float(size_death), start.y,
                                 velocity.z, float(stretch), grounded ? GROUNDED : 0.0f, start.z,
                                 tint.x, tint.y, tint.z, tint.w,
                                 float(birth), float(life), float(int(kind)), float(seed)};
    _append(slots);
}

// Circles a vertical axis through `middle`. The seed is also the starting angle as a share of a
// full turn: 0.25 starts a quarter of the way round.
void EffectParticles::add_orbiting(Kind kind, double height, double radius, double widening,
                                   double rise, double birth, double life, double size_birth,
                                   double size_death, engine::Vec4 tint, double seed,
                                   double turning, engine::Vec3 middle) {
    if (!_accept(kind, life)) return;
    lasts = std::max(lasts, birth + life);
    const int n = _offered[size_t(kind)]++;
    const int64_t share = std::llround(g_density * 1000000.0);
    const auto ceiling = [share](int64_t i) { return (i * share + 999999) / 1000000; };
    if (ceiling(n + 1) <= ceiling(n)) return;
    // The velocity column holds radius, rise and widening here, and the ORBITING mode tells
    // readers so.
    const float slots[STRIDE] = {float(radius), 0, float(size_birth), middle.x,
                                 float(rise), float(turning), float(size_death), float(middle.y + height),
                                 float(widening), 0, ORBITING, middle.z,
                                 tint.x, tint.y, tint.z, tint.w,
                                 float(birth), float(life), float(int(kind)), float(seed)};
    _append(slots);
}

// Lays one particle at the midpoint and stretches it to span both ends. Stretching follows the
// direction of motion, so the arc gets a tiny drift along its way.
void EffectParticles::add_arc(engine::Vec3 from, engine::Vec3 to, double birth, double life,
                              double size, engine::Vec4 tint, double seed) {
    const engine::Vec3 way = to - from;
    const engine::Vec3 going = way.normalized();
    const engine::Vec2 g = on_screen_of(going), w = on_screen_of(way);
    // The floor keeps the division below finite when the arc points almost straight at the viewer.
    const double on_screen = std::max(0.001, std::hypot(double(g.x), double(g.y)));
    const double half = std::hypot(double(w.x), double(w.y)) * 0.5 * ARC_OVERLAP;
    // Solves size x (1 + stretch x speed) = half for the stretch. An arc 2 units east of size 0.1
    // has half = 1.35, so the stretch is 12.5 / 0.01 = 1250; `set_age` then lengthens 0.1 by 13.5
    // to 1.35, before the kind's reach.
    const double stretch = size > 0 ? std::max(0.0, (half / size - 1.0) / (ARC_DRIFT * on_screen)) : 0.0;
    add(Kind::ARC, (from + to) * 0.5f, going * float(ARC_DRIFT), birth, life, size, size, tint,
        seed, 0, 0, stretch);
}

// Turns the copies about the origin, then moves and delays them. They skip the thinning, which
// `laid` has already been through. `laid` must be another batch, as a vector cannot insert its own
// range.
void EffectParticles::stamp(const EffectParticles& laid, engine::Vec3 offset, double delay,
                            int quarters) {
    static constexpr int COS[4] = {1, 0, -1, 0}, SIN[4] = {0, 1, 0, -1};
    // Brings negative turns into 0 to 3: -1 becomes 3. One quarter takes east to south.
    const int q = ((quarters % 4) + 4) % 4;
    const float c = float(COS[q]), s = float(SIN[q]);
    const size_t first = _buffer.size();
    _buffer.insert(_buffer.end(), laid._buffer.begin(), laid._buffer.end());
    for (size_t i = first; i + STRIDE <= _buffer.size(); i += STRIDE) {
        float* p = &_buffer[i];
        if (q != 0) {
            const float x = p[START_X], z = p[START_Z];
            p[START_X] = c * x - s * z;
            p[START_Z] = s * x + c * z;
            // An orbiting particle has radius and widening in these slots, and turning them as a
            // vector would mix the two.
            if (p[SIZE_Z] != ORBITING) {
                const float vx = p[VELOCITY_X], vz = p[VELOCITY_Z];
                p[VELOCITY_X] = c * vx - s * vz;
                p[VELOCITY_Z] = s * vx + c * vz;
            }
        }
        p[START_X] += offset.x;
        p[START_Y] += offset.y;
        p[START_Z] += offset.z;
        p[BIRTH] += float(delay);
    }
    lasts = std::max(lasts, laid.lasts + delay);
}

const std::shared_ptr<engine::Mesh>& EffectParticles::quad() { return shared_quad(); }

bool EffectParticles::is_batch(const engine::Node3D& node) {
    const engine::InstancedMesh3D* many = engine::as_instanced(const_cast<engine::Node3D*>(&node));
    // Recognised by the shared quad and the name together, so the name must match the one `build`
    // gives.
    return many && many->mesh() == shared_quad() && node.name() == "particles";
}

std::unique_ptr<engine::InstancedMesh3D> EffectParticles::build(uint32_t layer) {
    auto node = std::make_unique<engine::InstancedMesh3D>("particles", shared_quad());
    node->layers = layer;
    node->custom_aabb = BOUNDS;
    EffectLook::dress(*node, material);
    node->instance_params.set("sight_clips", int32_t(0));
    node->instance_params.set("sight_many", int32_t(0));
    _node = node.get();
    // No real age equals -1, so the next call writes the instances even if the batch stood at 0
    // before.
    _age = -1;
    set_age(0);
    return node;
}

void EffectParticles::set_age(double t) {
    if (!_node || t == _age) return;
    _age = t;
    _drawn.clear();
    for (size_t i = 0; i + STRIDE <= _buffer.size(); i += STRIDE) {
        const float* p = &_buffer[i];
        const double birth = p[16], life = p[17];
        const double s = t - birth;
        // Alive from its birth up to, but not including, birth plus life; this keeps u below 1.
        if (s < 0 || s >= life) continue;
        const double u = s / life;
        const float fs = float(s);
        engine::Vec3 at;
        engine::Vec3 velocity = {p[0], p[4], p[8]};
        const float mode = p[SIZE_Z];
        double spin = p[5] * s;
        if (mode == ORBITING) {
            // The radius grows by the widening each second, and the angle by the turning in
            // radians.
            const float radius = p[0] + p[8] * fs;
            const float angle = float(2.0 * engine::PI * p[19] + p[5] * s);
            at = {p[3] + radius * std::cos(angle), p[7] + p[4] * fs, p[11] - radius * std::sin(angle)};
            velocity = {-radius * std::sin(angle) * p[5], p[4], -radius * std::cos(angle) * p[5]};
            spin = 0;
        } else {
            at = {p[3] + p[0] * fs, p[7] + p[4] * fs + 0.5f * p[1] * fs * fs, p[11] + p[8] * fs};
            velocity.y += p[1] * fs;
            // Keeps a falling particle just above the ground plane.
            if (mode == GROUNDED) at.y = std::max(at.y, 0.002f);
        }
        // Halfway from 0.2 to 0.4 the size is 0.3, and a FIRE quad then reaches 0.66.
        const float size = float(p[2] + (p[6] - p[2]) * u) * reach_of(int(p[18]));
        // Fade in over the first tenth of the life, out over the last third.
        const float fade = float(std::min(1.0, u * 10.0) * std::min(1.0, (1.0 - u) * 3.0));
        engine::Vec3 a, b, n;
        if (mode == GROUNDED) {  // flat on the ground, spun about the vertical
            const float cs = std::cos(float(spin)), sn = std::sin(float(spin));
            a = engine::Vec3{cs, 0, -sn} * size;
            b = engine::Vec3{sn, 0, cs} * size;
            n = {0, 1, 0};
        } else {
            const engine::Vec2 v = on_screen_of(velocity);
            const float speed = std::hypot(v.x, v.y);
            float ax = std::cos(float(spin)), ay = std::sin(float(spin));  // screen, y down
            float along = 1.0f;
            // A stretched particle points along its motion on the screen and ignores its spin.
            // When it hardly moves on the screen there is no direction to follow, so the spin
            // decides.
            if (p[9] > 0 && speed > 1e-6f) {
                ax = v.x / speed;
                ay = v.y / speed;
                along = 1.0f + p[9] * speed;
            }
            // The angle is measured with y down while UP points up, hence the minus signs. Only
            // `a` is lengthened, so the width stays.
            a = (RIGHT * ax - UP * ay) * (size * along);
            b = (RIGHT * -ay - UP * ax) * size;
            n = TOWARD;
        }
        if (int(p[18]) == int(Kind::MARK)) {
            // The mark's diamond is the quad turned an eighth and halved in area: the quad holds
            // no more than the diamond (the shader reads it in the turned quad).
            const engine::Vec3 half_a = a * 0.5f, half_b = b * 0.5f;
            a = half_a + half_b;
            b = half_b - half_a;
        }
        // The first twelve floats are the transform row by row, with columns a, b, normal and
        // place; then come the faded tint, the share of life, kind and seed.
        const float row[STRIDE] = {a.x, b.x, n.x, at.x, a.y, b.y, n.y, at.y, a.z, b.z, n.z, at.z,
                                   p[12], p[13], p[14], p[15] * fade,
                                   float(u), p[18], p[19], 0};
        _drawn.insert(_drawn.end(), std::begin(row), std::end(row));
    }
    // Sent even when empty, so the last quads disappear once no particle is alive.
    _node->set_buffer(_drawn);
}
