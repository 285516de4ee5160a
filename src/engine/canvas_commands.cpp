/*
 * Turns shapes into a flat list of triangle corners in _local, while _runs records how many
 * consecutive corners share a texture and filter. The shape commands all end in add_vertices,
 * directly or through add_triangle and texture_rect, so the vertex limit, run merging and change
 * notice live in one place. Strokes from arc and rounded_box are built as point lists and handed
 * to polyline, and text becomes one texture_rect per glyph. Commands append in call order until
 * clear() empties both lists.
 */
#include "engine/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/canvas_limits.h"
#include "engine/canvas_text.h"

// What a canvas item draws: the commands that turn rectangles, textured regions, polygons,
// polylines, arcs and text into the item's own triangles, each checking its input so that bad
// geometry draws nothing.

namespace engine {

namespace {

using canvas_limits::MAX_COORD;

constexpr float PI = 3.14159265358979323846f;
constexpr size_t MAX_POLYGON_POINTS = 4096;  // ear clipping is quadratic
constexpr size_t MAX_POLYLINE_POINTS = 1u << 16;
constexpr int MAX_ARC_SEGMENTS = 512;

// The magnitude limit is strict and applies to either sign. Finite input alone would not do, since
// huge values could still overflow in the products taken later.
bool finite_point(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < MAX_COORD &&
           std::fabs(p.y) < MAX_COORD;
}

// Width and height are held to the same limit as the position, so a far edge such as x + w stays
// finite but can lie beyond MAX_COORD itself.
bool finite_rect(const RectF& r) {
    return finite_point({r.x, r.y}) && finite_point({r.w, r.h}) && !r.empty();
}

}  // namespace

// --- items: commands ---------------------------------------------------------------------

void CanvasItem::clear() {
    // An item that is already empty returns early, so clearing it again does not report a change.
    if (_local.empty() && _runs.empty()) return;
    _local.clear();
    _runs.clear();
    changed_commands();
}

// Appends n corners and grows the last run, or opens a new one when texture or filter differs. The
// run counts must add up to _local.size(), so both are updated together. A batch that would pass
// MAX_VERTICES is dropped whole, which never leaves part of a triangle behind. The corners are
// copied, so the caller may reuse its buffer at once.
void CanvasItem::add_vertices(const Texture* texture, TextureFilter filter, const Vertex2D* v,
                              size_t n) {
    if (n == 0 || _local.size() + n > MAX_VERTICES) return;
    // The filter means nothing without a texture, so it is forced to one value; otherwise plain
    // shapes could split into needless runs.
    if (!texture) filter = TextureFilter::NEAREST;
    if (_runs.empty() || _runs.back().texture != texture || _runs.back().filter != filter)
        _runs.push_back(Run{texture, filter, 0});
    _runs.back().count += uint32_t(n);
    _local.insert(_local.end(), v, v + n);
    changed_commands();
}

void CanvasItem::add_triangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc) {
    Vertex2D v[3] = {{a.x, a.y, 0, 0, ca}, {b.x, b.y, 0, 0, cb}, {c.x, c.y, 0, 0, cc}};
    add_vertices(nullptr, TextureFilter::NEAREST, v, 3);
}

void CanvasItem::rect(const RectF& r, Color color) {
    if (!finite_rect(r)) return;
    float x1 = r.x + r.w, y1 = r.y + r.h;
    Vertex2D v[6] = {{r.x, r.y, 0, 0, color}, {x1, r.y, 0, 0, color}, {x1, y1, 0, 0, color},
                     {r.x, r.y, 0, 0, color}, {x1, y1, 0, 0, color},  {r.x, y1, 0, 0, color}};
    add_vertices(nullptr, TextureFilter::NEAREST, v, 6);
}

