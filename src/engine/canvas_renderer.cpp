#include "engine/canvas_renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/bc7.h"
#include "engine/gl_calls.h"
#include "engine/gl_draw.h"
#include "engine/gpu_tally.h"
#include "engine/log.h"
#include "engine/pass_times.h"

// Sections: programs · textures and buffers · frames · damage · batches · read-back

namespace engine {

namespace {

const char* VERTEX_PRELUDE = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec4 u_view;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_pos;
vec4 canvas_position(vec2 pos) {
    return vec4(pos * u_view.xy + u_view.zw, 0.0, 1.0);
}
#line 1
)";

// The vertex body of programs whose shader has none.
const char* PLAIN_VERTEX_BODY = R"(
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_pos = a_pos;
    gl_Position = canvas_position(a_pos);
}
)";

const std::string& plain_vertex_source() {
    static const std::string source = std::string(VERTEX_PRELUDE) + PLAIN_VERTEX_BODY;
    return source;
}

const char* FRAGMENT_PRELUDE = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_pos;
uniform sampler2D u_texture;
uniform vec2 u_texture_size;
uniform bool u_premultiplied;
out vec4 frag_color;
vec4 canvas_texel(vec2 uv) {
    vec4 t = texture(u_texture, uv);
    return u_premultiplied ? t : vec4(t.rgb * t.a, t.a);
}
#line 1
)";

const char* PLAIN_BODY = R"(
void main() {
    frag_color = canvas_texel(v_uv) * vec4(v_color.rgb * v_color.a, v_color.a);
}
)";

uint32_t compile(const std::string& fragment_body, std::string& problem,
                 const std::string& vertex_body = "") {
    const std::string vertex =
        vertex_body.empty() ? plain_vertex_source() : VERTEX_PRELUDE + vertex_body;
    uint32_t p = build_gl_program(vertex, std::string(FRAGMENT_PRELUDE) + fragment_body, problem);
    if (!p) return 0;
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
    return p;
}

void make_color_storage(GpuObjects& gpu, int w, int h) {
    make_gl_texture(gpu.texture, w, h, false);
    attach_gl_texture(gpu.framebuffer, gpu.texture);
    gpu.width = w;
    gpu.height = h;
    GpuTally::hold_texture(gpu.texture_held, int64_t(w) * h * 4);
}

}  // namespace

const char* CanvasRenderer::vertex_source() {
    return plain_vertex_source().c_str();
}
const char* CanvasRenderer::fragment_prelude() {
    return FRAGMENT_PRELUDE;
}

// --- programs ----------------------------------------------------------------------------

CanvasRenderer::CanvasRenderer() : _garbage(std::make_shared<GlGarbage>()) {
    _program = compile(PLAIN_BODY, _problem);
    if (!_program) {
        Log::error("Canvas: the plain program does not build: " + _problem);
        return;
    }
    _loc_view = glGetUniformLocation(_program, "u_view");
    _loc_premultiplied = glGetUniformLocation(_program, "u_premultiplied");
    _loc_texture_size = glGetUniformLocation(_program, "u_texture_size");
    make_gl_white_and_samplers(_white, _samplers);
    // BPTC is core from GL 4.2; older contexts may still offer the extension.
    GLint major = 0, minor = 0, extensions = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    _bptc = major > 4 || (major == 4 && minor >= 2);
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; !_bptc && i < extensions; ++i) {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        _bptc = name && std::string(name) == "GL_ARB_texture_compression_bptc";
    }
    // A software GL decodes a block on every texel it fetches: decoded once here, the ground
    // pictures cost a plain read each.
    _send_blocks = _bptc && !is_software_gl(gl_renderer());
}

bool CanvasRenderer::is_software_gl(std::string_view renderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (renderer.find(name) != std::string_view::npos) return true;
    return false;
}

void CanvasRenderer::send_bptc_blocks(bool on) {
    _send_blocks = on && _bptc;
}

CanvasRenderer::~CanvasRenderer() {
    if (_canvas && _canvas->backend() == this) _canvas->set_backend(nullptr);
    _screen.reset();
    collect_garbage();
    _garbage.reset();  // names still held elsewhere die with the context
    for (GLsync fence : _frame_fences)
        if (fence) glDeleteSync(fence);
    if (_frame_query) glDeleteQueries(1, &_frame_query);
    if (_program) glDeleteProgram(_program);
    if (_white) glDeleteTextures(1, &_white);
    if (_samplers[0]) glDeleteSamplers(2, _samplers);
}

