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
    up = towards_camera - ahead * engine::dot(towards_camera, ahead);
    if (up.length() < NO_LENGTH) up = engine::cross(ahead, Vec3{1, 0, 0}).length() > NO_LENGTH
                                          ? engine::cross(ahead, Vec3{1, 0, 0})
                                          : Vec3{0, 1, 0};
    up = up.normalized();
    side = engine::cross(ahead, up).normalized();
}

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
    engine::SeededRandom r(cue.seed);
    EffectParticles* batch = nullptr;
    double last_end = _flight;
    for (const MissileFlightArt::Part& part : _art->parts) {
        if (!batch || batch->glows() != part.glows()) {
            _batches.push_back(std::make_unique<EffectParticles>(part.glows(), int(_batches.size())));
            batch = _batches.back().get();
            engine::Material& m = *batch->material.material;
            const LookColor& heart = part.glows() ? _art->hot : _art->lava;
            if (heart.a > 0) m.set(part.glows() ? "hot" : "lava", heart.r, heart.g, heart.b, heart.a);
        }
        const auto kind = EffectParticles::Kind(int(part.kind));
        for (int i = 0; i < part.count; i++) {
            const double along = (i + (part.rides ? 0.0 : r.next_real())) / part.count;
            const double born = _flight * along;
            double life = pick(r, part.life_msec) / 1000.0;
            if (part.rides) life = std::min(life, _flight - born);
            const double scatter = part.scatter_tiles * tile;
            Vec3 start = engine::lerp(_launch, _arrival, float(along));
            start = start + Vec3{float(r.next_range(-scatter, scatter)), float(r.next_range(-scatter, scatter)),
                                 float(r.next_range(-scatter, scatter))};
            const double angle = r.next_real() * 2 * engine::PI;
            const double out = pick(r, part.out_tiles) * tile;
            const double up = pick(r, part.up_tiles) * tile;
            Vec3 drift = {float(std::cos(angle) * out), float(up), float(std::sin(angle) * out)};
            if (part.rides) drift = drift + velocity;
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
    if (!_art->flight_light || _flight <= 0 || age >= _flight || age < 0) return {};
    const Vec3 at = engine::lerp(_launch, _arrival, float(age / _flight));
    return {{seen(at), _art->flight_light->intensity, _art->flight_light->color}};
}

// --- flipbook missiles ---------------------------------------------------------------------

Mat4 ChainMissile::flight_space(Vec3 from, Vec3 to, Vec3 towards_camera, double speed, double age_msec) {
    Vec3 ahead, up, side;
    axes(from, to, towards_camera, ahead, up, side);
    const double gone = std::min(speed * std::max(age_msec, 0.0) / 1000.0, double((to - from).length()));
    return basis(ahead, up, side, from + ahead * float(gone));
}

Mat4 ChainMissile::ray_space(Vec3 from, Vec3 to, Vec3 towards_camera) {
    Vec3 ahead, up, side;
    axes(from, to, towards_camera, ahead, up, side);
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

// The pieces: their own colours (or white) times the tint, lit where the mesh has normals,
// faded by the instance colour's alpha.
const char* ARROW = R"(
void main() {
    if (out_of_sight()) discard;
    vec3 c = srgb_to_linear(v_color.rgb) * srgb_to_linear(v_instance_color.rgb);
    vec3 rgb = length(v_normal) > 0.1 ? lit(c, normalize(v_normal)) : c * 0.9;
    frag_color = finish_quick(vec4(rgb, v_color.a * v_instance_color.a));
}
)";

engine::Shader& arrow_shader() {
    static auto s = [] {
        auto shader = std::make_unique<engine::Shader>("effect_arrow", std::string(EffectShaders::sight_source()) + ARROW);
        shader->transparent = true;
        return shader;
    }();
    return *s;
}

}  // namespace

ArrowVolley::ArrowVolley(double scale, std::shared_ptr<engine::Mesh> mesh) : _scale(scale), _mesh(std::move(mesh)) {}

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

