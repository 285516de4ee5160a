#pragma once
// The retained 2D canvas: a tree of items, each with a transform, a signed draw index, a
// visibility, an opacity, a modulation colour, an optional clip, a blend mode and an optional
// material, holding drawing commands (rectangles, texture regions, triangle lists, polygons,
// polylines, arcs, rounded boxes, text). Items keep their geometry until it is replaced, so a
// frame in which nothing changed costs nothing: only items that changed are rebuilt, and only
// their vertices are sent again. Group items compose their children into an off-screen layer
// drawn at an opacity or through a material. The canvas itself knows no GPU: a display's
// renderer draws it, a headless run just keeps it. Main thread only.
//
// Items refer to textures, materials and fonts without owning them: those must outlive the
// items that draw them (clear() or remove the items first).
//
// Order: siblings draw by draw index (any int), ties in the order they were added; an item
// draws its own commands before its children. Coordinates are pixels, y down.
//
// Sections: value types · shaders and materials · items · trees · the canvas

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/font.h"
#include "engine/glyph_cache.h"
#include "engine/image.h"
#include "engine/texture.h"

namespace engine {

class Canvas;
class CanvasTree;
class CanvasGlyphAtlas;
class RenderTarget;

// --- value types -------------------------------------------------------------------------

struct Vec2 {
    float x = 0;
    float y = 0;
    bool operator==(const Vec2&) const = default;
};

struct RectF {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const RectF&) const = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Transform2D translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform2D scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Transform2D rotation(float radians);
    Transform2D operator*(const Transform2D& o) const;  // applies o first, then this
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool operator==(const Transform2D&) const = default;
};

// How an item's pixels meet what is under them. Colours in targets are premultiplied.
enum class BlendMode {
    ALPHA,          // source-over, straight-alpha source
    MULTIPLY,       // the colour under is multiplied by the source (by its alpha, towards white)
    ADD,            // the source, times its alpha, is added; the alpha under is kept
    PREMULTIPLIED,  // source-over of a source whose colours are already times alpha
    REPLACE,        // the source replaces what is under, alpha included
};

// One vertex of a triangle list: position in item space, texture coordinates 0..1.
struct Vertex2D {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color color = {255, 255, 255, 255};
};

// --- shaders and materials ---------------------------------------------------------------

// A fragment program for canvas items. The source is the body after this prelude:
//   #version 330 core
//   in vec2 v_uv; in vec4 v_color; in vec2 v_pos;   // v_pos: target pixels
//   uniform sampler2D u_texture; uniform vec2 u_texture_size; uniform bool u_premultiplied;
//   out vec4 frag_color;                              // write premultiplied colour
//   vec4 canvas_texel(vec2 uv);                       // the texel, premultiplied
// A shader may move the vertices too: its vertex body comes after this prelude and writes
// main() itself (the plain one passes everything on):
//   #version 330 core
//   layout(location = 0) in vec2 a_pos;   // target pixels
//   layout(location = 1) in vec2 a_uv; layout(location = 2) in vec4 a_color;
//   uniform vec4 u_view;
//   out vec2 v_uv; out vec4 v_color; out vec2 v_pos;
//   vec4 canvas_position(vec2 pos);        // target pixels to clip space
// Material parameters reach both stages.
// For 3D surfaces the vertex body instead defines `bool vertex_dropped()`, which sees the scene
// vertex shader's attributes (a_custom, a_icustom, ...) and uniforms it declares: the triangles
// of a dropped vertex are not drawn, so none of their pixels is shaded. It may also define
// `bool instance_placed(vec3 p, out vec4 point, out vec3 normal)`, which places an instanced
// vertex itself from the instance data (answering true) instead of by the instance transform.
// Compiled by the renderer on first use; a failed compile logs the problem once and the
// items draw as if they had no material.
class Shader {
public:
    Shader(std::string name, std::string fragment_body, std::string vertex_body = "")
        : _name(std::move(name)),
          _body(std::move(fragment_body)),
          _vertex(std::move(vertex_body)),
          _serial(next_serial()) {}
    const std::string& name() const { return _name; }
    // Made once per shader and never given to another in the run: what renderers key their
    // built programs by (a shader at a reused address has another serial).
    uint64_t serial() const { return _serial; }
    const std::string& body() const { return _body; }
    const std::string& vertex_body() const { return _vertex; }  // empty: the plain one
    GpuObjects& gpu() { return _gpu; }                          // for the renderer
    // 3D surfaces drawn with this shader are blended after the solid ones, without depth
    // writes (effects); otherwise they are solid. Canvas items ignore it.
    bool transparent = false;
    // 3D surfaces drawn with this shader show their front faces only, unless their own material
    // is double-sided; otherwise both faces of every surface are drawn.
    bool one_sided = false;
    bool failed = false;                                 // for the renderer
    std::string problem;                                 // the compile or link log, when failed
    std::vector<std::pair<std::string, int>> locations;  // for the renderer: uniform cache

private:
    std::string _name;
    std::string _body;
    std::string _vertex;
    uint64_t _serial;
    GpuObjects _gpu;
    static uint64_t next_serial();
};

