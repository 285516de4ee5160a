/*
 * Turns link auras and tick shots into timed links, works out a block of numbers per link and
 * frame, and lays that block out as coloured triangles. An aura is held in a waiting list by
 * linked until a tick naming one of its creatures takes it up; tick then makes or prolongs the
 * link and schedules a drop and a heal. On each show, frame_of fills the block, reach_of decides
 * whether it touches the view, and _draw reads the block by fixed indexes, so a change of layout
 * must be made in all three. The times passed as now must come from one millisecond clock, since
 * starts, breaks and ages are compared directly. The twister gives each heal repeatable random
 * draws.
 */
#include "presentation/effects3d/vital_link_overlay.h"

#include <algorithm>
#include <cmath>

using engine::Color;
using engine::Vec2;

// --- the twister ---------------------------------------------------------------------------

Twister::Twister(uint64_t seed) {
    // The reference array seeding, the key being the seed's 32-bit words, lowest first.
    std::vector<uint32_t> key;
    // A seed below 2^32 gives one word and a larger one two. Seed 0 gives none, so the next line
    // adds a single 0, because the mixing below reads key[0].
    for (uint64_t s = seed; s != 0; s >>= 32) key.push_back(uint32_t(s & 0xffffffffu));
    if (key.empty()) key.push_back(0);
    _init(19650218u);
    size_t i = 1, j = 0;
    const size_t n = _mt.size();
    // With a key of one or two words this runs 624 rounds. The index starts at 1, wraps once and
    // ends at 2, and the second loop goes on from there without a reset; resetting it would change
    // every number drawn.
    for (size_t k = std::max(n, key.size()); k > 0; k--) {
        _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1664525u)) + key[j] + uint32_t(j);
        i++, j++;
        // Slot 0 takes the last word before the wrap, so that slot 1 is mixed with the word
        // changed just before it.
        if (i >= n) _mt[0] = _mt[n - 1], i = 1;
        if (j >= key.size()) j = 0;
    }
    // 623 rounds from slot 2 reach each slot but 0 once: 2 to 623, then 1.
    for (size_t k = n - 1; k > 0; k--) {
        _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1566083941u)) - uint32_t(i);
        i++;
        if (i >= n) _mt[0] = _mt[n - 1], i = 1;
    }
    // A set top bit means the state can't be all zeros, from which the generator would give zeros
    // for ever.
    _mt[0] = 0x80000000u;
    // An index at the end makes the first next() renew the whole state before it hands out a word.
    _i = int(n);
}

// Fills the state from one word, each slot from the one before. The arithmetic relies on unsigned
// 32-bit wrapping.
void Twister::_init(uint32_t s) {
    _mt[0] = s;
    for (size_t i = 1; i < _mt.size(); i++) _mt[i] = 1812433253u * (_mt[i - 1] ^ (_mt[i - 1] >> 30)) + uint32_t(i);
    _i = int(_mt.size());
}

