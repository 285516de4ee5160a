/*
 * Builds looks that fly from a caster or launch point to the look's own origin: particle trails,
 * flipbook missiles and thrown pieces. The constructors settle the whole flight, and pose then
 * moves it by age; HandMissile alone waits for its first pose to fix its start. MissileFlight,
 * ChainMissile and HandMissile build nothing for a cue without a flight, and their later calls
 * allow for that. The flipbook missiles place their node with a matrix from axes and basis, while
 * ArrowVolley uses basis to pack flight numbers for its vertex shader, which does the moving.
 */
#include "presentation/effects3d/missile_looks.h"

#include <algorithm>
#include <cmath>

#include "content/area_art.h"
#include "engine/random.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/effect_shaders.h"

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr double NO_LENGTH = 1e-6;

// Takes one draw even when the span has no width, so the later draws of a seed do not shift. A
// span of 200 to 600 with a draw of 0.25 gives 300.
double pick(engine::SeededRandom& r, const LookSpan& span) {
    return span.smallest + r.next_real() * (span.biggest - span.smallest);
}

int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

engine::Vec4 mix(const LookColor& a, const LookColor& b, double t) {
    const auto m = [t](float x, float y) { return float(x + (y - x) * t); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The frame of a flight: ahead, toward the camera as far as that is square to ahead, and their
// right-handed third; a flight of no length goes east.
void axes(Vec3 from, Vec3 to, Vec3 towards_camera, Vec3& ahead, Vec3& up, Vec3& side) {
    const Vec3 d = to - from;
    ahead = d.length() < NO_LENGTH ? Vec3{1, 0, 0} : d.normalized();
    // Taking away the part of the camera direction that lies along ahead leaves the part square to
    // it; this needs ahead at length 1.
    up = towards_camera - ahead * engine::dot(towards_camera, ahead);
    // Flying straight at or away from the camera leaves nothing over, so an axis square to ahead
    // is made from east, or world up is taken when ahead itself runs east or west.
    if (up.length() < NO_LENGTH) up = engine::cross(ahead, Vec3{1, 0, 0}).length() > NO_LENGTH
                                          ? engine::cross(ahead, Vec3{1, 0, 0})
                                          : Vec3{0, 1, 0};
    up = up.normalized();
    side = engine::cross(ahead, up).normalized();
}

// The vectors become the columns of the matrix. ArrowVolley::build also uses this to store plain
// numbers, so it must not normalize or check the axes.
Mat4 basis(Vec3 x, Vec3 y, Vec3 z, Vec3 origin) {
    Mat4 m;
    const Vec3 cols[4] = {x, y, z, origin};
    for (int c = 0; c < 4; c++) {
        m.at(0, c) = cols[c].x;
        m.at(1, c) = cols[c].y;
        m.at(2, c) = cols[c].z;
    }
    return m;
}

}  // namespace

// --- particle flights ----------------------------------------------------------------------

Vec3 MissileFlight::standing(Vec2 px, float height) {
    // Height moves the point south by CAMERA_DEPTH for each unit, so that a raised point is still
    // seen at `px`. seen takes the same amount off again, and the two must change together.
    return {float(px.x * UNIT_PER_PX), height, float(px.y * UNIT_PER_PX + CAMERA_DEPTH * height)};
}

Vec2 MissileFlight::seen(Vec3 p) {
    return {float(p.x / UNIT_PER_PX), float((p.z - CAMERA_DEPTH * p.y) / UNIT_PER_PX)};
}

MissileFlight::MissileFlight(std::shared_ptr<const MissileFlightArt> art, const EffectCue& cue)
    : EffectLook("MissileFlight"), _art(std::move(art)) {
    _flight = cue.flight_msec / 1000.0;
    if (_flight <= 0) return;  // the warm-up's bare cue: nothing flies
    const double tile = TILE * UNIT_PER_PX;
    const float height = float(_art->launch_tiles * tile);
    _launch = standing(cue.from, height);
    _arrival = {0, height, 0};
    const Vec3 velocity = (_arrival - _launch) * float(1 / _flight);
    // One generator serves the whole flight, so the same seed gives the same particles. Adding,
    // dropping or reordering a draw below changes what follows it.
    engine::SeededRandom r(cue.seed);
    EffectParticles* batch = nullptr;
    double last_end = _flight;
    for (const MissileFlightArt::Part& part : _art->parts) {
        // Neighbouring parts share a batch while glows() stays the same, which keeps the art's
        // order: glowing, glowing, not glowing, glowing makes three batches, not two.
        if (!batch || batch->glows() != part.glows()) {
            _batches.push_back(std::make_unique<EffectParticles>(part.glows(), int(_batches.size())));
            batch = _batches.back().get();
            engine::Material& m = *batch->material.material;
            const LookColor& heart = part.glows() ? _art->hot : _art->lava;
            if (heart.a > 0) m.set(part.glows() ? "hot" : "lava", heart.r, heart.g, heart.b, heart.a);
        }
        const auto kind = EffectParticles::Kind(int(part.kind));
        for (int i = 0; i < part.count; i++) {
            // Births are spread over the flight by slot. With a count of 4, the second rider is
            // born at exactly 0.25 of the way, and the second particle of a part that does not
            // ride somewhere between 0.25 and 0.5.
            const double along = (i + (part.rides ? 0.0 : r.next_real())) / part.count;
            const double born = _flight * along;
            double life = pick(r, part.life_msec) / 1000.0;
            // A rider moves on with the missile, so its life ends at the landing: born at 0.4 s of
            // a 0.5 s flight, it gets 0.1 s at most. Otherwise it would fly on past the target.
            if (part.rides) life = std::min(life, _flight - born);
            const double scatter = part.scatter_tiles * tile;
            Vec3 start = engine::lerp(_launch, _arrival, float(along));
            // Braces evaluate their values left to right, so the draws go to x, y and z in a fixed
            // order; plain function arguments would not promise that.
            start = start + Vec3{float(r.next_range(-scatter, scatter)), float(r.next_range(-scatter, scatter)),
                                 float(r.next_range(-scatter, scatter))};
            const double angle = r.next_real() * 2 * engine::PI;
            const double out = pick(r, part.out_tiles) * tile;
            const double up = pick(r, part.up_tiles) * tile;
            Vec3 drift = {float(std::cos(angle) * out), float(up), float(std::sin(angle) * out)};
            if (part.rides) drift = drift + velocity;
            // These draws go into named values before the add call because the order in which
            // arguments are evaluated is open, and a seed should give one look. The one size
            // factor scales both sizes of the particle.
            const double size = tile * r.next_range(1 - SIZE_VARIETY, 1 + SIZE_VARIETY);
            const engine::Vec4 tint = mix(part.colors[0], part.colors[1], r.next_real());
            const double seed = r.next_real();
            const double spin = pick(r, part.spin);
            batch->add(kind, start, drift, born, life, part.size_tiles[0] * size, part.size_tiles[1] * size,
                       tint, seed, part.gravity_tiles * tile, spin, part.stretch, part.grounded);
            last_end = std::max(last_end, born + life);
        }
    }
    for (auto& b : _batches) add(b->build(AIR));
    duration_msec = ceil_msec(1000 * last_end);
}

void MissileFlight::pose(int age_msec) {
    for (auto& b : _batches) b->set_age(age_msec / 1000.0);
}

std::vector<EffectLight> MissileFlight::lights_at(int age_msec) const {
    const double age = age_msec / 1000.0;
    // The light shines from launch up to, but not at, the landing. Asking for a positive _flight
    // here also keeps the division below from zero.
    if (!_art->flight_light || _flight <= 0 || age >= _flight || age < 0) return {};
    const Vec3 at = engine::lerp(_launch, _arrival, float(age / _flight));
    return {{seen(at), _art->flight_light->intensity, _art->flight_light->color}};
}

// --- flipbook missiles ---------------------------------------------------------------------

Mat4 ChainMissile::flight_space(Vec3 from, Vec3 to, Vec3 towards_camera, double speed, double age_msec) {
    Vec3 ahead, up, side;
    axes(from, to, towards_camera, ahead, up, side);
    // Speed is in units a second and age in msec: 64 units a second at age 500 is 32 units. The
    // clamps hold the missile at its start before age 0 and at its end after arrival.
    const double gone = std::min(speed * std::max(age_msec, 0.0) / 1000.0, double((to - from).length()));
    return basis(ahead, up, side, from + ahead * float(gone));
}

Mat4 ChainMissile::ray_space(Vec3 from, Vec3 to, Vec3 towards_camera) {
    Vec3 ahead, up, side;
    axes(from, to, towards_camera, ahead, up, side);
    // The model is taken to be one tile long along its x axis, so a ray over 3 tiles is stretched
    // by 3 while its thickness stays. The lower limit below keeps that axis from shrinking to
    // nothing.
    const float stretch = (to - from).length() / FlipbookFrames::TILE;
    return basis(ahead * std::max(stretch, 0.001f), up, side, from);
}

ChainMissile::ChainMissile(std::shared_ptr<const ChainMissileArt> art, const EffectCue& cue)
    : EffectLook("ChainMissile"), _art(std::move(art)) {
    _hop = std::max(cue.among, 0);
    if (cue.caster.x == 0 && cue.caster.y == 0) return;  // no caster: no way to fly
    const float tile = FlipbookFrames::TILE;
    const Vec3 caster = units_of(cue.caster);
    _end = {0, float(_art->chest_tiles * tile), 0};
    // The caster's place is measured from the target, so its negative is the way of the shot,
    // which picks the tip to start from. Later hops leave from chest height instead.
    if (_hop == 0) {
        const int way = SkyRainArt::way_of({-cue.caster.x, -cue.caster.y});
        _start = caster + _art->tips[size_t(way)] * tile;
    } else {
        _start = caster + Vec3{0, _end.y, 0};
    }
    const std::shared_ptr<const FlipbookArt>& book = _art->hop_art(_hop);
    _book = book.get();
    _frames = &add(std::make_unique<FlipbookFrames>(book));
    duration_msec = ceil_msec(_book->ends_msec());
    if (_art->flies()) {
        // At 8 tiles a second a path of 4 tiles takes 500 msec. The look ends at arrival or with
        // the book, whichever comes first; a ray plays its whole book.
        _arrival = (_end - _start).length() / (_art->tiles_per_s * tile) * 1000.0;
        duration_msec = std::min(duration_msec, ceil_msec(_arrival));
    }
    _lay(0);
}

void ChainMissile::_lay(double age_msec) {
    const Mat4 at = _art->flies()
                        ? flight_space(_start, _end, VIDEO_CAMERA, _art->tiles_per_s * FlipbookFrames::TILE, age_msec)
                        : ray_space(_start, _end, VIDEO_CAMERA);
    _frames->set_transform(engine::Transform3D::from_matrix(at));
}

void ChainMissile::pose(int age_msec) {
    if (!_frames) return;
    _lay(age_msec);
    // _arrival keeps its fraction while the duration is rounded up: an arrival of 312.4 gives a
    // duration of 313, and a pose at 313 shows nothing.
    if (_art->flies() && age_msec >= _arrival) {
        _frames->show_frame(-1);
        return;
    }
    _frames->show_frame(_book->frame_at(age_msec));
}

HandMissile::HandMissile(std::shared_ptr<const HandMissileArt> art, const EffectCue& cue)
    : EffectLook("HandMissile"), _art(std::move(art)), _hand(cue.hand) {
    // The warm-up's bare cue has no caster: its start would be its end, a flight of no way.
    if (cue.caster.x == 0 && cue.caster.y == 0) return;
    const float chest = float(_art->chest_tiles * FlipbookFrames::TILE);
    _caster = units_of(cue.caster);
    _end = {0, chest, 0};
    // The chest serves as the start until the first pose can ask for the hand, so flight_msec and
    // the duration already hold usable values before that.
    _start = _caster + Vec3{0, chest, 0};
    _frames = &add(std::make_unique<FlipbookFrames>(_art->flight));
    _time();
}

void HandMissile::_time() {
    _arrival = (_end - _start).length() / (_art->tiles_per_s * FlipbookFrames::TILE) * 1000.0;
    duration_msec = ceil_msec(_arrival);
}

int HandMissile::flight_msec() const { return int(std::lround(_arrival)); }

void HandMissile::pose(int age_msec) {
    if (!_frames) return;
    // The hand is read once, at the first pose, so later arm movements do not bend the flight.
    // This can change duration_msec, and lands is told the time after that, so it must be set
    // before the first pose. An empty answer keeps the chest start.
    if (!_posed) {
        _posed = true;
        if (_hand) {
            const std::vector<Vec3> hand = _hand();
            if (!hand.empty()) {
                _start = _caster + hand.front() * FlipbookFrames::TILE;
                _time();
            }
        }
        if (lands) lands(flight_msec());
    }
    _frames->set_transform(engine::Transform3D::from_matrix(ChainMissile::flight_space(
        _start, _end, ChainMissile::VIDEO_CAMERA, _art->tiles_per_s * FlipbookFrames::TILE, age_msec)));
    _frames->show_frame(age_msec >= _arrival ? -1 : _art->flight->frame_at(age_msec));
}

// --- thrown pieces -------------------------------------------------------------------------

namespace {

// Each vertex of a piece: its flight at the material's age, read from the instance data; the
// piece keeps its landing speed into what it struck until it has sunk its depth; then it swings
// about where it stuck, less and less over its quiver life. `v_custom` carries how far a vertex
// lies past the landing along the piece's way (above 0: buried).
const char* ARROW_VERTEX = R"(
uniform float age;
uniform float sink;
uniform float length_units;
uniform float quiver_life;
uniform vec2 fade;
uniform float quiver_swing;  // degrees at the first swing
uniform float spin_rate;     // turns a second while flying
uniform vec3 spin_axis;
const float QUIVER_HZ = 11.0;
mat3 turned(vec3 axis, float a) {
    float c = cos(a), s = sin(a), k = 1.0 - c;
    vec3 u = normalize(axis);
    return mat3(c + u.x * u.x * k, u.y * u.x * k + u.z * s, u.z * u.x * k - u.y * s,
                u.x * u.y * k - u.z * s, c + u.y * u.y * k, u.z * u.y * k + u.x * s,
                u.x * u.z * k + u.y * s, u.y * u.z * k - u.x * s, c + u.z * u.z * k);
}
bool vertex_dropped() {
    return u_instanced && (age < a_icustom.x || age >= fade.y);
}
bool instance_placed(vec3 p, out vec4 point, out vec3 normal) {
    vec3 velocity = vec3(a_row0.x, a_row1.x, a_row2.x);
    float gravity = a_row0.y, flight = a_row1.y, scale = a_row2.y;
    vec3 start = vec3(a_row0.w, a_row1.w, a_row2.w);
    float t = max(age - a_icustom.x, 0.0);
    float s = min(t, flight);
    vec3 going = velocity - vec3(0.0, gravity * s, 0.0);
    vec3 at = start + velocity * s - vec3(0.0, 0.5 * gravity * s * s, 0.0);
    vec3 ahead = length(going) > 1e-6 ? normalize(going) : vec3(0.0, -1.0, 0.0);
    vec3 side = cross(ahead, vec3(0.0, 1.0, 0.0));
    side = length(side) > 1e-4 ? normalize(side) : vec3(1.0, 0.0, 0.0);
    mat3 along = mat3(side, ahead, cross(side, ahead));
    float stuck = max(t - flight, 0.0);
    float depth = sink * length_units * scale;
    float speed = length(going);
    float settled = depth > 0.0 && speed > 0.0 ? min(stuck * speed / (2.0 * depth), 1.0) : 1.0;
    float sunk = depth * (1.0 - (1.0 - settled) * (1.0 - settled));
    mat3 spin = spin_rate > 0.0 && length(spin_axis) > 0.0 ? turned(spin_axis, 6.2831853 * spin_rate * s) : mat3(1.0);
    float swing = 0.0;
    if (quiver_life > 0.0 && stuck > 0.0 && stuck < quiver_life) {
        float phase = 6.2831853 * a_icustom.w;
        swing = radians(quiver_swing) * (1.0 - stuck / quiver_life) *
                sin(6.2831853 * QUIVER_HZ * (0.85 + 0.3 * a_icustom.w) * stuck + phase);
    }
    mat3 quiver = turned(side, swing);
    vec3 own = spin * (p * scale);
    v_custom = own.y + sunk;
    point = vec4(at + ahead * sunk + quiver * (along * own), 1.0);
    normal = quiver * (along * (spin * a_normal));
    return true;
}
)";

// The pieces: their colour picture (and vertex colours) tinted, lit where the mesh has normals,
// with a touch of shine, faded over the fade window; the part sunk into what they struck is cut.
const char* ARROW = R"(
uniform sampler2D colours;
uniform vec4 tint;
uniform float shine;
uniform float sink;
uniform float age;
uniform vec2 fade;
void main() {
    if (out_of_sight()) discard;
    if (sink > 0.0 && v_custom > 0.0) discard;
    vec4 own = texture(colours, v_uv) * v_color;
    vec3 c = srgb_to_linear(own.rgb) * srgb_to_linear(mix(vec3(1.0), tint.rgb, tint.a));
    vec3 n = length(v_normal) > 0.1 ? normalize(gl_FrontFacing ? v_normal : -v_normal) : vec3(0.0);
    vec3 rgb = length(n) > 0.1 ? lit(c, n) : c * 0.9;
    rgb += shine * u_light_color * pow(max(dot(n, u_light_dir), 0.0), 12.0);
    float left = fade.y > fade.x ? clamp((fade.y - age) / (fade.y - fade.x), 0.0, 1.0) : 1.0;
    frag_color = finish_quick(vec4(rgb, own.a * v_instance_color.a * left));
}
)";

}  // namespace

