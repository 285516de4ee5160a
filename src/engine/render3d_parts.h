#pragma once
// What the 3D renderer's files share: a built program with its uniform locations, the programs
// cached for a shader, a view's GL objects, and how a region of a picture scales to the output.
// Internal to the 3D renderer.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gl_calls.h"
#include "engine/gl_draw.h"
#include "engine/gpu_tally.h"
#include "engine/render3d.h"

namespace engine {

// A built program with its uniform locations looked up once each.
struct Renderer3D::Program {
    uint32_t id = 0;
    std::vector<std::pair<std::string, int>> locations;
    UniformsSet set;  // what its last draw and this one set from parameters
    int at(const std::string& name) { return cached_location(locations, id, name); }
};

struct Renderer3D::Cached {
    uint64_t serial = 0;  // the shader it was built from (a shader at a reused address differs)
    Program program;
    bool failed = false;
    Program one_joint;  // for surfaces skinned by one joint a vertex, made when first drawn
    bool one_joint_failed = false;
};

// The GL objects of one view: the scene's framebuffer (multisampled or not), its resolve, and
// two pictures the passes go back and forth between.
struct View3D::Gpu {
    uint32_t scene_fbo = 0, scene_color = 0, scene_depth = 0;  // colour: texture, or renderbuffer when MSAA
    uint32_t resolve_fbo = 0, resolve_color = 0;
    // One picture for each step of the chain but the last (which draws into the output), kept
    // between drawings so that regions only need drawing anew.
    struct Picture {
        uint32_t fbo = 0, color = 0;
        int w = 0, h = 0;
        int64_t held = 0;  // bytes in the GPU tally
    };
    std::vector<Picture> pictures;
    int w = 0, h = 0, samples = 0;
    bool hdr = false;
    // With no passes, no HDR and no multisampling the scene draws straight into the output's
    // texture (`into`), which a copy would only repeat.
    bool direct = false;
    uint32_t into = 0;
    uint32_t query = 0;
    std::weak_ptr<GlGarbage> garbage;
    int64_t scene_held = 0;  // bytes of the scene's storage in the GPU tally

    void drop_scene() {
        GpuTally::hold_other(scene_held, 0);
        auto g = garbage.lock();
        auto tex = [&](uint32_t& t) {
            if (t && g) g->textures.push_back(t);
            t = 0;
        };
        auto fbo = [&](uint32_t& f) {
            if (f && g) g->framebuffers.push_back(f);
            f = 0;
        };
        if (scene_color && samples) {
            if (g) glDeleteRenderbuffers(1, &scene_color);  // renderbuffers: deleted at once
            scene_color = 0;
        }
        tex(scene_color);
        if (scene_depth && g) glDeleteRenderbuffers(1, &scene_depth);
        scene_depth = 0;
        fbo(scene_fbo);
        tex(resolve_color);
        fbo(resolve_fbo);
        w = h = 0;
        into = 0;
    }
    ~Gpu() {
        drop_scene();
        auto g = garbage.lock();
        for (Picture& p : pictures) {
            GpuTally::hold_texture(p.held, 0);
            if (g && p.color) g->textures.push_back(p.color);
            if (g && p.fbo) g->framebuffers.push_back(p.fbo);
        }
        if (g && query) g->queries.push_back(query);
    }
};

namespace render3d_parts {

// A rectangle of a picture of w x h px that is `out_w` x `out_h` px at the output, rounded outward
// and kept inside the picture.
inline Rect scaled_rect(const Rect& r, int w, int h, int out_w, int out_h) {
    const double sx = double(w) / double(std::max(1, out_w));
    const double sy = double(h) / double(std::max(1, out_h));
    const int x0 = std::clamp(int(std::floor(r.x * sx)), 0, w);
    const int y0 = std::clamp(int(std::floor(r.y * sy)), 0, h);
    const int x1 = std::clamp(int(std::ceil((r.x + r.w) * sx)), 0, w);
    const int y1 = std::clamp(int(std::ceil((r.y + r.h) * sy)), 0, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace render3d_parts

}  // namespace engine
