#pragma once
// Drawing 3D scenes into off-screen pictures with OpenGL 3.3 core. A View3D is one such picture:
// a scene seen through an orthographic camera, lit by one directional light and an ambient
// light, cleared transparent, with optional 4x multisampling and a float (HDR) colour buffer,
// then any chain of full-picture 2D passes (canvas shader materials, each at its own size). Its
// result is the texture of a 2D render target of the canvas, so canvas items draw it like any
// target (nearest or linear); the canvas itself never draws into it. The Renderer3D draws the
// views that are due (once, always or never, as 2D targets) in the order it is given them,
// which the owner makes the order of the frame: call it before the display draws the canvas.
//
// Colours: vertex colours, base colours and emission are linear; albedo and emission pictures
// are sRGB and read as linear. Light is summed in linear light, tone mapped linearly (clamped)
// and written as sRGB, premultiplied. Skinning (up to MAX_JOINTS joints per skin) and up to
// four blend shapes are applied on the GPU. Shadows, normal maps and level of detail are not
// drawn.
//
// Shader materials on 3D surfaces are canvas Shader objects whose fragment body follows this
// prelude (the names are the interface):
//   #version 330 core
//   in vec3 v_world; in vec3 v_normal; in vec2 v_uv; in vec4 v_color; in float v_custom;
//   in vec4 v_instance_color; in vec4 v_instance_custom;  // instanced meshes; else 1s and 0s
//   uniform vec3 u_light_dir;    // towards the light, world space
//   uniform vec3 u_light_color;  // colour times energy
//   uniform vec3 u_ambient;      // colour times energy
//   out vec4 frag_color;
//   vec3 srgb_to_linear(vec3 c); vec3 linear_to_srgb(vec3 c);
//   vec3 lit(vec3 albedo, vec3 normal);  // ambient plus the light's diffuse term
//   vec4 finish(vec4 linear_straight);   // tone maps, encodes and premultiplies for frag_color
// Their parameters, then the node's instance parameters, are set by name; texture parameters
// take units from 3 on. Surfaces of a shader marked `transparent`, and standard materials
// that blend, are drawn after the solid ones, back to front by render priority then depth.
// Surfaces of a shader draw both faces unless it is marked `one_sided` (then only a double-sided
// surface's own material shows its back faces). A shader that does not build is logged once and
// its surfaces are drawn with the standard material.
//
// Passes are canvas shader materials drawn over a full-picture quad: u_texture is the picture
// so far (premultiplied, u_premultiplied set), u_texture_size its size, v_uv 0..1 with v = 0 the
// top row. An empty chain is a plain copy.
//
// Regions: a view may ask that only some rectangles of its output be drawn anew (`regions`,
// output px), each from the whole scene or from one subtree of it only; the rest of the scene
// picture, of each pass's picture and of the output keeps what it held. Each rectangle is taken
// to every picture of the chain at that picture's scale (rounded outward) and its drawing is cut
// to it, scene and passes alike. A picture made anew (its size changed) is drawn whole. The
// regions serve one drawing and are then emptied.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/render_target.h"
#include "engine/scene3d.h"

namespace engine {

struct GlGarbage;

// A rectangle of a view's output to draw anew, from the whole scene or one subtree of it.
struct ViewRegion {
    Rect rect;
    const Node3D* only = nullptr;  // null: everything of the scene under the rectangle
};

// One full-picture 2D pass; a side of 0 keeps the picture's side so far.
struct PicturePass {
    Material* material = nullptr;  // null: a plain copy (a resize)
    int width = 0;
    int height = 0;
};

class View3D {
public:
    static constexpr int MAX_SIDE = 8192;
    // The scene is drawn at width x height; the passes may change the output's size.
    View3D(Canvas& canvas, int width, int height);
    ~View3D();
    View3D(const View3D&) = delete;
    View3D& operator=(const View3D&) = delete;

    std::string name;                       // what measurements call it ("" unnamed)
    Node3D* scene = nullptr;                // drawn whole; not owned
    Camera3D* camera = nullptr;             // where from (anywhere; its global matrix counts)
    DirectionalLight3D* light = nullptr;    // null: no light but the ambient
    Vec3 ambient_color = {1, 1, 1};
    float ambient_energy = 0.2f;
    int msaa = 0;      // 0 or 4 samples
    bool hdr = false;  // a float colour buffer for the scene
    std::vector<PicturePass> passes;
    std::vector<ViewRegion> regions;  // empty: the whole picture; emptied by each drawing
    // The caller's promise that outside the regions the picture is clear and nothing of the
    // scene lies there (the regions hold whatever was drawn and whatever is drawn now): regions
    // covering much of it are then cleared by one block clear of the whole picture, which costs a
    // software GL less than drawing them clear.
    bool clear_beyond_regions = false;