engine::Shader& ArrowVolley::shader() {
    // Made at first use and shared by all volleys from then on, so anything that differs between
    // volleys belongs in the material, not the shader.
    static auto s = [] {
        auto made = std::make_unique<engine::Shader>(
            SHADER, std::string(EffectShaders::sight_source()) + ARROW, ARROW_VERTEX);
        made->transparent = true;
        return made;
    }();
    return *s;
}

ArrowVolley::ArrowVolley(double scale, std::shared_ptr<engine::Mesh> mesh,
                         std::shared_ptr<engine::Texture> colours)
    : _scale(scale), _mesh(std::move(mesh)), _colours(std::move(colours)) {
    // A white pixel leaves the shader's product of picture and vertex colour unchanged, so the
    // mesh's own colours show.
    if (!_colours)
        _colours = engine::Texture::from_image(
            engine::Image::make(1, 1, engine::PixelFormat::RGBA8, {255, 255, 255, 255}));
}

// Times are in seconds. Drawing follows `from`, the velocity and the gravity, so these must bring
// the piece to `to` after sticks - launched seconds.
void ArrowVolley::add(double launched, double sticks, Vec3 from, Vec3 to, Vec3 velocity, double gravity) {
    _arrows.push_back({launched, sticks, from, to, velocity, gravity});
}

