/*
 * Works out a splash's look from its age alone, so nothing is stepped from frame to frame.
 * Layout_of turns a splash, a middle and a time into a spine and quads, and paint turns those into
 * triangles. The drops' numbers are computed from the seed on first layout and stored on the
 * splash, then read back as closed-form flights. Draw paints the splashes of one floor, while dry
 * tints the splashes' effects and draws nothing. Textures and quad indices stay with the painter
 * between calls.
 */
#include "presentation/world/blood_painter.h"

#include <algorithm>
#include <cmath>

#include "presentation/world/effect_painter.h"
#include "presentation/world/world_painter.h"

namespace {

using engine::Vec2;

Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 mul(Vec2 a, double k) { return {float(a.x * k), float(a.y * k)}; }
double length(Vec2 a) { return std::sqrt(double(a.x) * a.x + double(a.y) * a.y); }
Vec2 quarter(Vec2 a) { return {-a.y, a.x}; }
// The fallback serves a vector too short to have a direction, which also avoids dividing by zero.
Vec2 unit(Vec2 a, Vec2 fallback = {1, 0}) {
    const double l = length(a);
    return l > 1e-9 ? mul(a, 1.0 / l) : fallback;
}
Vec2 turned(Vec2 a, double phi) {
    const double c = std::cos(phi), s = std::sin(phi);
    return {float(a.x * c - a.y * s), float(a.x * s + a.y * c)};
}
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A seeded generator (splitmix64): the same sequence for the same seed everywhere.
class Draws {
public:
    explicit Draws(uint32_t seed) : _state(seed) {}
    uint64_t next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the result
    // is at least 0 and below 1.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double in(double a, double b) { return a + (b - a) * unit(); }

private:
    uint64_t _state;
};

// The products are ints, so they don't overflow a byte before the division: 200 tinted by 128
// gives 100, and a tint of 255 changes nothing.
engine::Color times(engine::Color c, engine::Color tint) {
    return {uint8_t(c.r * tint.r / 255), uint8_t(c.g * tint.g / 255), uint8_t(c.b * tint.b / 255),
            uint8_t(c.a * tint.a / 255)};
}

// Here s runs from -1 at the cut's first end to 1 at its last. The cut lies across the blow,
// turned by SLASH_TURN, and bows forward by the full SLASH_BOW at s = 0 and not at all at the
// ends.
Vec2 slash_offset(Vec2 way, double s, const BloodSplashTable::Profile& p) {
    const Vec2 across = quarter(way);
    return add(mul(turned(across, -BloodSplashPainter::SLASH_TURN), s * p.slash_half),
               mul(way, BloodSplashPainter::SLASH_BOW * (1 - s * s)));
}

// The cut descends along its length: a height of 11 with a fall of 4 gives 15 at s = -1 and 7 at s
// = 1, stopping at the ground.
double slash_height(double h, double s, const BloodSplashTable::Profile& p) {
    return std::max(h - s * p.slash_fall, 0.0);
}

}  // namespace

// ---- measures ----

engine::Color BloodSplashPainter::dried(double done) {
    // Full brightness until DRY_FROM, then an even fall to half at VANISH_FROM: done 0.675 is
    // halfway, which gives 0.75 and a grey of 191.
    const double level =
        1 - DRY_DARK * clamp01((done - DRY_FROM) / (VANISH_FROM - DRY_FROM));
    const uint8_t v = uint8_t(std::lround(level * 255));
    return {v, v, v, 255};
}

double BloodSplashPainter::height_of(Vec2 wound) {
    // Reads the height from the wound's offset on the screen: (0, -7.99) is 7.99 / 0.726543, about
    // 11 px up. The floor of WOUND_LOWEST also keeps the gravity scaled by this height above zero,
    // and drops_of divides by that gravity.
    const double lean2 = double(LEAN.x) * LEAN.x + double(LEAN.y) * LEAN.y;
    return std::max(-(double(wound.x) * LEAN.x + double(wound.y) * LEAN.y) / lean2, WOUND_LOWEST);
}

Vec2 BloodSplashPainter::ground_under(Vec2 wound) {
    // Undoes the lift on the screen: a wound at (3, -7.99) stands over about (3, 0). Where the
    // height was raised to WOUND_LOWEST, the point falls further down the screen than the middle.
    return add(wound, mul(LEAN, height_of(wound)));
}

void BloodSplashPainter::dry(BloodSplashes& splashes, int64_t now) {
    for (BloodSplashes::Splash& s : splashes.splashes) {
        // Only the brightness changes here; dried leaves alpha at 255, so the fading at the end is
        // not passed on to the effect.
        s.effect->tint = dried(std::max(s.share_at(now), 0.0));
    }
}

