/*
 * Lays out every particle of the orb's flight and burst in the constructors, so later frames only
 * set an age on the finished batches. Random numbers come from one generator seeded by the cue and
 * are consumed in a fixed order, which makes a look repeatable for the same cue and art. Both
 * looks share the same flight routine, and it takes the first draws in each, so equal inputs give
 * the same trail. Times are seconds from the look's start, with the landing time dividing flight
 * from burst; durations are handed out in milliseconds.
 */
#include "presentation/effects3d/orb_looks.h"

#include <algorithm>
#include <cmath>

#include "presentation/world/video_camera.h"

using engine::Vec3;
using engine::Vec4;
using PKind = EffectParticles::Kind;

namespace {

constexpr double TWO_PI = 2.0 * engine::PI;
constexpr double TILE_UNITS = EffectLook::TILE_UNITS;
constexpr double SIZE_SHARE = FireOrb::SIZE_SHARE;
const Vec3 UP = {0, 1, 0};

// Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int rounded(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// A colour name the art does not list falls back to opaque white, which leaves the look visible
// instead of failing.
Vec4 rgba(const LookEntry::Colors& colors, const char* name) {
    const auto it = colors.find(name);
    return it == colors.end() ? Vec4{1, 1, 1, 1} : it->second.rgba();
}

Vec4 toward(Vec4 a, Vec4 b, double share) {
    const float s = float(share);
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s, a.w + (b.w - a.w) * s};
}

// Holds the generator by reference, so each draw advances the caller's sequence. Adding, dropping
// or reordering a draw changes everything laid out after it.
struct Draws {
    engine::SeededRandom& random;
    double u() { return random.next_real(); }
    double in(double lo, double hi) { return lo + (hi - lo) * random.next_real(); }
    double in(const double (&r)[2]) { return in(r[0], r[1]); }
    Vec3 scatter(double r) {
        const double x = in(-r, r);
        const double z = in(-r, r);
        return {float(x), 0, float(z)};
    }
};

Vec3 along_way(Vec3 a, Vec3 b, double share) { return a + (b - a) * float(share); }

// The small subtraction absorbs floating point error: 300.0000001 ms stays 300, while 300.2 ms
// still becomes 301.
int ceil_msec(double seconds) { return int(std::ceil(seconds * 1000 - 1e-6)); }

}  // namespace

// --- the orb ---------------------------------------------------------------------------------

Vec3 FireOrb::launched_from(const FireOrbArt& art, const EffectCue& cue) {
    return VideoCamera::standing({cue.from.x, cue.from.y}, art.launch_tiles * TILE_UNITS);
}

EffectLight FireOrb::flying_light(const FireOrbArt& art, Vec3 at) {
    const VideoCamera::Point seen = VideoCamera::seen(at);
    return {{float(seen.x), float(seen.y)}, art.flight_light.intensity, art.flight_light.color};
}

// Needs `lands` above 0, since the velocity is the whole way divided by it; both callers check
// this first. The batches may be the same object, as the flight alone passes one for both fire and
// embers.
void FireOrb::fly(const FireOrbArt& art, Vec3 start, Vec3 end, double lands, EffectParticles& fire,
                  EffectParticles& smoke, EffectParticles& embers, engine::SeededRandom& random) {
    Draws d{random};
    const double head = art.head_px * 0.01;
    const Vec3 velocity = (end - start) * float(1.0 / lands);
    fire.add(PKind::GLOW, start, velocity, 0, lands, (head * HEAD_GLOW) * SIZE_SHARE, (head * HEAD_GLOW) * SIZE_SHARE, rgba(art.colors, "glow"), d.u());
    fire.add(PKind::GLOW, start, velocity, 0, lands, (head * HEAD_HEART) * SIZE_SHARE, (head * HEAD_HEART) * SIZE_SHARE, rgba(art.colors, "fire_hot"),
             d.u());
    const Vec4 flame = rgba(art.colors, "fire"), hot = rgba(art.colors, "fire_hot");
    for (int i = 0; i < art.trail; i++) {
        // Splits the way into equal stretches and picks a random spot in each, so the trail has no
        // large gaps: with 10 flames, i = 3 and a draw of 0.5, the flame sits at 0.35 of the way.
        // Its birth is the same share of the flight time, so it appears just as the head passes.
        const double along = (i + d.u()) / art.trail;
        const Vec3 at = along_way(start, end, along);
        const Vec3 moving = d.scatter(TRAIL_SCATTER) + UP * float(TRAIL_RISE);
        const double birth = lands * along;
        // Flames lit late are cut short so that none burns longer than 0.12 s past the landing.
        // With a landing at 0.5 s, a flame born at 0.45 s lives at most 0.17 s. Smoke and embers
        // have no such cap and may linger.
        const double life = std::min(d.in(FLAME_LIFE), lands + FLAME_LIFE[0] - birth);
        const double heat = d.u() * HOT_FLAMES;
        fire.add(PKind::FIRE, at, moving, birth, life, (head * FLAME_SIZE[0]) * SIZE_SHARE, (head * FLAME_SIZE[1]) * SIZE_SHARE, toward(flame, hot, heat),
                 d.u());
    }
    for (int i = 0; i < art.trail_smoke; i++) {
        const double along = (i + d.u()) / art.trail_smoke;
        const Vec3 at = along_way(start, end, along);
        const Vec3 moving = d.scatter(TRAIL_SCATTER) + UP * float(TRAIL_RISE);
        const double life = d.in(SMOKE_LIFE);
        smoke.add(PKind::SMOKE, at, moving, lands * along, life, (head * SMOKE_SIZE[0]) * SIZE_SHARE, (head * SMOKE_SIZE[1]) * SIZE_SHARE,
                  rgba(art.colors, "smoke"), d.u());
    }
    for (int i = 0; i < art.trail_embers; i++) {
        const double along = (i + d.u()) / art.trail_embers;
        const Vec3 at = along_way(start, end, along);
        const Vec3 moving = d.scatter(TRAIL_EMBER_SPEED);
        const double life = d.in(TRAIL_EMBER_LIFE);
        embers.add(PKind::EMBER, at, moving, lands * along, life, (HALF * EMBER_SIZE[0]) * SIZE_SHARE, (HALF * EMBER_SIZE[1]) * SIZE_SHARE,
                   rgba(art.colors, "ember"), d.u(), GRAVITY, 0, EMBER_STRETCH, true);
    }
}

