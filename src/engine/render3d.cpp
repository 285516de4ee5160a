/*
 * Draws a tree of 3D nodes into a view's picture with OpenGL 3.3. draw_scene readies the
 * framebuffer, clears the whole picture or some regions, walks the tree into solid and transparent
 * items and hands each to draw_item, which uploads what changed, picks a program, sets its
 * uniforms and leaves the draw calls to draw_parts. Programs are cached by shader, while meshes,
 * textures and instance buffers keep their own GPU objects and are sent again when their version
 * or content moves on. GL state is shared by all these steps, so several of them put back what
 * they changed, and all of it needs a current GL context.
 */
#include "engine/render3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/canvas_renderer.h"
#include "engine/gl_calls.h"
#include "engine/gl_draw.h"
#include "engine/gpu_tally.h"
#include "engine/log.h"
#include "engine/render3d_parts.h"

// The 3D renderer: its shader sources and programs, the views' pictures, uploads of meshes and
// textures, and the drawing of scenes. The passes that turn a drawn scene into a view's picture,
// and reading pictures back, are in render3d_passes.cpp.
// Sections: shader sources · programs · views · uploads · scenes

namespace engine {

using render3d_parts::scaled_rect;

namespace {

// --- shader sources ----------------------------------------------------------------------

const char* SCENE_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in float a_custom;
layout(location = 5) in uvec4 a_joints;
layout(location = 6) in vec4 a_weights;
layout(location = 7) in vec3 a_morph0;
layout(location = 8) in vec3 a_morph1;
layout(location = 9) in vec3 a_morph2;
layout(location = 10) in vec3 a_morph3;
layout(location = 11) in vec4 a_row0;
layout(location = 12) in vec4 a_row1;
layout(location = 13) in vec4 a_row2;
layout(location = 14) in vec4 a_icolor;
layout(location = 15) in vec4 a_icustom;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform bool u_skinned;
uniform bool u_instanced;
uniform int u_joint_count;
uniform mat4 u_joints[128];
uniform vec4 u_morph_weights;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out float v_custom;
out vec4 v_instance_color;
out vec4 v_instance_custom;
mat4 joint(uint j) { return u_joints[min(int(j), u_joint_count - 1)]; }
mat4 skinning() {
    return a_weights.x * joint(a_joints.x) + a_weights.y * joint(a_joints.y) +
           a_weights.z * joint(a_joints.z) + a_weights.w * joint(a_joints.w);
}
// shader hooks
void main() {
    vec3 p = a_pos + u_morph_weights.x * a_morph0 + u_morph_weights.y * a_morph1 +
             u_morph_weights.z * a_morph2 + u_morph_weights.w * a_morph3;
    mat4 m = u_model;
    if (u_skinned) m = skinning();
    if (u_instanced) {
        mat4 inst = transpose(mat4(a_row0, a_row1, a_row2, vec4(0.0, 0.0, 0.0, 1.0)));
        m = m * inst;
        v_instance_color = a_icolor;
        v_instance_custom = a_icustom;
    } else {
        v_instance_color = vec4(1.0);
        v_instance_custom = vec4(0.0);
    }
    vec4 world = m * vec4(p, 1.0);
    v_world = world.xyz;
    // The inverse transpose, as the cofactors over the determinant (cheaper than inverse()).
    mat3 l = mat3(m);
    mat3 cofactors = mat3(cross(l[1], l[2]), cross(l[2], l[0]), cross(l[0], l[1]));
    v_normal = (cofactors * a_normal) / dot(l[0], cofactors[0]);
    v_uv = a_uv;
    v_color = a_color;
    v_custom = a_custom;
    vec4 placed;
    vec3 placed_normal;
    if (u_instanced && instance_placed(p, placed, placed_normal)) {
        world = u_model * placed;
        v_world = world.xyz;
        v_normal = mat3(u_model) * placed_normal;
    }
    gl_Position = u_view_proj * world;
    if (vertex_dropped()) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // outside: its triangle is not drawn
}
)";

// Goes before the standard body and before every shader's own body, so both can use lit and
// finish. Colours are worked out in linear light; finish returns them premultiplied and, with
// u_encode, turns them to sRGB before the multiplication: linear 0.5 at alpha 0.5 becomes about
// 0.735, then 0.368. lit turns the normal round on back faces, so it depends on the winding
// draw_scene sets. The closing #line makes compile errors count from the body's first line.
const char* SCENE_PRELUDE = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in float v_custom;
in vec4 v_instance_color;
in vec4 v_instance_custom;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform bool u_encode;
out vec4 frag_color;
vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 linear_to_srgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 lit(vec3 albedo, vec3 normal) {
    vec3 n = normalize(gl_FrontFacing ? normal : -normal);
    return albedo * (u_ambient + u_light_color * max(dot(n, u_light_dir), 0.0));
}
vec4 finish(vec4 c) {
    float a = clamp(c.a, 0.0, 1.0);
    vec3 rgb = u_encode ? linear_to_srgb(clamp(c.rgb, 0.0, 1.0)) : max(c.rgb, vec3(0.0));
    return vec4(rgb * a, a);
}
#line 1
)";

// Texture colours are decoded from sRGB to linear light, their alpha is taken as it is. The glow
// is added after lighting, so an unshaded or unlit surface still shows it.
const char* STANDARD_BODY = R"(
uniform vec4 u_base_color;
uniform vec3 u_emissive;
uniform bool u_unshaded;
uniform bool u_has_albedo;
uniform bool u_has_emission;
uniform sampler2D u_albedo;
uniform sampler2D u_emission;
void main() {
    vec4 base = u_base_color * v_color * v_instance_color;
    if (u_has_albedo) {
        vec4 t = texture(u_albedo, v_uv);
        base *= vec4(srgb_to_linear(t.rgb), t.a);
    }
    vec3 glow = u_emissive;
    if (u_has_emission) glow *= srgb_to_linear(texture(u_emission, v_uv).rgb);
    vec3 rgb = u_unshaded ? base.rgb : lit(base.rgb, v_normal);
    frag_color = finish(vec4(rgb + glow, base.a));
}
)";

// Hands the source texel on unchanged; it also stands in for a pass whose shader does not build.
// canvas_texel comes from the canvas prelude that build_pass puts in front.
const char* COPY_BODY = R"(
void main() { frag_color = canvas_texel(v_uv); }
)";

// Clears what it covers: transparent, at the far depth.
const char* CLEAR_BODY = R"(
void main() {
    frag_color = vec4(0.0);
    gl_FragDepth = 1.0;
}
)";

