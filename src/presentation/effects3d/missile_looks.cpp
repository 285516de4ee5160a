#include "presentation/effects3d/missile_looks.h"

#include <algorithm>
#include <cmath>

#include "content/area_art.h"
#include "engine/random.h"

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