// A shader with named parameter values (uniforms, arrays included). Values persist until set
// again; names the program does not have are ignored.
class Material {
public:
    static constexpr size_t MAX_ARRAY = 256;  // longer arrays are cut
    static constexpr int MAX_TEXTURES = 7;    // texture parameters beyond this are ignored

    enum class Kind { FLOAT, INT, TEXTURE };
    struct Param {
        std::string name;
        Kind kind = Kind::FLOAT;
        int components = 1;  // 1..4 (vec2, vec3, vec4; ivec for INT)
        std::vector<float> floats;
        std::vector<int32_t> ints;
        Texture* texture = nullptr;
        TextureFilter filter = TextureFilter::LINEAR;
    };

    explicit Material(Shader& shader) : _shader(&shader) {}
    Shader& shader() const { return *_shader; }
    void set(std::string_view name, float v) { set_floats(name, {&v, 1}, 1); }
    void set(std::string_view name, int32_t v) { set_ints(name, {&v, 1}, 1); }
    void set(std::string_view name, bool v) { set(name, int32_t(v ? 1 : 0)); }
    void set(std::string_view name, Vec2 v);
    void set(std::string_view name, float x, float y, float z);
    void set(std::string_view name, float x, float y, float z, float w);
    void set(std::string_view name, Color c);  // a vec4 of 0..1 values
    void set(std::string_view name, Texture& texture, TextureFilter f = TextureFilter::LINEAR);
    // An array of `components`-wide values (1..4), values.size() / components of them.
    void set_floats(std::string_view name, std::span<const float> values, int components);
    void set_ints(std::string_view name, std::span<const int32_t> values, int components);
    const std::vector<Param>& params() const { return _params; }
    const Param* find(std::string_view name) const;
    uint64_t version() const { return _version; }  // changes when a set changes a value

    // How far the shader reaches past what its vertices cover, so that a picture is drawn again
    // only where it changed: the texels around a fragment's own it may read of the texture its
    // item draws (a resampling filter's support), and the target px its vertex stage may move a
    // vertex from where it was laid.
    float sample_reach = 0;
    float vertex_reach = 0;

private:
    Param& slot(std::string_view name);
    Shader* _shader;
    std::vector<Param> _params;
    uint64_t _version = 1;
};

// --- items -------------------------------------------------------------------------------

struct GroupOptions {
    float margin = 0;              // pixels of room around the children's bounds
    Material* material = nullptr;  // draws the layer; null: plain premultiplied copy
};

// Text ink on the canvas: the glyphs' colour and an optional outline drawn under them.
struct CanvasInk {
    Color color = {255, 255, 255, 255};
    int outline_px = 0;
    Color outline_color = {0, 0, 0, 255};
    float extra_per_space = 0;
};

class CanvasItem {
public:
    static constexpr size_t MAX_VERTICES = 1u << 22;  // per item; commands past it are dropped

    struct Run {
        const Texture* texture = nullptr;  // null: plain colour
        TextureFilter filter = TextureFilter::NEAREST;
        uint32_t count = 0;  // vertices (three per triangle)
        bool operator==(const Run&) const = default;
    };

    class Key {  // only the canvas makes items
        friend class CanvasItem;
        friend class CanvasTree;
        Key() = default;
    };
    CanvasItem(Key, CanvasTree* tree, CanvasItem* parent, int32_t draw_index, uint64_t order);
    ~CanvasItem();
    CanvasItem(const CanvasItem&) = delete;
    CanvasItem& operator=(const CanvasItem&) = delete;