// The order of the draws is part of the result: adding, removing or moving one changes the numbers
// of this drop and of those after it. The same splash data gives the same drops again.
std::vector<float> BloodSplashPainter::drops_of(const BloodSplashes::Splash& splash) {
    std::vector<float> out;
    if (!splash.profile) return out;
    const BloodSplashTable::Profile& p = *splash.profile;
    Draws draws(splash.seed);
    const Vec2 way = splash.way;
    const Vec2 across = quarter(way);
    const double h = height_of(splash.wound);
    const Vec2 under = ground_under(splash.wound);
    // Rise and gravity both scale with the wound's height, so a drop leaving at that height is in
    // the air equally long from a low wound and from a high one; only the size of its arc changes.
    const double lift = h / TUNED_WOUND;
    const double fall = GRAVITY * lift;
    // At least two drops, so that the division by n - 1 below is never by zero.
    const int n = std::max(p.count, 2);
    out.reserve(size_t(n) * DROP_NUMBERS);
    for (int i = 0; i < n; i++) {
        const double part = double(i) / (n - 1);
        const double turn = draws.in(-p.spread, p.spread) * M_PI / 180.0;
        Vec2 speed = mul(turned(way, turn), draws.in(p.speed.from, p.speed.to));
        const double rise = draws.in(p.rise.from, p.rise.to) * lift;
        Vec2 start = mul(across, draws.in(-p.across, p.across));
        double height = h;
        double delay = part * p.sweep;
        if (p.draw == BloodSplashTable::Draw::SLASH) {
            // Slash drops leave in order along the cut: the first at s = -1 without delay, the
            // last at s = 1 after the whole sweep. The other kinds draw a random delay instead.
            const double s = -1 + 2 * part;
            start = slash_offset(way, s, p);
            height = slash_height(h, s, p);
        } else {
            delay = draws.unit() * p.sweep;
        }
        const double r = draws.unit();
        // The power favours small drops: a draw of 0.5 lands only about 0.18 of the way from the
        // smallest radius to the largest.
        const double radius = p.radius.from + (p.radius.to - p.radius.from) * std::pow(r, SIZE_SKEW);
        float stain = NO_STAIN;
        if (draws.unit() < p.stains) stain = float(STAIN_CELLS[draws.next() % 2]);
        // The later root of height + rise * t - fall * t * t / 2 = 0. From a height of 11 with no
        // rise and a fall of 800, it is about 0.166 seconds.
        const double lands = (rise + std::sqrt(rise * rise + 2 * fall * height)) / fall;
        // A drop leaving the ground without rising lands at once: no speed to aim with.
        if (p.to_middle && lands > 0) speed = sub(speed, mul(under, 1.0 / lands));
        // A drop aimed at the middle had this same shift taken out of its speed, spread over its
        // flight, so it comes down around the tile's middle and not under the wound.
        start = add(start, under);
        // Layout_of reads these back by position, with the stain at 8 and the starting height at
        // 9. A change in their order or number must be made there and in DROP_NUMBERS too.
        for (double v : {double(start.x), double(start.y), double(speed.x), double(speed.y), rise,
                         radius, delay, lands, double(stain), height}) {
            out.push_back(float(v));
        }
    }
    return out;
}

// ---- layout ----