// Premultiplied linear light to premultiplied sRGB, clamped.
const char* ENCODE_BODY = R"(
void main() {
    vec4 t = texture(u_texture, v_uv);
    float a = clamp(t.a, 0.0, 1.0);
    vec3 c = t.a > 0.0 ? clamp(t.rgb / t.a, 0.0, 1.0) : vec3(0.0);
    c = mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
    frag_color = vec4(c * a, a);
}
)";

// The hooks a shader's vertex body may define, each with the default used when it does not:
// `vertex_dropped` drops nothing; `instance_placed` leaves an instance where its transform puts
// it (a body that places instances itself reads the instance data as it likes, gives the point
// and normal in the node's space and answers true, and may set the varyings too).
struct VertexHook {
    // Looked for in a body with an opening parenthesis right after it, so a definition must be
    // written that way.
    std::string_view name;
    // GLSL source of the default, inserted as it stands.
    std::string_view plain;
};
// The scene's main calls both hooks, so each must be defined exactly once or the program does not
// build. A new hook needs an entry here and its call in SCENE_VERTEX.
constexpr VertexHook VERTEX_HOOKS[] = {
    {"vertex_dropped", "bool vertex_dropped() { return false; }\n"},
    {"instance_placed",
     "bool instance_placed(vec3 p, out vec4 point, out vec3 normal) {\n"
     "    point = vec4(p, 1.0);\n    normal = a_normal;\n    return false;\n}\n"},
};

// The scene's vertex shader with a shader's own vertex body, which defines some of the hooks
// above in place of their defaults. For surfaces whose every
// vertex follows its first joint alone (the other weights 0) the skinning takes that joint only:
// the same matrix, without the three joints that weigh nothing (each joint a vertex costs a
// software GL sixteen fetches of a uniform array).
std::string scene_vertex(const std::string& body, bool one_joint = false) {
    std::string source = SCENE_VERTEX;
    if (one_joint) {
        // This text must match the start of the return statement in skinning() letter for letter;
        // whoever edits that statement must edit this too. The replacement runs up to and
        // including the next semicolon, so it takes in both lines of the sum.
        const std::string_view blend = "    return a_weights.x * joint(a_joints.x) + a_weights.y";
        const size_t at = source.find(blend);
        source.replace(at, source.find(';', at) + 1 - at, "    return a_weights.x * joint(a_joints.x);");
    }
    std::string hooks;
    for (const VertexHook& hook : VERTEX_HOOKS) {
        // Any mention of the name with its parenthesis counts as a definition, even a mere call,
        // and drops the default.
        if (body.find(std::string(hook.name) + "(") == std::string::npos) hooks += hook.plain;
    }
    // The mark stands below the attributes, uniforms and varyings and above main, so hooks can
    // read a_normal and the like and main finds them declared.
    const std::string_view mark = "// shader hooks\n";
    return source.replace(source.find(mark), mark.size(), hooks + body);
}

// A 2D pass: a shader body after the canvas's own program interface, so canvas shader
// materials serve as passes.
uint32_t build_pass(const std::string& body, std::string& problem) {
    // Returns 0 when the build fails, with the reason in problem.
    return build_gl_program(CanvasRenderer::vertex_source(),
                            CanvasRenderer::fragment_prelude() + body, problem);
}

}  // namespace

// --- programs ----------------------------------------------------------------------------


Renderer3D::Renderer3D(std::shared_ptr<GlGarbage> context_bin)
    : _garbage(context_bin ? std::move(context_bin) : std::make_shared<GlGarbage>()) {
    // Each program is built only if the one before it was, so problem still holds the words of the
    // first failure at the end.
    std::string problem;
    _program =
        build_gl_program(scene_vertex(""), std::string(SCENE_PRELUDE) + STANDARD_BODY, problem);
    _copy = _program ? build_pass(COPY_BODY, problem) : 0;
    _encode = _copy ? build_pass(ENCODE_BODY, problem) : 0;
    _clear = _encode ? build_pass(CLEAR_BODY, problem) : 0;
    if (!_program || !_copy || !_encode || !_clear) {
        _problem = "the 3D programs do not build: " + problem;
        Log::error("Renderer3D: " + _problem);
        // Programs that did build are deleted and all four names zeroed, so the destructor has
        // nothing to delete twice. The vertex arrays, buffers and samplers below are not made in
        // this case.
        for (uint32_t* p : {&_program, &_copy, &_encode, &_clear})
            if (*p) glDeleteProgram(*p), *p = 0;
        return;
    }
    // These wrappers hold the same GL names as _program, _copy, _encode and _clear. The plain
    // names own the programs: the destructor deletes through them, not through the wrappers.
    _standard = std::make_unique<Cached>();
    _standard->program = Program{_program, {}};
    _copy_program = std::make_unique<Program>(Program{_copy, {}});
    _encode_program = std::make_unique<Program>(Program{_encode, {}});
    _clear_program = std::make_unique<Program>(Program{_clear, {}});
    // The white texture is bound where a standard material has no picture. Of the two samplers,
    // index 1 serves linear filtering and index 0 the other.
    make_gl_white_and_samplers(_white, _samplers);
    // The full-picture quad of the passes: unit square, scaled by u_view.
    const Vertex2D quad[6] = {{0, 0, 0, 0, {255, 255, 255, 255}}, {1, 0, 1, 0, {255, 255, 255, 255}},
                              {1, 1, 1, 1, {255, 255, 255, 255}}, {0, 0, 0, 0, {255, 255, 255, 255}},
                              {1, 1, 1, 1, {255, 255, 255, 255}}, {0, 1, 0, 1, {255, 255, 255, 255}}};
    // The regions' quads (made anew for each drawing) are laid out alike.
    for (auto [vao, buffer] : {std::pair{&_quad_vao, &_quad_buffer}, std::pair{&_rects_vao, &_rects_buffer}}) {
        glGenVertexArrays(1, vao);
        glGenBuffers(1, buffer);
        glBindVertexArray(*vao);
        glBindBuffer(GL_ARRAY_BUFFER, *buffer);
        // Only the fixed quad is filled here; draw_rects fills the other buffer at each call. The
        // vertex layout is recorded for the array and buffer bound at this moment, so both must be
        // bound before it is set.
        if (*vao == _quad_vao) glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        point_gl_vertex2d();
    }
    glBindVertexArray(0);
}