std::string CanvasRenderer::gl_renderer() const {
    const char* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

uint32_t CanvasRenderer::program_for(Shader* shader) {
    if (!shader || shader->failed) return _program;
    GpuObjects& gpu = shader->gpu();
    // A shader kept for the run is built anew for each display.
    if (taken_from_another(gpu, _garbage)) shader->locations.clear();
    if (gpu.program) return gpu.program;
    std::string problem;
    gpu.program = compile(shader->body(), problem, shader->vertex_body());
    if (!gpu.program) {
        shader->failed = true;
        shader->problem = problem;
        Log::error("Canvas: the shader \"" + shader->name() + "\" does not build: " + problem);
        return _program;
    }
    gpu.garbage = _garbage;
    shader->locations.clear();
    _set_by.erase(gpu.program);  // a new program at a name a dropped one had
    return gpu.program;
}

int CanvasRenderer::location(Shader& shader, uint32_t program, const std::string& name) {
    return cached_location(shader.locations, program, name);
}

void CanvasRenderer::set_material(Material& material, uint32_t program, Shader& shader) {
    int unit = 1;
    UniformsSet& set = _set_by[program];
    set_gl_params(material.params(), set, unit, 1 + Material::MAX_TEXTURES, _samplers,
                  shader.locations, program, [this](const Texture& texture) {
                      upload(texture);
                      return const_cast<Texture&>(texture).gpu().texture;
                  });
    set.reset_unset();
}

// --- textures and buffers ----------------------------------------------------------------

void CanvasRenderer::collect_garbage() {
    if (_garbage) _garbage->collect();
}

void CanvasRenderer::upload(const Texture& texture_const) {
    Texture& texture = const_cast<Texture&>(texture_const);  // the GPU mirror is not its value
    GpuObjects& gpu = texture.gpu();
    taken_from_another(gpu, _garbage);  // a texture kept from another display is sent anew
    if (texture.target()) {
        if (gpu.width != texture.width() || gpu.height != texture.height() || !gpu.texture) {
            gpu.garbage = _garbage;
            make_color_storage(gpu, texture.width(), texture.height());
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return;
    }
    // Blocks the GL reads are sent as they are, without decoding the CPU copy.
    const int tw = texture.width(), th = texture.height();
    bool grey = texture.format() == PixelFormat::GREY8;
    GLenum format = grey ? GL_RED : GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!gpu.texture || gpu.width != tw || gpu.height != th) {
        if (!gpu.texture) glGenTextures(1, &gpu.texture);
        gpu.garbage = _garbage;
        glBindTexture(GL_TEXTURE_2D, gpu.texture);
        const std::vector<uint8_t>& blocks = texture.blocks();
        if (!blocks.empty() && !_told_bptc) {
            Log::progress(_send_blocks ? "Canvas: BPTC textures are sent as blocks"
                                       : "Canvas: BPTC textures are sent decoded to RGBA8 (" +
                                             gl_renderer() + ")");
            _told_bptc = true;
        }
        if (_send_blocks && !blocks.empty()) {
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_BPTC_UNORM, tw, th, 0,
                                   GLsizei(blocks.size()), blocks.data());
            GpuTally::hold_texture(gpu.texture_held, int64_t(blocks.size()));
        } else {
            // Blocks the GL is not given are decoded for the upload only: the texture keeps
            // its blocks, not a CPU copy of the picture.
            Image decoded;
            if (!blocks.empty() && !texture.has_picture())
                decoded = Bc7::decode(blocks.data(), blocks.size(), tw, th, nullptr);
            const Image& image = decoded.empty() ? texture.image() : decoded;
            glTexImage2D(GL_TEXTURE_2D, 0, grey ? GL_R8 : GL_RGBA8, tw, th, 0, format,
                         GL_UNSIGNED_BYTE, image.data());
            GpuTally::hold_texture(gpu.texture_held, int64_t(tw) * th * (grey ? 1 : 4));
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (grey) {
            bool coverage = texture.grey_as() == GreyAs::COVERAGE;
            GLint swizzle[4] = {coverage ? GL_ONE : GL_RED, coverage ? GL_ONE : GL_RED,
                                coverage ? GL_ONE : GL_RED, coverage ? GL_RED : GL_ONE};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        gpu.width = tw;
        gpu.height = th;
        texture.uploaded();
        return;
    }
    Rect r = texture.pending_rect().intersected(Rect{0, 0, tw, th});
    if (r.empty()) return;
    const Image& image = texture.image();
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, image.width());
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, format, GL_UNSIGNED_BYTE, image.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    texture.uploaded();
}

void CanvasRenderer::sync(CanvasTree& tree) {
    GpuObjects& gpu = tree.gpu();
    const std::vector<Vertex2D>& v = tree.vertices();
    size_t bytes = v.size() * sizeof(Vertex2D);
    if (!gpu.vertex_array) {
        gpu.garbage = _garbage;
        glGenVertexArrays(1, &gpu.vertex_array);
        glGenBuffers(1, &gpu.buffer);
        glBindVertexArray(gpu.vertex_array);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
        point_gl_vertex2d();
        gpu.buffer_bytes = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
    if (bytes > gpu.buffer_bytes) {
        size_t room = std::max(bytes + bytes / 4, size_t(4096));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(room), nullptr, GL_DYNAMIC_DRAW);
        gpu.buffer_bytes = room;
        GpuTally::hold_other(gpu.other_held, int64_t(room));
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), v.data());
        if (_canvas) _canvas->stats().bytes_sent += bytes;
    } else if (!tree.changed_ranges().empty() &&
               tree.changed_ranges().size() < CanvasTree::MAX_CHANGED_RANGES) {
        for (auto [first, end] : tree.changed_ranges()) {
            size_t n = size_t(end - first) * sizeof(Vertex2D);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(size_t(first) * sizeof(Vertex2D)),
                            GLsizeiptr(n), v.data() + first);
            if (_canvas) _canvas->stats().bytes_sent += n;
        }
    } else if (tree.changed_end() > tree.changed_first()) {
        size_t first = size_t(tree.changed_first()) * sizeof(Vertex2D);
        size_t n = size_t(tree.changed_end() - tree.changed_first()) * sizeof(Vertex2D);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first), GLsizeiptr(n),
                        v.data() + tree.changed_first());
        if (_canvas) _canvas->stats().bytes_sent += n;
    }
    for (const CanvasTree::Batch& b : tree.batches())
        if (b.layer) sync(*b.layer);
}

// --- frames ------------------------------------------------------------------------------

void CanvasRenderer::dependencies(CanvasTree& tree, std::vector<RenderTarget*>& out) {
    for (RenderTarget* t : tree.sampled_targets())
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    for (const CanvasTree::Batch& b : tree.batches())
        if (b.layer) dependencies(*b.layer, out);
}