// Hands out the state's words one by one, renewing all 624 when they are used up. The shifts and
// masks at the end scramble only the returned copy; the state keeps the raw word.
uint32_t Twister::next() {
    constexpr int N = 624, M = 397;
    if (_i >= N) {
        // The renewal works in place and in rising order. From k = 227 on, (k + M) % N points at
        // words already renewed in this pass, and the last step reads the new word 0, so the order
        // of the loop is part of the sequence.
        for (int k = 0; k < N; k++) {
            const uint32_t y = (_mt[size_t(k)] & 0x80000000u) | (_mt[size_t((k + 1) % N)] & 0x7fffffffu);
            _mt[size_t(k)] = _mt[size_t((k + M) % N)] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        _i = 0;
    }
    uint32_t y = _mt[size_t(_i++)];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

double Twister::random() {
    // The first word gives the upper 27 bits and the second the lower 26. Together they stay below
    // 2^53, the divisor, so the result never reaches 1. Swapping the two calls would change the
    // values.
    const uint32_t a = next() >> 5, b = next() >> 6;
    return (double(a) * 67108864.0 + double(b)) / 9007199254740992.0;
}

// --- links ---------------------------------------------------------------------------------

double VitalLinkOverlay::Link::over_msec() const {
    // A link is over when its thread has faded and its last drop and heal have ended. With a break
    // at 5000 and a tick at 5000, the thread ends at 5350, the drop at 5670 and the heal at 6470,
    // so the link goes at 6470. An unbroken link gives infinity.
    double over = quebra + SOLTA_MS;
    for (double t : tiques) over = std::max(over, t + GOTA_VIVE);
    for (const Heal& h : curas) over = std::max(over, h.start + CURA_DUR);
    return over;
}

// The same seed gives the same 15 numbers, three for each of the five sparks: a shift east, a
// shift north and a climbing speed. They come from one sequence, so reordering the calls gives all
// sparks other values.
VitalLinkOverlay::Draws VitalLinkOverlay::draws_of(uint64_t seed) {
    Twister t(seed);
    Draws d{};
    for (int k = 0; k < 5; k++) {
        d[size_t(3 * k)] = t.uniform(-0.3, 0.3);
        d[size_t(3 * k + 1)] = t.uniform(-0.2, 0.2);
        d[size_t(3 * k + 2)] = t.uniform(0.6, 1.4);
    }
    return d;
}

// An aura of at most LEAVES_OFF_MSEC breaks the creature's links now, whether it is the druid or
// the ally. A longer one only waits here, as it names one creature and a link needs two; a tick
// supplies the other.
void VitalLinkOverlay::linked(uint32_t creature, int64_t msec, int64_t now) {
    if (msec <= LEAVES_OFF_MSEC) {
        for (Link& l : _links) {
            // A break that already passed is kept, otherwise a second short aura would restart the
            // fading of a thread that is nearly gone.
            if ((l.druid == creature || l.ally == creature) && l.quebra > double(now)) l.quebra = double(now);
        }
        return;
    }
    _waiting.push_back({creature, double(now), double(msec)});
}

// Joins the tick to the pair's unbroken link or starts a new one, using up the auras that wait on
// either creature. A link past its break is not revived: it fades out beside the new one.
void VitalLinkOverlay::tick(uint32_t druid, Place druid_place, uint32_t ally, Place ally_place, int64_t now) {
    const double t = double(now);
    Link* live = nullptr;
    for (Link& l : _links) {
        if (l.druid == druid && l.ally == ally && l.quebra > t) live = &l;
    }
    // Of several waiting auras the earliest start and the longest length count, even if they come
    // from different entries. With none waiting, the link starts at the tick and lasts LINK_MSEC.
    double since = t, lasts = 0;
    for (auto it = _waiting.begin(); it != _waiting.end();) {
        if (it->creature == druid || it->creature == ally) {
            since = std::min(since, it->since);
            lasts = std::max(lasts, it->msec);
            it = _waiting.erase(it);
        } else {
            ++it;
        }
    }
    if (!live) {
        Link l;
        l.druid = druid;
        l.ally = ally;
        // The thread grows from the aura's time, not the tick's. An aura at 1000 of 6000 ms with a
        // tick at 1200 gives a thread that is already full grown and breaks at 1000 + 6000 - 500 =
        // 6500. Without the aura the break would be at 1200 + 5000 - 500 = 5700.
        l.liga = since;
        l.quebra = since + (lasts > 0 ? lasts : LINK_MSEC) - LEAVES_OFF_MSEC;
        _links.push_back(std::move(l));
        // The pointer is taken after the push, which may move the links; it holds only until the
        // next push.
        live = &_links.back();
    } else if (lasts > 0) {
        // A renewing aura can put the break off but never bring it forward. A tick that finds no
        // waiting aura leaves the break as it is.
        live->quebra = std::max(live->quebra, since + lasts - LEAVES_OFF_MSEC);
    }
    // The newest callbacks replace the old ones on each tick, also for a link that already
    // existed.
    live->druid_place = std::move(druid_place);
    live->ally_place = std::move(ally_place);
    // The drop waits as long as a new thread takes to grow, and the heal starts when the drop
    // arrives. A tick at 1000 gives a drop at 1150 and a heal from 1570 to 2470.
    const double drop = t + LIGA_MS, heal = drop + GOTA_VIAJA;
    live->tiques.push_back(drop);
    // Each heal keeps its own draws, made once from its start.
    live->curas.push_back({heal, draws_of(uint64_t(std::floor(heal)) + 3)});
}

// Ends are exclusive: a thing goes at the very millisecond it is over, matching the tests in
// frame_of, which no longer show it then.
void VitalLinkOverlay::expire(int64_t now) {
    const double t = double(now);
    _links.erase(std::remove_if(_links.begin(), _links.end(), [t](const Link& l) { return t >= l.over_msec(); }),
                 _links.end());
    for (Link& l : _links) {
        // Played-out drops and heals go: a long link keeps only what may still be drawn.
        l.tiques.erase(std::remove_if(l.tiques.begin(), l.tiques.end(), [t](double s) { return t >= s + GOTA_VIVE; }),
                       l.tiques.end());
        l.curas.erase(std::remove_if(l.curas.begin(), l.curas.end(), [t](const Heal& h) { return t >= h.start + CURA_DUR; }),
                      l.curas.end());
    }
    // An aura no tick took up within LINKING_MSEC is forgotten, so that it can't set the start or
    // length of some much later link.
    _waiting.erase(std::remove_if(_waiting.begin(), _waiting.end(),
                                  [t](const Waiting& w) { return t - w.since >= LINKING_MSEC; }),
                   _waiting.end());
}

// Ties go to the even neighbour, unlike std::lround: 2.5 gives 2 and 3.5 gives 4. Taking the floor
// first makes it hold below zero too, as -1.5 gives -2.
int VitalLinkOverlay::round_half_even(double v) {
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5) return int(f) + 1;
    if (d < 0.5) return int(f);
    return int(std::fmod(f, 2.0) == 0 ? f : f + 1);
}

// Pure function of its arguments. Numbers 0 to 7 map tiles to picture px, 8 to 11 are the two
// ends, 12 to 19 the scale, thread and phases, 20 to 25 the drops, 26 to 28 the heal ages, 29 the
// heal strength, 30 to 74 the draws and 76 to 87 sizes.
std::optional<VitalLinkOverlay::Block> VitalLinkOverlay::frame_of(const Link& link, const Mapping& m, Vec2 druid,
                                                                   Vec2 ally, double now) {
    Block b{};
    const double grow = std::clamp((now - link.liga) / LIGA_MS, 0.0, 1.0);
    // A broken link fades over SOLTA_MS: 175 ms after the break the factor is 0.5. Growth goes on
    // independently, so a link broken early both grows and fades.
    const double fade = link.broken() ? 1.0 - std::clamp((now - link.quebra) / SOLTA_MS, 0.0, 1.0) : 1.0;
    int points = 0;
    if (link.liga <= now && (!link.broken() || now < link.quebra + SOLTA_MS)) {
        // The thread has up to 27 points, the ends of 26 segments. 75 ms after the start grow is
        // 0.5, which gives 13 + 1 = 14 points. A single point makes no segment and counts as no
        // thread.
        points = std::min(27, round_half_even(26 * grow) + 1);
        if (points < 2) points = 0;
    }
    const double s = m.scale;
    b[0] = float(-m.corner.x * s);
    b[1] = float(-m.corner.y * DEPTH_SCALE * s);
    b[2] = float(32 * s);
    b[3] = 0;
    b[4] = 0;
    // North is negative because y grows downwards in the picture while the block's positions count
    // y northwards. Depth is shortened by DEPTH_SCALE, width is not.
    b[5] = float(-32 * DEPTH_SCALE * s);
    b[6] = 0;
    b[7] = float(-C54 * 32 * s);
    b[8] = druid.x;
    b[9] = druid.y;
    b[10] = ally.x;
    b[11] = ally.y;
    const double ppc = 32 * s;
    b[12] = float(ppc);
    b[13] = float(points);
    b[14] = float(grow * fade);
    b[15] = float(grow);
    b[16] = float(1 + 0.15 * std::sin(now / 180));
    // The width factor swings between 0.85 and 1.15.
    b[17] = float(std::fmod(now / 90, 2 * engine::PI));
    // The phase is wrapped in double before it becomes a float; a large clock value stored as a
    // float would lose the small steps between frames.
    b[18] = float(0.5 + 0.5 * std::sin(now / 1000 * 2 * engine::PI * 1.2));
    b[19] = float(std::fmod(now / 60, 2 * engine::PI));
    // Shrinks linearly with age and is held at 2 px or more. At 100 px a tile it starts at
    // floor(3.5 + 1) = 4 and is floor(1.75 + 1) = 2 at half its time. Past its time the term turns
    // negative and the lower bound holds.
    const auto cost_size = [&](double age, double over) {
        return float(std::max(2.0, std::floor(0.035 * ppc * (1 - age / over) + 1)));
    };
    bool filled = false;
    int slot = 0;
    for (double t : link.tiques) {
        // The oldest running drops win the three slots; a further one gets a slot when an earlier
        // one has ended. Slots are packed from 0, whatever is skipped.
        if (slot >= TICK_SLOTS) break;
        if (!(t <= now && now < t + GOTA_VIVE)) continue;
        b[size_t(20 + 2 * slot)] = float(now - t);
        // The drop travels only while there is a thread and only if it started no later than the
        // break, to within a millisecond. Otherwise the slot still carries its age, so the flash
        // of the cost is shown without a drop.
        b[size_t(21 + 2 * slot)] = points > 0 && (!link.broken() || t < link.quebra + 1) ? 1.0f : 0.0f;
        b[size_t(85 + slot)] = cost_size(now - t, CUSTO_MS);
        slot++;
        filled = true;
    }
    // Empty slots need -1 because the block starts as zeros, and an age of 0 is a drop that has
    // just begun.
    for (; slot < TICK_SLOTS; slot++) b[size_t(20 + 2 * slot)] = -1;
    slot = 0;
    for (const Heal& h : link.curas) {
        if (slot >= HEAL_SLOTS) break;
        if (!(h.start <= now && now < h.start + CURA_DUR)) continue;
        b[size_t(26 + slot)] = float(now - h.start);
        for (int k = 0; k < DRAWS; k++) b[size_t(30 + 15 * slot + k)] = float(h.draws[size_t(k)]);
        b[size_t(82 + slot)] = cost_size(now - h.start, ESTOURO_DUR);
        slot++;
        filled = true;
    }
    // As with the drops, a negative age is what makes _draw pass over the slot.
    for (; slot < HEAL_SLOTS; slot++) b[size_t(26 + slot)] = -1;
    b[29] = link.forca_cura;
    b[75] = 0;
    const double sizes[6][2] = {{6, 0.2}, {4, 0.1}, {2, 0.035}, {2, 0.03}, {2, 0.02}, {2, 0.035}};
    // Sizes follow the scale but have a lower bound. At 32 px a tile the second entry gives
    // floor(3.2) = 3 and is raised to 4.
    for (int k = 0; k < 6; k++) b[size_t(76 + k)] = float(std::max(sizes[k][0], std::floor(sizes[k][1] * ppc)));
    // A link with neither a thread nor a running drop or heal gives no block, for instance one
    // whose first drop has yet to begin and whose thread has a single point.
    if (points == 0 && !filled) return std::nullopt;
    return b;
}

// Takes the box about both ends and the points two tiles above them, then widens it by REACH_TILES
// on all sides and further downwards by 0.12 of the distance between the ends. A shape drawn
// beyond this box could vanish at the view's edge, as show skips links by it.
engine::RectF VitalLinkOverlay::reach_of(const Block& b) {
    const Vec2 origin = {b[0], b[1]}, east = {b[2], b[3]}, north = {b[4], b[5]}, up = {b[6], b[7]};
    const auto at = [&](float x, float y) {
        return Vec2{origin.x + x * east.x + y * north.x, origin.y + x * east.y + y * north.y};
    };
    const Vec2 d = at(b[8], b[9]), a = at(b[10], b[11]);
    float x0 = std::min(d.x, a.x), x1 = std::max(d.x, a.x), y0 = std::min(d.y, a.y), y1 = std::max(d.y, a.y);
    for (Vec2 p : {d, a}) {
        const Vec2 top = {p.x + 2 * up.x, p.y + 2 * up.y};
        x0 = std::min(x0, top.x), x1 = std::max(x1, top.x), y0 = std::min(y0, top.y), y1 = std::max(y1, top.y);
    }
    const float grow = float(REACH_TILES * b[12]);
    const float apart = std::hypot(d.x - a.x, d.y - a.y);
    x0 -= grow, y0 -= grow, x1 += grow, y1 += grow + 0.12f * apart;
    // The size is measured from the rounded corner, so the box still covers the right and lower
    // edge. From -3.2 to 10.1 the corner is -4 and the width ceil(14.1) = 15, which reaches 11.
    const float fx = std::floor(x0), fy = std::floor(y0);
    return {fx, fy, std::ceil(x1 - fx), std::ceil(y1 - fy)};
}

// Variances add up over passes, so each of the three boxes gets a third of sigma squared. The box
// has whole cells and a fractional one at each end, which lets it hit that variance exactly. The
// weights sum to 1 and the count is odd, 6 times the whole radius plus 7.
std::vector<float> VitalLinkOverlay::blur_taps(double sigma) {
    const double s2 = sigma * sigma / 3;
    const double w = std::sqrt(12 * s2 + 1);
    const double l = std::floor((w - 1) / 2);
    // For sigma 3 each pass needs variance 3: l is 2 and the radius 2 + 15/36, about 2.417. The
    // box is then five ones between two cells of 0.417, divided by 5.833, and three passes give 19
    // taps. Sigma 0 gives radius 0 and a kernel that is 1 in the middle and 0 elsewhere.
    const double radius = l + (2 * l + 1) * (l * (l + 1) - 3 * s2) / (6 * (s2 - (l + 1) * (l + 1)));
    const double whole = std::floor(radius), part = radius - whole;
    std::vector<double> box;
    box.push_back(part);
    for (int i = 0; i < 2 * int(whole) + 1; i++) box.push_back(1);
    box.push_back(part);
    for (double& v : box) v /= 2 * radius + 1;
    std::vector<double> kernel = {1};
    for (int pass = 0; pass < 3; pass++) {
        std::vector<double> next(kernel.size() + box.size() - 1, 0.0);
        for (size_t i = 0; i < kernel.size(); i++)
            for (size_t j = 0; j < box.size(); j++) next[i + j] += kernel[i] * box[j];
        // The next kernel is complete before it replaces the old one, which the loops above still
        // read.
        kernel = std::move(next);
    }
    return std::vector<float>(kernel.begin(), kernel.end());
}

// --- showing -------------------------------------------------------------------------------

void VitalLinkOverlay::show(const engine::RectF& view, int z, engine::CanvasItem& ground, engine::CanvasItem& air,
                            const OriginOf& origin_of, int density, double effects_scale, int64_t now) {
    // A density below 1 counts as 1, and the effects scale is kept off zero, so the px per tile
    // stay positive.
    const Mapping m{{view.x, view.y}, double(std::max(density, 1)) * std::clamp(effects_scale, 0.05, 1.0)};
    _triangles = 0;
    bool shown = false;
    for (const Link& link : _links) {
        const std::optional<LookPlace> d = link.druid_place ? link.druid_place() : std::nullopt;
        const std::optional<LookPlace> a = link.ally_place ? link.ally_place() : std::nullopt;
        // A link with an end that is gone, unseen or on another floor is only skipped, not
        // removed; it shows again if both ends come back before it expires.
        if (!d || !a || !d->seen || !a->seen || d->tile.z != z || a->tile.z != z) continue;
        const auto position = [&](const LookPlace& p) {
            const Vec2 o = origin_of(p.tile);
            // Converts world px to tiles with y counted northwards: an origin at (320, 640)
            // without offset gives (10.5, -20.5). _draw turns the sign back.
            return Vec2{(o.x + TILE_MIDDLE + p.offset.x) / TILE, -(o.y + TILE_MIDDLE + p.offset.y) / TILE};
        };
        const std::optional<Block> block = frame_of(link, m, position(*d), position(*a), double(now));
        if (!block) continue;
        const engine::RectF reach = reach_of(*block);
        // The view is measured in the block's picture px, with its height shortened like the
        // depth, to compare it with the reach.
        const double pw = view.w * m.scale, ph = view.h * DEPTH_SCALE * m.scale;
        if (reach.x >= pw || reach.y >= ph || reach.x + reach.w <= 0 || reach.y + reach.h <= 0) continue;
        _draw(*block, ground, air, m);
        shown = true;
    }
    // is_live stays true through _shown after the last link has expired, until one more show has
    // run and drawn nothing.
    _shown = shown;
}

namespace {

// Scales the colour's own alpha and leaves the rest. The clamp lets callers pass strengths above
// 1: 90 at 0.5 gives 45, at 1.2 it stays 90.
Color faded(Color c, double a) { return {c.r, c.g, c.b, uint8_t(std::clamp(a, 0.0, 1.0) * c.a)}; }

// The corners of a round of `sides` about a unit circle, the last again the first: each the
// cosine and sine of 2 pi i / sides, made once for the rounds the overlay draws (of at most
// MOST_SIDES).
struct Round {
    static constexpr int MOST_SIDES = 32;
    std::array<Vec2, MOST_SIDES + 1> at{};
};
const Round& round_of(int sides) {
    // Built on the first call and then shared. Row 0 stays zeroed, and an index outside the table
    // is not caught here; disc and ring clamp theirs first.
    static const std::array<Round, Round::MOST_SIDES + 1> rounds = [] {
        std::array<Round, Round::MOST_SIDES + 1> all{};
        for (int n = 1; n <= Round::MOST_SIDES; n++) {
            for (int i = 0; i <= n; i++) {
                const double a = 2 * engine::PI * i / n;
                all[size_t(n)].at[size_t(i)] = {float(std::cos(a)), float(std::sin(a))};
            }
        }
        return all;
    }();
    return rounds[size_t(sides)];  // 1 to MOST_SIDES
}

// Gathers a frame's triangles of one item and hands them over at once. The overlay keeps the
// buffers: they only grow (their corners numbered in order once), no allocation a frame.
struct Pen {
    engine::CanvasItem& item;
    size_t& triangles;
    std::vector<engine::Vertex2D>& vertices;
    std::vector<uint32_t>& indices;
    size_t used = 0;
    Pen(engine::CanvasItem& into, size_t& count, std::vector<engine::Vertex2D>& v, std::vector<uint32_t>& i)
        : item(into), triangles(count), vertices(v), indices(i) {}
    // The triangles reach the item only when the pen goes out of scope, so the item and both
    // buffers must outlive it. Only the used part is handed over, since corners of earlier frames
    // may lie behind it.
    ~Pen() {
        if (used > 0) item.triangles(nullptr, std::span(vertices.data(), used), std::span(indices.data(), used));
    }
    // A copy would hand the same triangles over a second time on its destruction.
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    void tri(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc) {
        if (used + 3 > vertices.size()) {
            const size_t from = indices.size();
            // Grows to twice the need, at least 256 corners: with 255 used, three more make 516.
            // Only the new indices are numbered, as the old ones already hold their own position.
            vertices.resize(std::max<size_t>(256, 2 * (used + 3)));
            indices.resize(vertices.size());
            for (size_t k = from; k < indices.size(); k++) indices[k] = uint32_t(k);
        }
        // The pointer is taken after the resize, which may move the buffer.
        engine::Vertex2D* v = vertices.data() + used;
        v[0] = {a.x, a.y, 0, 0, ca};
        v[1] = {b.x, b.y, 0, 0, cb};
        v[2] = {c.x, c.y, 0, 0, cc};
        used += 3;
        triangles++;
    }
    // A round spot, its middle in `inner` fading to `outer` at its rim (an ellipse `squash` high).
    void disc(Vec2 at, float r, Color inner, Color outer, int sides = 10, float squash = 1) {
        sides = std::clamp(sides, 1, Round::MOST_SIDES);
        const Round& round = round_of(sides);
        for (int i = 0; i < sides; i++) {
            const Vec2 c0 = round.at[size_t(i)], c1 = round.at[size_t(i + 1)];
            tri(at, {at.x + r * c0.x, at.y + r * squash * c0.y}, {at.x + r * c1.x, at.y + r * squash * c1.y}, inner,
                outer, outer);
        }
    }
    // Full colour lies on the radius itself and fades to nothing `width` inside and outside it, so
    // the whole band is twice `width` across. Each side takes four triangles, two for either half.
    void ring(Vec2 at, float r, float width, Color c, int sides, float squash) {
        sides = std::clamp(sides, 1, Round::MOST_SIDES);
        const Round& round = round_of(sides);
        const Color clear = faded(c, 0);
        for (int i = 0; i < sides; i++) {
            const Vec2 c0 = round.at[size_t(i)], c1 = round.at[size_t(i + 1)];
            const auto p = [&](Vec2 k, float rr) { return Vec2{at.x + rr * k.x, at.y + rr * squash * k.y}; };
            tri(p(c0, r - width), p(c1, r - width), p(c1, r), clear, clear, c);
            tri(p(c0, r - width), p(c1, r), p(c0, r), clear, c, c);
            tri(p(c0, r), p(c1, r), p(c1, r + width), c, c, clear);
            tri(p(c0, r), p(c1, r + width), p(c0, r + width), c, clear, clear);
        }
    }
    // A band along points, `width` across, its colour fading to nothing at its edges.
    void ribbon(const std::vector<Vec2>& pts, float width, Color c) {
        const Color clear = faded(c, 0);
        for (size_t i = 0; i + 1 < pts.size(); i++) {
            const Vec2 a = pts[i], b = pts[i + 1];
            // Two equal points would divide by zero; the least length avoids that, and the offset
            // across comes out as zero, so the segment has no area.
            const float dx = b.x - a.x, dy = b.y - a.y, len = std::max(1e-4f, std::hypot(dx, dy));
            const Vec2 n = {-dy / len * width / 2, dx / len * width / 2};
            tri({a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, b, clear, clear, c);
            tri({a.x + n.x, a.y + n.y}, b, a, clear, c, c);
            tri(a, b, {b.x - n.x, b.y - n.y}, c, c, clear);
            tri(a, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}, c, clear, clear);
        }
    }
};

}  // namespace

// Reads the block's tile positions and lays shapes in world px, so the picture mapping in its
// first eight numbers plays no part here. Sizes taken from the block are used as world px.
void VitalLinkOverlay::_draw(const Block& b, engine::CanvasItem& ground, engine::CanvasItem& air, const Mapping&) {
    // World px from the block's tile positions (y north) and heights in tiles.
    const float rise = float(C54 * TILE / DEPTH_SCALE);
    const auto world = [&](float x, float y, float h) { return Vec2{x * TILE, -y * TILE - h * rise}; };
    const float chest = 0.55f;
    const Vec2 d0 = {b[8], b[9]}, a0 = {b[10], b[11]};
    // From the druid at t = 0 to the ally at t = 1. The bulge upwards and the ripple are both
    // multiplied by a sine that is zero at either end, so the thread stays fastened to the chests
    // while it moves. The drops use the same curve and therefore ride on it.
    const auto thread_at = [&](double t) {
        const float x = float(d0.x + (a0.x - d0.x) * t), y = float(d0.y + (a0.y - d0.y) * t);
        const float h = chest + 0.28f * float(std::sin(engine::PI * t));
        Vec2 p = world(x, y, h);
        p.y += 1.6f * float(std::sin(t * 6 * engine::PI + b[17]) * std::sin(engine::PI * t));
        return p;
    };
    // Both pens add to the same triangle count but need buffers of their own, as they fill in
    // turns. They hand over when this method returns.
    Pen over(air, _triangles, _vertices[0], _indices[0]), under(ground, _triangles, _vertices[1], _indices[1]);
    const int points = int(b[13]);
    const double strength = b[14];
    const float pulse = b[16];
    const Color glow = {96, 214, 104, 90}, thread = {150, 236, 128, 230}, core = {236, 255, 214, 255};
    if (points >= 2) {
        std::vector<Vec2> pts;
        // Dividing by SEGMENTS and not by the current count makes the thread grow from the druid:
        // 14 points end at 13/26, halfway to the ally.
        for (int i = 0; i < points; i++) pts.push_back(thread_at(double(i) / SEGMENTS));
        // The widest and faintest band is laid first and the narrow core last. The glow's strength
        // swings between 0.7 and 1 of the thread's.
        over.ribbon(pts, 10.0f * pulse, faded(glow, strength * (0.7 + 0.3 * b[18])));
        over.ribbon(pts, 3.4f * pulse, faded(thread, strength));
        over.ribbon(pts, 1.6f, faded(core, strength));
        over.disc(thread_at(0), 3.5f * pulse, faded(core, strength), faded(glow, 0), 8);
    }
    for (int s = 0; s < TICK_SLOTS; s++) {
        const double age = b[size_t(20 + 2 * s)];
        if (age < 0) continue;
        // The cost: a flash at the druid's chest, shrinking.
        if (age < CUSTO_MS) {
            const Vec2 at = world(d0.x, d0.y, chest);
            over.disc(at, b[size_t(85 + s)] * 2.0f, faded(core, 1 - age / CUSTO_MS), faded(glow, 0), 8);
        }
        if (b[size_t(21 + 2 * s)] < 0.5f) continue;
        // The drop arrives at GOTA_VIAJA, then stays at the ally's chest while it fades: at an age
        // of 470 alpha is 1 - 50/100 = 0.5.
        const double t = std::min(age / GOTA_VIAJA, 1.0);
        const double alpha = age <= GOTA_VIAJA ? 1.0 : 1.0 - (age - GOTA_VIAJA) / (GOTA_VIVE - GOTA_VIAJA);
        const Vec2 at = thread_at(t);
        over.disc(at, 6.0f, faded(glow, alpha), faded(glow, 0), 10);
        over.disc(at, 2.6f, faded(core, alpha), faded(thread, alpha * 0.6), 8);
    }
    for (int s = 0; s < HEAL_SLOTS; s++) {
        const double age = b[size_t(26 + s)];
        if (age < 0) continue;
        const double life = age / CURA_DUR, left = 1 - life;
        const Vec2 feet = world(a0.x, a0.y, 0);
        // The ground ring under the ally, widening.
        under.ring(feet, float(8 + 10 * life), 2.0f, faded({120, 230, 120, 200}, left * b[29]), 14, 0.5f);
        under.disc(feet, float(9 + 6 * life), faded({110, 220, 110, 110}, left * b[29]), faded(glow, 0), 10, 0.5f);
        // Sparks spiral up about the ally, each by its own draws.
        for (int k = 0; k < 5; k++) {
            const float jx = b[size_t(30 + 15 * s + 3 * k)], jy = b[size_t(31 + 15 * s + 3 * k)];
            const float speed = b[size_t(32 + 15 * s + 3 * k)];
            // The five sparks stand 72 degrees apart and turn together, by a phase common to all
            // heals and by 4 radians over the heal's life.
            const double a = b[19] + k * 2 * engine::PI / 5 + life * 4;
            const float h = float(life * 1.3 * speed);
            const Vec2 c = world(a0.x + jx + 0.28f * float(std::cos(a)), a0.y + jy * 0.5f + 0.14f * float(std::sin(a)), h);
            // The strength starts at 1.2 and is clamped, so the sparks keep full colour for the
            // first sixth of the heal, 150 ms, before they fade.
            over.disc(c, 2.2f, faded(core, left * 1.2), faded(thread, 0), 6);
        }
        // A cross of healing over the ally's head, rising and fading.
        const Vec2 top = world(a0.x, a0.y, float(1.05 + 0.35 * life));
        const float arm = 3.5f, bar = 1.2f;
        const Color c = faded({200, 255, 190, 255}, left);
        // The cross is two bars of two triangles each, 7 px long and 2.4 px across. Its size is in
        // world px and does not follow the block's scale.
        over.tri({top.x - arm, top.y - bar}, {top.x + arm, top.y - bar}, {top.x + arm, top.y + bar}, c, c, c);
        over.tri({top.x - arm, top.y - bar}, {top.x + arm, top.y + bar}, {top.x - arm, top.y + bar}, c, c, c);
        over.tri({top.x - bar, top.y - arm}, {top.x + bar, top.y - arm}, {top.x + bar, top.y + arm}, c, c, c);
        over.tri({top.x - bar, top.y - arm}, {top.x + bar, top.y + arm}, {top.x - bar, top.y + arm}, c, c, c);
        // The burst at its start, shrinking.
        if (age < ESTOURO_DUR) {
            over.disc(world(a0.x, a0.y, chest), b[size_t(82 + s)] * 3.0f, faded(core, 1 - age / ESTOURO_DUR),
                      faded(glow, 0), 12);
        }
    }
}