// Draws the rectangles of a w x h picture (its px, row 0 first) as quads of the unit square
// (u_view over the whole picture): one draw for them all, each px of a rectangle drawn once.
void Renderer3D::draw_rects(const std::vector<Rect>& rects, int w, int h) {
    // A member rather than a local, so its memory is reused from call to call. In a 100 x 200
    // picture the rectangle x 10, y 20, w 30, h 40 spans 0.1 to 0.4 across and 0.1 to 0.3 down.
    _rect_vertices.clear();
    const float sx = 1.0f / float(std::max(1, w)), sy = 1.0f / float(std::max(1, h));
    for (const Rect& r : rects) {
        // Empty rectangles add no vertices; if none is left, the method returns without touching
        // GL.
        if (r.w <= 0 || r.h <= 0) continue;
        const float x0 = float(r.x) * sx, y0 = float(r.y) * sy;
        const float x1 = float(r.x + r.w) * sx, y1 = float(r.y + r.h) * sy;
        const Color white{255, 255, 255, 255};
        _rect_vertices.insert(_rect_vertices.end(), {{x0, y0, x0, y0, white}, {x1, y0, x1, y0, white},
                                                     {x1, y1, x1, y1, white}, {x0, y0, x0, y0, white},
                                                     {x1, y1, x1, y1, white}, {x0, y1, x0, y1, white}});
    }
    if (_rect_vertices.empty()) return;
    glBindVertexArray(_rects_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _rects_buffer);
    // Fresh storage each time, so a draw still waiting on the earlier contents is not disturbed.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_rect_vertices.size() * sizeof(Vertex2D)), _rect_vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(_rect_vertices.size()));
    GpuTally::drew();
    // Leaves the full-picture quad bound, not nothing; draw_scene unbinds it itself after its
    // clearing draw.
    glBindVertexArray(_quad_vao);
}

// Needs the GL context that made these objects to be current. Names that are 0 were never made and
// are skipped, which also covers a constructor that gave up early.
Renderer3D::~Renderer3D() {
    for (auto* m : {&_scene_programs, &_pass_programs})
        for (auto& [s, c] : *m)
            for (uint32_t id : {c->program.id, c->one_joint.id})
                if (id) glDeleteProgram(id);
    // The standard entry's main program is _program, deleted just below, so only its one-joint
    // variant is deleted here.
    if (_standard && _standard->one_joint.id) glDeleteProgram(_standard->one_joint.id);
    for (uint32_t p : {_program, _copy, _encode, _clear})
        if (p) glDeleteProgram(p);
    if (_white) glDeleteTextures(1, &_white);
    if (_samplers[0]) glDeleteSamplers(2, _samplers);
    if (_quad_vao) glDeleteVertexArrays(1, &_quad_vao);
    if (_quad_buffer) glDeleteBuffers(1, &_quad_buffer);
    if (_rects_vao) glDeleteVertexArrays(1, &_rects_vao);
    if (_rects_buffer) glDeleteBuffers(1, &_rects_buffer);
    if (_garbage) _garbage->collect();
}

// Finds the program for a scene item; null means the standard material. There is something to draw
// with even when a build fails: a failed shader falls back to the standard program, and a failed
// one-joint variant to the blending one. The result points into the cache and holds until the
// shader's entry is replaced.
Renderer3D::Program* Renderer3D::scene_program(Shader* shader, bool one_joint) {
    Cached* made = shader ? scene_programs_of(*shader) : _standard.get();
    if (made->failed) return &_standard->program;
    if (!one_joint || made->one_joint_failed) return &made->program;
    // Built on first demand, since many shaders may never meet a surface whose vertices follow a
    // single joint.
    if (!made->one_joint.id) {
        std::string problem;
        made->one_joint.id = build_gl_program(
            scene_vertex(shader ? shader->vertex_body() : "", true),
            std::string(SCENE_PRELUDE) + (shader ? shader->body() : STANDARD_BODY), problem);
        // Remembered, so that a failing build is not tried again at every draw.
        made->one_joint_failed = !made->one_joint.id;  // the blending one draws the same
    }
    return made->one_joint.id ? &made->one_joint : &made->program;
}

// The cache key is the shader's address, which by itself does not tell whether the source behind
// it is still the one compiled. The serial is compared as well, and an entry with another serial
// is deleted and built anew.
Renderer3D::Cached* Renderer3D::scene_programs_of(Shader& shader) {
    // Makes an empty entry if there is none. The entries are held by pointer, so programs handed
    // out earlier stay in place when the map grows.
    auto& slot = _scene_programs[&shader];
    if (slot && slot->serial != shader.serial()) {
        for (uint32_t id : {slot->program.id, slot->one_joint.id})
            if (id) glDeleteProgram(id);
        slot.reset();
    }
    if (!slot) {
        slot = std::make_unique<Cached>();
        slot->serial = shader.serial();
        std::string problem;
        slot->program.id = build_gl_program(scene_vertex(shader.vertex_body()),
                                            std::string(SCENE_PRELUDE) + shader.body(), problem);
        if (!slot->program.id) {
            // The failed entry stays in the map, so the error is logged once per serial rather
            // than in every frame.
            slot->failed = true;
            Log::error("Renderer3D: the shader \"" + shader.name() + "\" does not build: " + problem);
        }
    }
    return slot.get();
}

// The same caching as for scene programs, but a missing or failed shader gives the copy program,
// so the picture passes through unchanged instead of being lost.
Renderer3D::Program* Renderer3D::pass_program(Shader* shader) {
    if (!shader) return _copy_program.get();
    auto& slot = _pass_programs[shader];
    if (slot && slot->serial != shader->serial()) {
        if (slot->program.id) glDeleteProgram(slot->program.id);
        slot.reset();
    }
    if (!slot) {
        slot = std::make_unique<Cached>();
        slot->serial = shader->serial();
        std::string problem;
        slot->program.id = build_pass(shader->body(), problem);
        if (!slot->program.id) {
            slot->failed = true;
            Log::error("Renderer3D: the pass \"" + shader->name() + "\" does not build: " + problem);
        }
    }
    return slot->failed ? _copy_program.get() : &slot->program;
}

// --- views -------------------------------------------------------------------------------

View3D::View3D(Canvas& canvas, int width, int height)
    : _target(std::make_unique<RenderTarget>(canvas, width, height)), _gpu(std::make_unique<Gpu>()) {
    _target->set_update(TargetUpdate::NEVER);  // drawn here, never by the canvas
    _width = _target->width();
    _height = _target->height();
}

// Defined here because deleting the Gpu held by pointer needs its full type.
View3D::~View3D() = default;