    int width() const { return _width; }  // of the scene
    int height() const { return _height; }
    void set_size(int width, int height);  // clamped to 1..RenderTarget's limit
    int output_width() const;              // after the passes
    int output_height() const;

    void set_update(TargetUpdate mode) { _update = mode; }
    TargetUpdate update() const { return _update; }
    void draw_again() { _drawn = false; }
    bool due() const { return _update == TargetUpdate::ALWAYS || (_update == TargetUpdate::ONCE && !_drawn); }

    // The result, for canvas items (premultiplied, v = 0 the top row).
    RenderTarget& target() { return *_target; }
    Texture& texture() { return _target->texture(); }

    int64_t gpu_usec() const { return _gpu_usec; }  // the last measured drawing, -1 none yet
    int64_t cpu_usec() const { return _cpu_usec; }  // the CPU time of the last drawing
    int64_t times_drawn() const { return _times_drawn; }

private:
    friend class Renderer3D;
    struct Gpu;
    std::unique_ptr<RenderTarget> _target;
    std::unique_ptr<Gpu> _gpu;
    int _width, _height;
    TargetUpdate _update = TargetUpdate::ALWAYS;
    bool _drawn = false;
    int64_t _gpu_usec = -1, _cpu_usec = 0, _times_drawn = 0;
};

struct Render3DStats {
    int views_drawn = 0;
    int draws = 0;  // draw calls of the scenes
    int triangles = 0;
};

class Renderer3D {
public:
    static constexpr int MAX_JOINTS = 128;

    // The GL context (a display's) must be current here and for every call. `context_bin` is
    // the bin of the context's canvas renderer: textures that both draw are then owned once per
    // context, and a texture kept from another display is made anew (none: a bin of its own).
    explicit Renderer3D(std::shared_ptr<GlGarbage> context_bin = nullptr);
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;
    bool ok() const { return _program != 0; }
    const std::string& problem() const { return _problem; }

    // Draws the view if it is due (false when it was not, or cannot be).
    bool render(View3D& view);
    // Draws the view now, due or not.
    bool render_now(View3D& view);
    // The output's pixels as straight-alpha RGBA8, top row first, whole or a region of it
    // (clipped to the output), drawing the view first if it never was; empty when it cannot.
    Image read_back(View3D& view);
    Image read_back(View3D& view, const Rect& region);
    void finish();  // waits until the GPU has done all asked so far
    const Render3DStats& stats() const { return _stats; }

private:
    struct Program;
    struct Item;
    struct Cached;
    // A scene shader's program (null: the standard one), or its variant for surfaces skinned by
    // one joint a vertex.
    Program* scene_program(Shader* shader, bool one_joint);
    Cached* scene_programs_of(Shader& shader);
    Program* pass_program(Shader* shader);
    void upload(Surface& surface);
    void upload(Texture& texture);
    bool draw_scene(View3D& view, bool partial);  // false when it drew the whole scene
    void draw_item(const Item& item, Shader* shader, const Mat4& view_proj, View3D& view);
    void draw_parts(const Item& item, const MeshArrays& a, int instances);
    void set_params(Program& p, const std::vector<Material::Param>& params, int& unit);
    void run_passes(View3D& view, bool partial);
    bool ready_output(View3D& view, int w, int h);
    void draw_rects(const std::vector<Rect>& rects, int w, int h);

    std::shared_ptr<GlGarbage> _garbage;
    std::string _problem;
    uint32_t _program = 0;  // the standard lit program
    uint32_t _copy = 0;     // the plain 2D copy
    uint32_t _encode = 0;   // HDR to sRGB
    uint32_t _clear = 0;    // regions' clearing
    uint32_t _white = 0;
    uint32_t _samplers[2] = {0, 0};
    uint32_t _quad_vao = 0, _quad_buffer = 0;
    uint32_t _rects_vao = 0, _rects_buffer = 0;
    std::vector<Vertex2D> _rect_vertices;
    std::unique_ptr<Cached> _standard;
    std::unique_ptr<Program> _copy_program;
    std::unique_ptr<Program> _encode_program;
    std::unique_ptr<Program> _clear_program;
    std::unordered_map<const Shader*, std::unique_ptr<Cached>> _scene_programs;
    std::unordered_map<const Shader*, std::unique_ptr<Cached>> _pass_programs;
    std::vector<Mat4> _joints;
    Render3DStats _stats;
    bool _warned_joints = false;
};

}  // namespace engine
