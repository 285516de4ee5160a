/*
 * Keeps a tree of drawing items and turns it into one vertex list with batches per CanvasTree.
 * Setters on items only mark work: a changed item is listed as dirty, or its tree is flagged for a
 * rebuild. The prepare pass then bakes world positions and colours, patching vertices in place
 * when sizes, runs and clips held, and rebuilding the list otherwise. A group item owns a second
 * tree, its layer, which appears in the outer tree as a quad of two triangles. Along the way the
 * trees gather damage, the rectangles whose pixels may differ from the last drawing.
 */
#include "engine/canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/canvas_limits.h"
#include "engine/canvas_text.h"
#include "engine/render_target.h"

// The retained canvas: its value types, materials, the item tree with its state, the trees that
// flatten and bake items into batches, and the canvas that holds them. What an item draws (its
// commands) is in canvas_commands.cpp.
// Sections: value types · materials · items: tree and state · trees · canvas

namespace engine {

namespace {

using canvas_limits::MAX_COORD;

// Rounds to nearest and saturates: 200 by 0.5 gives 100, and 200 by 2 gives 255.
uint8_t mul8(uint8_t a, float f) {
    float v = float(a) * f;
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// Boxes the four transformed corners, so a rotated rectangle gets its enclosing upright box. The
// edges are rounded and the size taken from their difference, so rectangles that share an edge
// still share it in pixels: 0.4 to 10.6 becomes 0 to 11, a width of 11.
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

// Gives the parameter `values` as an array of `kind` held in `store`: whole groups of 1 to 4
// components, at most MAX_ARRAY of them. False when it held just that already: the same value
// keeps the material's version, so nothing is drawn again for it.
template <typename T>
bool assign_array(Material::Param& p, Material::Kind kind, std::vector<T> Material::Param::*store,
                  std::span<const T> values, int components) {
    // An incomplete last group is dropped: 7 values of 3 components make 2 groups, so 6 values are
    // kept.
    components = std::clamp(components, 1, 4);
    const size_t n = std::min(values.size() / size_t(components), Material::MAX_ARRAY);
    const auto end = values.begin() + long(n * size_t(components));
    std::vector<T>& held = p.*store;
    if (p.kind == kind && p.components == components &&
        std::equal(values.begin(), end, held.begin(), held.end()))
        return false;
    p.kind = kind;
    p.components = components;
    held.assign(values.begin(), end);
    return true;
}

// Tells apart what an item drew from what it draws now, so that an item drawn again the same
// damages nothing.
uint64_t hash_of_vertices(const std::vector<Vertex2D>& vertices,
                          const std::vector<CanvasItem::Run>& runs) {
    // The hash depends on order and works on the raw bits of the vertices. A texture counts by its
    // address, so new pixels in the same texture do not change the hash.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    };
    for (const Vertex2D& v : vertices) {
        uint32_t w[5];
        static_assert(sizeof(w) == sizeof(Vertex2D));
        std::memcpy(w, &v, sizeof(w));
        mix((uint64_t(w[0]) << 32) | w[1]);
        mix((uint64_t(w[2]) << 32) | w[3]);
        mix(w[4]);
    }
    for (const CanvasItem::Run& r : runs) {
        mix(reinterpret_cast<uintptr_t>(r.texture));
        mix((uint64_t(r.count) << 1) | uint64_t(r.filter == TextureFilter::LINEAR));
    }
    return h;
}

// What draws a triangle's px besides its vertices: its run's texture and filter, a triangle each.
std::vector<std::pair<const Texture*, TextureFilter>> run_of_triangles(
    const std::vector<CanvasItem::Run>& runs, size_t triangles) {
    std::vector<std::pair<const Texture*, TextureFilter>> out;
    out.reserve(triangles);
    for (const CanvasItem::Run& r : runs)
        for (uint32_t i = 0; i + 3 <= r.count && out.size() < triangles; i += 3)
            out.emplace_back(r.texture, r.filter);
    // Makes the list exactly as long as the triangles it is indexed by, even when the runs cover
    // fewer vertices than there are.
    out.resize(triangles, {nullptr, TextureFilter::NEAREST});
    return out;
}

// Where an item drawn again differs from what it drew: the triangles between those both begin
// with and those both end with, of each (the rest is drawn the same, in the same order).
std::pair<Rect, Rect> changed_triangles(const std::vector<Vertex2D>& was,
                                        const std::vector<CanvasItem::Run>& was_runs,
                                        const std::vector<Vertex2D>& now,
                                        const std::vector<CanvasItem::Run>& now_runs) {
    // For triangles A B C becoming A X C, head and tail are both 1, and the boxes of B and X come
    // back. For A C becoming A B C, the old range is empty and gives an empty rectangle, and the
    // new one gives the box of B.
    const size_t a = was.size() / 3, b = now.size() / 3;
    const auto ra = run_of_triangles(was_runs, a), rb = run_of_triangles(now_runs, b);
    const auto same = [&](size_t i, size_t j) {
        return ra[i] == rb[j] && std::memcmp(&was[3 * i], &now[3 * j], 3 * sizeof(Vertex2D)) == 0;
    };
    size_t head = 0;
    while (head < a && head < b && same(head, head)) head++;
    // The tail stops where the head ended, so no triangle is counted in both when one list is a
    // repeat or a prefix of the other.
    size_t tail = 0;
    while (tail < a - head && tail < b - head && same(a - 1 - tail, b - 1 - tail)) tail++;
    const auto bounds = [](const std::vector<Vertex2D>& v, size_t first, size_t end) {
        return first < end ? vertex_bounds({v.data() + 3 * first, 3 * (end - first)}) : Rect{};
    };
    return {bounds(was, head, a - tail), bounds(now, head, b - tail)};
}

}  // namespace

// --- value types -------------------------------------------------------------------------

Transform2D Transform2D::rotation(float radians) {
    // A quarter turn takes (1, 0) to (0, 1), which looks clockwise where y grows downwards.
    float c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// The product applies `o` first and then this transform. With a scale of 2 and a shift of 10 here,
// an `o` that shifts by 5 ends up shifting by 2 * 5 + 10 = 20, which is why a parent stands on the
// left when worlds are built.
Transform2D Transform2D::operator*(const Transform2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

// --- materials ---------------------------------------------------------------------------

uint64_t Shader::next_serial() {
    // Atomic, so shaders made on different threads still get different numbers. Counting starts at
    // 1.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Finds the parameter by name or adds it. The reference points into a vector, so it must not be
// kept across a call that may add another parameter.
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

// Keeps the texture's address, so the texture has to live as long as the material may be drawn
// with it. Setting the same texture and filter again leaves the version alone.
void Material::set(std::string_view name, Texture& texture, TextureFilter f) {
    Param& p = slot(name);
    if (p.kind == Kind::TEXTURE && p.texture == &texture && p.filter == f) return;
    _version++;
    p.kind = Kind::TEXTURE;
    p.texture = &texture;
    p.filter = f;
}

void Material::set_floats(std::string_view name, std::span<const float> values, int components) {
    if (assign_array(slot(name), Kind::FLOAT, &Param::floats, values, components)) _version++;
}

void Material::set_ints(std::string_view name, std::span<const int32_t> values, int components) {
    if (assign_array(slot(name), Kind::INT, &Param::ints, values, components)) _version++;
}

// --- items: tree and state ---------------------------------------------------------------

CanvasItem::CanvasItem(Key, CanvasTree* tree, CanvasItem* parent, int32_t draw_index,
                       uint64_t order)
    : _tree(tree), _parent(parent), _draw_index(draw_index), _order(order) {
}

CanvasItem::~CanvasItem() {
    _children.clear();  // they unlist from trees that this item may own
    // The place it was drawn is damaged before anything is torn down, because a group's quad
    // bounds live in the layer that is reset below.
    _tree->damage(_group ? _group->_quad_bounds : _drawn_bounds);
    if (_group) _group->unlist(*this);
    _group.reset();
    _tree->unlist(*this);
    _tree->_structure_dirty = true;
}

Canvas& CanvasItem::canvas() const {
    return _tree->canvas();
}

// A group has two homes: its quad lies in _tree, while its own commands and its children are drawn
// in the layer it owns.
CanvasTree* CanvasItem::content_tree() const {
    return _group ? _group.get() : _tree;
}

// The creation number comes from a counter on the canvas, so siblings with equal draw indices keep
// the order they were made in.
CanvasItem& CanvasItem::add_child(int32_t draw_index) {
    CanvasTree* tree = content_tree();
    auto child =
        std::make_unique<CanvasItem>(Key{}, tree, this, draw_index, tree->canvas()._next_order++);
    CanvasItem& ref = *child;
    place_child(std::move(child));
    tree->_structure_dirty = true;
    return ref;
}

// Erasing the pointer destroys the child with its subtree, and the destructor reports the damage
// and asks for the rebuild. An item that is not a child here is left alone.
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
    // With draw indices 0, 0, 5 in place, a new child of index 0 has the highest creation number
    // and goes in third.
    const auto at = std::lower_bound(_children.begin(), _children.end(), child.get(), before);
    _children.insert(at, std::move(child));
}

void CanvasItem::reorder_child(CanvasItem& child) {
    // Searches by address rather than by order, since the child's draw index has already changed
    // and it no longer stands where a binary search would look. Taking the pointer out before the
    // erase keeps the item alive while it moves.
    const auto at =
        std::find_if(_children.begin(), _children.end(),
                     [&](const std::unique_ptr<CanvasItem>& c) { return c.get() == &child; });
    if (at == _children.end()) return;
    std::unique_ptr<CanvasItem> kept = std::move(*at);
    _children.erase(at);
    place_child(std::move(kept));
}

// A group's own commands are drawn in its layer, so that is the tree that must bake them.
void CanvasItem::changed_commands() {
    _rebake = true;
    content_tree()->list_dirty(*this);
}

void CanvasItem::changed_state(bool colour_only) {
    _rebake = true;
    // A group's colour goes onto its quad and not into its contents, so a colour change there
    // leaves the children as they are. Without a group, colour multiplies down the tree and the
    // children must follow.
    if (!colour_only || !_group) _rebake_children = true;
    _tree->list_dirty(*this);
    // Layer contents are baked in world positions too, so moving the group means baking its whole
    // layer again.
    if (_group && !colour_only) _group->_rebake_all = true;
}

// For changes that batches record, such as blend, material and clip. These cannot be patched into
// the vertices, so the tree, and the layer if there is one, is marked for a rebuild.
void CanvasItem::changed_structure() {
    _tree->damage_subtree(*this);  // drawn otherwise over the same place
    _rebake = true;
    _rebake_children = true;
    _tree->_structure_dirty = true;
    if (_group) _group->_structure_dirty = true;
}

void CanvasItem::set_draw_index(int32_t index) {
    if (index == _draw_index) return;
    _tree->damage_subtree(*this);
    _draw_index = index;
    if (_parent) _parent->reorder_child(*this);
    _tree->_structure_dirty = true;
}

void CanvasItem::set_visible(bool visible) {
    if (visible == _visible) return;
    if (!visible) _tree->damage_subtree(*this);  // shown again, it is damaged when listed
    _visible = visible;
    _tree->_structure_dirty = true;
    _rebake = true;
}

void CanvasItem::set_opacity(float opacity) {
    // Values that are not finite count as opaque. NaN must not be stored, as it never equals
    // itself and each later call would look like a change.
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

// Keeps the pointer alone, so the material has to outlive its use by this item.
void CanvasItem::set_material(Material* material) {
    if (material == _material) return;
    _material = material;
    changed_structure();
}

void CanvasItem::set_group(bool on, const GroupOptions& options) {
    // The options are taken over even when the group stays on or off, in which case the rebuild
    // asked for below is enough and no child changes trees.
    _group_options = options;
    _tree->damage_subtree(*this);
    if (on == bool(_group)) {
        _tree->_structure_dirty = true;
        return;
    }
    // The children move between trees: every item below changes its home.
    std::unique_ptr<CanvasTree> old = std::move(_group);
    if (on) {
        _group = std::make_unique<CanvasTree>(_tree->canvas(), this);
        _group->gather_damage(true);
    }
    // The tree the children belong to from now on: the new layer, or the outer tree when the group
    // was switched off.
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
        // The walk stops at a nested group. That group's quad moves to the new home, but what lies
        // below it stays in its own layer.
        if (!item->_group)
            for (auto& c : item->_children) stack.push_back(c.get());
    }
    // The old layer is alive until this method returns, which lets the items above unlist from it.
    // The group item may be listed there too, through its own commands.
    if (old) old->unlist(*this);
    _tree->_structure_dirty = true;
    _rebake = true;
}

// Asks for drawing without baking anything. The layers of the enclosing groups are marked as well,
// since their pictures contain this item's.
void CanvasItem::touch() {
    CanvasTree* tree = content_tree();
    tree->_needs_draw = true;
    for (CanvasItem* p = _parent; p; p = p->_parent)
        if (p->_group) p->_group->_needs_draw = true;
}

// What this item passes on to its commands and children. A group starts them at full colour with
// just its own clip, because its colour and the outer clip are applied to the quad; an opacity of
// 0.5 applied in both places would come out as 0.25. Without a clip, `clip` may be left as it was,
// so test `clipped` first.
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

// --- trees -------------------------------------------------------------------------------

Rect vertex_bounds(std::span<const Vertex2D> vertices) {
    if (vertices.empty()) return {};
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    for (const Vertex2D& v : vertices) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    x0 = std::clamp(x0, -MAX_COORD, MAX_COORD), x1 = std::clamp(x1, -MAX_COORD, MAX_COORD);
    y0 = std::clamp(y0, -MAX_COORD, MAX_COORD), y1 = std::clamp(y1, -MAX_COORD, MAX_COORD);
    // Rounds outwards and adds a pixel on each side, so edge pixels are covered: 2.3 to 5.5
    // becomes 1 to 7, a width of 6. Damage may be too large but must not be too small, unlike a
    // clip, which is rounded to nearest.
    const int ix = int(std::floor(x0)) - 1, iy = int(std::floor(y0)) - 1;
    return Rect{ix, iy, int(std::ceil(x1)) + 1 - ix, int(std::ceil(y1)) + 1 - iy};
}

Rect grown(const Rect& r, float by) {
    // Written as a negated test so that NaN also leaves the rectangle alone. A growth of 1.2 is
    // rounded up to 2, making a width of 10 into 14.
    if (r.empty() || !(by > 0)) return r;
    const int n = int(std::ceil(std::min(by, MAX_COORD)));
    return Rect{r.x - n, r.y - n, r.w + 2 * n, r.h + 2 * n};
}

// A layer uses the group item that owns it as its root and does not own it; the canvas's and other
// free-standing trees make a root of their own.
CanvasTree::CanvasTree(Canvas& canvas, CanvasItem* root_or_null) : _canvas(canvas) {
    if (root_or_null) {
        _root = root_or_null;
    } else {
        _owned_root = std::make_unique<CanvasItem>(CanvasItem::Key{}, this, nullptr, 0, 0);
        _root = _owned_root.get();
    }
}

CanvasTree::~CanvasTree() {
    // The root goes first, while the other members are still alive, because destroyed items damage
    // and unlist themselves in this tree.
    _owned_root.reset();
}

// The flag on the item keeps it from being listed twice, and lets unlist skip its search for items
// that are not listed.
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

// Lists the visible items parent first, in drawing order; a hidden item takes its subtree with it.
// A nested group becomes one layer entry, while the root is entered even if it is a group, as this
// is then that group's own layer.
void CanvasTree::flatten(CanvasItem& item, bool is_root) {
    if (!item._visible) return;
    if (item._group && !is_root) {
        _entries.push_back(Entry{&item, true});
        return;
    }
    _entries.push_back(Entry{&item, false});
    for (auto& c : item._children) flatten(*c, false);
}

// Works out an item's world transform, colour and clip from its parent's, then its vertices or its
// layer quad. The parent has to be up to date already. With `recurse`, the levels below in this
// tree follow.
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
    // A group's own clip is left out here: it reaches the layer's contents through content_state,
    // and the quad keeps the parent's clip.
    if (item._clipped && !item._group) {
        Rect mine = bounds_of(item._world, item._clip);
        item._world_clip = pclipped ? mine.intersected(pclip) : mine;
        item._world_clipped = true;
    }
    // Batches hold copies of the clip, so new vertices alone would still be drawn with the old
    // one.
    if (was_clipped != item._world_clipped || !(was_clip == item._world_clip))
        _structure_dirty = true;

    // A group item is baked in two trees, as a quad in the outer one and as contents in its layer.
    // The quad pass does not clear _rebake, so the layer still finds the item due.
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
        // What it drew, to tell where it changed (not when every vertex moved).
        std::vector<Vertex2D> was;
        std::vector<CanvasItem::Run> was_runs;
        if (_gathers_damage && !_damaged_whole && old_size > 0 && !item._local.empty() &&
            was_clipped == item._world_clipped && was_clip == item._world_clip) {
            // An unchanged count with a moved first vertex is taken to mean that the whole item
            // moved, where comparing triangles would gain nothing. The exact comparison works
            // because the baked position came from the same formula.
            const Vertex2D& f = item._local.front();
            const Vertex2D& o = item._baked.front();
            if (old_size != item._local.size() ||
                (t.a * f.x + t.c * f.y + t.tx == o.x && t.b * f.x + t.d * f.y + t.ty == o.y)) {
                was = item._baked;
                was_runs = item._baked_runs;
            }
        }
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
        const bool runs_changed = !(item._baked_runs == item._runs);
        // A new vertex count shifts the items after this one, and new runs need new batches, so
        // neither can be patched in place.
        if (old_size != item._baked.size() || runs_changed) {
            item._baked_runs = item._runs;
            _structure_dirty = true;
        }
        if (_gathers_damage) {
            Rect bounds = vertex_bounds(item._baked);
            // The box grows before it is clipped; the other way round, it would reach outside the
            // clip.
            if (item._material) bounds = grown(bounds, item._material->vertex_reach);
            if (clipped) bounds = bounds.intersected(clip);
            const uint64_t hash = hash_of_vertices(item._baked, item._runs);
            // An item baked again to the same vertices, runs and bounds adds no damage.
            if (!(bounds == item._drawn_bounds) || hash != item._drawn_hash || runs_changed) {
                if (!was.empty() && was.size() % 3 == 0 && item._baked.size() % 3 == 0) {
                    const float reach = item._material ? item._material->vertex_reach : 0.0f;
                    const auto [gone, came] =
                        changed_triangles(was, was_runs, item._baked, item._baked_runs);
                    damage((clipped ? grown(gone, reach).intersected(clip) : grown(gone, reach)));
                    damage((clipped ? grown(came, reach).intersected(clip) : grown(came, reach)));
                } else {
                    // Without a triangle comparison, both the place it left and the place it now
                    // covers need drawing.
                    damage(item._drawn_bounds);
                    damage(bounds);
                }
            }
            item._drawn_bounds = bounds;
            item._drawn_hash = hash;
        } else {
            item._drawn_bounds = {};
        }
    }

    if (!recurse) return;
    item._rebake_children = false;
    for (auto& c : item._children) {
        CanvasItem& child = *c;
        if (child._tree != this) {  // inside a group's layer
            // The child lives in the layer, so it is baked when that layer is prepared, not here.
            child._tree->_rebake_all = true;
            continue;
        }
        bake(child, true);
    }
}

void CanvasTree::bake_layer_quad(CanvasItem& group) {
    CanvasTree& layer = *group._group;
    // The layer's rectangle is already in the outer tree's coordinates, since its contents were
    // baked with world transforms. The quad is therefore not transformed again.
    Rect r = layer._layer_rect;
    float x0 = float(r.x), y0 = float(r.y), x1 = float(r.right()), y1 = float(r.bottom());
    Color c = {mul8(255, group._world_color[0]), mul8(255, group._world_color[1]),
               mul8(255, group._world_color[2]), mul8(255, group._world_color[3])};
    Vertex2D q[4] = {{x0, y0, 0, 0, c}, {x1, y0, 1, 0, c}, {x1, y1, 1, 1, c}, {x0, y1, 0, 1, c}};
    const std::vector<Vertex2D> quad = {q[0], q[1], q[2], q[0], q[2], q[3]};
    const Rect bounds = quad_bounds(group);
    // The size is compared first, so a layer that has no quad yet counts as changed and its empty
    // vector is not read.
    const bool same = quad.size() == layer._quad.size() &&
                      std::memcmp(quad.data(), layer._quad.data(), sizeof(Vertex2D) * quad.size()) == 0;
    if (!same || !(bounds == layer._quad_bounds)) {
        damage(layer._quad_bounds);
        damage(bounds);
    }
    layer._quad = quad;
    layer._quad_bounds = bounds;
}

Rect CanvasTree::quad_bounds(const CanvasItem& group) const {
    const Rect r = group._group->_layer_rect;
    return group._world_clipped ? r.intersected(group._world_clip) : r;
}

void CanvasTree::damage_subtree(const CanvasItem& item) {
    if (!_gathers_damage || _damaged_whole) return;
    if (item._group && item._tree == this) {
        damage(item._group->_quad_bounds);  // its children draw in the layer
        return;
    }
    damage(item._drawn_bounds);
    // Children in another tree are passed over, because damage is kept per tree.
    for (const auto& c : item._children)
        if (c->_tree == this) damage_subtree(*c);
}

// Starts with the whole surface damaged, as nothing is known about what changed earlier.
void CanvasTree::gather_damage(bool on) {
    _gathers_damage = on;
    _damaged_whole = true;
    _damage.clear();
}

void CanvasTree::damage(const Rect& r) {
    if (!_gathers_damage || _damaged_whole || r.empty()) return;
    for (const Rect& d : _damage)
        if (d.intersected(r) == r) return;  // already held
    // A full list is merged into one rectangle around everything. That draws more than needed but
    // loses no damage and keeps the list short.
    if (_damage.size() >= MAX_DAMAGE) {
        Rect all = r;
        for (const Rect& d : _damage) all = all.united(d);
        _damage.assign(1, all);
        return;
    }
    _damage.push_back(r);
}

void CanvasTree::damage_whole() {
    _damaged_whole = true;
    _damage.clear();
}

void CanvasTree::take_damage() {
    _damaged_whole = false;
    _damage.clear();
}

// Makes the entries, vertices and batches anew. Items that are not due keep their baked vertices
// and are just copied into the new list.
void CanvasTree::rebuild() {
    _canvas.stats().trees_rebuilt++;
    _serial++;
    _entries.clear();
    flatten(*_root, true);
    // Entries stand parent first, so each parent's world state is ready before its children use
    // it.
    for (size_t i = 0; i < _entries.size(); ++i) {
        CanvasItem& item = *_entries[i].item;
        // A parent's mark is handed on level by level along the list. The marks are therefore
        // cleared in a separate loop afterwards; clearing them here would stop the move at the
        // next level.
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
    // A layer adds the six vertices of its quad, whatever it contains.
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
            if (layer._quad_serial + 1 != _serial) damage(layer._quad_bounds);  // newly shown
            layer._quad_offset = first;
            layer._quad_serial = _serial;
            _vertices.insert(_vertices.end(), layer._quad.begin(), layer._quad.end());
            // A layer's quad is drawn with the group options' material; the item's own material
            // belongs to its commands inside the layer.
            material = item._group_options.material;
            layer_run.push_back(CanvasItem::Run{nullptr, TextureFilter::NEAREST, 6});
            runs = &layer_run;
        } else {
            // An item seen in the last rebuild carries the number before this one. At rebuild 8, a
            // stamp of 7 means it was there, while a stamp of 5 means it was away in between and
            // must be damaged to appear.
            if (item._entry_serial + 1 != _serial) damage(item._drawn_bounds);  // newly shown
            item._offset = first;
            item._entry_serial = _serial;
            _vertices.insert(_vertices.end(), item._baked.begin(), item._baked.end());
            item.content_state(color, clipped, clip);
        }
        // Live marks trees whose picture can change with no item changing: through a material, or
        // below through a texture that is itself a render target.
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
                // Neighbouring runs join when they follow on in the vertices and share their whole
                // state, so runs of 6 and 12 become one batch of 18. Layer quads stay apart, as
                // each draws from its own layer.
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
    // After a rebuild the whole vertex list counts as changed.
    _changed_first = 0;
    _changed_end = uint32_t(_vertices.size());
    _ranges.assign(1, {0, _changed_end});
    _layer_entries.clear();
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].layer) _layer_entries.push_back(i);
}