    // Tree.
    CanvasItem& add_child(int32_t draw_index = 0);  // owned by this item
    void remove_child(CanvasItem& child);           // destroys it and its children
    void remove_children();
    CanvasItem* parent() const { return _parent; }
    size_t child_count() const { return _children.size(); }
    CanvasItem& child(size_t i) const { return *_children[i]; }  // in draw order
    Canvas& canvas() const;

    // State.
    void set_draw_index(int32_t index);
    int32_t draw_index() const { return _draw_index; }
    void set_visible(bool visible);
    bool visible() const { return _visible; }
    void set_opacity(float opacity);  // 0..1, multiplies down the tree
    float opacity() const { return _opacity; }
    void set_modulate(Color color);  // multiplies this item's and its children's colours
    Color modulate() const { return _modulate; }
    void set_transform(const Transform2D& t);
    const Transform2D& transform() const { return _transform; }
    void set_position(float x, float y) { set_transform(Transform2D::translation(x, y)); }
    void set_clip(const RectF& rect);  // in item space; children are clipped too
    void clear_clip();
    void set_blend(BlendMode mode);
    BlendMode blend() const { return _blend; }
    void set_material(Material* material);  // for this item's own commands; null: none
    Material* material() const { return _material; }
    // Makes this item a group: it and its children are drawn into a layer first, and the layer
    // is drawn with this item's opacity, modulation and blend, through options.material.
    void set_group(bool on, const GroupOptions& options = {});
    bool is_group() const { return _group != nullptr; }
    void touch();  // asks for a redraw of the layers this item is in (materials changed...)

    // Commands: each adds to what the item draws; clear() forgets them all.
    void clear();
    void rect(const RectF& r, Color color);
    // The region `src` of the texture, in texels, drawn over `dst`. With `transpose`, rows of
    // the region become columns (texel (u, v) lands at (v, u)).
    void texture_rect(const Texture& texture, const RectF& dst, const RectF& src,
                      Color modulate = {255, 255, 255, 255},
                      TextureFilter filter = TextureFilter::NEAREST, bool transpose = false);
    void whole_texture(const Texture& texture, const RectF& dst,  // all of it over dst
                       Color modulate = {255, 255, 255, 255},
                       TextureFilter filter = TextureFilter::NEAREST);
    // Triangles by index into `vertices`; indices out of range drop their triangle.
    void triangles(const Texture* texture, std::span<const Vertex2D> vertices,
                   std::span<const uint32_t> indices,
                   TextureFilter filter = TextureFilter::NEAREST);
    // A filled simple polygon (concave allowed); colors: one for all, or one per point.
    void polygon(std::span<const Vec2> points, std::span<const Color> colors);
    void polyline(std::span<const Vec2> points, Color color, float width, bool closed = false);
    // From `start` to `end` radians (clockwise on screen, 0 along +x); width <= 0 fills a pie.
    void arc(Vec2 centre, float radius, float start, float end, Color color, float width,
             int segments = 0);
    void rounded_box(const RectF& r, float radius, Color fill, Color border = {},
                     float border_width = 0);
    // Shaped text with its pen starting at (x, baseline); outlines under the glyphs.
    void text(Font& font, const ShapedText& text, float x, float baseline,
              const CanvasInk& ink = {});

    // Geometry, for the renderer and tests.
    const std::vector<Vertex2D>& local_vertices() const { return _local; }
    const std::vector<Run>& runs() const { return _runs; }

private:
    friend class CanvasTree;
    friend class Canvas;
    void add_vertices(const Texture* texture, TextureFilter filter, const Vertex2D* v, size_t n);
    void add_triangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc);
    void changed_commands();
    void changed_state(bool colour_only);  // this item (and its children) rebake
    void content_state(float color[4], bool& clipped, Rect& clip) const;
    void changed_structure();  // order, visibility, clip, blend, material
    void place_child(std::unique_ptr<CanvasItem> child);  // at its place in draw order
    void reorder_child(CanvasItem& child);                // after its draw index changed
    CanvasTree* content_tree() const;  // the tree its commands and children draw in

    CanvasTree* _tree;  // where this item is an entry
    CanvasItem* _parent;
    std::vector<std::unique_ptr<CanvasItem>> _children;
    int32_t _draw_index;
    uint64_t _order;
    bool _visible = true;
    float _opacity = 1;
    Color _modulate = {255, 255, 255, 255};
    Transform2D _transform;
    bool _clipped = false;
    RectF _clip;
    BlendMode _blend = BlendMode::ALPHA;
    Material* _material = nullptr;
    std::unique_ptr<CanvasTree> _group;
    GroupOptions _group_options;

    std::vector<Vertex2D> _local;
    std::vector<Run> _runs;

    // Derived when the tree is prepared.
    bool _dirty_listed = false;
    bool _rebake = true;
    bool _rebake_children = false;
    Transform2D _world;
    float _world_color[4] = {1, 1, 1, 1};
    bool _world_clipped = false;
    Rect _world_clip;
    std::vector<Vertex2D> _baked;
    std::vector<Run> _baked_runs;
    uint32_t _offset = 0;        // into the tree's vertices
    uint64_t _entry_serial = 0;  // the tree's serial when it last listed this item
    Rect _drawn_bounds;          // where its baked vertices fall in its content tree, clipped
    uint64_t _drawn_hash = 0;    // of those vertices and their runs
};