namespace {

// A texture whose pixels the GPU does not have yet (targets are drawn, never sent), under this
// context's names.
bool waits_upload(const Texture& texture, const std::shared_ptr<GlGarbage>& mine) {
    if (texture.target()) return false;
    const GpuObjects& gpu = const_cast<Texture&>(texture).gpu();
    if (!made_under(gpu, mine)) return true;
    const int w = texture.width(), h = texture.height();
    if (!gpu.texture || gpu.width != w || gpu.height != h) return true;
    return !texture.pending_rect().intersected(Rect{0, 0, w, h}).empty();
}

}  // namespace

// Whether drawing the tree again could give another picture although no item changed: a
// material set anew since the last drawn frame, or a texture with pixels not sent yet. Sampled
// targets count through their own drawings.
bool CanvasRenderer::draws_anew(const CanvasTree& tree) const {
    for (const CanvasTree::Batch& b : tree.batches()) {
        if (b.material) {
            auto drawn = _material_versions.find(b.material);
            if (drawn == _material_versions.end() || drawn->second != b.material->version())
                return true;
            for (const Material::Param& p : b.material->params())
                if (p.kind == Material::Kind::TEXTURE && p.texture &&
                    waits_upload(*p.texture, _garbage))
                    return true;
        }
        if (b.layer && (b.layer->needs_draw() || draws_anew(*b.layer))) return true;
        if (b.texture && waits_upload(*b.texture, _garbage)) return true;
    }
    return false;
}

void CanvasRenderer::note_layers_anew(const CanvasTree& tree) {
    for (const CanvasTree::Batch& b : tree.batches()) {
        if (!b.layer) continue;
        if (draws_anew(*b.layer)) _layers_anew.insert(b.layer);
        note_layers_anew(*b.layer);
    }
}

void CanvasRenderer::note_materials(const CanvasTree& tree) {
    for (const CanvasTree::Batch& b : tree.batches()) {
        if (b.material) _material_versions[b.material] = b.material->version();
        if (b.layer) note_materials(*b.layer);
    }
}

bool CanvasRenderer::target_changes(RenderTarget& target) {
    if (!target.due()) return false;
    const TargetUpdate mode = target.update();
    if ((mode != TargetUpdate::ALWAYS && mode != TargetUpdate::CHANGED) ||
        target.times_drawn() == 0)
        return true;
    const GpuObjects& gpu = target.texture().gpu();
    if (!gpu.framebuffer || gpu.width != target.width() || gpu.height != target.height())
        return true;
    CanvasTree& tree = target.tree();
    return tree.needs_draw() || draws_anew(tree);
}

int64_t CanvasRenderer::inputs_drawn(RenderTarget& target) {
    std::vector<RenderTarget*> inputs;
    dependencies(target.tree(), inputs);
    int64_t sum = 0;
    for (RenderTarget* t : inputs) sum += t->times_drawn();
    return sum;
}

// Changes with every drawing of any target (3D views draw theirs outside the canvas).
std::pair<size_t, int64_t> CanvasRenderer::drawings_of_targets(Canvas& canvas) {
    int64_t sum = 0;
    for (RenderTarget* t : canvas.targets()) sum += t->times_drawn();
    return {canvas.targets().size(), sum};
}

bool CanvasRenderer::changed_since_drawn(Canvas& canvas, int w, int h) {
    if (_drawn_canvas != &canvas || w != _drawn_w || h != _drawn_h) return true;
    if (drawings_of_targets(canvas) != _drawn_targets) return true;
    const Color c = canvas.clear_color;
    if (c.r != _drawn_clear.r || c.g != _drawn_clear.g || c.b != _drawn_clear.b ||
        c.a != _drawn_clear.a)
        return true;
    CanvasTree& tree = canvas.tree();
    if (tree.needs_draw() || draws_anew(tree)) return true;
    for (RenderTarget* t : canvas.targets())
        if (target_changes(*t)) return true;
    return false;
}

bool CanvasRenderer::render(Canvas& canvas, int w, int h, bool force) {
    if (!ok()) return false;
    _canvas = &canvas;
    canvas.set_backend(this);
    _frame++;
    collect_garbage();
    canvas.stats() = {};
    for (RenderTarget* t : canvas.targets()) {
        t->tree().prepare();
        sync(t->tree());
    }
    canvas.tree().prepare();
    sync(canvas.tree());
    if (!force && !changed_since_drawn(canvas, w, h)) return false;  // the last picture stands
    const auto start = std::chrono::steady_clock::now();
    _targets_gpu_usec = 0;
    CanvasTree& tree = canvas.tree();
    const Color c = canvas.clear_color;
    if (force || _whole_frames || _drawn_canvas != &canvas || w != _drawn_w || h != _drawn_h ||
        !(c == _drawn_clear))
        tree.damage_whole();
    _whole_targets = force || _whole_frames;
    // Layers whose pictures change although no item in them did, found before any is drawn.
    _layers_anew.clear();
    _layer_parts.clear();
    note_layers_anew(tree);
    for (RenderTarget* t : canvas.targets()) note_layers_anew(t->tree());
    // Before any tree sends what it shares with another.
    damage_from_textures(tree);
    for (RenderTarget* t : canvas.targets()) damage_from_textures(t->tree());

    // Targets first, each after the ones it samples.
    std::vector<RenderTarget*> order;
    dependencies(canvas.tree(), order);
    for (RenderTarget* t : canvas.targets())
        if (std::find(order.begin(), order.end(), t) == order.end()) order.push_back(t);
    for (RenderTarget* t : order) {
        std::vector<RenderTarget*> path;
        draw_target(*t, path);
    }

    damage_from_drawings(tree, nullptr);
    const std::vector<Rect> rects = damaged_rects(tree, w, h, MOST_RECTS);
    const int64_t measured = gl_elapsed_usec(_frame_query);
    glBeginQuery(GL_TIME_ELAPSED, _frame_query);
    draw_layers(tree, nullptr);
    PassTimes::tree("screen");
    if (!rects.empty()) draw_screen(tree, rects, w, h);
    glEndQuery(GL_TIME_ELAPSED);
    PassTimes::between();
    if (measured >= 0) _frame_gpu_usec = measured + _targets_gpu_usec;
    tree.drawn();
    tree.take_damage();
    _shown_drawings.clear();
    for (RenderTarget* t : canvas.targets()) _shown_drawings[t] = {t->serial(), t->times_drawn()};
    _drawn_canvas = &canvas;
    _drawn_w = w, _drawn_h = h;
    _drawn_clear = c;
    _drawn_targets = drawings_of_targets(canvas);
    _material_versions.clear();
    note_materials(canvas.tree());
    for (RenderTarget* t : canvas.targets()) note_materials(t->tree());
    if (rects.empty()) return false;  // what changed shows nowhere: the last picture stands
    _frames_drawn++;
    _frame_cpu_usec = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    return true;
}