FireOrb::FireOrb(std::shared_ptr<const FireOrbArt> art, const EffectCue& cue)
    : EffectLook("FireOrb"), _art(std::move(art)) {
    const FireOrbArt& a = *_art;
    engine::SeededRandom random(cue.seed);
    Draws d{random};
    const double head = a.head_px * 0.01;
    _start = launched_from(a, cue);
    // The flight ends above the tile's middle, not on the floor; the flash, fireballs and embers
    // start from this same point.
    _end = {0, float(head), 0};
    _lands = cue.flight_msec / 1000.0;
    std::vector<EffectCue::TileOffset> tiles = cue.tiles;
    // A cue that names no tiles still burns the landing tile, which also keeps the reach above
    // zero for the divisions below.
    if (tiles.empty()) tiles.push_back({0, 0});
    double longest = 0;
    for (const EffectCue::TileOffset& t : tiles) longest = std::max(longest, std::hypot(double(t.x), double(t.y)));
    // Measures from the middle to half a tile beyond the farthest tile's centre: a farthest tile 2
    // away gives a reach of 2.5 tiles.
    _reach = (longest + 0.5) * TILE_UNITS;
    const double reach = _reach;
    // The order here must match the indices bound just below and the order the header promises for
    // `batches()`.
    for (auto [glows, priority] : {std::pair{false, SCORCH_PRIORITY}, std::pair{true, FLOOR_GLOW_PRIORITY},
                                   std::pair{false, SMOKE_PRIORITY}, std::pair{true, FIRE_PRIORITY},
                                   std::pair{true, EMBER_PRIORITY}}) {
        _batches.push_back(std::make_unique<EffectParticles>(glows, priority));
    }
    EffectParticles &scorch = *_batches[0], &floor = *_batches[1], &smoke = *_batches[2], &fire = *_batches[3],
                    &embers = *_batches[4];
    // With no flight time the orb skips its trail and bursts at time 0.
    if (_lands > 0) fly(a, _start, _end, _lands, fire, smoke, embers, random);

    // The burst.
    const Vec3 still = {0, 0, 0};
    const Vec4 flame = rgba(a.colors, "fire"), hot = rgba(a.colors, "fire_hot");
    if (a.flash_msec > 0) {
        fire.add(PKind::FLASH, _end, still, _lands, a.flash_msec / 1000.0, (reach * FLASH_REACH * 0.5) * SIZE_SHARE, (reach * FLASH_REACH) * SIZE_SHARE,
                 hot, d.u());
    } else {
        // Spends the number the flash would have used, so art without a flash keeps the rest of
        // the burst unchanged.
        d.u();
    }
    floor.add(PKind::GLOW, still, still, _lands, FLOOR_GLOW_LIFE, (reach * FLOOR_GLOW_REACH) * SIZE_SHARE,
              (reach * FLOOR_GLOW_REACH * 0.7) * SIZE_SHARE, rgba(a.colors, "glow"), d.u(), 0, 0, 0, true);
    // Dividing by RING_EDGE makes 0.82 of the ring's final width equal the reach.
    floor.add(PKind::RING, still, still, _lands, RING_LIFE, (head * 2) * SIZE_SHARE, (reach / RING_EDGE) * SIZE_SHARE, rgba(a.colors, "ring"), d.u(), 0,
              0, 0, true);
    // The reader refuses fireballs without a swell time; a swell of 0 throws none out.
    const double swell = std::max(a.swell_msec, 1) / 1000.0;
    for (int i = 0; i < a.burst_fire; i++) {
        // Gives each fireball its own slice of the circle, with a random angle inside it; 8
        // fireballs get 45 degrees each.
        const double angle = (i + d.u()) * TWO_PI / a.burst_fire;
        // Over the swell time a fireball travels between 0.372 and 0.62 of the reach outward,
        // whatever the swell's length.
        const double speed = reach * BALL_REACH / swell * d.in(0.6, 1.0);
        const Vec3 moving = Vec3{float(std::cos(angle)), 0, float(std::sin(angle))} * float(speed) +
                            UP * float(d.in(BALL_RISE));
        const double life = d.in(BALL_LIFE);
        const double heat = d.u() * HOT_BALL;
        fire.add(PKind::FIRE, _end, moving, _lands, life, (reach * BALL_SIZE[0]) * SIZE_SHARE, (reach * BALL_SIZE[1]) * SIZE_SHARE,
                 toward(flame, hot, heat), d.u());
    }
    for (int i = 0; i < a.embers; i++) {
        const double angle = d.u() * TWO_PI;
        const double speed = d.in(BURST_EMBER_SPEED);
        const Vec3 moving = Vec3{float(std::cos(angle)), 0, float(std::sin(angle))} * float(speed) +
                            UP * float(d.in(BURST_EMBER_RISE));
        const double life = d.in(BURST_EMBER_LIFE);
        embers.add(PKind::EMBER, _end, moving, _lands, life, (HALF * EMBER_SIZE[0]) * SIZE_SHARE, (HALF * EMBER_SIZE[1]) * SIZE_SHARE,
                   rgba(a.colors, "ember"), d.u(), GRAVITY, 0, EMBER_STRETCH, true);
    }

    // The struck tiles: a scorch and its tongues each, the outer ones later.
    const double first = a.tongue_msec.smallest / 1000.0;
    // The time over which tongues catch, counted from the smallest delay: delays of 100 to 300 ms
    // give 0.2 s.
    const double window = (a.tongue_msec.biggest - a.tongue_msec.smallest) / 1000.0;
    for (const EffectCue::TileOffset& t : tiles) {
        const Vec3 middle = Vec3{float(t.x), 0, float(t.y)} * float(TILE_UNITS);
        const double length = std::hypot(double(middle.x), double(middle.z));
        const double out = std::clamp(length / reach, 0.0, 1.0);
        const double room = reach - length;
        // The scorch may not be larger than the distance left to the edge of the reach, and the
        // shift gets only what the size leaves over, at most 0.04 units along each axis. Where the
        // cap applies, the shift is 0.
        const double size = std::min(HALF * SCORCH_SIZE * d.in(1 - SCORCH_VARIES, 1 + SCORCH_VARIES), room);
        const double jitter = std::clamp(room - size, 0.0, HALF * SCORCH_JITTER);
        const Vec3 at = middle + d.scatter(jitter);
        if (a.scorch_msec > 0 && size > 0) {
            scorch.add(PKind::SCORCH, at, still, _lands + first + window * TONGUE_WAVE * out, a.scorch_msec / 1000.0, (size) * SIZE_SHARE,
                       (size) * SIZE_SHARE, rgba(a.colors, "scorch"), d.u(), 0, 0, 0, true);
        } else {
            // Keeps the draws in step when no scorch is laid, so the tongues and smoke do not
            // change.
            d.u();
        }
        for (int i = 0; i < a.tongues; i++) {
            // Distance from the middle decides 0.55 of the delay and chance the other 0.45, so
            // fire spreads outward unevenly. With a window of 0.2 s, `out` at 0.8 and a draw of
            // 0.5, the tongue lights 0.133 s after the first possible moment.
            const double lit = _lands + first + window * (TONGUE_WAVE * out + (1 - TONGUE_WAVE) * d.u());
            const Vec3 place = middle + d.scatter(HALF * TONGUE_JITTER);
            const Vec3 moving = UP * float(d.in(TONGUE_RISE));
            const double life = d.in(TONGUE_LIFE);
            const double heat = d.u() * HOT_FLAMES;
            fire.add(PKind::FIRE, place, moving, lit, life, (HALF * TONGUE_SIZE[0]) * SIZE_SHARE, (HALF * TONGUE_SIZE[1]) * SIZE_SHARE,
                     toward(flame, hot, heat), d.u());
        }
    }

    // Smoke from the inner tiles.
    std::vector<Vec3> inner;
    for (const EffectCue::TileOffset& t : tiles) {
        // Keeps tiles whose centre is at least one tile nearer than the farthest one: with the
        // farthest at 2, those up to 1 away. The tiny slack lets exact matches through despite
        // rounding.
        if ((std::hypot(double(t.x), double(t.y)) + 1.5) * TILE_UNITS <= reach + 1e-9) {
            inner.push_back(Vec3{float(t.x), 0, float(t.y)} * float(TILE_UNITS));
        }
    }
    // A single struck tile never passes the test above, so smoke then rises from the middle.
    if (inner.empty()) inner.push_back({0, 0, 0});
    for (int i = 0; i < a.smoke; i++) {
        // The upper bound keeps the index valid even if the product rounds up to the number of
        // tiles.
        const Vec3 middle = inner[size_t(std::min(int(d.u() * inner.size()), int(inner.size()) - 1))];
        const Vec3 moving = d.scatter(PUFF_SCATTER) + UP * float(d.in(PUFF_RISE));
        const double birth = _lands + d.in(PUFF_DELAY);
        const double life = d.in(PUFF_LIFE);
        smoke.add(PKind::SMOKE, middle, moving, birth, life, (HALF * PUFF_SIZE[0]) * SIZE_SHARE, (HALF * PUFF_SIZE[1]) * SIZE_SHARE,
                  rgba(a.colors, "smoke"), d.u());
    }

    add(scorch.build(GROUND));
    add(floor.build(GROUND));
    add(smoke.build(AIR));
    add(fire.build(AIR));
    add(embers.build(AIR));
    double latest = 0;
    for (const auto& b : _batches) latest = std::max(latest, b->lasts);
    // Lasts until the later of the art's own end time after landing and the last particle's end,
    // so no particle is cut off.
    duration_msec = ceil_msec(std::max(_lands + a.ends_msec / 1000.0, latest));
}