// --- trees -------------------------------------------------------------------------------

// The whole px that the vertices touch, with a px of room for the rasteriser's rounding.
Rect vertex_bounds(std::span<const Vertex2D> vertices);
// The rectangle with `by` px (rounded up) of room on every side.
Rect grown(const Rect& r, float by);

// One list of draws into one picture: the canvas's root, a render target's root, or a group's
// layer. Items are flattened into draw order, their vertices put in target space in one array,
// and neighbouring runs with the same state merged into batches.
class CanvasTree {
public:
    struct Batch {
        uint32_t first = 0;
        uint32_t count = 0;
        const Texture* texture = nullptr;
        TextureFilter filter = TextureFilter::NEAREST;
        BlendMode blend = BlendMode::ALPHA;
        Material* material = nullptr;
        bool clipped = false;
        Rect clip;                    // target pixels
        CanvasTree* layer = nullptr;  // a group's layer to draw (its texture is the layer's)
    };

    CanvasTree(Canvas& canvas, CanvasItem* root_or_null);
    ~CanvasTree();
    CanvasItem& root() { return *_root; }
    Canvas& canvas() { return _canvas; }

    // Brings vertices and batches up to date; gives true when anything changed.
    bool prepare();
    const std::vector<Vertex2D>& vertices() const { return _vertices; }
    const std::vector<Batch>& batches() const { return _batches; }
    // The range of vertices changed by the last prepare (all when rebuilt; empty when none),
    // and the same as separate runs of vertices (first, end) while they are few.
    uint32_t changed_first() const { return _changed_first; }
    uint32_t changed_end() const { return _changed_end; }
    static constexpr size_t MAX_CHANGED_RANGES = 512;
    const std::vector<std::pair<uint32_t, uint32_t>>& changed_ranges() const { return _ranges; }
    bool rebuilt() const { return _rebuilt; }
    // Render targets whose textures this tree samples (for nesting order).
    const std::vector<RenderTarget*>& sampled_targets() const { return _sampled; }
    // Groups: the layer's rectangle in target pixels, and whether its picture is out of date.
    Rect layer_rect() const { return _layer_rect; }
    bool needs_draw() const { return _needs_draw; }
    void drawn() { _needs_draw = false; }
    // Groups: where the layer's picture was last drawn (its rectangle then); a layer kept at the
    // same rectangle may be drawn again only where it was damaged.
    Rect layer_drawn_rect() const { return _layer_drawn_rect; }
    void set_layer_drawn_rect(const Rect& r) { _layer_drawn_rect = r; }
    void mark_for_draw() { _needs_draw = true; }
    bool uses_live_inputs() const { return _live; }  // samples targets or has materials
    GpuObjects& gpu() { return _gpu; }
    GpuObjects& layer_gpu() { return _layer_gpu; }
    size_t item_count() const { return _entries.size(); }