double ArrowVolley::length() const { return _mesh ? _mesh->aabb().size.y * _scale : 0.0; }

void ArrowVolley::add_flights(EffectParticles& streaks, engine::Vec4 color, engine::SeededRandom& random) const {
    for (const Arrow& a : _arrows) {
        const Vec3 back = a.velocity.normalized() * float(STREAK_BACK * length());
        streaks.add(EffectParticles::Kind::EMBER, a.from - back, a.velocity, a.launched, a.sticks - a.launched,
                    STREAK_WIDTH, STREAK_WIDTH, color, random.next_real(), a.gravity, 0, STREAK_STRETCH);
    }
}

std::unique_ptr<engine::InstancedMesh3D> ArrowVolley::build(const PieceMaterial& material,
                                                            double sink, double quiver_msec,
                                                            engine::Vec2 fade_msec, uint32_t layer,
                                                            engine::SeededRandom& random) const {
    if (!_mesh) return nullptr;
    engine::Material& m = *material.material;
    // The shader counts in seconds, so the msec values are divided here. The caller sets tint,
    // shine, age, quiver_swing and the spin values itself.
    m.set("colours", *_colours, engine::TextureFilter::LINEAR);
    m.set("sink", float(sink));
    m.set("length_units", _mesh->aabb().size.y);
    m.set("quiver_life", float(quiver_msec / 1000));
    m.set("fade", engine::Vec2{fade_msec.x / 1000, fade_msec.y / 1000});
    auto node = std::make_unique<engine::InstancedMesh3D>("ArrowVolley", _mesh);
    EffectLook::dress(*node, material);
    node->layers = layer;
    // The instance matrices hold flight numbers, not places, so a box worked out from them would
    // mean nothing; a fixed one is given.
    node->custom_aabb = EffectParticles::BOUNDS;
    node->set_buffer(std::vector<float>(_arrows.size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f));
    for (size_t i = 0; i < _arrows.size(); i++) {
        const Arrow& a = _arrows[i];
        // The columns hold the velocity, then gravity with flight time and scale, then nothing,
        // then the start. ARROW_VERTEX reads them back by rows and reach by index, so the three
        // must change together.
        const Mat4 flight =
            basis(a.velocity, Vec3{float(a.gravity), float(a.sticks - a.launched), float(_scale)},
                  Vec3{0, 0, 0}, a.from);
        node->set_instance(i, flight, {1, 1, 1, 1},
                           {float(a.launched), 0, 0, float(random.next_real())});
    }
    return node;
}