void FireOrb::pose(int age_msec) {
    for (auto& b : _batches) b->set_age(age_msec / 1000.0);
}

std::vector<EffectLight> FireOrb::lights_at(int age_msec) const {
    const double age = age_msec / 1000.0;
    // The division is reached only while the age is below the landing time, so a look with no
    // flight goes straight to the burst light.
    if (age < _lands) return {flying_light(*_art, along_way(_start, _end, age / _lands))};
    if (age < _lands + BURST_LIGHT_LIFE) {
        // Fades in a straight line but stays at least 1 until its life ends: an intensity of 10 is
        // 5 after 0.3 s.
        const int intensity =
            std::max(1, rounded(_art->burst_light.intensity * (1 - (age - _lands) / BURST_LIGHT_LIFE)));
        return {{{0, 0}, intensity, _art->burst_light.color}};
    }
    return {};
}

// --- the flight alone ------------------------------------------------------------------------

FireOrbFlight::FireOrbFlight(std::shared_ptr<const FireOrbArt> art, const EffectCue& cue)
    : EffectLook("FireOrbFlight"), _art(std::move(art)) {
    _lands = cue.flight_msec / 1000.0;
    // Without a flight there are no batches; posing then loops over nothing and the lights come
    // back empty.
    if (_lands <= 0) {
        duration_msec = 0;
        return;
    }
    engine::SeededRandom random(cue.seed);
    _start = FireOrb::launched_from(*_art, cue);
    _end = {0, float(_art->head_px * 0.01), 0};
    _batches.push_back(std::make_unique<EffectParticles>(false, FireOrb::SMOKE_PRIORITY));
    _batches.push_back(std::make_unique<EffectParticles>(true, FireOrb::FIRE_PRIORITY));
    // Embers go into the fire batch, so this look needs two batches where the full orb has five.
    FireOrb::fly(*_art, _start, _end, _lands, *_batches[1], *_batches[0], *_batches[1], random);
    add(_batches[0]->build(AIR));
    add(_batches[1]->build(AIR));
    // Runs past the landing until the last trail particle has ended, although the light stops at
    // the landing.
    duration_msec = ceil_msec(std::max(_lands, std::max(_batches[0]->lasts, _batches[1]->lasts)));
}

void FireOrbFlight::pose(int age_msec) {
    for (auto& b : _batches) b->set_age(age_msec / 1000.0);
}

std::vector<EffectLight> FireOrbFlight::lights_at(int age_msec) const {
    const double age = age_msec / 1000.0;
    if (_lands <= 0 || age >= _lands) return {};
    return {FireOrb::flying_light(*_art, along_way(_start, _end, age / _lands))};
}
