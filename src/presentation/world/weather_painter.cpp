/*
 * Turns a JSON table of looks into rain, snow and fog and lays them in canvas items. Data runs one
 * way: checked looks, then particles and fog pictures made in the constructor, then vertices or
 * fog pieces worked out anew from the clock on each draw. step() moves one strength per kind, and
 * these strengths gate and scale what every draw lays. draw_tint and draw_fog remember what they
 * last laid and leave the item alone when nothing differs, so whoever clears such an item must
 * call forget_laid(). draw and draw_falling clear and lay on every call.
 */
#include "presentation/world/weather_painter.h"

#include <algorithm>
#include <cmath>

#include "content/blood_splashes.h"
#include "engine/text.h"

namespace {

using engine::Json;

// Reads one look and keeps the first problem it meets. After a problem the getters return fillers,
// so a caller can read all its fields in a row and ask ok() once at the end. The JSON object is
// held by reference and must outlive the reader.
class LookReader {
public:
    LookReader(const Json& object, std::string name) : _o(object), _name(std::move(name)) {}
    bool ok() const { return _problem.empty(); }
    const std::string& problem() const { return _problem; }

    // Both ends are allowed unless lo_open is set, which refuses lo itself: with lo 0 that is how
    // a divisor of 0 is kept out. On failure lo is returned as a filler, so a result counts only
    // while ok() holds.
    double number(const char* key, double lo, double hi, bool lo_open = false) {
        const Json* v = _o.find(key);
        if (!ok()) return lo;
        if (!v || !v->is_number()) return fail(key, "must be a number"), lo;
        const double d = v->as_real();
        // NaN compares false with both bounds, so only the isfinite test stops it.
        if (!std::isfinite(d) || d < lo || (lo_open && d <= lo) || d > hi) {
            fail(key, engine::Text::format(lo_open ? "must be above %s and at most %s"
                                                   : "must be from %s to %s",
                                           trim(lo), trim(hi)));
            return lo;
        }
        return d;
    }
    // Out is written before the range check, so after a failure it may hold refused numbers;
    // read() drops the whole look then. With ordered off the two numbers are independent values,
    // such as an x and a y speed, and the first may be the greater.
    void pair(const char* key, double out[2], double lo, double hi, bool lo_open = false,
              bool ordered = true) {
        const Json* v = _o.find(key);
        if (!ok()) return;
        if (!v || !v->is_array() || v->size() != 2 || !v->at(0).is_number() ||
            !v->at(1).is_number()) {
            fail(key, "must be a pair of numbers [least, most]");
            return;
        }
        out[0] = v->at(0).as_real();
        out[1] = v->at(1).as_real();
        for (double d : {out[0], out[1]}) {
            if (!std::isfinite(d) || d < lo || (lo_open && d <= lo) || d > hi) {
                fail(key, engine::Text::format("must hold numbers from %s to %s", trim(lo), trim(hi)));
                return;
            }
        }
        if (ordered && out[0] > out[1]) fail(key, "must not hold a least above its most");
    }
    engine::Color colour(const char* key) {
        const Json* v = _o.find(key);
        engine::Color c;
        if (!ok()) return c;
        if (!v || !v->is_string() || !BloodSplashTable::parse_colour(v->as_string(), c)) {
            fail(key, "must be a colour text such as \"#8fa8c8\"");
        }
        return c;
    }
    // Later failures are often only results of the first, so they do not replace it. The text
    // begins with "the ", which read() relies on when it quotes a layer's problem.
    void fail(const std::string& key, const std::string& why) {
        if (_problem.empty()) _problem = engine::Text::format("the %s look's \"%s\" %s", _name, key, why);
    }

private:
    // std::to_string writes six decimals, so 0.5 comes as "0.500000" and leaves as "0.5". The loop
    // stops at the point, which keeps the zeros of whole numbers: "100000.000000" becomes
    // "100000".
    static std::string trim(double d) {
        std::string s = std::to_string(d);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const Json& _o;
    std::string _name;
    std::string _problem;
};

// Gradient noise on a lattice that repeats every `period` cells, so the picture tiles.
class TilingNoise {
public:
    TilingNoise(uint32_t seed, int period) : _seed(seed), _period(std::max(period, 1)) {}
    // The value at a point mixes the slopes of the four lattice corners around it. The period is
    // passed in because each octave of field() wraps at its own count of cells.
    double at(double x, double y, int period) const {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto grad = [&](int ix, int iy, double dx, double dy) {
            // The remainder of a negative number is negative in C++, hence the second step: with
            // period 8, corner -1 gives -1, then 7. Corner 8 gives 0, so the right edge uses the
            // same slopes as the left and the seam does not show.
            ix = ((ix % period) + period) % period;
            iy = ((iy % period) + period) % period;
            // Unsigned products wrap by definition, so the mixing may overflow freely. The low 16
            // bits of the result pick the angle of the corner's slope.
            uint32_t h = _seed * 0x9E3779B9u ^ uint32_t(ix) * 0x85EBCA6Bu ^ uint32_t(iy) * 0xC2B2AE35u;
            h ^= h >> 16;
            h *= 0x7FEB352Du;
            h ^= h >> 15;
            const double a = double(h & 0xFFFF) / 65536.0 * 2 * M_PI;
            return std::cos(a) * dx + std::sin(a) * dy;
        };
        // The curve is flat at 0 and 1 and gives 0.5 at 0.5, so neighbouring cells meet without a
        // visible crease.
        auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
        const double u = fade(fx), v = fade(fy);
        const double a = grad(x0, y0, fx, fy), b = grad(x0 + 1, y0, fx - 1, fy);
        const double c = grad(x0, y0 + 1, fx, fy - 1), d = grad(x0 + 1, y0 + 1, fx - 1, fy - 1);
        return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
    }
    // Three octaves over a square of `side` px at `frequency` cells a px, tiling at the side.
    std::vector<double> field(int side, double frequency) const {
        std::vector<double> out(size_t(side) * size_t(side));
        // The count of cells is rounded to a whole number, or the picture would not tile: 128 px
        // at 0.06 is 7.68, so 8 cells. The least of 1 serves small sides, where the product rounds
        // to 0.
        const int base = std::max(1, int(std::lround(side * frequency)));
        double lo = 1e9, hi = -1e9;
        for (int y = 0; y < side; y++) {
            for (int x = 0; x < side; x++) {
                double sum = 0, amplitude = 1;
                int period = base;
                for (int o = 0; o < 3; o++) {
                    // The period doubles with each octave, such as 8, 16 and 32 cells, and so
                    // stays whole; each octave counts half as much as the one before.
                    const double k = double(period) / side;
                    sum += amplitude * at(x * k, y * k, period);
                    amplitude *= 0.5;
                    period *= 2;
                }
                out[size_t(y) * size_t(side) + size_t(x)] = sum;
                lo = std::min(lo, sum);
                hi = std::max(hi, sum);
            }
        }
        // Stretches the field to run from 0 to 1. A flat field, such as that of a single pixel,
        // would divide by zero and becomes 0.5 throughout.
        for (double& v : out) v = hi > lo ? (v - lo) / (hi - lo) : 0.5;
        return out;
    }

private:
    uint32_t _seed;
    int _period;
};

// Scales the colour's own alpha instead of replacing it: 200 at 0.5 gives 100. The clamp comes
// before the cast, which would wrap values outside a byte.
engine::Color with_alpha(engine::Color c, double alpha) {
    return {c.r, c.g, c.b, uint8_t(std::lround(std::clamp(c.a * alpha, 0.0, 255.0)))};
}

// fmod keeps the sign of a, so -3 by 10 gives -3 and is lifted to 7. Tiling needs this for points
// left of or above the start; m must be above 0.
double positive_mod(double a, double m) {
    const double r = std::fmod(a, m);
    return r < 0 ? r + m : r;
}

// The corners must go round the outline, since _lay_falling cuts each quad into triangles 0 1 2
// and 0 2 3. It also counts and shades in steps of four vertices, so nothing else may be pushed
// into the same list. The texture coordinates stay 0 because no texture is drawn.
void quad(std::vector<engine::Vertex2D>& v, float x0, float y0, float x1, float y1, float x2,
          float y2, float x3, float y3, engine::Color c) {
    v.push_back({x0, y0, 0, 0, c});
    v.push_back({x1, y1, 0, 0, c});
    v.push_back({x2, y2, 0, 0, c});
    v.push_back({x3, y3, 0, 0, c});
}

void square(std::vector<engine::Vertex2D>& v, float x, float y, float side, engine::Color c) {
    quad(v, x, y, x + side, y, x + side, y + side, x, y + side, c);
}

}  // namespace

// ---- looks ----

WeatherPainter::Looks WeatherPainter::read(const Json& looks) {
    // A bad look costs only itself: the other slots are still read, and problem keeps the first
    // one found.
    Looks out;
    if (!looks.is_object()) {
        out.problem = "the weather looks must be an object";
        return out;
    }
    for (int slot = 0; slot < 3; slot++) {
        const Json* entry = looks.find(LOOK_NAMES[slot]);
        // A look that is absent is no problem; its slot stays empty and that kind draws nothing.
        if (!entry) continue;
        if (!entry->is_object()) {
            if (out.problem.empty()) out.problem = engine::Text::format("the %s look must be an object", LOOK_NAMES[slot]);
            continue;
        }
        LookReader r(*entry, LOOK_NAMES[slot]);
        Look look;
        if (slot == 0 || slot == 1) {
            look.count = int(r.number("count", 0, MAX_COUNT));
            // The speed divides the fall to give a particle's life, so 0 is refused.
            look.speed = r.number("speed", 0, 100000, true);
            r.pair("fall", look.fall, 0, 100000, true);
            // _copies steps by the field, so a field of 0 would keep its loops from ending.
            look.field = r.number("field", 0, 100000, true);
            look.wind = r.number("wind", -100000, 100000);
            look.colour = r.colour("colour");
            look.alpha = r.number("alpha", 0, 1);
            look.tint = r.colour("tint");
            look.tint_alpha = r.number("tint_alpha", 0, 1);
        }
        if (slot == 0) {
            look.splash_msec = r.number("splash_msec", 0, 60000);
            r.pair("length", look.length, 0, 1000);
            look.splash_colour = r.colour("splash_colour");
        } else if (slot == 1) {
            look.big = r.number("big", 0, 1);
            look.sway = r.number("sway", 0, 1000);
            look.sway_hz = r.number("sway_hz", 0, 100);
            // melt_opacity divides by this share, hence above 0.
            look.melt = r.number("melt", 0, 1, true);
            look.shadow = r.colour("shadow");
        } else {
            look.texture = int(r.number("texture", 0, MAX_TEXTURE, true));
            // At least 2, because the fog tones divide by steps - 1 and clamp between 1 and steps
            // - 1.
            look.steps = int(r.number("steps", 2, MAX_STEPS));
            // Frame numbers are taken modulo this count, so it may not be 0.
            look.frames = int(r.number("frames", 1, MAX_FRAMES));
            look.breath_sec = r.number("breath_sec", 0, 100000, true);
            look.colour = r.colour("colour");
            look.tint = r.colour("tint");
            look.tint_alpha = r.number("tint_alpha", 0, 1);
            const Json* layers = entry->find("layers");
            if (r.ok() && (!layers || !layers->is_array() || layers->size() == 0 || layers->size() > 8)) {
                r.fail("layers", "must be a list of 1 to 8 layers");
            }
            for (size_t i = 0; r.ok() && layers && i < layers->size(); i++) {
                if (!layers->at(i).is_object()) {
                    r.fail("layers", "must hold objects");
                    break;
                }
                // Each layer gets a reader of its own, and its first problem is passed on to the
                // look's reader, which ends the loop.
                LookReader lr(layers->at(i), std::string(LOOK_NAMES[slot]) + " layer");
                Layer layer;
                layer.scale = lr.number("scale", 0, 64, true);
                // This is a drift in x and y, not a range, so either number may be negative and no
                // order is asked.
                lr.pair("speed", layer.speed, -100000, 100000, false, false);
                layer.alpha = lr.number("alpha", 0, 1);
                // Dropping the four characters of "the " lets the text run on: "hold a layer whose
                // fog layer look's "scale" must be a number".
                if (!lr.ok()) r.fail("layers", "hold a layer whose " + lr.problem().substr(4));
                look.layers.push_back(layer);
            }
        }
        if (!r.ok()) {
            if (out.problem.empty()) out.problem = r.problem();
            continue;
        }
        out.by_kind[size_t(slot)] = look;
    }
    return out;
}

// The slot indexes the looks, strengths and particles alike. Any other kind gives -1, which must
// be checked before it is used as an index; in step() it simply matches no slot, so everything
// fades out.
int WeatherPainter::slot_of(Kind kind) {
    switch (kind) {
        case Kind::RAIN: return 0;
        case Kind::SNOW: return 1;
        case Kind::FOG: return 2;
        default: return -1;
    }
}

// ---- making ----

WeatherPainter::WeatherPainter(const Looks& looks) : _looks(looks.by_kind) {
    // Every trait of a particle is drawn from its index with a stream number per trait. Rain and
    // snow share this loop, and slot 0 is rain.
    for (int slot = 0; slot < 2; slot++) {
        if (!_looks[size_t(slot)]) continue;
        const Look& look = *_looks[size_t(slot)];
        const double* speeds = slot == 0 ? RAIN_SPEEDS : SNOW_SPEEDS;
        for (int i = 0; i < look.count; i++) {
            Particle p;
            p.index = i;
            p.fall = look.fall[0] + (look.fall[1] - look.fall[0]) * WeatherAreas::hash01(i, FALL_STREAM);
            // The spread is a factor on the look's speed. For rain at 400 px a second, a hash of 0
            // gives 340 and a hash of 0.5 gives 400.
            p.speed = look.speed *
                      (speeds[0] + (speeds[1] - speeds[0]) * WeatherAreas::hash01(i, SPEED_STREAM));
            // Life is in milliseconds: a fall of 300 px at 600 px a second takes 500, and a drop
            // with a splash of 200 lives 700. A flake has no such extra time, as it melts during
            // the fall itself.
            p.life = p.fall / p.speed * 1000.0 + (slot == 0 ? look.splash_msec : 0.0);
            // age_of divides by the life, so it is held at 1 ms or more.
            p.life = std::max(p.life, 1.0);
            const double h = WeatherAreas::hash01(i, PHASE_STREAM);
            // Starting each particle somewhere within its life keeps them from all falling at
            // once. The same hash, as a share of a full turn, also sets where a flake's sway
            // begins.
            p.phase = h * p.life;
            p.sway_phase = h;
            const double s = WeatherAreas::hash01(i, SIZE_STREAM);
            // For rain the size is the streak's length; for snow it is the flake's side, 2 px for
            // the share given by big and 1 px for the rest.
            p.size = slot == 0 ? look.length[0] + (look.length[1] - look.length[0]) * s
                               : (s < look.big ? 2.0 : 1.0);
            _particles[size_t(slot)].push_back(p);
        }
    }
    if (_looks[2]) {
        const Look& fog = *_looks[2];
        const int side = fog.texture;
        const TilingNoise first(FOG_SEED, side), second(FOG_SEED + 1, side);
        const std::vector<double> a = first.field(side, FOG_FREQUENCY);
        const std::vector<double> b = second.field(side, FOG_FREQUENCY);
        for (int f = 0; f < fog.frames; f++) {
            // The frames walk round a circle between the two fields, so the last one leads back
            // into the first. With 4 frames they are a, b, a inverted and b inverted.
            const double ca = std::cos(2 * M_PI * f / fog.frames), sa = std::sin(2 * M_PI * f / fog.frames);
            engine::Image image = engine::Image::make(side, side);
            for (int y = 0; y < side; y++) {
                for (int x = 0; x < side; x++) {
                    const size_t i = size_t(y) * size_t(side) + size_t(x);
                    // Between the quarter turns this can leave 0 to 1: where a and b are both 1,
                    // an eighth of a turn gives about 1.21. The clamp below takes care of it.
                    const double v = 0.5 + (a[i] - 0.5) * ca + (b[i] - 0.5) * sa;
                    // Cuts the smooth value into flat tones, the lowest being fully clear. With 4
                    // steps a value of 0.6 gives 2, so tone 1 and an alpha of 85; the lowest two
                    // bands share tone 0.
                    const int tone = std::clamp(int(std::floor(v * fog.steps)), 1, fog.steps - 1) - 1;
                    image.set_pixel(x, y, {255, 255, 255,
                                           uint8_t(std::lround(255.0 * tone / (fog.steps - 1)))});
                }
            }
            _fog_pictures.push_back(engine::Texture::from_image(std::move(image)));
        }
    }
}

// Null for a frame out of range, and for every frame when there is no fog look. The image stays
// the painter's.
const engine::Image* WeatherPainter::fog_picture(int frame) const {
    if (frame < 0 || size_t(frame) >= _fog_pictures.size()) return nullptr;
    return &_fog_pictures[size_t(frame)]->image();
}

// ---- fading ----

void WeatherPainter::step(Kind kind, double strength, double delta) {
    // The largest change allowed in this step: 0.2 seconds of a 0.8 second fade is 0.25. A
    // negative delta counts as 0.
    const double most = std::max(delta, 0.0) / FADE_SEC;
    for (int slot = 0; slot < 3; slot++) {
        // Only the slot of the given kind can have a target above 0, so a change of weather fades
        // the old kind out while the new one fades in.
        const double target = slot == slot_of(kind) ? std::clamp(strength, 0.0, 1.0) : 0.0;
        double& s = _shown[size_t(slot)];
        // The min and max stop exactly on the target, so a faded kind reaches a true 0 and is then
        // skipped by the draws.
        s = s < target ? std::min(s + most, target) : std::max(s - most, target);
    }
}

double WeatherPainter::shown(Kind kind) const {
    const int slot = slot_of(kind);
    return slot < 0 ? 0.0 : _shown[size_t(slot)];
}

// step() raises strengths for kinds without a look too, so the look has to be checked as well.
bool WeatherPainter::is_showing() const {
    for (int slot = 0; slot < 3; slot++) {
        if (_looks[size_t(slot)] && _shown[size_t(slot)] > 0) return true;
    }
    return false;
}

// ---- placing ----

double WeatherPainter::age_of(Particle& p, const Look& look, double t) const {
    // Time is cut into lives laid end to end. With a phase of 100, a life of 700 and a time of
    // 1500, 1600 ms have been lived: life number 2, age 200.
    const double lived = t + p.phase;
    const int64_t n = int64_t(std::floor(lived / p.life));
    // The base point is hashed once per life and kept in the particle. The initial life number of
    // -1 makes the first call at a time of 0 or later pick one.
    if (n != p.life_number) {
        p.life_number = n;
        // Sets the first lives of neighbouring particles 7919 keys apart: particle 2 in life 5
        // uses key 15843.
        const int64_t k = int64_t(p.index) * LIFE_STRIDE + n;
        p.base = {float(WeatherAreas::hash01(k, X_STREAM) * look.field),
                  float(WeatherAreas::hash01(k, Y_STREAM) * look.field)};
    }
    return lived - double(n) * p.life;
}

// Opaque until the last melt share of the life, then falling evenly to 0. With a life of 1000 and
// melt 0.2, age 800 gives 1, age 900 gives 0.5 and age 1000 gives 0.
double WeatherPainter::melt_opacity(double age, double life, double melt) {
    return std::clamp((1 - age / life) / melt, 0.0, 1.0);
}

// One particle stands for a whole grid of copies a field apart, so a few can fill a view of any
// size. Each copy within the view and its MARGIN is passed on; the margin lets a piece that begins
// just outside reach in.
template <typename F>
void WeatherPainter::_copies(engine::Vec2 point, const engine::RectF& view, double field,
                             F&& each) const {
    const double x0 = view.x - MARGIN, y0 = view.y - MARGIN;
    const double x1 = view.x + view.w + MARGIN, y1 = view.y + view.h + MARGIN;
    // Finds the first copy at or past the left edge. With x0 at 84, a point at 10 and a field of
    // 50, -74 becomes 26, so the copies stand at 110, 160 and on.
    const double first_x = x0 + positive_mod(point.x - x0, field);
    const double first_y = y0 + positive_mod(point.y - y0, field);
    for (double y = first_y; y < y1; y += field) {
        for (double x = first_x; x < x1; x += field) each(float(x), float(y));
    }
}

void WeatherPainter::_rain(std::vector<engine::Vertex2D>& v, const engine::RectF& view, double t,
                           double shown) {
    const Look& look = *_looks[0];
    const engine::Color colour = with_alpha(look.colour, look.alpha * shown);
    const engine::Color splash = with_alpha(look.splash_colour, look.alpha * shown);
    // Strength thins the rain as well as fading it: 500 drops at 0.3 draw the first 150. Those
    // already falling stay as they are while more join.
    const int count = int(std::floor(look.count * shown));
    for (int i = 0; i < count && i < int(_particles[0].size()); i++) {
        Particle& p = _particles[0][size_t(i)];
        const double age = age_of(p, look, t);
        const double vx = look.wind, vy = p.speed;
        // The first part of a life is the fall and what is left of it is the splash, so this time
        // parts the two branches.
        const double falls_ms = p.fall / p.speed * 1000.0;
        const double vlen = std::sqrt(vx * vx + vy * vy);
        if (age < falls_ms) {
            const engine::Vec2 head = {float(p.base.x + vx * age / 1000), float(p.base.y + vy * age / 1000)};
            // The streak trails back from the head along its path. With wind 300, speed 400 and
            // size 10 it reaches 6 px across and 8 px up; the offsets below, 0.4 and -0.3, give it
            // half a px to either side.
            const float dx = float(vx / vlen * p.size), dy = float(vy / vlen * p.size);
            const float sx = float(vy / vlen * 0.5), sy = float(-vx / vlen * 0.5);
            _copies(head, view, look.field, [&](float x, float y) {
                const float hx = std::round(x), hy = std::round(y);
                const float tx = std::round(x - dx), ty = std::round(y - dy);
                quad(v, tx - sx, ty - sy, tx + sx, ty + sy, hx + sx, hy + sy, hx - sx, hy - sy, colour);
            });
        } else {
            // The splash stays where the fall ended, however old it gets.
            const engine::Vec2 land = {float(std::round(p.base.x + vx * falls_ms / 1000)),
                                       float(std::round(p.base.y + vy * falls_ms / 1000))};
            // The three specks stand 1 px from the landing point for the first half of the splash
            // and 2 px for the second.
            const float s = age - falls_ms < look.splash_msec / 2 ? 1.0f : 2.0f;
            _copies(land, view, look.field, [&](float x, float y) {
                square(v, x - s, y, 1, splash);
                square(v, x + s, y, 1, splash);
                square(v, x, y - s, 1, splash);
            });
        }
    }
}

void WeatherPainter::_snow(std::vector<engine::Vertex2D>& v, const engine::RectF& view, double t,
                           double shown) {
    const Look& look = *_looks[1];
    const int count = int(std::floor(look.count * shown));
    for (int i = 0; i < count && i < int(_particles[1].size()); i++) {
        Particle& p = _particles[1][size_t(i)];
        const double age = age_of(p, look, t);
        // The sway is a sine in full turns: at 0.5 hz, one second adds half a turn to the flake's
        // own start.
        const double swing = look.sway * std::sin(2 * M_PI * (look.sway_hz * age / 1000 + p.sway_phase));
        const engine::Vec2 at = {float(std::round(p.base.x + look.wind * age / 1000 + swing)),
                                 float(std::round(p.base.y + p.speed * age / 1000))};
        const double left = melt_opacity(age, p.life, look.melt);
        const engine::Color shadow = with_alpha(look.shadow, look.alpha * shown * left);
        const engine::Color colour = with_alpha(look.colour, look.alpha * shown * left);
        const float side = float(p.size);
        _copies(at, view, look.field, [&](float x, float y) {
            // The shadow goes first and one px lower, so the flake covers all but its lower edge.
            square(v, x, y + 1, side, shadow);
            square(v, x, y, side, colour);
        });
    }
}

void WeatherPainter::_fog(std::vector<FogPiece>& out, const engine::RectF& view, double t,
                          double shown) const {
    const Look& look = *_looks[2];
    if (_fog_pictures.empty()) return;
    const int frames = look.frames;
    for (size_t i = 0; i < look.layers.size(); i++) {
        const Layer& layer = look.layers[i];
        // Each further layer runs half a breath ahead, so they do not pulse together. With 8
        // frames, a breath of 4 seconds and a time of 3000 ms, layer 0 shows frame 6 and layer 1
        // shows 10 modulo 8, which is 2.
        const int frame = int((int64_t(std::floor(t / (look.breath_sec * 1000) * frames)) +
                               int64_t(i) * frames / 2) % frames);
        const double side = look.texture * layer.scale;
        // The tiling loops step by this side, so a layer shrunk below one px is left out.
        if (side < 1) continue;
        // Whole px make the pieces compare equal until the drift has moved by one, which is what
        // lets draw_fog skip its work. At 5 px a second that is every 200 ms.
        const double drift_x = std::round(layer.speed[0] * t / 1000);
        const double drift_y = std::round(layer.speed[1] * t / 1000);
        // Steps back to the tile edge at or before the view. A view at 100 with a drift of 30 and
        // a side of 64 is 6 px into a tile, so tiling starts at 94.
        const double x0 = view.x - positive_mod(view.x - drift_x, side);
        const double y0 = view.y - positive_mod(view.y - drift_y, side);
        const engine::Color c = with_alpha(look.colour, layer.alpha * shown);
        for (double y = y0; y < view.y + view.h; y += side) {
            for (double x = x0; x < view.x + view.w; x += side) {
                // A time below 0 gives a negative remainder, so the frame is lifted back into
                // range before it picks a picture.
                out.push_back({(frame + frames) % frames,
                               {float(x), float(y), float(side), float(side)}, c});
            }
        }
    }
}

// ---- drawing ----

bool WeatherPainter::draw_tint(engine::CanvasItem& item, const engine::RectF& area,
                               const engine::Texture& mask) {
    // One tint for each kind still showing, so during a change of weather two lie over each other.
    std::vector<engine::Color> tints;
    for (int slot = 0; slot < 3; slot++) {
        if (!_looks[size_t(slot)] || _shown[size_t(slot)] <= 0) continue;
        const Look& look = *_looks[size_t(slot)];
        tints.push_back(with_alpha(look.tint, look.tint_alpha * _shown[size_t(slot)]));
    }
    // The same tint over the same area stands (the mask's own updates redraw what shows it).
    if (_tint_laid && &mask == _tint_mask && area.x == _tint_area.x && area.y == _tint_area.y &&
        area.w == _tint_area.w && area.h == _tint_area.h && tints == _tints)
        return false;
    _tint_laid = true;
    // Only the address is kept, to compare with the next call's mask; the texture is not read
    // through it.
    _tint_mask = &mask;
    _tint_area = area;
    _tints = tints;
    // This runs for an empty list too, which takes away the last tint once its kind has faded out.
    item.clear();
    for (const engine::Color& c : tints)
        item.whole_texture(mask, area, c, engine::TextureFilter::LINEAR);
    return true;
}

void WeatherPainter::_lay_fog(engine::CanvasItem& item, const std::vector<FogPiece>& pieces) const {
    for (const FogPiece& p : pieces)
        item.whole_texture(*_fog_pictures[size_t(p.frame)], p.rect, p.colour,
                           engine::TextureFilter::LINEAR);
}

bool WeatherPainter::draw_fog(engine::CanvasItem& item, const engine::RectF& view, int64_t msec) {
    std::vector<FogPiece> pieces;
    if (_looks[2] && _shown[2] > 0) _fog(pieces, view, double(msec), _shown[2]);
    // An empty list counts as a picture: the first call after the fog has gone clears the item,
    // and the calls after it return false.
    if (_fog_laid && pieces == _fog_drawn) return false;
    _fog_laid = true;
    _fog_drawn = std::move(pieces);
    item.clear();
    _lay_fog(item, _fog_drawn);
    return true;
}

void WeatherPainter::_lay_falling(engine::CanvasItem& item, const engine::RectF& view,
                                  double t, const Shade& shade) {
    std::vector<engine::Vertex2D> v;
    if (_looks[0] && _shown[0] > 0) _rain(v, view, t, _shown[0]);
    if (_looks[1] && _shown[1] > 0) _snow(v, view, t, _shown[1]);
    // Counted before the early return, so drawn_quads() gives 0 when nothing falls.
    _quads = v.size() / 4;
    if (v.empty()) return;
    if (shade) {
        for (size_t q = 0; q + 3 < v.size(); q += 4) {
            // One light per quad, taken at its first corner, keeps each drop or flake in one even
            // colour and asks the shade once instead of four times.
            const engine::Color light = shade({v[q].x, v[q].y});
            for (size_t i = q; i < q + 4; i++) {
                engine::Color& c = v[i].color;
                // The product is scaled back by 255 with rounding: 200 under a light of 128 gives
                // 100. Alpha is left as it was.
                c.r = uint8_t((int(c.r) * int(light.r) + 127) / 255);
                c.g = uint8_t((int(c.g) * int(light.g) + 127) / 255);
                c.b = uint8_t((int(c.b) * int(light.b) + 127) / 255);
            }
        }
    }
    // The index pattern depends only on the quad's number, so the list grows to the largest count
    // met and is kept between frames. Quad 2 adds 8 9 10 8 10 11.
    while (_indices.size() < _quads * 6) {
        const uint32_t q = uint32_t(_indices.size() / 6) * 4;
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(q + i);
    }
    item.triangles(nullptr, v, std::span<const uint32_t>(_indices.data(), _quads * 6));
}

void WeatherPainter::draw_falling(engine::CanvasItem& item, const engine::RectF& view,
                                  int64_t msec, const Shade& shade) {
    item.clear();
    _lay_falling(item, view, double(msec), shade);
}

// Lays the fog without touching what draw_fog remembers, and the falling pieces without a shade.
void WeatherPainter::draw(engine::CanvasItem& item, const engine::RectF& view, int64_t msec) {
    item.clear();
    const double t = double(msec);
    std::vector<FogPiece> fog;
    if (_looks[2] && _shown[2] > 0) _fog(fog, view, t, _shown[2]);
    _lay_fog(item, fog);
    _lay_falling(item, view, t, {});
}