// Changes the numbers alone. draw_scene compares them with the size its framebuffer was made for
// and makes it anew when they differ.
void View3D::set_size(int width, int height) {
    _width = std::clamp(width, 1, MAX_SIDE);
    _height = std::clamp(height, 1, MAX_SIDE);
}

// The last pass that names a width decides: a view 800 wide with passes of 400, 0 and 200 gives
// 200. A pass with 0 keeps the size it is handed.
int View3D::output_width() const {
    int w = _width;
    for (const PicturePass& p : passes)
        if (p.width > 0) w = std::min(p.width, MAX_SIDE);
    return w;
}

// Chosen apart from the width, so one pass may set the width and another the height.
int View3D::output_height() const {
    int h = _height;
    for (const PicturePass& p : passes)
        if (p.height > 0) h = std::min(p.height, MAX_SIDE);
    return h;
}

// --- uploads -----------------------------------------------------------------------------

namespace {

// Attribute locations, as in SCENE_VERTEX.
enum : GLuint { A_POS, A_NORMAL, A_UV, A_COLOR, A_CUSTOM, A_JOINTS, A_WEIGHTS, A_MORPH0, A_INSTANCE = 11 };

template <class T>
size_t bytes_of(const std::vector<T>& v) {
    return v.size() * sizeof(T);
}

}  // namespace

// Brings a surface's vertex and index buffers up to date with its arrays and records the layout in
// its vertex array. It also works out surface.one_joint, which draw_item needs to choose a
// program.
void Renderer3D::upload(Surface& surface) {
    GpuObjects& gpu = surface.gpu();
    GpuObjects& ibo = surface.gpu_indices();
    // A mesh kept for the run (shared by every display) is uploaded anew for each display.
    const bool other = taken_from_another(gpu, _garbage);
    // Both objects have to be checked, so the first result is kept in a variable and the second
    // call stands left of the ||; otherwise one could be skipped. The highest version number
    // serves as a mark for "not uploaded".
    if (taken_from_another(ibo, _garbage) || other) surface.uploaded_version = UINT64_MAX;
    if (gpu.vertex_array && surface.uploaded_version == surface.version()) return;
    const MeshArrays& a = surface.arrays;
    if (!gpu.vertex_array) {
        glGenVertexArrays(1, &gpu.vertex_array);
        glGenBuffers(1, &gpu.buffer);
        // Notes whose bin these names belong to; the check above compares against it when another
        // renderer meets the surface.
        gpu.garbage = _garbage;
    }
    if (!a.indices.empty() && !ibo.buffer) {
        glGenBuffers(1, &ibo.buffer);
        ibo.garbage = _garbage;
    }
    // A channel counts as present only if it has one entry for each vertex. Others are left out
    // here, and draw_item supplies a constant for them by the same size test.
    size_t n = a.vertex_count();
    // One buffer, one channel after another.
    struct Part {
        const void* data;
        size_t bytes;
        GLuint at;
        int comps;
        GLenum type;
    };
    std::vector<Part> parts = {{a.positions.data(), bytes_of(a.positions), A_POS, 3, GL_FLOAT}};
    if (a.normals.size() == n) parts.push_back({a.normals.data(), bytes_of(a.normals), A_NORMAL, 3, GL_FLOAT});
    if (a.uvs.size() == n) parts.push_back({a.uvs.data(), bytes_of(a.uvs), A_UV, 2, GL_FLOAT});
    if (a.colors.size() == n) parts.push_back({a.colors.data(), bytes_of(a.colors), A_COLOR, 4, GL_FLOAT});
    if (a.custom.size() == n) parts.push_back({a.custom.data(), bytes_of(a.custom), A_CUSTOM, 1, GL_FLOAT});
    // Reset first, so a surface that lost its joints does not keep an old answer.
    surface.one_joint = false;
    if (a.joints.size() == n && a.weights.size() == n) {
        parts.push_back({a.joints.data(), bytes_of(a.joints), A_JOINTS, 4, GL_UNSIGNED_SHORT});
        parts.push_back({a.weights.data(), bytes_of(a.weights), A_WEIGHTS, 4, GL_FLOAT});
        // Weights such as (1, 0, 0, 0) on every vertex allow the cheaper program; a single vertex
        // with weight on a second joint rules it out for the whole surface.
        surface.one_joint = std::all_of(a.weights.begin(), a.weights.end(),
                                        [](const Vec4& w) { return w.y == 0 && w.z == 0 && w.w == 0; });
    }
    for (size_t s = 0; s < surface.morphs.size() && s < Mesh::MAX_BLEND_SHAPES; ++s)
        if (surface.morphs[s].positions.size() == n)
            parts.push_back({surface.morphs[s].positions.data(), bytes_of(surface.morphs[s].positions),
                             GLuint(A_MORPH0 + s), 3, GL_FLOAT});
    // The storage is sized for all channels at once and filled piece by piece below. The floor of
    // 16 bytes keeps a buffer from being made with no size.
    size_t total = 0;
    for (const Part& p : parts) total += p.bytes;
    glBindVertexArray(gpu.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(total, 16)), nullptr, GL_DYNAMIC_DRAW);
    gpu.buffer_bytes = total;
    GpuTally::hold_other(gpu.other_held, int64_t(std::max<size_t>(total, 16)));
    // The vertex array remembers enabled channels from the last upload. One the surface no longer
    // has would otherwise go on reading at an old offset. The instance channels, from 11 on, are
    // not touched.
    for (GLuint i = 0; i < A_INSTANCE; ++i) glDisableVertexAttribArray(i);
    size_t at = 0;
    for (const Part& p : parts) {
        // Channels lie end to end, each tightly packed: with 100 vertices the positions start at
        // 0, the normals at 1200 and the texture coordinates at 2400.
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(p.bytes), p.data);
        glEnableVertexAttribArray(p.at);
        if (p.type == GL_UNSIGNED_SHORT)
            glVertexAttribIPointer(p.at, p.comps, p.type, 0, reinterpret_cast<void*>(at));
        else
            glVertexAttribPointer(p.at, p.comps, p.type, GL_FALSE, 0, reinterpret_cast<void*>(at));
        at += p.bytes;
    }
    if (!a.indices.empty()) {
        // The index buffer's binding is part of the vertex array, so it has to happen before the
        // array is unbound. Drawing later needs only the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo.buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes_of(a.indices)), a.indices.data(), GL_DYNAMIC_DRAW);
        ibo.buffer_bytes = bytes_of(a.indices);
        GpuTally::hold_other(ibo.other_held, int64_t(bytes_of(a.indices)));
    }
    glBindVertexArray(0);
    // Set last, once everything is sent; the next call with this version returns early.
    surface.uploaded_version = surface.version();
}

