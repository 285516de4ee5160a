/*
 * Turns an age in milliseconds into the picture of a shape change or of a row of thorns.
 * Shapeshift::pose works out arcs, glow and wisps from the time since the swap and redraws its
 * sketches, while followed keeps the trail's place up to date between poses. Sprouts settles feet,
 * shapes and times in its constructor, in seconds, and its pose evaluates grown_at and sunk_at to
 * place each thorn. The particle batches are filled and built in the constructor too, so a pose
 * has just their age to set.
 */
#include "presentation/effects3d/growth_looks.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "presentation/effects3d/effect_shaders.h"

using engine::Vec3;
using engine::Vec4;

namespace {

// The small allowance keeps rounding noise from adding a millisecond: 300.0000000001 gives 300,
// while 300.2 gives 301.
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

Vec4 with_alpha(const LookColor& c, double alpha) { return {c.r, c.g, c.b, float(c.a * alpha)}; }

// The thorns: bark at the foot to the tip's colour, venom at the very tip while alive, dry as
// they wither (the instance's custom x). The colours are the art's (sRGB); lit like the figures.
const char* SPROUT = R"(
uniform vec4 bark;
uniform vec4 tip;
uniform vec4 venom;
uniform vec4 dry;
void main() {
    if (out_of_sight()) discard;
    float along = clamp(v_uv.y, 0.0, 1.0);
    float wither = clamp(v_instance_custom.x, 0.0, 1.0);
    vec3 c = mix(bark.rgb, tip.rgb, ramp(0.35, 1.0, along));
    c = mix(c, venom.rgb, ramp(0.8, 1.0, along) * 0.7 * (1.0 - wither));
    c = mix(c, dry.rgb, wither);
    c = srgb_to_linear(c);
    frag_color = finish_quick(vec4(lit(c, v_normal), 1.0));
}
)";

engine::Shader& sprout_shader() {
    static auto s = [] {
        // The sight source goes first because GLSL needs a function declared before it is called,
        // and SPROUT calls helpers it does not define itself.
        auto shader = std::make_unique<engine::Shader>("effect_sprout", std::string(EffectShaders::sight_source()) + SPROUT);
        shader->transparent = false;
        return shader;
    }();
    return *s;
}

}  // namespace

// --- shapeshift ------------------------------------------------------------------------------