// Knows a volley by its node type and by the name build gives it, so that name must stay the same
// in both places.
bool ArrowVolley::is_volley(const engine::Node3D& node) {
    return engine::as_instanced(const_cast<engine::Node3D*>(&node)) && node.name() == "ArrowVolley";
}

engine::Aabb ArrowVolley::reach(const engine::InstancedMesh3D& pieces) {
    if (!pieces.mesh() || pieces.instance_count() == 0) return {};
    // A piece turns any way about its point: it keeps within its farthest corner of that.
    const engine::Aabb box = pieces.mesh()->aabb();
    float corner = 0;
    for (int c = 0; c < 8; c++) {
        const Vec3 p = {c & 1 ? box.position.x + box.size.x : box.position.x,
                        c & 2 ? box.position.y + box.size.y : box.position.y,
                        c & 4 ? box.position.z + box.size.z : box.position.z};
        corner = std::max(corner, p.length());
    }
    float sink = 0;
    if (pieces.material) {
        if (const engine::Material::Param* p = pieces.material->find("sink");
            p && !p->floats.empty())
            sink = std::max(p->floats[0], 0.0f);
    }
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    const std::vector<float>& f = pieces.buffer();
    for (size_t i = 0; i < pieces.instance_count(); i++) {
        // Each instance is laid out as rows of four, so a column is read in steps of 4: velocity
        // at 0, 4, 8 and start at 3, 7, 11.
        const float* d = f.data() + i * engine::InstancedMesh3D::FLOATS_PER_INSTANCE;
        const Vec3 velocity = {d[0], d[4], d[8]}, start = {d[3], d[7], d[11]};
        const float gravity = d[1], flight = std::max(d[5], 0.0f), scale = std::abs(d[9]);
        const auto at = [&](float s) {
            return start + velocity * s - Vec3{0, 0.5f * gravity * s * s, 0};
        };
        // x and z run evenly from start to landing and y follows a parabola, so the extremes lie
        // at the two ends or at the top. The top comes at velocity.y / gravity: 4 over 8 is 0.5 s,
        // and counts only if the piece is still flying then.
        std::vector<Vec3> points = {start, at(flight)};
        if (gravity > 0 && velocity.y > 0 && velocity.y / gravity < flight)
            points.push_back(at(velocity.y / gravity));
        const float margin = corner * scale * (1 + sink);
        for (const Vec3& p : points) {
            low = {std::min(low.x, p.x - margin), std::min(low.y, p.y - margin),
                   std::min(low.z, p.z - margin)};
            high = {std::max(high.x, p.x + margin), std::max(high.y, p.y + margin),
                    std::max(high.z, p.z + margin)};
        }
    }
    return {low, high - low};
}