std::unique_ptr<engine::InstancedMesh3D> ArrowVolley::build(const PieceMaterial& material, uint32_t layer,
                                                            engine::Vec4 tint, double spin_turns, Vec3 spin_axis,
                                                            double fade_from, double fade_to) {
    auto node = std::make_unique<engine::InstancedMesh3D>("ArrowVolley", _mesh);
    EffectLook::dress(*node, material);
    node->layers = layer;
    node->custom_aabb = EffectParticles::BOUNDS;
    node->set_buffer(std::vector<float>(_arrows.size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f));
    _node = node.get();
    _tint = tint;
    _spin_turns = spin_turns;
    _spin_axis = spin_axis;
    _fade_from = fade_from;
    _fade_to = fade_to;
    set_age(0);
    return node;
}

void ArrowVolley::set_age(double t) {
    if (!_node) return;
    for (size_t i = 0; i < _arrows.size(); i++) {
        const Arrow& a = _arrows[i];
        if (t < a.launched || t >= _fade_to) {
            _node->set_instance(i, Mat4::scaling({0, 0, 0}), _tint, {});
            continue;
        }
        const double flown = std::min(t, a.sticks) - a.launched;
        const Vec3 at = a.from + a.velocity * float(flown) - Vec3{0, float(0.5 * a.gravity * flown * flown), 0};
        const Vec3 going = (a.velocity - Vec3{0, float(a.gravity * flown), 0}).normalized();
        // The piece's long axis (y) along its way, turned about its spin axis as it flies.
        const Vec3 y = going.length() > 0 ? going : Vec3{1, 0, 0};
        const Vec3 x = engine::cross(y, Vec3{0, 1, 0}).length() > 1e-4f ? engine::cross(y, Vec3{0, 1, 0}).normalized()
                                                                         : Vec3{1, 0, 0};
        const Vec3 z = engine::cross(x, y).normalized();
        Mat4 along = basis(x, y, z, at);
        const engine::Quat spin = engine::Quat::axis_angle(_spin_axis, float(_spin_turns * 2 * engine::PI * flown));
        const float s = float(_scale);
        const Mat4 m = along * Mat4::rotation(spin) * Mat4::scaling({s, s, s});
        engine::Vec4 tint = _tint;
        if (t > _fade_from && _fade_to > _fade_from) tint.w *= float(1 - (t - _fade_from) / (_fade_to - _fade_from));
        _node->set_instance(i, m, tint, {float(a.launched), 0, 0, 0});
    }
}

ThrownFlight::ThrownFlight(std::shared_ptr<const ThrownArt> art, const EffectCue& cue)
    : EffectLook("ThrownFlight"), _art(std::move(art)) {
    engine::SeededRandom random(cue.seed);
    const double tile = TILE * UNIT_PER_PX;
    _flight = std::max(cue.flight_msec, 1) / 1000.0;
    const float height = float(_art->launch_tiles * tile);
    const Vec3 start = MissileFlight::standing(cue.from, height);
    const Vec3 landing = {0, height, 0};
    const bool spins = _art->spin_turns > 0;
    std::shared_ptr<engine::Mesh> mesh = _art->piece == "rock"   ? EffectMeshes::rock()
                                         : _art->piece == "ball" ? EffectMeshes::ball()
                                                                 : EffectMeshes::piece(_art->piece, spins);
    const auto color = [this](const char* name) {
        const auto it = _art->colors.find(name);
        return it == _art->colors.end() ? engine::Vec4{1, 1, 1, 1} : it->second.rgba();
    };
    double longest = 1;
    if (mesh) {
        const engine::Aabb box = mesh->aabb();
        longest = std::max({double(box.size.x), double(box.size.y), double(box.size.z), 1e-6});
    }
    _volley = std::make_unique<ArrowVolley>(_art->length_tiles * tile / longest, mesh);
    _volley->add(0, _flight, start, landing, (landing - start) * float(1 / _flight), 0);
    _streaks = std::make_unique<EffectParticles>(true, STREAK_PRIORITY);
    _volley->add_flights(*_streaks, color("streak"), random);
    add(_streaks->build(AIR));
    const double fade = _art->fade_msec / 1000.0;
    if (mesh) {
        const PieceMaterial material = EffectLook::material(arrow_shader(), PIECE_PRIORITY);
        add(_volley->build(material, AIR, color("tint"), _art->spin_turns, _art->spin_axis, _flight, _flight + fade));
    }
    duration_msec = ceil_msec(1000 * std::max(_flight + fade, _streaks->lasts));
}

void ThrownFlight::pose(int age_msec) {
    _streaks->set_age(age_msec / 1000.0);
    _volley->set_age(age_msec / 1000.0);
}