// --- damage ------------------------------------------------------------------------------

namespace {

Rect batch_bounds(const CanvasTree& tree, const CanvasTree::Batch& b) {
    const std::vector<Vertex2D>& v = tree.vertices();
    if (size_t(b.first) + b.count > v.size()) return {};
    Rect r = vertex_bounds({v.data() + b.first, b.count});
    if (b.material) r = grown(r, b.material->vertex_reach);
    return b.clipped ? r.intersected(b.clip) : r;
}

// Whether the batch's px lie within its vertices' bounds (grown by its material's reach): not so
// where a vertex stage of unknown reach moves them.
bool bounded(const CanvasTree::Batch& b) {
    return b.layer || !b.material || b.material->vertex_reach > 0 ||
           b.material->shader().vertex_body().empty();
}

// The px of triangle t that show texture coordinates within [u0, u1] x [v0, v1]: the corners
// of that part of the triangle's coordinates taken through the triangle's own mapping.
Rect showing_in_triangle(const Vertex2D* t, float u0, float u1, float v0, float v1) {
    u0 = std::max(u0, std::min({t[0].u, t[1].u, t[2].u}));
    u1 = std::min(u1, std::max({t[0].u, t[1].u, t[2].u}));
    v0 = std::max(v0, std::min({t[0].v, t[1].v, t[2].v}));
    v1 = std::min(v1, std::max({t[0].v, t[1].v, t[2].v}));
    if (u1 < u0 || v1 < v0) return {};
    const Rect whole = vertex_bounds({t, 3});
    const float du1 = t[1].u - t[0].u, dv1 = t[1].v - t[0].v;
    const float du2 = t[2].u - t[0].u, dv2 = t[2].v - t[0].v;
    const float det = du1 * dv2 - du2 * dv1;
    if (!(std::abs(det) > 1e-12f)) return whole;  // no mapping: it may show them anywhere
    Vertex2D corners[4];
    const float us[2] = {u0, u1}, vs[2] = {v0, v1};
    for (int c = 0; c < 4; ++c) {
        const float u = us[c & 1] - t[0].u, v = vs[c >> 1] - t[0].v;
        const float s = (u * dv2 - v * du2) / det, r = (du1 * v - dv1 * u) / det;
        corners[c].x = t[0].x + s * (t[1].x - t[0].x) + r * (t[2].x - t[0].x);
        corners[c].y = t[0].y + s * (t[1].y - t[0].y) + r * (t[2].y - t[0].y);
    }
    return vertex_bounds(corners).intersected(whole);
}

// Where the batch shows any of the texels of `texels` (a texel of room for linear filtering).
Rect bounds_showing(const CanvasTree& tree, const CanvasTree::Batch& b, const Texture& texture,
                    const Rect& texels) {
    const std::vector<Vertex2D>& v = tree.vertices();
    if (size_t(b.first) + b.count > v.size()) return {};
    const float tw = float(texture.width()), th = float(texture.height());
    const float room = 1 + (b.material ? std::clamp(b.material->sample_reach, 0.0f, 1e6f) : 0.0f);
    const float u0 = (float(texels.x) - room) / tw, u1 = (float(texels.right()) + room) / tw;
    const float v0 = (float(texels.y) - room) / th, v1 = (float(texels.bottom()) + room) / th;
    Rect hit;
    for (uint32_t i = b.first; i + 3 <= b.first + b.count; i += 3)
        hit = hit.united(showing_in_triangle(v.data() + i, u0, u1, v0, v1));
    if (b.material) hit = grown(hit, b.material->vertex_reach);
    return b.clipped ? hit.intersected(b.clip) : hit;
}

int64_t area(const Rect& r) {
    return r.empty() ? 0 : int64_t(r.w) * r.h;
}

// The px a batch sets whatever lies under them: a replacing rectangle (two triangles on the axes)
// drawn without a shader that may discard, the px wholly inside it and its clip; else none.
Rect replaced_by(const CanvasTree& tree, const CanvasTree::Batch& b) {
    if (b.layer || b.blend != BlendMode::REPLACE || b.count != 6) return {};
    if (b.material && b.material->shader().body().find("discard") != std::string::npos) return {};
    const std::vector<Vertex2D>& v = tree.vertices();
    if (size_t(b.first) + b.count > v.size()) return {};
    const Vertex2D* q = v.data() + b.first;
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (int i = 1; i < 6; ++i) {
        x0 = std::min(x0, q[i].x), x1 = std::max(x1, q[i].x);
        y0 = std::min(y0, q[i].y), y1 = std::max(y1, q[i].y);
    }
    // Each vertex on a corner, each triangle on three of them, the two sharing a diagonal.
    int corners[2] = {0, 0};
    for (int i = 0; i < 6; ++i) {
        if ((q[i].x != x0 && q[i].x != x1) || (q[i].y != y0 && q[i].y != y1)) return {};
        corners[i / 3] |= 1 << ((q[i].x == x1 ? 1 : 0) | (q[i].y == y1 ? 2 : 0));
    }
    const int shared = corners[0] & corners[1];
    if (std::popcount(unsigned(corners[0])) != 3 || std::popcount(unsigned(corners[1])) != 3 ||
        (shared != 0b1001 && shared != 0b0110) || !(x1 > x0) || !(y1 > y0))
        return {};
    const int ix = int(std::ceil(x0)), iy = int(std::ceil(y0));
    const Rect inner{ix, iy, int(std::floor(x1)) - ix, int(std::floor(y1)) - iy};
    return b.clipped ? inner.intersected(b.clip) : inner;
}

// The last batch whose replaced px hold all of `r`: what lies under it there need not be drawn.
size_t first_showing(const CanvasTree& tree, const Rect& r) {
    const std::vector<CanvasTree::Batch>& batches = tree.batches();
    for (size_t i = batches.size(); i-- > 0;)
        if (replaced_by(tree, batches[i]).intersected(r) == r) return i;
    return SIZE_MAX;
}

}  // namespace