BloodSplashPainter::Layout BloodSplashPainter::layout_of(BloodSplashes::Splash& splash,
                                                         Vec2 middle, int64_t now) {
    Layout layout;
    const double done = splash.share_at(now);
    if (!splash.profile || done < 0 || done >= 1) return layout;
    const BloodSplashTable::Profile& p = *splash.profile;
    engine::Color tint = dried(done);
    // Before VANISH_FROM the quotient is above 1 and clamps to full alpha; at done 0.96 it is 0.4,
    // an alpha of 102.
    tint.a = uint8_t(std::lround(clamp01((1 - done) / (1 - VANISH_FROM)) * 255));
    const double h = height_of(splash.wound);
    const Vec2 under = ground_under(splash.wound);
    const Vec2 way = splash.way;

    if (p.draw == BloodSplashTable::Draw::SLASH && done < SLASH_LASTS) {
        // The cut grows from its first end: at done 0.07, half of SLASH_DRAWN, the spine reaches
        // from s = -1 to 0. The nine points are spread over the part drawn so far.
        const double drawn = std::min(done / SLASH_DRAWN, 1.0);
        const Vec2 base = add(middle, under);
        for (int k = 0; k < SPINE_POINTS; k++) {
            const double s = -1 + 2 * drawn * k / (SPINE_POINTS - 1);
            layout.spine.push_back(
                sub(add(base, slash_offset(way, s, p)), mul(LEAN, slash_height(h, s, p))));
        }
        // Full width while the cut is being drawn, then narrowing evenly to nothing at
        // SLASH_LASTS.
        layout.band_width = float(p.slash_width *
                                  (1 - clamp01((done - SLASH_DRAWN) / (SLASH_LASTS - SLASH_DRAWN))));
    } else if (p.draw == BloodSplashTable::Draw::JET && done < JET_LASTS) {
        const double q = done / JET_LASTS;
        // The sine takes the length from nothing up and back to nothing, and the cosine makes it
        // pulse, cutting it to 0.7 of that curve at q 0.25 and 0.75.
        const double len =
            p.jet_length * std::sin(M_PI * q) * (0.7 + 0.3 * std::abs(std::cos(JET_PULSES * M_PI * q)));
        if (len >= 1) {
            const Vec2 w = add(middle, splash.wound);
            for (int k = 0; k < SPINE_POINTS; k++) {
                const double a = double(k) / (SPINE_POINTS - 1);
                // The droop grows with the square of the way along: a jet 20 px long hangs about
                // 3.6 px at its tip and a quarter of that at its middle.
                layout.spine.push_back(
                    add(add(w, mul(way, a * len)), mul(LEAN, a * a * len * JET_DROOP)));
            }
            layout.band_width = float(p.jet_width);
        }
    }

    // With a profile, drops_of gives at least two drops, so an empty list means they have not been
    // made yet.
    if (splash.drops.empty()) splash.drops = drops_of(splash);
    const double t = double(now - splash.start()) / MSEC_PER_SEC;
    // Must match the gravity in drops_of, or drops would not be at the ground at their stored
    // landing time.
    const double fall = GRAVITY * h / TUNED_WOUND;
    // The pool is added before any stain, so stains are drawn over it; its drops still fly as with
    // the other kinds.
    if (p.draw == BloodSplashTable::Draw::POOL) {
        const double g = std::min(done / POOL_GROWS, 1.0);
        layout.lying.push_back({middle, {float(p.pool.from * g), 0}, {0, float(p.pool.to * g)},
                                STAIN_CELLS[0], tint});
    }
    for (size_t at = 0; at + DROP_NUMBERS <= splash.drops.size(); at += DROP_NUMBERS) {
        const float* d = &splash.drops[at];
        const Vec2 start = {d[0], d[1]}, speed = {d[2], d[3]};
        const double rise = d[4], radius = d[5], delay = d[6], lands = d[7], height0 = d[9];
        const int stain = int(d[8]);
        const double f = t - delay;
        if (f < 0) continue;
        // Holding the time at the landing keeps a stain where its drop came down.
        const Vec2 ground = add(add(middle, start), mul(speed, std::min(f, lands)));
        if (f >= lands) {
            if (stain < 0) continue;
            // A stain starts at half size and spreads within 0.05 seconds: 0.025 seconds after
            // landing it is at 0.75.
            const double g = STAIN_FROM + (1 - STAIN_FROM) * std::min((f - lands) / STAIN_SPREAD_SEC, 1.0);
            // A slow drop has no clear heading, so its stain is turned by the splash's way
            // instead.
            const Vec2 along = length(speed) >= STAIN_TURNS_FROM ? unit(speed) : unit(way, {0, 1});
            layout.lying.push_back({ground, mul(along, STAIN_RADII[0] * radius * g),
                                    mul(quarter(along), STAIN_RADII[1] * radius * g), stain, tint});
            continue;
        }
        const double height = height0 + rise * f - fall * f * f / 2;
        // A drop that leaves from the ground casts no shadow (and no division by zero).
        if (height0 > 0) {
            // The shadow is strongest at the ground, half as strong at the starting height and
            // gone at twice that height.
            const double a = clamp01(1 - height / (2 * height0)) * tint.a / 255.0;
            if (a > 0) {
                const float half = float(radius * SHADOW_SIZE);
                layout.shadows.push_back({ground, {half, 0}, {0, half}, SHADOW_CELL,
                                          {255, 255, 255, uint8_t(std::lround(a * 255))}});
            }
        }
        // Motion as seen on the screen: climbing moves a drop up the picture, so its vertical
        // speed, leaned, is taken from its speed over the ground.
        const Vec2 m = sub(speed, mul(LEAN, rise - fall * f));
        const Vec2 forward = unit(m);
        // The shortest of three limits wins. A radius of 2 and a stretch of 3 allow at most 8 px;
        // a stretch of 1 or less leaves the drop round.
        const double tail = std::max(
            0.0, std::min({length(m) * TAIL_SEC, TAIL_MAX, 2 * radius * (p.stretch - 1)}));
        // Moving the middle back by half the tail and lengthening the quad by the same half keeps
        // the drop's front one radius ahead, so the tail only grows backwards.
        const Vec2 centre = sub(sub(ground, mul(LEAN, height)), mul(forward, tail / 2));
        layout.flying.push_back({centre, mul(forward, radius + tail / 2),
                                 mul(quarter(forward), radius),
                                 radius >= SHINE_FROM ? DROP_CELL : PLAIN_CELL, tint});
    }
    return layout;
}