void CanvasItem::texture_rect(const Texture& texture, const RectF& dst, const RectF& src,
                              Color modulate, TextureFilter filter, bool transpose) {
    if (!finite_rect(dst) || !finite_rect(src)) return;
    // The lower bound of 1 avoids dividing by zero for a texture without size. Source texels
    // become fractions of the texture: x 16 and width 16 in a 64 wide texture give u from 0.25 to
    // 0.5.
    float tw = float(std::max(texture.width(), 1)), th = float(std::max(texture.height(), 1));
    float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.w) / tw, v1 = (src.y + src.h) / th;
    float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    // Corners top left, top right, bottom right, bottom left.
    float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // Only the two corners off the main diagonal trade coordinates; top left and bottom right keep
    // theirs.
    if (transpose) {  // (u, v) lands at (v, u): top right shows the region's bottom left
        uv[1][0] = u0, uv[1][1] = v1;
        uv[3][0] = u1, uv[3][1] = v0;
    }
    Vertex2D c[4] = {{x0, y0, uv[0][0], uv[0][1], modulate},
                     {x1, y0, uv[1][0], uv[1][1], modulate},
                     {x1, y1, uv[2][0], uv[2][1], modulate},
                     {x0, y1, uv[3][0], uv[3][1], modulate}};
    Vertex2D v[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
    add_vertices(&texture, filter, v, 6);
}

void CanvasItem::whole_texture(const Texture& texture, const RectF& dst, Color modulate,
                               TextureFilter filter) {
    texture_rect(texture, dst, RectF{0, 0, float(texture.width()), float(texture.height())},
                 modulate, filter, false);
}

// Copies indexed triangles out as plain corners, skipping any with an index out of range or a bad
// position and keeping the others. One or two leftover indices at the end are ignored: 7 indices
// give at most 2 triangles.
void CanvasItem::triangles(const Texture* texture, std::span<const Vertex2D> vertices,
                           std::span<const uint32_t> indices, TextureFilter filter) {
    // The kept corners gather in one buffer per thread, written in place (no allocation a call).
    static thread_local std::vector<Vertex2D> out;
    const size_t room = std::min(indices.size(), MAX_VERTICES);
    // The buffer only grows, so entries past kept may be left from an earlier call; that is why
    // kept, not out.size(), is passed on. The data pointer must be taken after this resize, which
    // can move the storage.
    if (out.size() < room) out.resize(room);
    Vertex2D* const put = out.data();
    size_t kept = 0;
    for (size_t i = 0; i + 2 < indices.size() && kept + 3 <= room; i += 3) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size())
            continue;
        const Vertex2D& a = vertices[indices[i]];
        const Vertex2D& b = vertices[indices[i + 1]];
        const Vertex2D& c = vertices[indices[i + 2]];
        if (!finite_point({a.x, a.y}) || !finite_point({b.x, b.y}) || !finite_point({c.x, c.y}))
            continue;
        put[kept] = a, put[kept + 1] = b, put[kept + 2] = c;
        kept += 3;
    }
    add_vertices(texture, filter, put, kept);
}