void CanvasTree::note_changed(uint32_t first, uint32_t end) {
    if (first >= end) return;
    // Ranges are half open, so 0 to 6 followed by 6 to 12 becomes 0 to 12. Once the list is full,
    // a further separate range is found only in the overall span kept below.
    if (!_ranges.empty() && _ranges.back().second == first) {
        _ranges.back().second = end;
    } else if (_ranges.size() < MAX_CHANGED_RANGES) {
        _ranges.emplace_back(first, end);
    }
    // Equal ends mean an empty span, which takes over the first range as it is instead of
    // stretching from 0.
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
        // The stamp shows that the offset belongs to the current list. An item or layer left out
        // of the last rebuild has an old offset, and writing there would overwrite another's
        // vertices.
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

// Brings the tree up to date in steps: bake the dirty items and patch them in, rebuild if that was
// not enough, then prepare the layers. Returns whether the vertices or batches changed here.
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
        // The list is in no order of depth. A child baked before its moved parent gets the old
        // world first, and the parent's recursive bake then corrects it. A child that comes after
        // such a parent is no longer due and is skipped.
        for (CanvasItem* d : dirty) {
            bool layer_here = d->_group && d->_tree == this;
            if (!d->_rebake && !d->_rebake_children && !layer_here) continue;
            // Has to be read before the bake, which clears the mark when it recurses.
            bool recursive = d->_rebake_children;
            bake(*d, recursive);
            baked.emplace_back(d, recursive);
        }
        // Same sizes and runs: the changed items' slices are written in place.
        if (!_structure_dirty && !_rebake_all)
            for (auto& [item, recursive] : baked) write_slice(*item, recursive);
        changed = true;
    }
    // The bakes above may have set this themselves, through a changed size, run or clip. The
    // patching was then skipped, and the rebuild copies the baked vertices instead.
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
        // The layer's size and place are known only after it is prepared, so a quad baked earlier
        // in this pass may be out of date and is made again.
        if (!(before == layer._layer_rect)) {
            bake_layer_quad(*e.item);
            write_slice(*e.item, false);
            changed = true;
        }
    }
    if (changed && _root->_group.get() == this) {
        // A group's layer covers its vertices plus the margin, in whole pixels.
        float x0 = MAX_COORD, y0 = MAX_COORD, x1 = -MAX_COORD, y1 = -MAX_COORD;
        // The limits start the wrong way round, so a layer without vertices keeps x0 above x1 and
        // gets an empty rectangle.
        for (const Vertex2D& v : _vertices) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
        float m = std::clamp(_root->_group_options.margin, 0.0f, 1024.0f);
        Rect r;
        if (x0 <= x1 && y0 <= y1) {
            // With vertices from 2.5 to 10.2 and a margin of 4, the edges are -2 and 15, a width
            // of 17. The sides are capped at the largest picture side.
            int ix = int(std::floor(x0 - m)), iy = int(std::floor(y0 - m));
            r = Rect{ix, iy, std::min(int(std::ceil(x1 + m)) - ix, Image::MAX_SIDE),
                     std::min(int(std::ceil(y1 + m)) - iy, Image::MAX_SIDE)};
        }
        // A layer whose rectangle changed is drawn again whole, since its earlier pixels lie at
        // other places or in another size.
        if (!(r == _layer_rect)) damage_whole();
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
    _tree->gather_damage(true);
}

Canvas::~Canvas() {
    // The items go first, while the members that the canvas lends them still exist. The render
    // targets may live on, so their pointers back to this canvas are cleared next.
    _tree.reset();
    for (RenderTarget* t : _targets) t->_canvas = nullptr;
}

void Canvas::set_size(int width, int height) {
    _width = std::clamp(width, 1, Image::MAX_SIDE);
    _height = std::clamp(height, 1, Image::MAX_SIDE);
    // A call with the size it already has still causes a full drawing.
    _tree->mark_for_draw();
    _tree->damage_whole();
}

void Canvas::prepare_all() {
    // The counts cover one pass over the render targets' trees and the canvas's own, so they are
    // cleared before the first of them.
    _stats = {};
    for (RenderTarget* t : _targets) t->tree().prepare();
    _tree->prepare();
}

}  // namespace engine