// ---- drawing ----

void BloodSplashPainter::paint(engine::CanvasItem& item, BloodSplashes::Splash& splash,
                               Vec2 middle, int64_t now) {
    const Layout layout = layout_of(splash, middle, now);
    const double done = splash.share_at(now);
    if (done < 0 || done >= 1) return;
    engine::Color tint = dried(done);
    tint.a = uint8_t(std::lround(clamp01((1 - done) / (1 - VANISH_FROM)) * 255));

    if (layout.spine.size() >= 2 && layout.band_width > 0) {
        std::vector<engine::Vertex2D> vertices;
        std::vector<uint32_t> indices;
        const int K = int(layout.spine.size()) - 1;
        const float W = layout.band_width;
        // Widest first, as later triangles cover earlier ones: a band of 4 px gives strips of 5, 4
        // and 1.8 px.
        const std::pair<float, engine::Color> strips[] = {
            {W + 2 * float(STRIP_RIM), times(splash.bleed.outline, tint)},
            {W, times(splash.bleed.edge, tint)},
            {W * float(STRIP_CORE), times(splash.bleed.core, tint)}};
        for (const auto& [w, colour] : strips) {
            const uint32_t first = uint32_t(vertices.size());
            for (int k = 0; k <= K; k++) {
                // The direction at a point runs between its two neighbours; at the ends the
                // clamped index uses the point itself for the missing one.
                const Vec2 dir = sub(layout.spine[size_t(std::min(k + 1, K))],
                                     layout.spine[size_t(std::max(k - 1, 0))]);
                const Vec2 side = unit(quarter(dir));
                // The band is thickest in its middle and tapers to 0.15 of its width, so the ends
                // stay blunt.
                const double half = w / 2 * std::max(std::sin(M_PI * k / K), STRIP_END);
                const Vec2 l = add(layout.spine[size_t(k)], mul(side, half));
                const Vec2 r = sub(layout.spine[size_t(k)], mul(side, half));
                vertices.push_back({l.x, l.y, 0, 0, colour});
                vertices.push_back({r.x, r.y, 0, 0, colour});
            }
            static constexpr uint32_t STRIP[] = {0, 1, 2, 1, 3, 2};
            for (int k = 0; k < K; k++) {
                for (uint32_t s : STRIP) indices.push_back(first + uint32_t(2 * k) + s);
            }
        }
        item.triangles(nullptr, vertices, indices);
    }

    const size_t quads = layout.shadows.size() + layout.lying.size() + layout.flying.size();
    if (quads == 0) return;
    // The index pattern of a quad depends only on its number, so the list is only ever extended,
    // and the call below uses the first quads * 6 of it.
    while (_indices.size() < quads * 6) {
        const uint32_t q = uint32_t(_indices.size() / 6) * 4;
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(q + i);
    }
    std::vector<engine::Vertex2D> vertices;
    vertices.reserve(quads * 4);
    // This order puts shadows lowest and flying drops on top.
    for (const std::vector<Quad>* list : {&layout.shadows, &layout.lying, &layout.flying}) {
        for (const Quad& q : *list) {
            // Each cell takes a fifth of the picture's width: cell 3 spans u from 0.6 to 0.8.
            const float u0 = float(q.cell) / CELLS, u1 = float(q.cell + 1) / CELLS;
            const Vec2 c0 = sub(sub(q.centre, q.a), q.b), c1 = sub(add(q.centre, q.a), q.b);
            const Vec2 c2 = add(add(q.centre, q.a), q.b), c3 = add(sub(q.centre, q.a), q.b);
            vertices.push_back({c0.x, c0.y, u0, 0, q.colour});
            vertices.push_back({c1.x, c1.y, u1, 0, q.colour});
            vertices.push_back({c2.x, c2.y, u1, 1, q.colour});
            vertices.push_back({c3.x, c3.y, u0, 1, q.colour});
        }
    }
    item.triangles(&drop_picture(splash.bleed), vertices,
                   std::span<const uint32_t>(_indices.data(), quads * 6),
                   engine::TextureFilter::LINEAR);
}