// Works for either winding and for concave outlines. One bad point rejects the whole polygon.
// Colours are per point only when there are at least as many as points; otherwise the first one
// fills everything.
void CanvasItem::polygon(std::span<const Vec2> points, std::span<const Color> colors) {
    size_t n = points.size();
    if (n < 3 || n > MAX_POLYGON_POINTS || colors.empty()) return;
    for (const Vec2& p : points)
        if (!finite_point(p)) return;
    auto color = [&](size_t i) { return colors.size() >= n ? colors[i] : colors[0]; };
    // Sums twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 2, so orient is 1;
    // listed backwards it gives -2 and orient -1. Multiplying by orient lets the tests below treat
    // both windings alike.
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 &a = points[i], &b = points[(i + 1) % n];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    float orient = area >= 0 ? 1.0f : -1.0f;
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Holds original point numbers rather than points, so colours still match after corners are
    // removed.
    std::vector<size_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = i;
    // Ear clipping; when no ear is found (self-crossing input) the rest is fanned.
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        size_t m = idx.size();
        for (size_t i = 0; i < m; ++i) {
            size_t ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
            Vec2 a = points[ia], b = points[ib], c = points[ic];
            // A reflex or flat corner cannot be an ear.
            if (cross(a, b, c) * orient <= 0) continue;
            bool inside = false;
            for (size_t j = 0; j < m && !inside; ++j) {
                size_t k = idx[j];
                if (k == ia || k == ib || k == ic) continue;
                Vec2 p = points[k];
                // Points on an edge count as inside, so a corner touched by another point is not
                // clipped.
                inside = cross(a, b, p) * orient >= 0 && cross(b, c, p) * orient >= 0 &&
                         cross(c, a, p) * orient >= 0;
            }
            if (inside) continue;
            add_triangle(a, b, c, color(ia), color(ib), color(ic));
            // Removal shifts the later positions and changes the neighbours, so the scan stops
            // here and starts afresh with a new m.
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    // Also emits the last triangle of a normal polygon, when three corners remain.
    for (size_t i = 1; i + 1 < idx.size(); ++i)
        add_triangle(points[idx[0]], points[idx[i]], points[idx[i + 1]], color(idx[0]),
                     color(idx[i]), color(idx[i + 1]));
}

// Draws each segment as two triangles whose ends are shared with the neighbouring segments, so
// joints have no gaps. The negated width test also rejects NaN.
void CanvasItem::polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
    if (!(width > 0) || width > MAX_COORD || points.size() > MAX_POLYLINE_POINTS) return;
    std::vector<Vec2> pts;
    for (const Vec2& p : points) {
        if (!finite_point(p)) return;
        // Repeated neighbours are dropped because a zero-length segment would make normal() divide
        // by zero. The closing check below does the same for a last point equal to the first.
        if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
    }
    if (closed && pts.size() > 2 && pts.front() == pts.back()) pts.pop_back();
    size_t n = pts.size();
    if (n < 2) return;
    size_t segs = closed && n > 2 ? n : n - 1;
    float hw = width / 2;
    auto normal = [&](size_t s) {
        Vec2 a = pts[s], b = pts[(s + 1) % n];
        float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        return Vec2{-dy / len, dx / len};
    };
    // Offset of each point: the miter of its two segments, limited to 4 half widths.
    std::vector<Vec2> off(n);
    for (size_t i = 0; i < n; ++i) {
        bool has_prev = closed ? n > 2 : i > 0;
        bool has_next = closed ? n > 2 : i + 1 < n;
        Vec2 np = has_prev ? normal((i + n - 1) % n) : normal(i);
        Vec2 nn = has_next ? normal(i % segs == i ? i : 0) : np;
        if (!has_next) nn = np;
        Vec2 m{np.x + nn.x, np.y + nn.y};
        float ml = std::hypot(m.x, m.y);
        // The line doubles straight back here, so the two normals cancel and their sum has no
        // usable direction; the next segment's normal stands in.
        if (ml < 1e-4f) {
            m = nn;
        } else {
            m = {m.x / ml, m.y / ml};
        }
        // d is the cosine between miter and normal, and dividing by it keeps the stroke at full
        // width round the bend. For a right angle and width 2, d is about 0.707 and the offset
        // about 1.414 long, which puts the outer corner at one unit from both segments.
        float d = m.x * nn.x + m.y * nn.y;
        float len = hw / std::max(d, 0.25f);
        off[i] = {m.x * len, m.y * len};
    }
    for (size_t s = 0; s < segs; ++s) {
        size_t i = s, j = (s + 1) % n;
        Vec2 a = pts[i], b = pts[j];
        Vec2 al{a.x + off[i].x, a.y + off[i].y}, ar{a.x - off[i].x, a.y - off[i].y};
        Vec2 bl{b.x + off[j].x, b.y + off[j].y}, br{b.x - off[j].x, b.y - off[j].y};
        add_triangle(al, bl, br, color, color, color);
        add_triangle(al, br, ar, color, color, color);
    }
}