    // Damage: where the tree's picture may differ from the one last drawn, as rectangles in
    // target pixels gathered since take_damage() (items baked anew, where their triangles
    // changed, shown, hidden, reordered or removed, layer quads moved), or the whole picture.
    // Only a tree asked to gathers it (the canvas's own, render targets' and groups' layers,
    // where a moved layer rectangle damages it whole); the renderer adds
    // what only it sees (textures sent, targets drawn, materials set).
    void gather_damage(bool on);
    bool damaged_whole() const { return _damaged_whole; }
    const std::vector<Rect>& damage() const { return _damage; }
    void damage(const Rect& r);
    void damage_whole();
    void take_damage();
    static constexpr size_t MAX_DAMAGE = 64;  // more rectangles are united into one

private:
    friend class CanvasItem;
    struct Entry {
        CanvasItem* item = nullptr;
        bool layer = false;  // the item is a group: its layer quad, not its content
    };
    void list_dirty(CanvasItem& item);
    void unlist(CanvasItem& item);
    void flatten(CanvasItem& item, bool is_root);
    void bake(CanvasItem& item, bool recurse);
    void bake_layer_quad(CanvasItem& group);
    void rebuild();
    void write_slice(CanvasItem& item, bool recursive);
    void note_changed(uint32_t first, uint32_t end);
    void damage_subtree(const CanvasItem& item);  // what the item and its children drew here
    Rect quad_bounds(const CanvasItem& group) const;

    Canvas& _canvas;
    std::unique_ptr<CanvasItem> _owned_root;
    CanvasItem* _root;
    std::vector<CanvasItem*> _dirty;
    bool _structure_dirty = true;
    bool _rebake_all = true;
    std::vector<Entry> _entries;
    std::vector<Vertex2D> _vertices;
    std::vector<Batch> _batches;
    std::vector<RenderTarget*> _sampled;
    uint32_t _changed_first = 0;
    uint32_t _changed_end = 0;
    std::vector<std::pair<uint32_t, uint32_t>> _ranges;
    std::vector<size_t> _layer_entries;  // indices into _entries
    bool _rebuilt = false;
    bool _needs_draw = true;
    bool _live = false;
    uint64_t _serial = 1;  // changes with every rebuild
    Rect _layer_rect;
    Rect _layer_drawn_rect;
    std::vector<Vertex2D> _quad;  // a group's layer as drawn in the parent tree
    uint32_t _quad_offset = 0;
    uint64_t _quad_serial = 0;  // the parent tree's serial when it listed the quad
    Rect _quad_bounds;          // where the quad falls in the parent tree, clipped
    bool _gathers_damage = false;
    bool _damaged_whole = true;
    std::vector<Rect> _damage;
    GpuObjects _gpu;
    GpuObjects _layer_gpu;
};

// --- the canvas --------------------------------------------------------------------------

struct CanvasStats {
    int items_rebuilt = 0;  // items whose vertices were made again in the last frame
    int trees_rebuilt = 0;  // trees flattened again
    int batches = 0;        // draw calls of the last frame
    size_t bytes_sent = 0;  // vertex bytes sent to the GPU in the last frame
    int targets_drawn = 0;
    int layers_drawn = 0;
    int64_t damaged_px = 0;  // of the canvas's own picture drawn again in the last frame
    int64_t target_px = 0;   // of render targets' pictures drawn again in the last frame
    int64_t layer_px = 0;    // of groups' layers drawn again in the last frame
};

// What draws the canvas; set by the display that owns the GPU.
class CanvasBackend {
public:
    virtual ~CanvasBackend() = default;
    virtual Image read_target(RenderTarget& target) = 0;  // draws it first if it never was
};

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CanvasItem& root() { return _tree->root(); }
    CanvasTree& tree() { return *_tree; }
    int width() const { return _width; }
    int height() const { return _height; }
    void set_size(int width, int height);  // the display follows its window
    Color clear_color = {0, 0, 0, 255};

    GlyphCache& glyph_cache() { return _glyph_cache; }
    CanvasGlyphAtlas& glyphs() { return *_glyphs; }
    const std::vector<RenderTarget*>& targets() const { return _targets; }
    CanvasStats& stats() { return _stats; }
    void set_backend(CanvasBackend* backend) { _backend = backend; }
    CanvasBackend* backend() const { return _backend; }
    // A headless frame: brings every tree up to date without drawing.
    void prepare_all();

private:
    friend class RenderTarget;
    friend class CanvasItem;
    int _width;
    int _height;
    GlyphCache _glyph_cache;
    std::unique_ptr<CanvasGlyphAtlas> _glyphs;
    std::unique_ptr<CanvasTree> _tree;
    std::vector<RenderTarget*> _targets;
    CanvasStats _stats;
    CanvasBackend* _backend = nullptr;
    uint64_t _next_order = 1;
};

}  // namespace engine