void BloodSplashPainter::draw(engine::CanvasItem& item, int z, BloodSplashes& splashes,
                              const WorldPainter& painter, int64_t now) {
    for (BloodSplashes::Splash& s : splashes.splashes) {
        if (s.effect->position.z != z) continue;
        const Vec2 o = painter.origin_of(s.effect->position);
        paint(item, s, {o.x + EffectPainter::TILE_MIDDLE, o.y + EffectPainter::TILE_MIDDLE}, now);
    }
}

// ---- the drop picture ----

engine::Image BloodSplashPainter::drop_image(const BloodSplashTable::Bleed& bleed) {
    engine::Image image = engine::Image::make(CELL * CELLS, CELL);
    auto mixed = [](engine::Color a, engine::Color b, double k) {
        auto ch = [&](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * k)); };
        return engine::Color{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
    };
    auto liquid = [&](double ox, double oy, double r, double rim) {
        const double len = std::sqrt(ox * ox + oy * oy);
        const double facing = len > 0 ? (ox * 0.7071 + oy * 0.7071) / len : 0.0;
        // The edge colour shows towards the lower right and the core colour towards the upper
        // left, the side on which the shine sits.
        const double lit = clamp01((r - EDGE_FROM) / (rim - EDGE_FROM)) * clamp01(0.5 + facing);
        engine::Color c = r > rim ? bleed.outline : mixed(bleed.core, bleed.edge, lit);
        // Alpha runs out over the last SMOOTH of the radius: r 0.96 keeps half of it, and from 1
        // outwards nothing is left.
        c.a = uint8_t(std::lround(c.a * clamp01((1 - r) / SMOOTH)));
        return c;
    };
    for (int cell = 0; cell < CELLS; cell++) {
        for (int y = 0; y < CELL; y++) {
            for (int x = 0; x < CELL; x++) {
                // Pixel centres are mapped to -1..1 across a cell: x 0 gives -0.96875 and x 31
                // gives 0.96875.
                const double ox = (x + 0.5 - CELL / 2.0) / (CELL / 2.0);
                const double oy = (y + 0.5 - CELL / 2.0) / (CELL / 2.0);
                const double r = std::sqrt(ox * ox + oy * oy);
                engine::Color c;
                if (cell == DROP_CELL || cell == PLAIN_CELL) {
                    c = liquid(ox, oy, r, RIM);
                    if (cell == DROP_CELL) {
                        const double d = std::hypot(ox - SHINE_AT[0], oy - SHINE_AT[1]);
                        // The shine is full within 0.12 of its middle and fades smoothly to none
                        // at 0.24.
                        const double u = clamp01((d - SHINE_SIZE / 2) / (SHINE_SIZE / 2));
                        const double w = 1 - (3 * u * u - 2 * u * u * u);
                        // Mixing would blend in the shine's alpha as well; putting the drop's own
                        // back keeps its soft outline.
                        const uint8_t alpha = c.a;
                        c = mixed(c, bleed.shine, w);
                        c.a = alpha;
                    }
                } else if (cell == SHADOW_CELL) {
                    c = {0, 0, 0, uint8_t(std::lround(255 * SHADOW_DARK * clamp01(1 - r * r)))};
                } else {
                    const int s = cell - STAIN_CELLS[0];
                    const double a = std::atan2(oy, ox);
                    // The two stain cells give s 0 and 1, which shift the waves and so change the
                    // shape. The reach stays between 0.38 and 0.82, so it is never zero below and
                    // the blot fits its cell.
                    const double reach = STAIN_RADIUS + 0.14 * std::sin(3 * a + 0.4 * (s + 1)) +
                                         0.08 * std::sin(5 * a + 1.9 * (s + 1));
                    // Dividing the rim by the reach keeps it equally thick all around the uneven
                    // outline.
                    c = liquid(ox, oy, r / reach, 1 - STAIN_RIM / reach);
                }
                image.set_pixel(cell * CELL + x, y, c);
            }
        }
    }
    return image;
}

const engine::Texture& BloodSplashPainter::drop_picture(const BloodSplashTable::Bleed& bleed) {
    // Keyed by the colour bytes themselves, so bleeds with equal colours share one picture.
    std::vector<uint8_t> key;
    for (engine::Color c : {bleed.outline, bleed.core, bleed.edge, bleed.shine}) {
        key.insert(key.end(), {c.r, c.g, c.b, c.a});
    }
    auto it = _pictures.find(key);
    if (it == _pictures.end()) {
        it = _pictures.emplace(key, engine::Texture::from_image(drop_image(bleed))).first;
    }
    return *it->second;
}
