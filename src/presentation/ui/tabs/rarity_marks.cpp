/*
 * Paints rarity marks and computes the moving light for the rarest slots. RarityMarks draws
 * through the FramePainter and caches its glow images, with under meant to come before a cell's
 * content and over after it. RaritySheen first filters its slots in show_slots; draw then derives
 * the sweep and the breath from the clock alone, so it keeps no animation state and its slots move
 * in step. The comparisons with RARE and MYTHIC rely on the rarity values rising in order.
 */
#include "presentation/ui/tabs/rarity_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/text.h"

using engine::Color;
using engine::Image;
using engine::RectF;
using engine::Vec2;

namespace {

using Rarity = Item::Rarity;

// Takes alpha from 0 to 1 and replaces the colour's own; values outside that range are clamped, so
// the byte can't wrap around.
Color with_alpha(Color c, double alpha) {
    c.a = uint8_t(std::clamp(std::lround(alpha * 255.0), 0l, 255l));
    return c;
}

// Keeps the part of a polygon on the inner side of one edge (Sutherland-Hodgman).
std::vector<Vec2> clip(const std::vector<Vec2>& in, int axis, float limit, bool keep_above) {
    std::vector<Vec2> out;
    auto inside = [&](Vec2 p) {
        const float v = axis == 0 ? p.x : p.y;
        return keep_above ? v >= limit : v <= limit;
    };
    // Walks the edges in order, the last one leading back to the first point. Inner points are
    // kept and a crossing point is added where an edge changes sides. An empty polygon gives an
    // empty result.
    for (size_t i = 0; i < in.size(); ++i) {
        const Vec2 a = in[i], b = in[(i + 1) % in.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            const float va = axis == 0 ? a.x : a.y, vb = axis == 0 ? b.x : b.y;
            // The two ends lie on different sides of the limit, so the divisor isn't zero. From 2
            // to 6 with a limit of 5, t is 0.75.
            const float t = (limit - va) / (vb - va);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

}  // namespace

Color RarityMarks::colour_of(Rarity rarity) {
    return _painter.colour_of(engine::Text::format("rarity_%d", int(rarity)));
}

// Builds the glow once per size and rarity. The returned reference stays valid as more are added,
// since a std::map doesn't move its elements.
const Image& RarityMarks::tint(int width, int height, Rarity rarity) {
    const auto key = std::make_pair(std::make_pair(width, height), int(rarity));
    auto found = _tints.find(key);
    if (found != _tints.end()) return found->second;
    Image picture = Image::make(std::max(0, width), std::max(0, height));
    const Color colour = colour_of(rarity);
    const double cx = width * TINT_MIDDLE_X, cy = height * TINT_MIDDLE_Y;
    // The farthest corner sets the glow's size. For 30 x 30 the middle is (15, 18), the top
    // corners are about 23.4 away, and the glow fades out at 0.7 of that, about 16.4.
    double far = 0;
    for (double x : {0.0, double(width)})
        for (double y : {0.0, double(height)}) far = std::max(far, std::hypot(x - cx, y - cy));
    const double reach = far * TINT_REACH;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Measured from the pixel's centre. Halfway out the fade is 0.5, giving an alpha of
            // 0.11. An image without size has no reach, and the check avoids dividing by zero.
            const double fade =
                reach > 0 ? std::max(0.0, 1.0 - std::hypot(x + 0.5 - cx, y + 0.5 - cy) / reach) : 0;
            picture.set_pixel(x, y, with_alpha(colour, TINT_STRENGTH * fade));
        }
    return _tints.emplace(key, std::move(picture)).first->second;
}

void RarityMarks::under(const RectF& cell, Rarity rarity) {
    if (rarity == Rarity::COMMON) return;
    _painter.rounded(cell, _painter.theme_constant("radius_cell"), _painter.colour_of("well"),
                     colour_of(rarity));
    // The glow is inset by 1 so that it doesn't cover the coloured outline, and is made at the
    // scaled size so that it needs no stretching.
    const engine::Rect inner = _painter.scaled({cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2});
    _painter.canvas.blend(tint(inner.w, inner.h, rarity), inner.x, inner.y);
}

void RarityMarks::edge(const RectF& slot, Rarity rarity) {
    if (rarity == Rarity::COMMON) return;
    const Color c = colour_of(rarity);
    _painter.fill_rect({slot.x, slot.y, slot.w, 1}, c);
    _painter.fill_rect({slot.x, slot.y + slot.h - 1, slot.w, 1}, c);
    _painter.fill_rect({slot.x, slot.y, 1, slot.h}, c);
    _painter.fill_rect({slot.x + slot.w - 1, slot.y, 1, slot.h}, c);
}

// Corner brackets start at RARE, while the mark at the bottom left is drawn for each rarity above
// common.
void RarityMarks::over(const RectF& slot, Rarity rarity) {
    if (rarity == Rarity::COMMON) return;
    const Color c = colour_of(rarity);
    if (rarity >= Rarity::RARE) {
        const float l = float(slot.x + CORNER_INSET), t = float(slot.y + CORNER_INSET);
        // The extra 1 gives the last pixel column inside the inset. In a slot 34 wide at x 0 the
        // left arm covers 1 to 5 and the right arm 28 to 32.
        const float r = float(slot.x + slot.w - CORNER_INSET - 1);
        const float b = float(slot.y + slot.h - CORNER_INSET - 1);
        const float arm = float(CORNER_ARM);
        _painter.fill_rect({l, t, arm, 1}, c);
        _painter.fill_rect({l, t, 1, arm}, c);
        _painter.fill_rect({r - arm + 1, t, arm, 1}, c);
        _painter.fill_rect({r, t, 1, arm}, c);
        _painter.fill_rect({l, b, arm, 1}, c);
        _painter.fill_rect({l, b - arm + 1, 1, arm}, c);
        _painter.fill_rect({r - arm + 1, b, arm, 1}, c);
        _painter.fill_rect({r, b - arm + 1, 1, arm}, c);
    }
    std::vector<std::string> pattern;
    if (rarity == Rarity::LEGENDARY) {
        pattern.assign(std::begin(CROWN), std::end(CROWN));
    } else {
        // One 2 x 2 dot per step of the rarity's value, with a gap of 1 between them: a value of 2
        // gives two rows of "XX.XX".
        std::string row;
        for (int i = 0; i < int(rarity); ++i) {
            if (i > 0) row += std::string(size_t(DOT_GAP), '.');
            row += std::string(size_t(DOT_SIDE), 'X');
        }
        pattern.assign(size_t(DOT_SIDE), row);
    }
    const float w = float(pattern[0].size()), h = float(pattern.size());
    const float left = float(slot.x + MARK_INSET_X);
    const float top = float(slot.y + slot.h - MARK_INSET_Y - h);
    const float p = float(PATCH);
    // A dark patch 1 px larger on each side goes down first, so the mark stands out from whatever
    // was painted there before.
    _painter.fill_rect({left - p, top - p, w + 2 * p, h + 2 * p}, _painter.colour_of("well"));
    for (size_t y = 0; y < pattern.size(); ++y)
        for (size_t x = 0; x < pattern[y].size(); ++x)
            if (pattern[y][x] == 'X') _painter.plot({left + float(x), top + float(y)}, c);
}

// Replaces the earlier list with copies, so slots that no longer qualify stop moving.
bool RaritySheen::show_slots(const std::vector<Slot>& slots) {
    _slots.clear();
    for (const Slot& slot : slots)
        if (slot.rarity >= Rarity::MYTHIC) _slots.push_back(slot);
    return !_slots.empty();
}

double RaritySheen::sweep_at(int64_t now_msec) {
    // The second modulo keeps the result from 0 up even for a negative time.
    const int64_t into = ((now_msec % SWEEP_MS) + SWEEP_MS) % SWEEP_MS;
    const double phase = double(into) / double(SWEEP_MS);
    // The first 55 percent of each round, 1540 ms, is a pause. The sweep fills the remaining 1260
    // ms, so at 2170 ms it is at 0.5.
    if (phase < SWEEP_WAIT) return -1;
    return (phase - SWEEP_WAIT) / (1.0 - SWEEP_WAIT);
}

// A cosine wave without jumps at the wrap: 0 at the start, 0.5 after 500 ms, 1 after 1000 ms, then
// back down.
double RaritySheen::breath_at(int64_t now_msec) {
    const int64_t into = ((now_msec % BREATH_MS) + BREATH_MS) % BREATH_MS;
    return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(into) / double(BREATH_MS));
}

std::vector<RaritySheen::Slice> RaritySheen::sweep(const RectF& slot, double progress) {
    std::vector<Slice> out;
    const double width = SWEEP_WIDTH * slot.w;
    const double lean = std::tan(SWEEP_SKEW_DEGREES * std::numbers::pi / 180.0) * slot.h;
    // Along the bottom edge the band's middle starts one width left of the slot and ends one width
    // right of it: from -10.2 to 44.2 for a slot 34 wide at x 0.
    const double middle = slot.x - width + progress * (slot.w + 2 * width);
    const double slice = width / SWEEP_SLICES;
    const float top = slot.y, bottom = slot.y + slot.h;
    for (int i = 0; i < SWEEP_SLICES; ++i) {
        const float x0 = float(middle - width / 2 + i * slice), x1 = float(x0 + slice);
        std::vector<Vec2> poly = {{x0, bottom}, {x1, bottom}, {float(x1 + lean), top},
                                  {float(x0 + lean), top}};
        // Only the sides need clipping, as each slice already spans exactly the slot's height.
        // Slices wholly outside come back empty and are skipped.
        poly = clip(poly, 0, slot.x, true);
        if (!poly.empty()) poly = clip(poly, 0, slot.x + slot.w, false);
        if (poly.size() < 3) continue;
        // Brightest in the middle and fading to both sides: the five slices get shares of 0.2,
        // 0.6, 1, 0.6 and 0.2.
        const double share = 1.0 - std::abs((i + 0.5) / SWEEP_SLICES - 0.5) * 2;
        out.push_back({std::move(poly), SWEEP_ALPHA * share});
    }
    return out;
}

std::vector<RaritySheen::Ring> RaritySheen::breath(const RectF& slot, double strength) {
    // The number of rings grows with the strength: a slot 34 wide has 6 at full strength, with
    // alpha falling from 0.6 to 0.1. At strength 0 one ring remains, with alpha 0.
    const int reach = std::max(1, int(std::lround(BREATH_REACH * slot.w * strength)));
    std::vector<Ring> out;
    for (int r = 1; r <= reach; ++r) {
        // The half pixel centres each 1 px line on its own pixel row outside the slot.
        const float grow = float(r) - 0.5f;
        out.push_back({{slot.x - grow, slot.y - grow, slot.w + 2 * grow, slot.h + 2 * grow},
                       BREATH_ALPHA * strength * (1.0 - double(r - 1) / reach)});
    }
    return out;
}

// Adds to the item without clearing it, so the caller has to clear it between frames.
void RaritySheen::draw(engine::CanvasItem& item, int64_t now_msec) const {
    const double progress = sweep_at(now_msec), strength = breath_at(now_msec);
    for (const Slot& slot : _slots) {
        if (slot.rarity == Rarity::LEGENDARY)
            for (const Ring& ring : breath(slot.rect, strength)) {
                const RectF& r = ring.rect;
                const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h},
                                         {r.x, r.y + r.h}};
                item.polyline(corners, with_alpha(slot.colour, ring.alpha), 1.0f, true);
            }
        // Skips only the sweep; a legendary slot has already drawn its breath by now, during the
        // pause too.
        if (progress < 0) continue;
        for (const Slice& slice : sweep(slot.rect, progress)) {
            const Color white = with_alpha({255, 255, 255, 255}, slice.alpha);
            item.polygon(slice.points, std::span<const Color>(&white, 1));
        }
    }
}
