#include "engine/canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "engine/canvas_text.h"
#include "engine/render_target.h"

// Sections: value types · materials · items: tree and state · items: commands · trees · canvas

namespace engine {

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr size_t MAX_POLYGON_POINTS = 4096;  // ear clipping is quadratic
constexpr size_t MAX_POLYLINE_POINTS = 1u << 16;
constexpr int MAX_ARC_SEGMENTS = 512;
constexpr float MAX_COORD = 1e7f;  // geometry past this is treated as bad input

bool finite_point(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < MAX_COORD &&
           std::fabs(p.y) < MAX_COORD;
}

bool finite_rect(const RectF& r) {
    return finite_point({r.x, r.y}) && finite_point({r.w, r.h}) && !r.empty();
}

uint8_t mul8(uint8_t a, float f) {
    float v = float(a) * f;
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

Rect bounds_of(const Transform2D& t, const RectF& r) {
    Vec2 p[4] = {t.apply({r.x, r.y}), t.apply({r.x + r.w, r.y}), t.apply({r.x, r.y + r.h}),
                 t.apply({r.x + r.w, r.y + r.h})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    x0 = std::clamp(x0, -MAX_COORD, MAX_COORD), x1 = std::clamp(x1, -MAX_COORD, MAX_COORD);
    y0 = std::clamp(y0, -MAX_COORD, MAX_COORD), y1 = std::clamp(y1, -MAX_COORD, MAX_COORD);
    int ix = int(std::lround(x0)), iy = int(std::lround(y0));
    return Rect{ix, iy, int(std::lround(x1)) - ix, int(std::lround(y1)) - iy};
}

}  // namespace

// --- value types -------------------------------------------------------------------------

Transform2D Transform2D::rotation(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

Transform2D Transform2D::operator*(const Transform2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

// --- materials ---------------------------------------------------------------------------

uint64_t Shader::next_serial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

Material::Param& Material::slot(std::string_view name) {
    for (Param& p : _params)
        if (p.name == name) return p;
    _version++;  // a new parameter
    _params.push_back(Param{std::string(name)});
    return _params.back();
}

const Material::Param* Material::find(std::string_view name) const {
    for (const Param& p : _params)
        if (p.name == name) return &p;
    return nullptr;
}

void Material::set(std::string_view name, Vec2 v) {
    float f[2] = {v.x, v.y};
    set_floats(name, f, 2);
}

void Material::set(std::string_view name, float x, float y, float z) {
    float f[3] = {x, y, z};
    set_floats(name, f, 3);
}

void Material::set(std::string_view name, float x, float y, float z, float w) {
    float f[4] = {x, y, z, w};
    set_floats(name, f, 4);
}

void Material::set(std::string_view name, Color c) {
    set(name, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void Material::set(std::string_view name, Texture& texture, TextureFilter f) {
    Param& p = slot(name);
    if (p.kind == Kind::TEXTURE && p.texture == &texture && p.filter == f) return;
    _version++;
    p.kind = Kind::TEXTURE;
    p.texture = &texture;
    p.filter = f;
}

void Material::set_floats(std::string_view name, std::span<const float> values, int components) {
    components = std::clamp(components, 1, 4);
    size_t n = std::min(values.size() / size_t(components), MAX_ARRAY);
    Param& p = slot(name);
    const auto end = values.begin() + long(n * size_t(components));
    if (p.kind == Kind::FLOAT && p.components == components &&
        std::equal(values.begin(), end, p.floats.begin(), p.floats.end()))
        return;  // the same value keeps the version, so nothing is drawn again for it
    _version++;
    p.kind = Kind::FLOAT;
    p.components = components;
    p.floats.assign(values.begin(), end);
}

void Material::set_ints(std::string_view name, std::span<const int32_t> values, int components) {
    components = std::clamp(components, 1, 4);
    size_t n = std::min(values.size() / size_t(components), MAX_ARRAY);
    Param& p = slot(name);
    const auto end = values.begin() + long(n * size_t(components));
    if (p.kind == Kind::INT && p.components == components &&
        std::equal(values.begin(), end, p.ints.begin(), p.ints.end()))
        return;
    _version++;
    p.kind = Kind::INT;
    p.components = components;
    p.ints.assign(values.begin(), end);
}

// --- items: tree and state ---------------------------------------------------------------

CanvasItem::CanvasItem(Key, CanvasTree* tree, CanvasItem* parent, int32_t draw_index,
                       uint64_t order)
    : _tree(tree), _parent(parent), _draw_index(draw_index), _order(order) {
}

CanvasItem::~CanvasItem() {
    _children.clear();  // they unlist from trees that this item may own
    if (_group) _group->unlist(*this);
    _group.reset();
    _tree->unlist(*this);
    _tree->_structure_dirty = true;
}

Canvas& CanvasItem::canvas() const {
    return _tree->canvas();
}

CanvasTree* CanvasItem::content_tree() const {
    return _group ? _group.get() : _tree;
}

CanvasItem& CanvasItem::add_child(int32_t draw_index) {
    CanvasTree* tree = content_tree();
    auto child =
        std::make_unique<CanvasItem>(Key{}, tree, this, draw_index, tree->canvas()._next_order++);
    CanvasItem& ref = *child;
    place_child(std::move(child));
    tree->_structure_dirty = true;
    return ref;
}

void CanvasItem::remove_child(CanvasItem& child) {
    std::erase_if(_children,
                  [&](const std::unique_ptr<CanvasItem>& c) { return c.get() == &child; });
}

void CanvasItem::remove_children() {
    _children.clear();
}

// Children stay ordered by draw index, then by when they were made; a child goes in at its place
// in that order, so building many items costs no sorting.
void CanvasItem::place_child(std::unique_ptr<CanvasItem> child) {
    const auto before = [](const std::unique_ptr<CanvasItem>& l, const CanvasItem* r) {
        if (l->_draw_index != r->_draw_index) return l->_draw_index < r->_draw_index;
        return l->_order < r->_order;
    };
    const auto at = std::lower_bound(_children.begin(), _children.end(), child.get(), before);
    _children.insert(at, std::move(child));
}

void CanvasItem::reorder_child(CanvasItem& child) {
    const auto at =
        std::find_if(_children.begin(), _children.end(),
                     [&](const std::unique_ptr<CanvasItem>& c) { return c.get() == &child; });
    if (at == _children.end()) return;
    std::unique_ptr<CanvasItem> kept = std::move(*at);
    _children.erase(at);
    place_child(std::move(kept));
}

void CanvasItem::changed_commands() {
    _rebake = true;
    content_tree()->list_dirty(*this);
}

void CanvasItem::changed_state(bool colour_only) {
    _rebake = true;
    if (!colour_only || !_group) _rebake_children = true;
    _tree->list_dirty(*this);
    if (_group && !colour_only) _group->_rebake_all = true;
}

void CanvasItem::changed_structure() {
    _rebake = true;
    _rebake_children = true;
    _tree->_structure_dirty = true;
    if (_group) _group->_structure_dirty = true;
}

void CanvasItem::set_draw_index(int32_t index) {
    if (index == _draw_index) return;
    _draw_index = index;
    if (_parent) _parent->reorder_child(*this);
    _tree->_structure_dirty = true;
}

void CanvasItem::set_visible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    _tree->_structure_dirty = true;
    _rebake = true;
}

void CanvasItem::set_opacity(float opacity) {
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    if (opacity == _opacity) return;
    _opacity = opacity;
    changed_state(true);
}

void CanvasItem::set_modulate(Color color) {
    if (color == _modulate) return;
    _modulate = color;
    changed_state(true);
}

void CanvasItem::set_transform(const Transform2D& t) {
    if (t == _transform) return;
    _transform = t;
    changed_state(false);
}

void CanvasItem::set_clip(const RectF& rect) {
    if (_clipped && rect == _clip) return;
    _clipped = true;
    _clip = rect;
    changed_structure();
}

void CanvasItem::clear_clip() {
    if (!_clipped) return;
    _clipped = false;
    changed_structure();
}

void CanvasItem::set_blend(BlendMode mode) {
    if (mode == _blend) return;
    _blend = mode;
    changed_structure();
}

void CanvasItem::set_material(Material* material) {
    if (material == _material) return;
    _material = material;
    changed_structure();
}

void CanvasItem::set_group(bool on, const GroupOptions& options) {
    _group_options = options;
    if (on == bool(_group)) {
        _tree->_structure_dirty = true;
        return;
    }
    // The children move between trees: every item below changes its home.
    std::unique_ptr<CanvasTree> old = std::move(_group);
    if (on) _group = std::make_unique<CanvasTree>(_tree->canvas(), this);
    CanvasTree* home = content_tree();
    std::vector<CanvasItem*> stack;
    for (auto& c : _children) stack.push_back(c.get());
    while (!stack.empty()) {
        CanvasItem* item = stack.back();
        stack.pop_back();
        if (item->_tree != home) {
            item->_tree->unlist(*item);
            item->_tree = home;
        }
        item->_rebake = true;
        if (!item->_group)
            for (auto& c : item->_children) stack.push_back(c.get());
    }
    if (old) old->unlist(*this);
    _tree->_structure_dirty = true;
    _rebake = true;
}

void CanvasItem::touch() {
    CanvasTree* tree = content_tree();
    tree->_needs_draw = true;
    for (CanvasItem* p = _parent; p; p = p->_parent)
        if (p->_group) p->_group->_needs_draw = true;
}

void CanvasItem::content_state(float color[4], bool& clipped, Rect& clip) const {
    if (_group) {
        color[0] = color[1] = color[2] = color[3] = 1;
        clipped = _clipped;
        if (_clipped) clip = bounds_of(_world, _clip);
        return;
    }
    for (int i = 0; i < 4; ++i) color[i] = _world_color[i];
    clipped = _world_clipped;
    clip = _world_clip;
}

// --- items: commands ---------------------------------------------------------------------

void CanvasItem::clear() {
    if (_local.empty() && _runs.empty()) return;
    _local.clear();
    _runs.clear();
    changed_commands();
}

void CanvasItem::add_vertices(const Texture* texture, TextureFilter filter, const Vertex2D* v,
                              size_t n) {
    if (n == 0 || _local.size() + n > MAX_VERTICES) return;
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
    float tw = float(std::max(texture.width(), 1)), th = float(std::max(texture.height(), 1));
    float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.w) / tw, v1 = (src.y + src.h) / th;
    float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    // Corners top left, top right, bottom right, bottom left.
    float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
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

void CanvasItem::triangles(const Texture* texture, std::span<const Vertex2D> vertices,
                           std::span<const uint32_t> indices, TextureFilter filter) {
    // The kept corners gather in one buffer per thread, written in place (no allocation a call).
    static thread_local std::vector<Vertex2D> out;
    const size_t room = std::min(indices.size(), MAX_VERTICES);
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

void CanvasItem::polygon(std::span<const Vec2> points, std::span<const Color> colors) {
    size_t n = points.size();
    if (n < 3 || n > MAX_POLYGON_POINTS || colors.empty()) return;
    for (const Vec2& p : points)
        if (!finite_point(p)) return;
    auto color = [&](size_t i) { return colors.size() >= n ? colors[i] : colors[0]; };
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 &a = points[i], &b = points[(i + 1) % n];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    float orient = area >= 0 ? 1.0f : -1.0f;
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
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
            if (cross(a, b, c) * orient <= 0) continue;
            bool inside = false;
            for (size_t j = 0; j < m && !inside; ++j) {
                size_t k = idx[j];
                if (k == ia || k == ib || k == ic) continue;
                Vec2 p = points[k];
                inside = cross(a, b, p) * orient >= 0 && cross(b, c, p) * orient >= 0 &&
                         cross(c, a, p) * orient >= 0;
            }
            if (inside) continue;
            add_triangle(a, b, c, color(ia), color(ib), color(ic));
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    for (size_t i = 1; i + 1 < idx.size(); ++i)
        add_triangle(points[idx[0]], points[idx[i]], points[idx[i + 1]], color(idx[0]),
                     color(idx[i]), color(idx[i + 1]));
}

void CanvasItem::polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
    if (!(width > 0) || width > MAX_COORD || points.size() > MAX_POLYLINE_POINTS) return;
    std::vector<Vec2> pts;
    for (const Vec2& p : points) {
        if (!finite_point(p)) return;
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
        if (ml < 1e-4f) {
            m = nn;
        } else {
            m = {m.x / ml, m.y / ml};
        }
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

void CanvasItem::arc(Vec2 centre, float radius, float start, float end, Color color, float width,
                     int segments) {
    if (!finite_point(centre) || !(radius > 0) || radius > MAX_COORD || !std::isfinite(start) ||
        !std::isfinite(end))
        return;
    float sweep = std::clamp(end - start, -2 * PI, 2 * PI);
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
        for (size_t i = 0; i < pts.size(); ++i)
            add_triangle(mid, pts[i], pts[(i + 1) % pts.size()], fill, fill, fill);
    }
    if (border_width > 0 && border.a > 0) {
        border_width = std::min(border_width, std::min(r.w, r.h) / 2);
        polyline(outline(border_width / 2), border, border_width, true);
    }
}

void CanvasItem::text(Font& font, const ShapedText& text, float x, float baseline,
                      const CanvasInk& ink) {
    if (!std::isfinite(x) || !std::isfinite(baseline)) return;
    CanvasGlyphAtlas& atlas = canvas().glyphs();
    auto stamp = [&](int outline, Color color) {
        float pen = x;
        for (const ShapedGlyph& g : text.glyphs) {
            const CanvasGlyphAtlas::Placed& p = atlas.glyph(font, g.glyph, text.style, outline);
            if (p.page) {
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
    if (ink.outline_px > 0)
        stamp(std::clamp(ink.outline_px, 0, Font::MAX_OUTLINE_PX), ink.outline_color);
    stamp(0, ink.color);
}

// --- trees -------------------------------------------------------------------------------

CanvasTree::CanvasTree(Canvas& canvas, CanvasItem* root_or_null) : _canvas(canvas) {
    if (root_or_null) {
        _root = root_or_null;
    } else {
        _owned_root = std::make_unique<CanvasItem>(CanvasItem::Key{}, this, nullptr, 0, 0);
        _root = _owned_root.get();
    }
}

CanvasTree::~CanvasTree() {
    _owned_root.reset();
}

void CanvasTree::list_dirty(CanvasItem& item) {
    _needs_draw = true;
    if (item._dirty_listed) return;
    item._dirty_listed = true;
    _dirty.push_back(&item);
}

void CanvasTree::unlist(CanvasItem& item) {
    if (!item._dirty_listed) return;
    item._dirty_listed = false;
    std::erase(_dirty, &item);
}

void CanvasTree::flatten(CanvasItem& item, bool is_root) {
    if (!item._visible) return;
    if (item._group && !is_root) {
        _entries.push_back(Entry{&item, true});
        return;
    }
    _entries.push_back(Entry{&item, false});
    for (auto& c : item._children) flatten(*c, false);
}

void CanvasTree::bake(CanvasItem& item, bool recurse) {
    _canvas.stats().items_rebuilt++;
    float pc[4] = {1, 1, 1, 1};
    bool pclipped = false;
    Rect pclip;
    Transform2D parent_world;
    if (item._parent) {
        parent_world = item._parent->_world;
        item._parent->content_state(pc, pclipped, pclip);
    }
    item._world = parent_world * item._transform;
    float own[4] = {item._modulate.r / 255.0f, item._modulate.g / 255.0f, item._modulate.b / 255.0f,
                    item._modulate.a / 255.0f * item._opacity};
    for (int i = 0; i < 4; ++i) item._world_color[i] = pc[i] * own[i];
    bool was_clipped = item._world_clipped;
    Rect was_clip = item._world_clip;
    item._world_clipped = pclipped;
    item._world_clip = pclip;
    if (item._clipped && !item._group) {
        Rect mine = bounds_of(item._world, item._clip);
        item._world_clip = pclipped ? mine.intersected(pclip) : mine;
        item._world_clipped = true;
    }
    if (was_clipped != item._world_clipped || !(was_clip == item._world_clip))
        _structure_dirty = true;

    bool as_layer = item._group && item._tree == this;
    if (as_layer) {
        bake_layer_quad(item);
    } else {
        item._rebake = false;
        float color[4];
        bool clipped;
        Rect clip;
        item.content_state(color, clipped, clip);
        const Transform2D& t = item._world;
        size_t old_size = item._baked.size();
        item._baked.resize(item._local.size());
        for (size_t i = 0; i < item._local.size(); ++i) {
            const Vertex2D& v = item._local[i];
            Vertex2D& o = item._baked[i];
            o.x = t.a * v.x + t.c * v.y + t.tx;
            o.y = t.b * v.x + t.d * v.y + t.ty;
            o.u = v.u;
            o.v = v.v;
            o.color = {mul8(v.color.r, color[0]), mul8(v.color.g, color[1]),
                       mul8(v.color.b, color[2]), mul8(v.color.a, color[3])};
        }
        if (old_size != item._baked.size() || !(item._baked_runs == item._runs)) {
            item._baked_runs = item._runs;
            _structure_dirty = true;
        }
    }

    if (!recurse) return;
    item._rebake_children = false;
    for (auto& c : item._children) {
        CanvasItem& child = *c;
        if (child._tree != this) {  // inside a group's layer
            child._tree->_rebake_all = true;
            continue;
        }
        bake(child, true);
    }
}

void CanvasTree::bake_layer_quad(CanvasItem& group) {
    CanvasTree& layer = *group._group;
    Rect r = layer._layer_rect;
    float x0 = float(r.x), y0 = float(r.y), x1 = float(r.right()), y1 = float(r.bottom());
    Color c = {mul8(255, group._world_color[0]), mul8(255, group._world_color[1]),
               mul8(255, group._world_color[2]), mul8(255, group._world_color[3])};
    Vertex2D q[4] = {{x0, y0, 0, 0, c}, {x1, y0, 1, 0, c}, {x1, y1, 1, 1, c}, {x0, y1, 0, 1, c}};
    layer._quad = {q[0], q[1], q[2], q[0], q[2], q[3]};
}

void CanvasTree::rebuild() {
    _canvas.stats().trees_rebuilt++;
    _serial++;
    _entries.clear();
    flatten(*_root, true);
    for (size_t i = 0; i < _entries.size(); ++i) {
        CanvasItem& item = *_entries[i].item;
        bool moved = &item != _root && item._parent && item._parent->_rebake_children;
        if (moved) item._rebake_children = true;  // the move reaches every level below
        if (_rebake_all || _entries[i].layer || item._rebake || moved) bake(item, false);
    }
    for (Entry& e : _entries) e.item->_rebake_children = false;
    for (CanvasItem* d : _dirty) {
        d->_dirty_listed = false;
        // Listed children of hidden items stay due for when they show again.
    }
    _dirty.clear();
    _structure_dirty = false;
    _rebake_all = false;

    size_t total = 0;
    for (Entry& e : _entries) total += e.layer ? 6 : e.item->_baked.size();
    _vertices.clear();
    _vertices.reserve(total);
    _batches.clear();
    _sampled.clear();
    _live = false;
    for (Entry& e : _entries) {
        CanvasItem& item = *e.item;
        float color[4];
        bool clipped = item._world_clipped;
        Rect clip = item._world_clip;
        Material* material = item._material;
        std::vector<CanvasItem::Run> layer_run;
        const std::vector<CanvasItem::Run>* runs = &item._baked_runs;
        uint32_t first = uint32_t(_vertices.size());
        if (e.layer) {
            CanvasTree& layer = *item._group;
            layer._quad_offset = first;
            layer._quad_serial = _serial;
            _vertices.insert(_vertices.end(), layer._quad.begin(), layer._quad.end());
            material = item._group_options.material;
            layer_run.push_back(CanvasItem::Run{nullptr, TextureFilter::NEAREST, 6});
            runs = &layer_run;
        } else {
            item._offset = first;
            item._entry_serial = _serial;
            _vertices.insert(_vertices.end(), item._baked.begin(), item._baked.end());
            item.content_state(color, clipped, clip);
        }
        if (material) _live = true;
        for (const CanvasItem::Run& run : *runs) {
            Batch b;
            b.first = first;
            b.count = run.count;
            b.texture = run.texture;
            b.filter = run.filter;
            b.blend = item._blend;
            b.material = material;
            b.clipped = clipped;
            b.clip = clip;
            b.layer = e.layer ? item._group.get() : nullptr;
            first += run.count;
            if (b.texture && b.texture->target()) {
                _live = true;
                if (std::find(_sampled.begin(), _sampled.end(), b.texture->target()) ==
                    _sampled.end())
                    _sampled.push_back(b.texture->target());
            }
            if (!_batches.empty()) {
                Batch& last = _batches.back();
                if (!last.layer && !b.layer && last.first + last.count == b.first &&
                    last.texture == b.texture && last.filter == b.filter && last.blend == b.blend &&
                    last.material == b.material && last.clipped == b.clipped &&
                    (!b.clipped || last.clip == b.clip)) {
                    last.count += b.count;
                    continue;
                }
            }
            _batches.push_back(b);
        }
    }
    _rebuilt = true;
    _changed_first = 0;
    _changed_end = uint32_t(_vertices.size());
    _ranges.assign(1, {0, _changed_end});
    _layer_entries.clear();
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].layer) _layer_entries.push_back(i);
}

void CanvasTree::note_changed(uint32_t first, uint32_t end) {
    if (first >= end) return;
    if (!_ranges.empty() && _ranges.back().second == first) {
        _ranges.back().second = end;
    } else if (_ranges.size() < MAX_CHANGED_RANGES) {
        _ranges.emplace_back(first, end);
    }
    if (_changed_first == _changed_end) {
        _changed_first = first, _changed_end = end;
    } else {
        _changed_first = std::min(_changed_first, first);
        _changed_end = std::max(_changed_end, end);
    }
}

void CanvasTree::write_slice(CanvasItem& item, bool recursive) {
    if (item._group && item._tree == this) {  // a layer quad here
        CanvasTree& layer = *item._group;
        if (layer._quad_serial == _serial && layer._quad_offset + 6 <= _vertices.size()) {
            std::copy(layer._quad.begin(), layer._quad.end(),
                      _vertices.begin() + layer._quad_offset);
            note_changed(layer._quad_offset, layer._quad_offset + 6);
        }
        return;
    }
    if (item._entry_serial == _serial && item._offset + item._baked.size() <= _vertices.size()) {
        std::copy(item._baked.begin(), item._baked.end(), _vertices.begin() + item._offset);
        note_changed(item._offset, item._offset + uint32_t(item._baked.size()));
    }
    if (!recursive) return;
    for (auto& c : item._children)
        if (c->_tree == this) write_slice(*c, true);
}

bool CanvasTree::prepare() {
    _rebuilt = false;
    _changed_first = _changed_end = 0;
    _ranges.clear();
    bool changed = false;
    if (!_structure_dirty && !_rebake_all && !_dirty.empty()) {
        std::vector<CanvasItem*> dirty;
        dirty.swap(_dirty);
        for (CanvasItem* d : dirty) d->_dirty_listed = false;
        std::vector<std::pair<CanvasItem*, bool>> baked;
        for (CanvasItem* d : dirty) {
            bool layer_here = d->_group && d->_tree == this;
            if (!d->_rebake && !d->_rebake_children && !layer_here) continue;
            bool recursive = d->_rebake_children;
            bake(*d, recursive);
            baked.emplace_back(d, recursive);
        }
        // Same sizes and runs: the changed items' slices are written in place.
        if (!_structure_dirty && !_rebake_all)
            for (auto& [item, recursive] : baked) write_slice(*item, recursive);
        changed = true;
    }
    if (_structure_dirty || _rebake_all) {
        rebuild();
        changed = true;
    }
    // Layers: bring each group's own list up to date, then its quad here.
    for (size_t index : _layer_entries) {
        Entry& e = _entries[index];
        CanvasTree& layer = *e.item->_group;
        Rect before = layer._layer_rect;
        layer.prepare();
        // A layer with live inputs (materials, sampled targets) draws again with its tree; that
        // those changed is the renderer's to find (material versions, targets' drawings).
        if (layer._needs_draw) _needs_draw = true;
        if (!(before == layer._layer_rect)) {
            bake_layer_quad(*e.item);
            write_slice(*e.item, false);
            changed = true;
        }
    }
    if (changed && _root->_group.get() == this) {
        // A group's layer covers its vertices plus the margin, in whole pixels.
        float x0 = MAX_COORD, y0 = MAX_COORD, x1 = -MAX_COORD, y1 = -MAX_COORD;
        for (const Vertex2D& v : _vertices) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
        float m = std::clamp(_root->_group_options.margin, 0.0f, 1024.0f);
        Rect r;
        if (x0 <= x1 && y0 <= y1) {
            int ix = int(std::floor(x0 - m)), iy = int(std::floor(y0 - m));
            r = Rect{ix, iy, std::min(int(std::ceil(x1 + m)) - ix, Image::MAX_SIDE),
                     std::min(int(std::ceil(y1 + m)) - iy, Image::MAX_SIDE)};
        }
        _layer_rect = r;
    }
    if (changed) _needs_draw = true;
    return changed;
}

// --- canvas ------------------------------------------------------------------------------

Canvas::Canvas(int width, int height)
    : _width(std::max(width, 1)),
      _height(std::max(height, 1)),
      _glyphs(std::make_unique<CanvasGlyphAtlas>(_glyph_cache)),
      _tree(std::make_unique<CanvasTree>(*this, nullptr)) {
}

Canvas::~Canvas() {
    _tree.reset();
    for (RenderTarget* t : _targets) t->_canvas = nullptr;
}

void Canvas::set_size(int width, int height) {
    _width = std::clamp(width, 1, Image::MAX_SIDE);
    _height = std::clamp(height, 1, Image::MAX_SIDE);
    _tree->mark_for_draw();
}

void Canvas::prepare_all() {
    _stats = {};
    for (RenderTarget* t : _targets) t->tree().prepare();
    _tree->prepare();
}

}  // namespace engine
