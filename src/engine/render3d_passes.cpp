#include "engine/render3d.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/canvas_renderer.h"
#include "engine/gl_calls.h"
#include "engine/gl_draw.h"
#include "engine/gpu_tally.h"
#include "engine/log.h"
#include "engine/pass_times.h"
#include "engine/render3d_parts.h"

// The 3D renderer's passes, which turn a drawn scene into a view's picture (resolving, the
// materials' passes, the encoding, the regions drawn anew), and reading pictures back.
// Sections: passes · read-back

namespace engine {

using render3d_parts::scaled_rect;

// --- passes ------------------------------------------------------------------------------

// The output's texture and framebuffer at w x h; true when they were made anew.
bool Renderer3D::ready_output(View3D& view, int w, int h) {
    RenderTarget& out = view.target();
    if (out.width() != w || out.height() != h) out.set_size(w, h);
    GpuObjects& og = out.texture().gpu();
    taken_from_another(og, _garbage);
    if (og.texture && og.width == out.width() && og.height == out.height()) return false;
    og.garbage = _garbage;
    make_gl_texture(og.texture, out.width(), out.height(), false);
    attach_gl_texture(og.framebuffer, og.texture);
    og.width = out.width(), og.height = out.height();
    GpuTally::hold_texture(og.texture_held, int64_t(og.width) * og.height * 4);
    return true;
}

void Renderer3D::run_passes(View3D& view, bool partial) {
    View3D::Gpu& g = *view._gpu;
    if (g.direct) {  // the scene was drawn into the output
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    uint32_t source = g.scene_color;
    if (g.samples) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scene_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolve_fbo);
        if (partial) {  // the resolved picture keeps the rest, like the scene's
            for (const ViewRegion& region : view.regions) {
                const Rect r = scaled_rect(region.rect, g.w, g.h, view.output_width(), view.output_height());
                if (r.w <= 0 || r.h <= 0) continue;
                glBlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
            }
        } else {
            glBlitFramebuffer(0, 0, g.w, g.h, 0, 0, g.w, g.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        source = g.resolve_color;
    }
    int sw = g.w, sh = g.h;

    // The chain: HDR encoding first, then the passes; the last step draws into the output.
    struct Step {
        Program* program;
        Material* material;
        int w, h;
    };
    std::vector<Step> steps;
    if (view.hdr) steps.push_back({_encode_program.get(), nullptr, sw, sh});
    int w = sw, h = sh;
    for (const PicturePass& p : view.passes) {
        w = p.width > 0 ? std::min(p.width, View3D::MAX_SIDE) : w;
        h = p.height > 0 ? std::min(p.height, View3D::MAX_SIDE) : h;
        steps.push_back({pass_program(p.material ? &p.material->shader() : nullptr), p.material, w, h});
    }
    if (steps.empty() || (view.hdr && view.passes.empty())) {
        if (steps.empty()) steps.push_back({_copy_program.get(), nullptr, sw, sh});
    }

    const bool out_made = ready_output(view, steps.back().w, steps.back().h);
    RenderTarget& out = view.target();
    GpuObjects& og = out.texture().gpu();

    set_gl_flat();
    // A plain copy of the scene's picture into the output is a block copy (a drawn quad costs a
    // software GL a shaded pass over every pixel).
    if (steps.size() == 1 && steps[0].program == _copy_program.get()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.samples ? g.resolve_fbo : g.scene_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, og.framebuffer);
        std::vector<Rect> cut;
        if (partial && !out_made) {
            for (const ViewRegion& r : view.regions) cut.push_back(scaled_rect(r.rect, sw, sh, out.width(), out.height()));
        } else {
            cut.push_back({0, 0, sw, sh});
        }
        for (const Rect& r : cut) {
            if (r.w <= 0 || r.h <= 0) continue;
            glBlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glBindVertexArray(_quad_vao);
    glActiveTexture(GL_TEXTURE0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& st = steps[i];
        if (PassTimes::on())
            PassTimes::pass((view.name.empty() ? "3D view" : view.name) + "/" +
                            (st.material ? st.material->shader().name() : "step"));
        bool last = i + 1 == steps.size();
        uint32_t fbo;
        uint32_t into = 0;
        bool made = false;
        if (last) {
            fbo = og.framebuffer;
            made = out_made;
        } else {
            if (g.pictures.size() <= i) g.pictures.resize(i + 1);
            View3D::Gpu::Picture& pic = g.pictures[i];
            if (pic.w != st.w || pic.h != st.h || !pic.color) {
                make_gl_texture(pic.color, st.w, st.h, false);
                attach_gl_texture(pic.fbo, pic.color);
                pic.w = st.w, pic.h = st.h;
                GpuTally::hold_texture(pic.held, int64_t(pic.w) * pic.h * 4);
                made = true;
            }
            fbo = pic.fbo;
            into = pic.color;
        }
        // Each pass's picture is kept between drawings, so only the regions need drawing; a
        // picture made anew is drawn whole.
        std::vector<Rect> cut;
        if (partial && !made) {
            for (const ViewRegion& r : view.regions) {
                cut.push_back(scaled_rect(r.rect, st.w, st.h, out.width(), out.height()));
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, st.w, st.h);
        glClearColor(0, 0, 0, 0);
        if (cut.empty()) glClear(GL_COLOR_BUFFER_BIT);
        Program& p = *st.program;
        glUseProgram(p.id);
        float v[4] = {2.0f, 2.0f, -1.0f, -1.0f};  // the unit quad over the whole picture
        glUniform4fv(p.at("u_view"), 1, v);
        glBindTexture(GL_TEXTURE_2D, source);
        glBindSampler(0, _samplers[1]);
        glUniform1i(p.at("u_texture"), 0);
        glUniform1i(p.at("u_premultiplied"), 1);
        glUniform2f(p.at("u_texture_size"), float(sw), float(sh));
        int unit = 1;
        if (st.material) set_params(p, st.material->params(), unit);
        p.set.reset_unset();
        // Without blending the quad writes every px it covers: the regions need no clearing.
        // Each is cut from the whole picture's quad, so its px take the uv they have there.
        if (cut.empty()) {
            glDrawArrays(GL_TRIANGLES, 0, 6);
            GpuTally::drew();
        } else {
            glEnable(GL_SCISSOR_TEST);
            for (const Rect& r : cut) {
                if (r.w <= 0 || r.h <= 0) continue;
                glScissor(r.x, r.y, r.w, r.h);
                glDrawArrays(GL_TRIANGLES, 0, 6);
                GpuTally::drew();
            }
            glDisable(GL_SCISSOR_TEST);
        }
        source = into;
        sw = st.w, sh = st.h;
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer3D::render(View3D& view) {
    if (!view.due()) return false;
    return render_now(view);
}

bool Renderer3D::render_now(View3D& view) {
    if (!ok()) return false;
    auto start = std::chrono::steady_clock::now();
    _garbage->collect();
    _stats = {};
    View3D::Gpu& g = *view._gpu;
    if (const int64_t measured = gl_elapsed_usec(g.query); measured >= 0) view._gpu_usec = measured;
    if (PassTimes::on()) PassTimes::pass((view.name.empty() ? "3D view" : view.name) + "/scene");
    glBeginQuery(GL_TIME_ELAPSED, g.query);
    // Regions only once the view was drawn whole at its size (what it keeps is its own then).
    const bool partial = !view.regions.empty() && view._times_drawn > 0;
    // What the output shows anew: the regions, unless it is drawn whole.
    const GpuObjects& og = view.target().texture().gpu();
    std::vector<Rect> changed;
    const bool kept = made_under(og, _garbage) && og.texture && og.width == view.output_width() &&
                      og.height == view.output_height();
    const bool in_part = draw_scene(view, partial);
    run_passes(view, in_part);
    if (in_part && kept)
        for (const ViewRegion& r : view.regions) changed.push_back(r.rect);
    view.regions.clear();
    glEndQuery(GL_TIME_ELAPSED);
    PassTimes::between();
    view._drawn = true;
    view._times_drawn++;
    _stats.views_drawn++;
    // The canvas sees its picture changed, where it did.
    if (changed.empty()) {
        view._target->drawn(-1);
    } else {
        view._target->drawn_within(-1, std::move(changed));
    }
    view._cpu_usec =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    return true;
}

// --- read-back ---------------------------------------------------------------------------

void Renderer3D::finish() {
    glFinish();
}

Image Renderer3D::read_back(View3D& view) {
    return read_back(view, {0, 0, view.output_width(), view.output_height()});
}

Image Renderer3D::read_back(View3D& view, const Rect& region) {
    if (!ok()) return {};
    if (!view.texture().gpu().framebuffer) render_now(view);
    GpuObjects& og = view.texture().gpu();
    if (!og.framebuffer) return {};
    Rect r = region.intersected({0, 0, og.width, og.height});
    if (r.empty()) return {};
    glBindFramebuffer(GL_FRAMEBUFFER, og.framebuffer);
    // Row 0 of the output is its top, so GL's rows are the picture's rows as they are.
    Image image = read_gl_pixels(r, false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    image.unpremultiply();
    return image;
}

}  // namespace engine