// Sends a texture's image to the GPU if it has never been sent, changed size or has px waiting. An
// empty image leaves the GL name at 0, which callers read as "no texture". It binds on whichever
// texture unit is active.
void Renderer3D::upload(Texture& texture) {
    GpuObjects& gpu = texture.gpu();
    taken_from_another(gpu, _garbage);  // a texture kept from another display is sent anew
    if (texture.target()) return;       // drawn on the GPU by its target
    const Image& image = texture.image();
    if (gpu.texture && gpu.width == image.width() && gpu.height == image.height() && texture.pending_rect().empty())
        return;
    // An empty rgba means that no conversion was needed and the image itself is used, which saves
    // a copy.
    Image rgba = image.format() == PixelFormat::RGBA8 ? Image() : image.converted(PixelFormat::RGBA8);
    const Image& pic = rgba.empty() ? image : rgba;
    if (pic.empty()) return;
    if (!gpu.texture) {
        glGenTextures(1, &gpu.texture);
        gpu.garbage = _garbage;
    }
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    // Rows follow one another without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The whole picture is sent, even if the pending rectangle is small.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic.width(), pic.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.data());
    // There are no smaller levels; saying so keeps the texture complete for a filter that would
    // look for them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gpu.width = pic.width();
    gpu.height = pic.height();
    // Four bytes per px: 256 x 256 is counted as 262144. The widening to 64 bits comes before the
    // multiplication.
    GpuTally::hold_texture(gpu.texture_held, int64_t(pic.width()) * pic.height() * 4);
    texture.uploaded();
}

// --- scenes ------------------------------------------------------------------------------

struct Renderer3D::Item {
    // An item is one surface of one node. Just one of mesh and instanced is set. The pointers are
    // borrowed from the scene and are used only within one draw_scene call.
    Node3D* node;
    MeshInstance3D* mesh = nullptr;
    InstancedMesh3D* instanced = nullptr;
    // The index of the surface within its mesh.
    size_t surface = 0;
    Material* material = nullptr;           // a shader material, or null
    StandardMaterial* standard = nullptr;   // else this (null: plain white)
    // Decides which of draw_scene's two lists takes the item, and so its blending and depth
    // writing.
    bool transparent = false;
    // Compared before depth among transparent items; a higher one is drawn later, on top.
    int priority = 0;
    float depth = 0;  // view-space z of the node, for back-to-front order
};

// Sets a list of parameters on the program. unit is a running count shared by the calls for one
// item, so the node's textures can follow the material's. Textures are uploaded as they are met.
void Renderer3D::set_params(Program& p, const std::vector<Material::Param>& params, int& unit) {
    set_gl_params(params, p.set, unit, 3 + Material::MAX_TEXTURES, _samplers, p.locations, p.id,
                  [this](const Texture& texture) {
                      // The parameters are const, but uploading writes the texture's GPU record,
                      // hence the cast.
                      Texture& t = const_cast<Texture&>(texture);
                      upload(t);
                      return t.gpu().texture;
                  });
}