// A positive width strokes the curve; otherwise the sector is filled as a fan from the centre. The
// sweep may be negative and is held to one full turn.
void CanvasItem::arc(Vec2 centre, float radius, float start, float end, Color color, float width,
                     int segments) {
    if (!finite_point(centre) || !(radius > 0) || radius > MAX_COORD || !std::isfinite(start) ||
        !std::isfinite(end))
        return;
    float sweep = std::clamp(end - start, -2 * PI, 2 * PI);
    // The automatic count grows with the square root of the radius: a full circle of radius 100
    // gives 6.283 * 10 * 1.5, rounded up to 95. The clamp after it keeps at least one segment, so
    // the division by segments is valid even for a zero sweep.
    if (segments <= 0) segments = int(std::ceil(std::fabs(sweep) * std::sqrt(radius) * 1.5f));
    segments = std::clamp(segments, 1, MAX_ARC_SEGMENTS);
    std::vector<Vec2> pts;
    for (int i = 0; i <= segments; ++i) {
        float a = start + sweep * float(i) / float(segments);
        pts.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    bool full = std::fabs(sweep) >= 2 * PI - 1e-4f;
    if (width > 0) {
        polyline(pts, color, width, full);
        return;
    }
    for (int i = 0; i < segments; ++i)
        add_triangle(centre, pts[i], pts[i + 1], color, color, color);
}

void CanvasItem::rounded_box(const RectF& r, float radius, Color fill, Color border,
                             float border_width) {
    if (!finite_rect(r)) return;
    radius = std::clamp(std::isfinite(radius) ? radius : 0.0f, 0.0f, std::min(r.w, r.h) / 2);
    // Builds the outline moved inwards by inset, starting at the top right corner and going round
    // through bottom right, bottom left and top left. The corner radius shrinks by the same inset
    // so the curves stay concentric. At radius 0 a corner is a single point; at 16 it takes 8
    // steps, hence 9 points.
    auto outline = [&](float inset) {
        std::vector<Vec2> pts;
        float rad = std::max(radius - inset, 0.0f);
        float x0 = r.x + inset, y0 = r.y + inset, x1 = r.x + r.w - inset, y1 = r.y + r.h - inset;
        int steps = rad > 0 ? std::clamp(int(std::ceil(std::sqrt(rad) * 2)), 2, 32) : 0;
        Vec2 corners[4] = {
            {x1 - rad, y0 + rad}, {x1 - rad, y1 - rad}, {x0 + rad, y1 - rad}, {x0 + rad, y0 + rad}};
        for (int c = 0; c < 4; ++c) {
            float a0 = -PI / 2 + float(c) * PI / 2;
            if (steps == 0) {
                pts.push_back(corners[c]);
                continue;
            }
            for (int i = 0; i <= steps; ++i) {
                float a = a0 + (PI / 2) * float(i) / float(steps);
                pts.push_back({corners[c].x + rad * std::cos(a), corners[c].y + rad * std::sin(a)});
            }
        }
        return pts;
    };
    if (fill.a > 0) {
        std::vector<Vec2> pts = outline(0);
        Vec2 mid{r.x + r.w / 2, r.y + r.h / 2};
        // The outline is convex, so a fan from the middle covers it without overlap.
        for (size_t i = 0; i < pts.size(); ++i)
            add_triangle(mid, pts[i], pts[(i + 1) % pts.size()], fill, fill, fill);
    }
    if (border_width > 0 && border.a > 0) {
        // The stroke is centred on its path, so insetting by half the width puts its outer edge on
        // the box: a border of 4 runs 2 inside and reaches 2 either way. The limit keeps the inset
        // to a quarter of the shorter side, so the path cannot turn inside out.
        border_width = std::min(border_width, std::min(r.w, r.h) / 2);
        polyline(outline(border_width / 2), border, border_width, true);
    }
}

void CanvasItem::text(Font& font, const ShapedText& text, float x, float baseline,
                      const CanvasInk& ink) {
    if (!std::isfinite(x) || !std::isfinite(baseline)) return;
    CanvasGlyphAtlas& atlas = canvas().glyphs();
    // Draws the whole text once. Each pass restarts the pen at x, so outline and fill advance
    // alike.
    auto stamp = [&](int outline, Color color) {
        float pen = x;
        for (const ShapedGlyph& g : text.glyphs) {
            const CanvasGlyphAtlas::Placed& p = atlas.glyph(font, g.glyph, text.style, outline);
            // A glyph without a page draws nothing but still moves the pen below.
            if (p.page) {
                // Only the drawn position is rounded; the pen keeps its fraction, so rounding
                // errors do not build up along the line. With the target the same size as the
                // source, each texel covers one unit of the item's space.
                float gx = float(std::lround(pen + g.x_offset) + p.left);
                float gy = float(std::lround(baseline + g.y_offset) + p.top);
                RectF src{float(p.texels.x), float(p.texels.y), float(p.texels.w),
                          float(p.texels.h)};
                texture_rect(*p.page, RectF{gx, gy, src.w, src.h}, src, color,
                             TextureFilter::NEAREST, false);
            }
            pen += g.x_advance + (g.is_space ? ink.extra_per_space : 0);
        }
    };
    // The outline pass goes first so that the fill is added after it and lies on top.
    if (ink.outline_px > 0)
        stamp(std::clamp(ink.outline_px, 0, Font::MAX_OUTLINE_PX), ink.outline_color);
    stamp(0, ink.color);
}

}  // namespace engine