// The batches whose textures send texels this frame: a texture updated in place shows anew only
// where its changed texels are drawn; one sent whole, wherever it is drawn.
void CanvasRenderer::damage_from_textures(CanvasTree& tree) {
    if (tree.damaged_whole()) return;
    for (const CanvasTree::Batch& b : tree.batches()) {
        if (b.layer) continue;
        bool whole = false;
        if (b.material)
            for (const Material::Param& p : b.material->params())
                whole = whole || (p.kind == Material::Kind::TEXTURE && p.texture &&
                                  waits_upload(*p.texture, _garbage));
        if (!whole && b.texture && waits_upload(*b.texture, _garbage)) {
            const Texture& t = *b.texture;
            const GpuObjects& gpu = const_cast<Texture&>(t).gpu();
            if (!made_under(gpu, _garbage) || !gpu.texture || gpu.width != t.width() ||
                gpu.height != t.height()) {
                whole = true;
            } else {
                tree.damage(bounds_showing(tree, b, t, t.pending_rect()));
            }
        }
        if (whole) tree.damage(batch_bounds(tree, b));
    }
}

int64_t CanvasRenderer::shown_drawings(const RenderTarget& target, const RenderTarget* into) const {
    if (!into) {
        const auto shown = _shown_drawings.find(&target);
        return shown == _shown_drawings.end() || shown->second.first != target.serial()
                   ? -1
                   : shown->second.second;
    }
    for (const auto& [serial, drawings] : into->inputs_shown)
        if (serial == target.serial()) return drawings;
    return -1;
}

void CanvasRenderer::note_shown(RenderTarget& into) {
    std::vector<RenderTarget*> inputs;
    dependencies(into.tree(), inputs);
    into.inputs_shown.clear();
    for (RenderTarget* t : inputs) into.inputs_shown.emplace_back(t->serial(), t->times_drawn());
}

// The batches that show a picture drawn anew: a layer, a material set anew, or a target drawn
// since `into` (the screen when null) showed it: where it changed, when it knows, through the
// batch's own mapping and its material's reach.
void CanvasRenderer::damage_from_drawings(CanvasTree& tree, const RenderTarget* into) {
    if (tree.damaged_whole()) return;
    const auto anew_since = [&](const RenderTarget& t) {
        return shown_drawings(t, into) != t.times_drawn();
    };
    std::vector<Rect> changed;
    for (const CanvasTree::Batch& b : tree.batches()) {
        bool anew = false;
        if (b.layer) {
            // A layer drawn again in part shows anew only there, and as far as its material reads.
            if (const std::vector<Rect>* part = layer_part(*b.layer, into)) {
                const float reach = (b.material ? b.material->sample_reach : 0.0f) + 1.0f;
                const Rect bounds = batch_bounds(tree, b);
                for (const Rect& r : *part) tree.damage(grown(r, reach).intersected(bounds));
                continue;
            }
            anew = b.layer->needs_draw() || _layers_anew.count(b.layer) > 0;
            std::vector<RenderTarget*> inputs;
            dependencies(*b.layer, inputs);
            for (const RenderTarget* t : inputs) anew = anew || anew_since(*t);
        }
        if (b.material && !anew) {
            const auto drawn = _material_versions.find(b.material);
            anew = drawn == _material_versions.end() || drawn->second != b.material->version();
            for (const Material::Param& p : b.material->params())
                anew = anew || (p.kind == Material::Kind::TEXTURE && p.texture &&
                                p.texture->target() && anew_since(*p.texture->target()));
        }
        if (!anew && b.texture && b.texture->target() && anew_since(*b.texture->target())) {
            const RenderTarget& t = *b.texture->target();
            anew = !t.changed_since(shown_drawings(t, into), changed);
            for (const Rect& r : changed) tree.damage(bounds_showing(tree, b, *b.texture, r));
        }
        if (!anew) continue;
        if (b.layer || !b.material || !into) {
            tree.damage(batch_bounds(tree, b));
        } else {
            damage_in_parts(tree, b, into->width(), into->height());
        }
    }
}