// Draws one surface with its material. The caller has bound the framebuffer and set blending,
// depth and winding; program, uniforms, face culling, textures and vertex array are set here for
// every item, so nothing relies on the item drawn before.
void Renderer3D::draw_item(const Item& item, Shader* shader, const Mat4& view_proj, View3D& view) {
    const std::shared_ptr<Mesh>& mesh = item.mesh ? item.mesh->mesh() : item.instanced->mesh();
    Surface& surface = mesh->surface(item.surface);
    const MeshArrays& a = surface.arrays;
    // A surface without vertices, or whose arrays report a problem, is left out without a message.
    if (a.vertex_count() == 0 || !a.problem().empty()) return;
    // Must come before the program is chosen, since the upload sets surface.one_joint.
    upload(surface);
    Program& p = *scene_program(shader, surface.one_joint);
    glUseProgram(p.id);
    glUniformMatrix4fv(p.at("u_view_proj"), 1, GL_FALSE, view_proj.m);
    Mat4 model = item.node->global_matrix();
    glUniformMatrix4fv(p.at("u_model"), 1, GL_FALSE, model.m);

    // Without a light the direction is a harmless unit vector and the colour black, which leaves
    // the ambient term. A light hidden in the tree counts as black too.
    Vec3 to_light = view.light ? -view.light->direction() : Vec3{0, 0, 1};
    Vec3 light = view.light && view.light->visible_in_tree() ? view.light->color * view.light->energy : Vec3{};
    Vec3 ambient = view.ambient_color * view.ambient_energy;
    glUniform3f(p.at("u_light_dir"), to_light.x, to_light.y, to_light.z);
    glUniform3f(p.at("u_light_color"), light.x, light.y, light.z);
    glUniform3f(p.at("u_ambient"), ambient.x, ambient.y, ambient.z);
    // An hdr view keeps linear light in its float buffer, so the shader must not encode it; any
    // other view is encoded here, in the fragment shader.
    glUniform1i(p.at("u_encode"), view.hdr ? 0 : 1);

    // Skinning.
    bool skinned = false;
    // In the shader the joint matrices take the place of u_model and are not multiplied with it,
    // so they must carry the node's own placing. Instanced items are not skinned.
    if (item.mesh && item.mesh->skin() && a.joints.size() == a.vertex_count()) {
        item.mesh->skin_matrices(_joints);
        // One warning for the renderer's lifetime, not one per frame.
        if (_joints.size() > size_t(MAX_JOINTS) && !_warned_joints) {
            _warned_joints = true;
            Log::warning("Renderer3D: a skin of " + std::to_string(_joints.size()) + " joints is drawn unskinned (at most " +
                         std::to_string(MAX_JOINTS) + ")");
        }
        // MAX_JOINTS must not exceed the 128 entries of u_joints in SCENE_VERTEX.
        if (!_joints.empty() && _joints.size() <= size_t(MAX_JOINTS)) {
            skinned = true;
            glUniformMatrix4fv(p.at("u_joints"), GLsizei(_joints.size()), GL_FALSE, _joints[0].m);
            // The shader cuts joint numbers to this count: with 50 joints, number 200 reads entry
            // 49.
            glUniform1i(p.at("u_joint_count"), GLint(_joints.size()));
        }
    }
    glUniform1i(p.at("u_skinned"), skinned ? 1 : 0);
    // A weight stays 0 for a shape the surface lacks or whose size does not match, and for
    // instanced items.
    float weights[4] = {0, 0, 0, 0};
    if (item.mesh)
        for (size_t s = 0; s < 4 && s < surface.morphs.size(); ++s)
            if (surface.morphs[s].positions.size() == a.vertex_count()) weights[s] = item.mesh->blend_weight(s);
    glUniform4fv(p.at("u_morph_weights"), 1, weights);
    glUniform1i(p.at("u_instanced"), item.instanced ? 1 : 0);

    // Units 1 and 2 are taken by the standard material's pictures, so parameter textures start at
    // 3.
    int unit = 3;
    if (item.material) {
        set_params(p, item.material->params(), unit);
    } else {
        const StandardMaterial* s = item.standard;
        // Default values for a surface without any material; made once and shared.
        static const StandardMaterial plain;
        if (!s) s = &plain;
        glUniform4f(p.at("u_base_color"), s->base_color.x, s->base_color.y, s->base_color.z, s->base_color.w);
        Vec3 e = s->emissive * s->emissive_strength;
        if (!s->emission && e == Vec3{}) e = {};
        glUniform3f(p.at("u_emissive"), e.x, e.y, e.z);
        glUniform1i(p.at("u_unshaded"), s->unshaded ? 1 : 0);
        bool albedo = false, emission = false;
        // Both uploads come before any unit is chosen below: an upload binds its texture on the
        // active unit and would push out one already placed there.
        if (s->albedo) {
            upload(*s->albedo);
            // False as well when the material has a picture with nothing in it, since no GL
            // texture exists then.
            albedo = s->albedo->gpu().texture != 0;
        }
        if (s->emission) {
            upload(*s->emission);
            emission = s->emission->gpu().texture != 0;
        }
        glActiveTexture(GL_TEXTURE1);
        // The white texture keeps the sampler on a valid texture even though the shader does not
        // read it.
        glBindTexture(GL_TEXTURE_2D, albedo ? s->albedo->gpu().texture : _white);
        glBindSampler(1, _samplers[s->filter == TextureFilter::LINEAR ? 1 : 0]);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, emission ? s->emission->gpu().texture : _white);
        glBindSampler(2, _samplers[s->filter == TextureFilter::LINEAR ? 1 : 0]);
        // Back to unit 0, so that later binds which name no unit do not hit unit 2.
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(p.at("u_albedo"), 1);
        glUniform1i(p.at("u_emission"), 2);
        glUniform1i(p.at("u_has_albedo"), albedo ? 1 : 0);
        glUniform1i(p.at("u_has_emission"), emission ? 1 : 0);
        // Set either way, because the previous item may have left culling on or off.
        if (s->double_sided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
    }
    if (item.material) {
        // Back faces of a closed one-sided surface lie behind its front faces: drawing them
        // would only shade px that the front faces shade again.
        if (shader && shader->one_sided && !(item.standard && item.standard->double_sided))
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
    }
    // The node's own parameters last, over the material's.
    set_params(p, item.node->instance_params.params(), unit);
    // A program keeps its uniforms between draws. This follows both set_params calls, when it is
    // known which parameters the current item has set.
    p.set.reset_unset();

    glBindVertexArray(surface.gpu().vertex_array);
    // Constant values of the channels the surface lacks.
    if (a.normals.size() != a.vertex_count()) glVertexAttrib3f(A_NORMAL, 0, 0, 1);
    // Constant attribute values belong to the context, not to the vertex array, so they are given
    // at each draw. White is neutral here, as the shader multiplies by it.
    if (a.colors.size() != a.vertex_count()) glVertexAttrib4f(A_COLOR, 1, 1, 1, 1);
    if (a.uvs.size() != a.vertex_count()) glVertexAttrib2f(A_UV, 0, 0);
    if (a.custom.size() != a.vertex_count()) glVertexAttrib1f(A_CUSTOM, 0);
    // Zero offsets, matching the zero weights given above for the same shapes.
    for (GLuint s = 0; s < 4; ++s)
        if (s >= surface.morphs.size() || surface.morphs[s].positions.size() != a.vertex_count())
            glVertexAttrib3f(A_MORPH0 + s, 0, 0, 0);
    GLsizei instances = 1;
    if (item.instanced) {
        InstancedMesh3D& im = *item.instanced;
        GpuObjects& ib = im.gpu();
        // The same renewal as for surfaces: a buffer from another display is made and filled
        // again.
        if (taken_from_another(ib, _garbage)) im.uploaded_version = UINT64_MAX;
        if (!ib.buffer) {
            glGenBuffers(1, &ib.buffer);
            ib.garbage = _garbage;
        }
        // Bound even when nothing is sent, because the attribute pointers below take the buffer
        // bound at that moment.
        glBindBuffer(GL_ARRAY_BUFFER, ib.buffer);
        if (im.uploaded_version != im.buffer_version()) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(im.buffer().size() * sizeof(float), 16)),
                         im.buffer().data(), GL_DYNAMIC_DRAW);
            GpuTally::hold_other(ib.other_held,
                                 int64_t(std::max<size_t>(im.buffer().size() * sizeof(float), 16)));
            im.uploaded_version = im.buffer_version();
        }
        // One instance is five vec4: three rows of its transform, its colour and its custom
        // values, starting at floats 0, 4, 8, 12 and 16.
        GLsizei stride = GLsizei(InstancedMesh3D::FLOATS_PER_INSTANCE * sizeof(float));
        for (GLuint i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(A_INSTANCE + i);
            glVertexAttribPointer(A_INSTANCE + i, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(size_t(i) * 4 * sizeof(float)));
            // A divisor of 1 moves these channels on once per instance instead of once per vertex.
            glVertexAttribDivisor(A_INSTANCE + i, 1);
        }
        instances = GLsizei(im.instance_count());
    }
    draw_parts(item, a, instances);
    if (item.instanced)
        for (GLuint i = 0; i < 5; ++i) {
            // The vertex array belongs to the surface, which may next be drawn by a plain mesh
            // node, so the instance channels are switched off again. upload does not do this.
            glVertexAttribDivisor(A_INSTANCE + i, 0);
            glDisableVertexAttribArray(A_INSTANCE + i);
        }
    glBindVertexArray(0);
}