ThrownFlight::ThrownFlight(std::shared_ptr<const ThrownArt> art, const EffectCue& cue)
    : EffectLook("ThrownFlight"), _art(std::move(art)) {
    engine::SeededRandom random(cue.seed);
    const double tile = TILE * UNIT_PER_PX;
    // At least 1 msec, so the velocity below stays finite for a cue without a flight time.
    _flight = std::max(cue.flight_msec, 1) / 1000.0;
    const float height = float(_art->launch_tiles * tile);
    const Vec3 start = MissileFlight::standing(cue.from, height);
    const Vec3 landing = {0, height, 0};
    const bool spins = _art->spin_turns > 0;
    const bool shape = _art->piece == "rock" || _art->piece == "ball";
    std::shared_ptr<engine::Mesh> mesh = _art->piece == "rock"   ? EffectMeshes::rock()
                                         : _art->piece == "ball" ? EffectMeshes::ball()
                                                                 : EffectMeshes::piece(_art->piece, spins);
    const auto color = [this](const char* name) {
        const auto it = _art->colors.find(name);
        return it == _art->colors.end() ? engine::Vec4{1, 1, 1, 1} : it->second.rgba();
    };
    // The divisor for the scale, by which the mesh's longest side becomes length_tiles tiles long.
    // It is 1 without a mesh and never below 1e-6, so a mesh of no size does not divide by zero.
    double longest = 1;
    if (mesh) {
        const engine::Aabb box = mesh->aabb();
        longest = std::max({double(box.size.x), double(box.size.y), double(box.size.z), 1e-6});
    }
    // A made shape is coloured wholly by its tint: a picture of that one colour, left untinted.
    std::shared_ptr<engine::Texture> colours;
    if (shape) {
        const engine::Vec4 t = color("tint");
        const auto byte = [](float v) {
            return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        colours = engine::Texture::from_image(engine::Image::make(
            1, 1, engine::PixelFormat::RGBA8, {byte(t.x), byte(t.y), byte(t.z), byte(t.w)}));
    } else {
        colours = EffectMeshes::piece_colours(_art->piece);
    }
    _volley = std::make_unique<ArrowVolley>(_art->length_tiles * tile / longest, mesh,
                                            std::move(colours));
    _volley->add(0, _flight, start, landing, (landing - start) * float(1 / _flight), 0);
    _streaks = std::make_unique<EffectParticles>(true, STREAK_PRIORITY);
    // The streaks are filled before their node is built, and they draw from random before the
    // piece does; swapping the two would change the look of a seed.
    _volley->add_flights(*_streaks, color("streak"), random);
    add(_streaks->build(AIR));
    const double fade = _art->fade_msec;
    _material = EffectLook::material(ArrowVolley::shader(), PIECE_PRIORITY);
    engine::Material& m = *_material.material;
    // The shader mixes toward the tint by its alpha, so alpha 0 leaves a made shape's picture as
    // it is.
    const engine::Vec4 tint = shape ? engine::Vec4{0, 0, 0, 0} : color("tint");
    m.set("tint", tint.x, tint.y, tint.z, tint.w);
    m.set("shine", 0.0f);
    m.set("quiver_swing", 0.0f);
    m.set("spin_rate", float(_art->spin_turns));
    m.set("spin_axis", _art->spin_axis.x, _art->spin_axis.y, _art->spin_axis.z);
    m.set("age", 0.0f);
    // In msec, from the landing to the end of the fade: a 400 msec flight with a fade of 200 gives
    // 400 to 600. The shader drops the piece at the window's end, so a fade of 0 removes it on
    // landing.
    const engine::Vec2 window{float(_flight * 1000), float(_flight * 1000 + fade)};
    if (auto pieces = _volley->build(_material, 0, fade, window, AIR, random))
        add(std::move(pieces));
    duration_msec = ceil_msec(1000 * std::max(_flight + fade / 1000, _streaks->lasts));
}

void ThrownFlight::pose(int age_msec) {
    // Both clocks take the same age in seconds, or the streak would drift from its piece.
    _streaks->set_age(age_msec / 1000.0);
    _material.material->set("age", float(age_msec / 1000.0));
}