// A batch's own px, where they lie apart (the tufts of a field, each with its material's reach):
// each quad's bounds marked on a grid of cells, the marked cells' runs in a row as rectangles,
// those of the rows below with the same run joined.
void CanvasRenderer::damage_in_parts(CanvasTree& tree, const CanvasTree::Batch& b, int w, int h) {
    const std::vector<Vertex2D>& v = tree.vertices();
    if (size_t(b.first) + b.count > v.size()) return;
    const int cell = std::max(16, std::max(w, h) / 32);
    const int cols = (w + cell - 1) / cell, rows = (h + cell - 1) / cell;
    std::vector<uint8_t> marked(size_t(cols) * size_t(rows), 0);
    const float reach = b.material ? b.material->vertex_reach : 0.0f;
    const Rect picture{0, 0, w, h};
    for (uint32_t i = b.first; i < b.first + b.count; i += 6) {
        const uint32_t n = std::min<uint32_t>(6, b.first + b.count - i);
        Rect r = grown(vertex_bounds({v.data() + i, n}), reach);
        if (b.clipped) r = r.intersected(b.clip);
        r = r.intersected(picture);
        if (r.empty()) continue;
        for (int cy = r.y / cell; cy <= (r.bottom() - 1) / cell; ++cy)
            for (int cx = r.x / cell; cx <= (r.right() - 1) / cell; ++cx)
                marked[size_t(cy) * size_t(cols) + size_t(cx)] = 1;
    }
    std::vector<Rect> open;  // runs of the row above, still growing down
    for (int cy = 0; cy <= rows; ++cy) {
        std::vector<Rect> runs;
        for (int cx = 0; cy < rows && cx < cols; ++cx) {
            if (!marked[size_t(cy) * size_t(cols) + size_t(cx)]) continue;
            int end = cx;
            while (end < cols && marked[size_t(cy) * size_t(cols) + size_t(end)]) end++;
            runs.push_back(Rect{cx * cell, cy * cell, (end - cx) * cell, cell});
            cx = end;
        }
        std::vector<Rect> next;
        for (Rect& o : open) {
            const auto same = std::find_if(runs.begin(), runs.end(), [&](const Rect& r) {
                return r.x == o.x && r.w == o.w;
            });
            if (same != runs.end()) {
                o.h += cell;
                next.push_back(o);
                runs.erase(same);
            } else {
                tree.damage(o.intersected(picture));
            }
        }
        next.insert(next.end(), runs.begin(), runs.end());
        open.swap(next);
    }
}

// The tree's damage on a w x h picture as at most `most` rectangles: overlapping ones
// united, then the pairs that add the least area, and the whole screen once several cover most.
std::vector<Rect> CanvasRenderer::damaged_rects(CanvasTree& tree, int w, int h,
                                                size_t most) const {
    return damaged_rects(tree, Rect{0, 0, w, h}, most);
}

std::vector<Rect> CanvasRenderer::damaged_rects(CanvasTree& tree, const Rect& screen,
                                                size_t most) const {
    if (tree.damaged_whole()) return {screen};
    std::vector<Rect> rects;
    for (const Rect& d : tree.damage()) {
        const Rect r = d.intersected(screen);
        if (!r.empty()) rects.push_back(r);
    }
    for (bool united = true; united;) {
        united = false;
        for (size_t i = 0; i < rects.size() && !united; ++i)
            for (size_t j = i + 1; j < rects.size() && !united; ++j)
                if (!rects[i].intersected(rects[j]).empty()) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + long(j));
                    united = true;
                }
    }
    while (rects.size() > most) {
        size_t bi = 0, bj = 1;
        int64_t least = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t added =
                    area(rects[i].united(rects[j])) - area(rects[i]) - area(rects[j]);
                if (added < least) least = added, bi = i, bj = j;
            }
        rects[bi] = rects[bi].united(rects[bj]);
        rects.erase(rects.begin() + long(bj));
    }
    int64_t covered = 0;
    for (const Rect& r : rects) covered += area(r);
    if (rects.size() > 1 && covered * 4 > area(screen) * 3) return {screen};  // one pass then
    return rects;
}