// The draw calls of an item whose vertex array (and instance buffer) are bound: the whole
// surface for every instance, or each of its node's draw ranges cut to the surface and the
// instances. A range from another first instance points the instance channels there (GL 3.3
// has no base instance).
void Renderer3D::draw_parts(const Item& item, const MeshArrays& a, int instances) {
    const std::vector<DrawRange>* ranges = item.mesh ? &item.mesh->draw_ranges : &item.instanced->draw_ranges;
    // Counts indices, or vertices when there are none; the ranges are measured in the same unit.
    const size_t total = a.indices.empty() ? a.vertex_count() : a.indices.size();
    // Stands in for an empty list, so both cases go through one loop. The span below points at it,
    // so it has to live as long as the loop.
    const DrawRange whole{0, uint32_t(total), 0, uint32_t(std::max(instances, 0))};
    const std::span<const DrawRange> parts = ranges->empty() ? std::span(&whole, 1) : std::span(*ranges);
    const GLsizei stride = GLsizei(InstancedMesh3D::FLOATS_PER_INSTANCE * sizeof(float));
    uint32_t pointed = 0;  // the first instance the instance channels point at
    for (const DrawRange& part : parts) {
        const size_t first = std::min<size_t>(part.first, total);
        // Cut to the surface, then to whole triangles: with a total of 100, first 90 and count 30
        // leave 10, of which 9 are drawn. Taking the minimum of first beforehand keeps the
        // subtraction from wrapping.
        const size_t count = std::min<size_t>(part.count, total - first) / 3 * 3;
        const size_t first_instance = item.instanced ? std::min<size_t>(part.first_instance, size_t(instances)) : 0;
        // Of 10 instances, a range that starts at 8 and asks for 5 gets 2. A plain mesh is drawn
        // once, whatever the range says of instances.
        const size_t drawn = item.instanced ? std::min<size_t>(part.instances, size_t(instances) - first_instance) : 1;
        if (count == 0 || drawn == 0) continue;
        // draw_item has just pointed the channels at instance 0, which is what pointed starts
        // from. A later range that begins at 0 moves them back. The instance buffer must still be
        // bound here.
        if (item.instanced && first_instance != pointed) {
            for (GLuint i = 0; i < 5; ++i) {
                // The offset is in bytes: instance 3, channel 1 gives (15 + 1) * 4 * 4 = 256.
                glVertexAttribPointer(A_INSTANCE + i, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>((first_instance * 5 + i) * 4 * sizeof(float)));
            }
            pointed = uint32_t(first_instance);
        }
        // For indexed surfaces the start is a byte offset into the index buffer, otherwise a
        // vertex number.
        if (!a.indices.empty())
            glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(first * sizeof(uint32_t)), GLsizei(drawn));
        else
            glDrawArraysInstanced(GL_TRIANGLES, GLint(first), GLsizei(count), GLsizei(drawn));
        _stats.draws++;
        GpuTally::drew();
        // 9 indices for 2 instances count as 6 triangles.
        _stats.triangles += int(count / 3 * drawn);
    }
}