double Shapeshift::band(double a, double b, double v) {
    // An empty or reversed range becomes a step at b, which avoids dividing by zero. Otherwise
    // band(600, 1000, 700) has t = 0.25 and gives 0.0625 * 2.5 = 0.15625.
    if (b <= a) return v >= b ? 1.0 : 0.0;
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

Shapeshift::Shapeshift(std::shared_ptr<const ShapeshiftArt> art, const EffectCue&)
    : EffectLook("Shapeshift"), _art(std::move(art)), _glow(AIR, GLOW_PRIORITY, true), _solid(AIR, SOLID_PRIORITY, true) {
    _swap = &add(std::make_unique<FlipbookFrames>(_art->swap, 0));
    add(std::move(_glow.drawn_node));
    add(std::move(_solid.drawn_node));
    // The swap flipbook alone sets the length; roar, glow and wisps do not extend it.
    duration_msec = ceil_msec(_art->swap->ends_msec());
}

int Shapeshift::arcs_at(int age) const {
    int n = 0;
    for (int a = 0; a < ROAR_ARCS; a++) {
        // This is the same window as in pose, and the two must change together. At 450 ms after
        // the swap the arcs have grown 0.625, 0.325 and 0.025, so three show. Both ends count, so
        // an arc is still included at exactly 1.
        const double grown = (age - (_art->swap_msec + ROAR_FROM_MSEC + a * ROAR_EVERY_MSEC)) / double(ROAR_MSEC);
        if (grown >= 0 && grown <= 1) n++;
    }
    return n;
}

// The strength is 0 up to the swap, rises over 160 ms and then swings between 0.70 and 1.00. The
// pulse runs on the whole age, not on the time since the swap, with a period of about 1047 ms.
double Shapeshift::glow_at(int age) const {
    const double shown = band(_art->swap_msec, _art->swap_msec + GLOW_IN_MSEC, age);
    return shown * (GLOW_PULSE_BASE + GLOW_PULSE_DEPTH * std::sin(age * GLOW_PULSE_RATE));
}

void Shapeshift::pose(int age) {
    _swap->show_frame(_art->swap->frame_at(age));
    // Cleared before the swap test, so a pose at an earlier age leaves nothing behind from a later
    // one.
    _glow.clear();
    _solid.clear();
    const float tile = TILE_UNITS;
    if (age >= _art->swap_msec) {
        const LookColor& roar = _art->colors.at("glow");
        // The two directions are perpendicular, so the step toward the camera and the step down
        // the screen can be tuned separately.
        const Vec3 mouth = TOWARD_CAMERA * float(ROAR_TOWARD_CAMERA_UNITS) - SCREEN_UP * float(ROAR_BELOW_TILES * tile);
        for (int a = 0; a < ROAR_ARCS; a++) {
            const double grown = (age - (_art->swap_msec + ROAR_FROM_MSEC + a * ROAR_EVERY_MSEC)) / double(ROAR_MSEC);
            if (grown < 0 || grown > 1) continue;
            // The reach goes from 0.16 to 0.66 tiles over an arc's life.
            const double radius = (ROAR_REACH_START + ROAR_REACH_GROWTH * grown) * tile;
            std::vector<Vec3> points;
            std::vector<float> widths, alphas;
            for (int k = 0; k <= ROAR_POINTS; k++) {
                // The 17 points sweep from -1.25 to 1.25 radians. The middle one, k = 8, has angle
                // 0 and lies straight down the screen from the mouth.
                const double angle = -ROAR_HALF_ANGLE + 2 * ROAR_HALF_ANGLE * k / ROAR_POINTS;
                points.push_back(mouth + Vec3{1, 0, 0} * float(std::sin(angle) * radius) -
                                 SCREEN_UP * float(std::cos(angle) * radius * ROAR_SQUASH));
                // VIDEO_PI is slightly more than pi, so the sine at the last point falls just
                // below 0. Without the floor, the fractional powers below would give NaN there.
                const double e = std::max(0.0, std::sin(VIDEO_PI * k / ROAR_POINTS));
                widths.push_back(float(ROAR_WIDTH_TILES * tile * (1 - ROAR_THINNING * grown) * std::pow(e, ROAR_WIDTH_POWER)));
                // The cap of 0.85 holds until an arc has grown about 0.29, since 1.2 * 0.71 is
                // about 0.85; after that it fades evenly to 0.
                alphas.push_back(float(std::min(ROAR_ALPHA, ROAR_FADE * (1 - grown)) * std::pow(e, ROAR_ALPHA_POWER)));
            }
            _glow.ribbon(points, widths, roar.rgba(), alphas, TOWARD_CAMERA);
        }
        const double strength = glow_at(age);
        const LookColor& light = _art->colors.at("lion_light");
        const Vec3 feet = {0, float(GLOW_LEVEL), 0};
        // The disc ends and the outer ring begins at the same radius with the same alpha, so no
        // edge shows between them.
        _glow.ring(feet, 0, float(GLOW_INNER_TILES * tile), light.rgba(), float(GLOW_MIDDLE_ALPHA * strength),
                   float(GLOW_EDGE_ALPHA * strength), GLOW_SEGMENTS);
        _glow.ring(feet, float(GLOW_INNER_TILES * tile), float(GLOW_OUTER_TILES * tile), light.rgba(),
                   float(GLOW_EDGE_ALPHA * strength), 0, GLOW_SEGMENTS);
        const double shown = band(_art->swap_msec, _art->swap_msec + GLOW_IN_MSEC, age);
        // Wisps keep full strength until 600 ms after the swap and settle at 0.55 from 1000 ms on.
        const double strong = WISP_STRONG_LASTING +
                              WISP_STRONG_FADING * (1 - band(_art->swap_msec + WISP_FADE_FROM_MSEC,
                                                             _art->swap_msec + WISP_FADE_TO_MSEC, age));
        for (const engine::Vec4& w : _art->wisps) {
            const double cycle = age * WISP_RATE * w.w + w.z;
            // Keeping the fraction makes a wisp start its rise again; at a speed factor of 1 a
            // cycle takes about 909 ms. The sine in the alpha is near 0 at both ends, which hides
            // the jump back down.
            const double risen = cycle - std::floor(cycle);
            const Vec3 middle = Vec3{float(std::cos(w.x) * w.y), float(WISP_FROM_TILES + WISP_RISE_TILES * risen),
                                     float(-std::sin(w.x) * w.y * WISP_STRETCH)} * tile;
            const LookColor& c = _art->colors.at(w.z > WISP_GOLD_PHASE ? "gold" : "white");
            const double alpha = WISP_ALPHA * shown * strong * std::pow(std::max(0.0, std::sin(VIDEO_PI * risen)), WISP_POWER);
            _glow.grain(middle, float(WISP_TILES * (1 - WISP_SHRINK * risen) * tile), with_alpha(c, alpha),
                        {0, float(WISP_TALL_TILES * tile), 0});
        }
    }
    // The trail is given both sketches, so it must draw before they are committed.
    _trail.draw(*_art, age, _here, _solid, _glow);
    _glow.commit();
    _solid.commit();
}

void Shapeshift::followed(Vec3 place, int age) {
    _here = place;
    _trail.follow(place, age);
}

// --- sprouts ---------------------------------------------------------------------------------

Sprouts::Sprouts(std::shared_ptr<const SproutArt> art, const EffectCue& cue)
    : EffectLook("Sprouts"), _art(std::move(art)), _material(EffectLook::material(sprout_shader(), SPROUT_PRIORITY)) {
    const SproutArt& a = *_art;
    // The random values come from this one stream, so adding, dropping or moving a draw changes
    // those that follow it.
    engine::SeededRandom rng(cue.seed);
    // A reversed range collapses to its lower end.
    const auto U = [&rng](double lo, double hi) { return rng.next_range(lo, std::max(lo, hi)); };
    engine::Vec2 step = {0, 1};  // a diagonal facing lays the line southward
    for (const FlipbookArt::Aim& aim : FlipbookArt::AIMS) {
        if (aim.direction == cue.facing) step = aim.step;
    }
    const Vec3 forward = {step.x, 0, step.y};
    const float tile = TILE_UNITS;
    const auto colour = [&a](const char* name) { return a.colors.at(name).rgba(); };
    const auto outward = [&U]() {
        const double t = U(0, 2 * engine::PI);
        return Vec3{float(std::cos(t)), 0, float(std::sin(t))};
    };
    _cracks.material.material->set("lava", colour("venom").x, colour("venom").y, colour("venom").z, colour("venom").w);
    _dust.material.material->set("lava", colour("clod").x, colour("clod").y, colour("clod").z, colour("clod").w);
    const double ends = a.ends_msec / 1000.0;
    for (int k = 0; k < a.tiles; k++) {
        // The first tile is one step ahead, so the caster's own tile stays bare. With a tile_msec
        // of 100, k = 2 lies three tiles out and is born at 0.2 s.
        const Vec3 middle = forward * float((k + 1) * tile);
        const double born = k * a.tile_msec / 1000.0;
        _middles.push_back(middle);
        // Cracks last until the look ends, however late their tile is born; the floor keeps the
        // life above 0.
        _cracks.add(EffectParticles::Kind::SCORCH, middle, {}, born, std::max(0.001, ends - born),
                    CRACK_SIZE[0] * tile, CRACK_SIZE[1] * tile, colour("crack"), U(0, 1), 0, 0, 0, true);
        for (int d = 0; d < a.dust; d++) {
            const Vec3 v = outward() * float(U(DUST_SPEED[0], DUST_SPEED[1])) + Vec3{0, float(DUST_RISE), 0};
            _dust.add(EffectParticles::Kind::SMOKE, middle, v, born, U(DUST_LIFE[0], DUST_LIFE[1]), DUST_SIZE[0],
                      DUST_SIZE[1], colour("dust"), U(0, 1));
        }
        for (int c = 0; c < a.clods; c++) {
            const Vec3 v = outward() * float(U(CLOD_SPEED[0], CLOD_SPEED[1])) + Vec3{0, float(U(CLOD_RISE[0], CLOD_RISE[1])), 0};
            _dust.add(EffectParticles::Kind::DEBRIS, middle, v, born, U(CLOD_LIFE[0], CLOD_LIFE[1]), CLOD_SIZE, CLOD_SIZE,
                      colour("clod"), U(0, 1), GRAVITY, U(-CLOD_SPIN, CLOD_SPIN), 0, true);
        }
        _motes.add(EffectParticles::Kind::FLASH, middle + Vec3{0, float(FLASH_LIFT), 0}, {}, born, FLASH_LIFE,
                   FLASH_SIZE[0] * tile, FLASH_SIZE[1] * tile, colour("venom"), U(0, 1), 0, 0, 0, true);
        // Rounds inward to whole counts: 2.2 to 4.9 gives 3 to 4. A range holding no whole number,
        // such as 2.2 to 2.8, gives 3.
        const int lo = int(std::ceil(a.sprouts.smallest - 1e-9)), hi = int(std::floor(a.sprouts.biggest + 1e-9));
        const int count = rng.next_int(lo, std::max(lo, hi));
        for (int s = 0; s < count; s++) {
            Sprout sprout;
            sprout.middle = middle;
            // Counted from the start of the look and not from the tile's birth, so far tiles do
            // not recede later for being far.
            sprout.sink = (a.recede_msec.smallest + (a.recede_msec.biggest - a.recede_msec.smallest) * U(0, 1)) / 1000.0;
            const double angle = U(0, 2 * engine::PI);
            // The square root spreads the feet evenly over the disc; a plain draw would crowd them
            // at the middle. A draw of 0.25 lands at half the spread.
            const double from_middle = std::sqrt(U(0, 1)) * a.spread_tiles * tile;
            sprout.foot = middle + Vec3{float(std::cos(angle)), 0, float(std::sin(angle))} * float(from_middle);
            // The tilt below tips the thorn toward +x, and turning by -angle swings that to the
            // side its foot lies on, so thorns lean outward, give or take 0.6 radians.
            const double turn = -angle + U(-WAY_JITTER, WAY_JITTER);
            const double tilt = engine::radians(float(U(a.tilt_degrees.smallest, a.tilt_degrees.biggest)));
            const double length = U(a.length_tiles.smallest, a.length_tiles.biggest) * tile;
            const double thickness = length * U(THICKNESS[0], THICKNESS[1]);
            sprout.shape = engine::Mat4::rotation(engine::Quat::axis_angle({0, 1, 0}, float(turn))) *
                           engine::Mat4::rotation(engine::Quat::axis_angle({0, 0, 1}, float(-tilt))) *
                           engine::Mat4::scaling({float(thickness), float(length), float(thickness)});
            sprout.grow = U(a.grow_msec.smallest, a.grow_msec.biggest) / 1000.0;
            // Dividing by 2000 gives half the tile's time in seconds: with 100 ms, thorns start
            // within 0.05 s of their tile.
            sprout.start = born + U(0, a.tile_msec / 2000.0);
            _sprouts.push_back(sprout);
        }
    }
    for (const Sprout& s : _sprouts) {
        // This vector keeps the thorn's length, so foot plus axis is the tip at full growth, and a
        // share of it is a height along the thorn.
        const Vec3 axis = s.shape.direction({0, 1, 0});
        const double grown = s.start + s.grow;
        for (int m = 0; m < a.motes; m++) {
            const double life = U(MOTE_LIFE[0], MOTE_LIFE[1]);
            // A mote starts once its thorn is grown and, where time allows, dies before the
            // sinking: grown at 0.5 s, sinking at 2.0 s and a life of 0.4 s give births from 0.5
            // to 1.6 s. If the window is too short, the birth is the moment of full growth.
            const double birth = U(grown, std::max(grown, s.sink - life));
            _motes.add(EffectParticles::Kind::EMBER, s.foot + axis, {0, float(U(MOTE_RISE[0], MOTE_RISE[1])), 0}, birth,
                       life, MOTE_SIZE[0], MOTE_SIZE[1], colour("venom"), U(0, 1));
        }
        for (int c = 0; c < a.chips; c++) {
            const Vec3 at = s.foot + axis * float(U(CHIP_HEIGHT[0], CHIP_HEIGHT[1]));
            const Vec3 v = outward() * float(U(CHIP_SPEED[0], CHIP_SPEED[1]));
            const double birth = s.sink + U(0, 1) * a.sink_msec / 1000.0;
            _dust.add(EffectParticles::Kind::DEBRIS, at, v, birth, U(CHIP_LIFE[0], CHIP_LIFE[1]), CHIP_SIZE, CHIP_SIZE,
                      colour("dry"), U(0, 1), GRAVITY, U(-CLOD_SPIN, CLOD_SPIN), 0, true);
        }
    }
    // A batch left with no particles (after thinning) is neither built nor aged.
    if (_cracks.count() > 0) add(_cracks.build(GROUND)), _built.push_back(&_cracks);
    // _built points at this object's own members, so the pointers hold just as long as the object
    // stays where it is.
    if (_dust.count() > 0) add(_dust.build(AIR)), _built.push_back(&_dust);
    auto thorns = std::make_unique<engine::InstancedMesh3D>("thorns", EffectMeshes::thorn());
    thorns->layers = AIR;
    thorns->custom_aabb = EffectParticles::BOUNDS;
    for (const char* name : {"bark", "tip", "venom", "dry"}) {
        const Vec4 c = colour(name);
        _material.material->set(name, c.x, c.y, c.z, c.w);
    }
    EffectLook::dress(*thorns, _material);
    _thorns = &add(std::move(thorns));
    if (_motes.count() > 0) add(_motes.build(AIR)), _built.push_back(&_motes);
    duration_msec = a.ends_msec;
}

double Sprouts::grown_at(const Sprout& s, double t) {
    if (t < s.start) return 0;
    // A grow time of 0 means full length at once. Halfway through, the result is 1 - 0.5 * 0.5 =
    // 0.75.
    const double g = s.grow > 0 ? std::min(1.0, (t - s.start) / s.grow) : 1.0;
    return 1 - (1 - g) * (1 - g);  // fast out of the ground, slowing as it reaches its length
}

double Sprouts::sunk_at(const Sprout& s, double t) const {
    const double sinking = _art->sink_msec / 1000.0;
    if (t < s.sink) return 0;
    // With no sinking time the thorn is gone the moment its sink time comes.
    return sinking > 0 ? std::min(1.0, (t - s.sink) / sinking) : 1.0;
}

void Sprouts::pose(int age_msec) {
    const double t = age_msec / 1000.0;
    for (EffectParticles* batch : _built) batch->set_age(t);
    std::vector<float> buffer(_sprouts.size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f);
    _thorns->set_buffer(buffer);
    // The floor of 0.05 s keeps the division in the sway from meeting a period of 0.
    const double sway_life = std::max(0.05, _art->sway_msec / 1000.0);
    for (size_t i = 0; i < _sprouts.size(); i++) {
        const Sprout& s = _sprouts[i];
        const double grown = grown_at(s, t), sunk = sunk_at(s, t);
        if (grown <= 0 || sunk >= 1) {
            // Unborn and fully sunk thorns are scaled to nothing but keep their place, so instance
            // i stays matched to _sprouts[i].
            _thorns->set_instance(i, engine::Mat4::scaling({0, 0, 0}), {1, 1, 1, 1}, {});
            continue;
        }
        // Shifts the sway's phase along the row: with four thorns, neighbours are a quarter of a
        // cycle apart.
        const double share = double(i) / double(_sprouts.size());
        const double sway = SWAY_RADIANS * grown * (1 - sunk) * std::sin(2 * engine::PI * (t / sway_life + share));
        const Vec3 length_axis = s.shape.direction({0, 1, 0});
        // Read from the right: growth stretches the thorn along its own axes, shape tilts and
        // turns it, the sway rocks it about its foot, and the translation comes last. At sunk = 1
        // the drop equals the height of the unswayed tip, which then lies at ground level.
        const engine::Mat4 m = engine::Mat4::translation(s.foot - Vec3{0, float(sunk * length_axis.y), 0}) *
                               engine::Mat4::rotation(engine::Quat::axis_angle({1, 0, 0}, float(sway))) * s.shape *
                               engine::Mat4::scaling({float(0.6 + 0.4 * grown), float(grown), float(0.6 + 0.4 * grown)});
        // SPROUT reads the first custom value as its wither, so a thorn dries in step with its
        // sinking.
        _thorns->set_instance(i, m, {1, 1, 1, 1}, {float(sunk), float(grown), float(share), 0});
    }
}