// The canvas's items into the kept picture, within each rectangle, and the picture into
// framebuffer 0 (after a swap its pixels are undefined, so it is given the whole).
void CanvasRenderer::draw_screen(CanvasTree& tree, const std::vector<Rect>& rects, int w, int h) {
    bool made = false;
    if (!_framebuffer0_kept) {
        if (!_screen) _screen = std::make_unique<GpuObjects>();
        made = !_screen->texture || _screen->width != w || _screen->height != h;
        if (made) {
            _screen->garbage = _garbage;
            make_color_storage(*_screen, w, h);
        }
    }
    const std::vector<Rect> whole = {Rect{0, 0, w, h}};
    const std::vector<Rect>& drawn = made ? whole : rects;
    start_gl_picture(_framebuffer0_kept ? 0 : _screen->framebuffer, w, h);
    int64_t px = 0;
    for (const Rect& r : drawn) {
        const size_t first = first_showing(tree, r);
        if (first == SIZE_MAX) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.x, h - r.bottom(), r.w, r.h);
            clear_gl_color(_canvas ? _canvas->clear_color : Color{});
        }
        draw_batches(tree, w, h, 0, 0, true, &r, first == SIZE_MAX ? 0 : first);
        px += area(r);
    }
    glDisable(GL_SCISSOR_TEST);
    if (_canvas) _canvas->stats().damaged_px = px;
    if (_framebuffer0_kept) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _screen->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void CanvasRenderer::draw_target(RenderTarget& target, std::vector<RenderTarget*>& path) {
    // Drawn already this frame, not due, or part of a loop of targets sampling each other.
    if (target.texture().gpu().drawn_frame == _frame || !target.due()) return;
    if (std::find(path.begin(), path.end(), &target) != path.end()) return;
    path.push_back(&target);
    std::vector<RenderTarget*> inner;
    dependencies(target.tree(), inner);
    for (RenderTarget* t : inner) draw_target(*t, path);
    path.pop_back();
    // A kept picture stands while neither it nor what it samples changed.
    const int64_t inputs = inputs_drawn(target);
    if (target.update() == TargetUpdate::CHANGED && inputs == target.inputs_drawn &&
        !target_changes(target))
        return;
    target.inputs_drawn = inputs;

    GpuObjects& gpu = target.texture().gpu();
    const bool made = !made_under(gpu, _garbage) || !gpu.texture ||
                      gpu.width != target.width() || gpu.height != target.height();
    upload(target.texture());
    gpu.drawn_frame = _frame;

    CanvasTree& tree = target.tree();
    const int w = target.width(), h = target.height();
    const bool in_part = draws_in_part(target, made);
    if (!in_part) tree.damage_whole();
    damage_from_drawings(tree, &target);  // before the layers are drawn
    const std::vector<Rect> rects =
        in_part ? damaged_rects(tree, w, h, MOST_TARGET_RECTS) : std::vector<Rect>{};
    const bool whole = !in_part || (rects.size() == 1 && rects[0] == Rect{0, 0, w, h});
    note_shown(target);
    target.drawn_clear = target.clear_color;
    if (!whole && rects.empty()) {  // what changed shows nowhere: the picture stands
        draw_layers(tree, &target);
        tree.drawn();
        tree.take_damage();
        return;
    }

    // The last measurement, if the GPU has it by now.
    const int64_t measured = gl_elapsed_usec(gpu.query);
    draw_layers(tree, &target);
    if (PassTimes::on())
        PassTimes::tree(target.name.empty() ? "target " + std::to_string(target.width()) + "x" +
                                                  std::to_string(target.height())
                                            : target.name);
    glBeginQuery(GL_TIME_ELAPSED, gpu.query);
    start_gl_picture(gpu.framebuffer, w, h);
    if (whole) {
        clear_gl_color(target.clear_color);
        draw_batches(tree, w, h, 0, 0, false);
    } else {
        // Each rectangle from the last batch that replaces all of it, else cleared first.
        for (const Rect& r : rects) {
            const size_t first = first_showing(tree, r);
            if (first == SIZE_MAX) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(r.x, r.y, r.w, r.h);
                clear_gl_color(target.clear_color);
            }
            draw_batches(tree, w, h, 0, 0, false, &r, first == SIZE_MAX ? 0 : first, true);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glEndQuery(GL_TIME_ELAPSED);
    tree.drawn();
    tree.take_damage();
    if (whole) {
        target.drawn(measured);
    } else {
        target.drawn_within(measured, rects);
    }
    if (target.render_usec() > 0) _targets_gpu_usec += target.render_usec();
    if (_canvas) {
        _canvas->stats().targets_drawn++;
        _canvas->stats().target_px += whole ? int64_t(w) * h : [&] {
            int64_t px = 0;
            for (const Rect& r : rects) px += area(r);
            return px;
        }();
    }
}

// A target kept from its last drawing at its size, asked to change only where it did: drawn in
// part. Forced frames, a new size or clear colour, and the first drawing draw it whole.
bool CanvasRenderer::draws_in_part(RenderTarget& target, bool storage_made) {
    if (_whole_targets || storage_made || target.times_drawn() == 0) return false;
    if (target.update() != TargetUpdate::CHANGED) return false;
    const Color c = target.clear_color, was = target.drawn_clear;
    return c.r == was.r && c.g == was.g && c.b == was.b && c.a == was.a;
}

// Whether a group's layer is drawn again only where it changed this frame, and where: its
// picture is kept at the same rectangle, and its damage (its items' and what the renderer sees of
// its textures, materials and sampled targets) does not cover it whole. Null: drawn whole. Found
// once a frame, the first time its parent's damage or drawing asks.
const std::vector<Rect>* CanvasRenderer::layer_part(CanvasTree& layer, const RenderTarget* into) {
    const auto found = _layer_parts.find(&layer);
    if (found != _layer_parts.end()) return found->second.whole ? nullptr : &found->second.rects;
    LayerPart& part = _layer_parts[&layer];  // stays where it is while others are added
    const Rect r = layer.layer_rect();
    const GpuObjects& gpu = layer.layer_gpu();
    part.whole = _whole_targets || r.empty() || !made_under(gpu, _garbage) || !gpu.texture ||
                 gpu.width != r.w || gpu.height != r.h || !(layer.layer_drawn_rect() == r);
    if (!part.whole) {
        damage_from_textures(layer);
        damage_from_drawings(layer, into);
        part.whole = layer.damaged_whole();
    }
    if (!part.whole) part.rects = damaged_rects(layer, r, MOST_TARGET_RECTS);
    return part.whole ? nullptr : &part.rects;
}

void CanvasRenderer::draw_layers(CanvasTree& tree, const RenderTarget* into) {
    for (const CanvasTree::Batch& b : tree.batches()) {
        if (!b.layer) continue;
        CanvasTree& layer = *b.layer;
        draw_layers(layer, into);  // inner groups first
        if (!layer.needs_draw() && !layer.uses_live_inputs()) continue;
        Rect r = layer.layer_rect();
        if (r.empty()) {
            layer.drawn();  // an empty layer is drawn by drawing nothing
            layer.take_damage();
            continue;
        }
        const std::vector<Rect>* part = layer_part(layer, into);
        if (part && part->empty()) {  // nothing in it changed: its picture stands
            layer.drawn();
            layer.take_damage();
            continue;
        }
        GpuObjects& gpu = layer.layer_gpu();
        if (gpu.width != r.w || gpu.height != r.h || !gpu.texture) {
            gpu.garbage = _garbage;
            make_color_storage(gpu, r.w, r.h);
        }
        start_gl_picture(gpu.framebuffer, r.w, r.h);
        PassTimes::tree("layers");
        if (!part) {
            clear_gl_color({0, 0, 0, 0});
            draw_batches(layer, r.w, r.h, r.x, r.y, false);
            if (_canvas) _canvas->stats().layer_px += area(r);
        } else {
            for (const Rect& d : *part) {
                if (_canvas) _canvas->stats().layer_px += area(d);
                const Rect local{d.x - r.x, d.y - r.y, d.w, d.h};
                glEnable(GL_SCISSOR_TEST);
                glScissor(local.x, local.y, local.w, local.h);
                clear_gl_color({0, 0, 0, 0});
                draw_batches(layer, r.w, r.h, r.x, r.y, false, &local);
            }
            glDisable(GL_SCISSOR_TEST);
        }
        layer.drawn();
        layer.take_damage();
        layer.set_layer_drawn_rect(r);
        if (_canvas) _canvas->stats().layers_drawn++;
    }
}

// --- batches -----------------------------------------------------------------------------

void CanvasRenderer::draw_batches(CanvasTree& tree, int w, int h, int origin_x, int origin_y,
                                  bool flip, const Rect* limit, size_t first, bool cull) {
    if (tree.batches().empty()) return;
    glBindVertexArray(tree.gpu().vertex_array);
    float sx = 2.0f / float(w), sy = (flip ? -2.0f : 2.0f) / float(h);
    float view[4] = {sx, sy, -1.0f - float(origin_x) * sx,
                     (flip ? 1.0f : -1.0f) - float(origin_y) * sy};
    uint32_t current = 0;
    glActiveTexture(GL_TEXTURE0);
    for (size_t i = first; i < tree.batches().size(); ++i) {
        const CanvasTree::Batch& b = tree.batches()[i];
        // Within a rectangle, a batch wholly beside it draws nothing.
        if (limit && cull && origin_x == 0 && origin_y == 0 && bounded(b) &&
            batch_bounds(tree, b).intersected(*limit).empty())
            continue;
        Shader* shader = b.material ? &b.material->shader() : nullptr;
        uint32_t program = program_for(shader);
        bool custom = program != _program;
        if (program != current) {
            glUseProgram(program);
            current = program;
        }
        int loc_view = custom ? location(*shader, program, "u_view") : _loc_view;
        int loc_pre = custom ? location(*shader, program, "u_premultiplied") : _loc_premultiplied;
        int loc_size = custom ? location(*shader, program, "u_texture_size") : _loc_texture_size;
        glUniform4fv(loc_view, 1, view);

        uint32_t name = _white;
        int tw = 1, th = 1;
        bool premultiplied = b.blend == BlendMode::PREMULTIPLIED;
        if (b.layer) {
            name = b.layer->layer_gpu().texture;
            tw = b.layer->layer_rect().w, th = b.layer->layer_rect().h;
            premultiplied = true;
        } else if (b.texture) {
            upload(*b.texture);
            Texture& t = const_cast<Texture&>(*b.texture);
            name = t.gpu().texture;
            tw = t.width(), th = t.height();
            premultiplied = premultiplied || t.premultiplied();
        }
        if (!name) continue;  // a layer or target never drawn
        glBindTexture(GL_TEXTURE_2D, name);
        glBindSampler(0, _samplers[b.filter == TextureFilter::LINEAR ? 1 : 0]);
        glUniform1i(loc_pre, premultiplied ? 1 : 0);
        glUniform2f(loc_size, float(tw), float(th));
        if (custom) set_material(*b.material, program, *shader);
        set_gl_blend(b.layer ? (b.blend == BlendMode::ALPHA ? BlendMode::PREMULTIPLIED : b.blend)
                             : b.blend);
        if (b.clipped || limit) {
            Rect c = Rect{0, 0, w, h};
            if (b.clipped) {
                Rect own = b.clip;
                own.x -= origin_x;
                own.y -= origin_y;
                c = c.intersected(own);
            }
            if (limit) c = c.intersected(*limit);
            if (c.empty()) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(c.x, flip ? h - c.bottom() : c.y, c.w, c.h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
            if (PassTimes::on()) PassTimes::batch(shader ? shader->name() : "");
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        if (_canvas) _canvas->stats().batches++;
        GpuTally::drew();
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// --- read-back ---------------------------------------------------------------------------

void CanvasRenderer::finish() {
    glFinish();
}

void CanvasRenderer::pace_frames() {
    // A frame that takes longer than this to draw is waited for no further: the next one then
    // waits for it.
    constexpr GLuint64 MOST_NSEC = 1'000'000'000;
    // This frame goes to the GL now, on its own: waiting on the last frame's fence with this one
    // still unsent would wait for both.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    GLsync& oldest = _frame_fences[_next_fence];
    if (oldest) {
        glClientWaitSync(oldest, 0, MOST_NSEC);
        glDeleteSync(oldest);
    }
    oldest = fence;
    _next_fence = (_next_fence + 1) % FRAMES_QUEUED;
}

Image CanvasRenderer::read_screen(int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Image image = read_gl_pixels({0, 0, w, h}, true);
    image.unpremultiply();
    return image;
}

Image CanvasRenderer::read_kept(int w, int h) {
    if (_framebuffer0_kept)
        return _frames_drawn > 0 && w == _drawn_w && h == _drawn_h ? read_screen(w, h) : Image{};
    if (!_screen || !_screen->framebuffer || _screen->width != w || _screen->height != h) return {};
    glBindFramebuffer(GL_FRAMEBUFFER, _screen->framebuffer);
    Image image = read_gl_pixels({0, 0, w, h}, true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    image.unpremultiply();
    return image;
}

Image CanvasRenderer::read_target(RenderTarget& target) {
    GpuObjects& gpu = target.texture().gpu();
    if (!gpu.framebuffer && _canvas) {
        std::vector<RenderTarget*> path;
        target.tree().prepare();
        sync(target.tree());
        _frame++;
        draw_target(target, path);
    }
    if (!gpu.framebuffer) return {};
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
    Image image = read_gl_pixels({0, 0, gpu.width, gpu.height}, false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return image;
}

}  // namespace engine