// Draws the view's scene, whole or only within its regions, and returns whether it stayed partial.
// The answer may be false though partial was asked for, since a new framebuffer or output has no
// old picture to keep.
bool Renderer3D::draw_scene(View3D& view, bool partial) {
    View3D::Gpu& g = *view._gpu;
    g.garbage = _garbage;
    // Any setting above 1 means four samples; 0 means a plain buffer.
    int samples = view.msaa > 1 ? 4 : 0;
    // With no samples to resolve, no linear light to encode and no passes to run, the scene goes
    // straight into the output's texture and needs no colour buffer of its own.
    const bool direct = !samples && !view.hdr && view.passes.empty();
    // Every property the buffers depend on is compared; a change in one of them makes them all
    // anew.
    if (g.w != view.width() || g.h != view.height() || g.samples != samples || g.hdr != view.hdr ||
        g.direct != direct || !g.scene_fbo) {
        g.drop_scene();
        glGenFramebuffers(1, &g.scene_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.scene_fbo);
        GLenum format = view.hdr ? GL_RGBA16F : GL_RGBA8;
        if (direct) {
            // the output's texture is attached below
        } else if (samples) {
            glGenRenderbuffers(1, &g.scene_color);
            glBindRenderbuffer(GL_RENDERBUFFER, g.scene_color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, view.width(), view.height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.scene_color);
        } else {
            make_gl_texture(g.scene_color, view.width(), view.height(), view.hdr);
            glBindFramebuffer(GL_FRAMEBUFFER, g.scene_fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.scene_color, 0);
        }
        glGenRenderbuffers(1, &g.scene_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.scene_depth);
        if (samples)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, view.width(), view.height());
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, view.width(), view.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.scene_depth);
        if (samples) {
            // Multisampled storage cannot be read as an ordinary texture, so the resolved colour
            // gets a texture and framebuffer of its own.
            make_gl_texture(g.resolve_color, view.width(), view.height(), view.hdr);
            attach_gl_texture(g.resolve_fbo, g.resolve_color);
        }
        g.w = view.width(), g.h = view.height(), g.samples = samples, g.hdr = view.hdr, g.direct = direct;
        partial = false;  // a picture made anew is drawn whole
    }
    if (direct) {
        bool made = ready_output(view, g.w, g.h);
        GpuObjects& og = view.target().texture().gpu();
        // g.into remembers which texture is attached, so the attachment is renewed only when the
        // output's texture changes.
        if (made || g.into != og.texture) {
            glBindFramebuffer(GL_FRAMEBUFFER, g.scene_fbo);
        {
            // colour (unless drawn straight into the output) and depth, times the samples; the
            // resolved colour once more
            const int64_t px = int64_t(g.w) * g.h, colour = view.hdr ? 8 : 4,
                          n = std::max(1, samples);
            GpuTally::hold_other(
                g.scene_held, px * n * ((direct ? 0 : colour) + 4) + (samples ? px * colour : 0));
        }
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, og.texture, 0);
            g.into = og.texture;
            partial = false;  // an output made anew is drawn whole
        }
    }
    start_gl_picture(g.scene_fbo, g.w, g.h);
    glClearColor(0, 0, 0, 0);
    // Clearing depth obeys the depth mask, so writing has to be on first.
    glDepthMask(GL_TRUE);
    // The scene's rectangles of the regions; whole, one rectangle over everything.
    std::vector<Rect> rects;
    std::unordered_map<const Node3D*, int> subtree_of;
    if (partial) {
        const int ow = view.output_width(), oh = view.output_height();
        for (size_t k = 0; k < view.regions.size(); ++k) {
            // Regions are scaled from the output's size, which passes may change, to the scene's.
            // An entry is added for every region, even an empty one, so rects[k] and
            // view.regions[k] stay in step.
            rects.push_back(scaled_rect(view.regions[k].rect, g.w, g.h, ow, oh));
            if (view.regions[k].only) subtree_of.emplace(view.regions[k].only, int(k));
        }
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Counted in 64 bits. Overlapping rectangles count more than once, which is good enough for
    // the choice below.
    int64_t region_px = 0;
    for (const Rect& r : rects) region_px += int64_t(std::max(0, r.w)) * std::max(0, r.h);
    // If px beyond the regions need not be kept, one full clear replaces the quads once the
    // regions cover a quarter: at 800 x 600 that is 120000 px or more.
    if (partial && view.clear_beyond_regions && region_px * 4 >= int64_t(g.w) * g.h) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (partial) {  // the rectangles cleared by one draw of their quads
        set_gl_flat();
        glEnable(GL_DEPTH_TEST);
        // GL writes no depth while the depth test is off, so the test is on and set to pass
        // everywhere; the far depth then replaces whatever was there.
        glDepthFunc(GL_ALWAYS);
        glUseProgram(_clear);
        // Scale 2 and offset -1 take the unit square to clip space: 0 becomes -1, 0.5 becomes 0, 1
        // becomes 1.
        const float v[4] = {2.0f, 2.0f, -1.0f, -1.0f};
        glUniform4fv(_clear_program->at("u_view"), 1, v);
        draw_rects(rects, g.w, g.h);
        glBindVertexArray(0);
    }
    // Without a scene or a camera the cleared picture is the result.
    if (!view.scene || !view.camera) return partial;

    // What to draw, in tree order; transparent surfaces after, back to front by priority.
    float aspect = float(g.w) / float(g.h);
    Mat4 view_matrix = view.camera->view_matrix();
    // Row 0 of the picture is the top: the projection turns y over, which turns the winding.
    Mat4 view_proj = Mat4::scaling({1, -1, 1}) * view.camera->projection(aspect) * view_matrix;
    uint32_t mask = view.camera->cull_mask;
    std::vector<Item> solid, blended;
    std::vector<int> solid_in, blended_in;  // the region whose subtree holds each item, or -1
    // Each entry carries the region it was reached under, which children inherit.
    std::vector<std::pair<Node3D*, int>> stack{{view.scene, -1}};
    while (!stack.empty()) {
        auto [n, in] = stack.back();
        stack.pop_back();
        // Hides the node with everything below it, unlike the layer test further on, which drops
        // the node alone.
        if (!n->visible()) continue;
        if (!subtree_of.empty()) {
            auto found = subtree_of.find(n);
            if (found != subtree_of.end()) in = found->second;
        }
        // Pushed last to first, so that they come off the stack in tree order. This happens before
        // the layer test, so children of a masked node are still visited.
        for (size_t i = n->child_count(); i-- > 0;) stack.push_back({&n->child(i), in});
        if (!(n->layers & mask)) continue;
        MeshInstance3D* mi = as_mesh(n);
        InstancedMesh3D* im = as_instanced(n);
        const std::shared_ptr<Mesh>* mesh = mi ? &mi->mesh() : im ? &im->mesh() : nullptr;
        if (!mesh || !*mesh) continue;
        // Measured at the node's origin and shared by all its surfaces; the instances of one node
        // are not sorted among themselves.
        float depth = view_matrix.point(n->global_matrix().origin()).z;
        for (size_t s = 0; s < (*mesh)->surface_count(); ++s) {
            Item it{n};
            it.mesh = mi, it.instanced = im, it.surface = s, it.depth = depth;
            const Surface& surf = (*mesh)->surface(s);
            // An instanced node's own material goes before the surface's shader material.
            it.material = mi ? mi->active_material(s) : im->material ? im->material.get() : surf.shader_material.get();
            // Kept beside a shader material too, because draw_item asks it whether the surface is
            // double-sided.
            it.standard = surf.material.get();
            it.priority = mi ? mi->render_priority() : std::clamp(im->render_priority, -128, 127);
            // A shader material answers through its shader; otherwise the standard material does,
            // and a surface with neither is solid.
            it.transparent = it.material ? it.material->shader().transparent
                                         : surf.material && surf.material->transparent;
            (it.transparent ? blended : solid).push_back(it);
            (it.transparent ? blended_in : solid_in).push_back(in);
        }
    }
    // Indices are sorted rather than the items, so blended and blended_in keep matching positions.
    std::vector<size_t> order(blended.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Within one priority, depth -10 comes before -2; priority 1 follows priority 0 at any
    // distance. Equal items keep their tree order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (blended[a].priority != blended[b].priority) return blended[a].priority < blended[b].priority;
        return blended[a].depth < blended[b].depth;  // farther (more negative z) first
    });

    // Turning y over mirrors every triangle, so front faces now run clockwise. Culling and
    // gl_FrontFacing both depend on this; the usual setting is put back at the end.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn later over the very same geometry shows.
    glDepthFunc(GL_LEQUAL);
    // Whole: one pass over everything. Regions: each rectangle in turn, cut to it, with the
    // items of its subtree (or all of them).
    const size_t passes = partial ? rects.size() : 1;
    if (partial) glEnable(GL_SCISSOR_TEST);
    for (size_t k = 0; k < passes; ++k) {
        // -1 lets every item through; otherwise only the items found under the region's own node
        // are drawn.
        const int want = partial && view.regions[k].only ? int(k) : -1;
        if (partial) {
            if (rects[k].w <= 0 || rects[k].h <= 0) continue;
            glScissor(rects[k].x, rects[k].y, rects[k].w, rects[k].h);
        }
        // Set again for each region, since the transparent half of the previous one left blending
        // on and depth writing off.
        set_gl_blend(BlendMode::REPLACE);
        glDepthMask(GL_TRUE);
        for (size_t i = 0; i < solid.size(); ++i) {
            if (want >= 0 && solid_in[i] != want) continue;
            const Item& it = solid[i];
            draw_item(it, it.material ? &it.material->shader() : nullptr, view_proj, view);
        }
        set_gl_blend(BlendMode::PREMULTIPLIED);
        // Transparent surfaces are tested against the solid ones but write no depth, so they do
        // not cut one another out.
        glDepthMask(GL_FALSE);
        for (size_t i : order) {
            if (want >= 0 && blended_in[i] != want) continue;
            const Item& it = blended[i];
            draw_item(it, it.material ? &it.material->shader() : nullptr, view_proj, view);
        }
    }
    // Scissor, depth mask and winding go back to their usual values; a scissor left on would cut
    // every later draw and clear to the last region.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    set_gl_flat();
    glFrontFace(GL_CCW);
    return partial;
}

}  // namespace engine
