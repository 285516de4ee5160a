#pragma once
// Draws a Canvas with OpenGL 3.3 core: the render targets that are due (inner ones first), each
// kept target only where its own tree, its textures or the targets it samples changed (grown by
// its materials' reach), the group layers that changed, then the canvas itself into a kept
// picture of the screen, only where it was damaged since the last drawn frame, and that picture
// whole into framebuffer 0 (or the damaged part straight into framebuffer 0 where it keeps its
// pixels). Vertices are sent only for what changed since the last frame. The GL context must be
// current for every call, construction and destruction included. Problems (no context, a shader
// that does not compile) are logged and leave the picture partly drawn, never a crash.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/gl_calls.h"
#include "engine/image.h"
#include "engine/render_target.h"

namespace engine {

class CanvasRenderer : public CanvasBackend {
public:
    CanvasRenderer();
    ~CanvasRenderer() override;
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    bool ok() const { return _program != 0; }
    const std::string& problem() const { return _problem; }
    std::string gl_renderer() const;  // the GL_RENDERER string
    // The bin of this context's GL names, for the other renderers of the context to share.
    const std::shared_ptr<GlGarbage>& garbage() const { return _garbage; }
    // Whether the GL reads BPTC blocks, and whether textures with blocks go to it compressed
    // (else they are decoded for the upload and sent as RGBA8). A software GL is sent decoded
    // pictures: it would decode a block at every texel it samples.
    bool reads_bptc() const { return _bptc; }
    bool sends_bptc_blocks() const { return _send_blocks; }
    void send_bptc_blocks(bool on);  // for textures sent from now on; only if the GL reads BPTC
    // Not only the damaged rectangles, of the screen and of the targets.
    void draw_whole_frames(bool on) { _whole_frames = on; }
    // Framebuffer 0 keeps its pixels from one frame to the next (an off-screen surface, which a
    // swap leaves as it is): the damaged rectangles are drawn straight into it, and no kept
    // picture is copied whole into it every frame (a software GL spends as much on that copy as
    // on the rest of a rainy frame).
    void keep_framebuffer0(bool on) { _framebuffer0_kept = on; }
    static bool is_software_gl(std::string_view gl_renderer);
    // The program interface of canvas shader materials: the vertex stage, and the prelude
    // that every shader body follows (other renderers that run canvas shaders build on these).
    static const char* vertex_source();
    static const char* fragment_prelude();

    // Draws one frame of the canvas into framebuffer 0 (the window or the off-screen surface)
    // of w x h pixels; the canvas is attached to this renderer for read-backs. A frame in which
    // no tree, target, texture or size changed since the last drawn one, or whose changes show
    // nowhere, gives false (the last picture stands), unless `force` (framebuffer 0 holds no
    // picture). The canvas's items are drawn again only within the damaged rectangles.
    bool render(Canvas& canvas, int w, int h, bool force = false);
    // The pixels of framebuffer 0 as straight-alpha RGBA8, top row first.
    Image read_screen(int w, int h);
    // The kept picture of the screen (framebuffer 0 where it keeps its pixels) as the drawn
    // frames left it (empty before the first, or at another size), straight-alpha RGBA8, top
    // row first.
    Image read_kept(int w, int h);
    Image read_target(RenderTarget& target) override;
    void finish();  // waits until the GPU has done everything asked so far
    // Bounds what the GL may hold to the frame just asked and the one before: fences and sends
    // this frame, then waits until the frame before those is done. A picture that is never shown
    // (off screen) makes the GL wait for nothing, and a software GL would otherwise queue
    // frames, and the copies of the buffers and textures they read, as fast as they are asked.
    void pace_frames();

    // The last drawn frame: the CPU us render() took (its targets, layers and the picture of
    // framebuffer 0), the GPU us of that drawing as last measured (-1: none yet; a measure
    // comes a frame or so late), and the frames drawn so far.
    int64_t frame_cpu_usec() const { return _frame_cpu_usec; }
    int64_t frame_gpu_usec() const { return _frame_gpu_usec; }
    int64_t frames_drawn() const { return _frames_drawn; }

private:
    struct Pass;
    void collect_garbage();
    void sync(CanvasTree& tree);
    void upload(const Texture& texture);
    void draw_target(RenderTarget& target, std::vector<RenderTarget*>& path);
    // `into`: the target whose tree holds the layers; null: the screen's.
    void draw_layers(CanvasTree& tree, const RenderTarget* into);
    const std::vector<Rect>* layer_part(CanvasTree& layer, const RenderTarget* into);
    // Within `limit` (target px) when given, from the batch `first` on; with `cull`, batches
    // wholly beside the limit are not drawn at all.
    void draw_batches(CanvasTree& tree, int w, int h, int origin_x, int origin_y, bool flip,
                      const Rect* limit = nullptr, size_t first = 0, bool cull = false);
    uint32_t program_for(Shader* shader);
    void set_material(Material& material, uint32_t program, Shader& shader);
    int location(Shader& shader, uint32_t program, const std::string& name);
    void dependencies(CanvasTree& tree, std::vector<RenderTarget*>& out);
    bool changed_since_drawn(Canvas& canvas, int w, int h);
    bool target_changes(RenderTarget& target);
    int64_t inputs_drawn(RenderTarget& target);  // the drawings of the targets it samples
    static std::pair<size_t, int64_t> drawings_of_targets(Canvas& canvas);
    void damage_from_textures(CanvasTree& tree);
    // `into`: the target whose tree it is; null: the screen's.
    void damage_from_drawings(CanvasTree& tree, const RenderTarget* into);
    int64_t shown_drawings(const RenderTarget& target, const RenderTarget* into) const;
    void note_shown(RenderTarget& into);
    std::vector<Rect> damaged_rects(CanvasTree& tree, int w, int h, size_t most) const;
    std::vector<Rect> damaged_rects(CanvasTree& tree, const Rect& bounds, size_t most) const;
    void damage_in_parts(CanvasTree& tree, const CanvasTree::Batch& b, int w, int h);
    bool draws_in_part(RenderTarget& target, bool storage_made);
    void draw_screen(CanvasTree& tree, const std::vector<Rect>& rects, int w, int h);
    bool draws_anew(const CanvasTree& tree) const;
    void note_materials(const CanvasTree& tree);
    void note_layers_anew(const CanvasTree& tree);

    std::shared_ptr<GlGarbage> _garbage;
    std::string _problem;
    uint32_t _program = 0;                              // the plain canvas program
    std::unordered_map<uint32_t, UniformsSet> _set_by;  // by material programs
    int _loc_view = -1, _loc_premultiplied = -1, _loc_texture_size = -1;
    uint32_t _white = 0;
    uint32_t _samplers[2] = {0, 0};
    Canvas* _canvas = nullptr;
    int64_t _frame = 0;
    int _drawn_w = 0, _drawn_h = 0;  // of the last drawn frame; 0: none yet
    Canvas* _drawn_canvas = nullptr;
    Color _drawn_clear;
    std::pair<size_t, int64_t> _drawn_targets;  // targets and their drawings at that frame
    std::unordered_map<const Material*, uint64_t> _material_versions;  // as drawn then
    // As the screen showed them: each target's serial and drawings.
    std::unordered_map<const RenderTarget*, std::pair<uint64_t, int64_t>> _shown_drawings;
    bool _whole_targets = false;  // in the frame under way, every target is drawn whole
    std::unordered_set<const CanvasTree*> _layers_anew;  // in the frame under way
    struct LayerPart {
        bool whole = true;
        std::vector<Rect> rects;  // target px
    };
    std::unordered_map<const CanvasTree*, LayerPart> _layer_parts;  // in the frame under way
    std::unique_ptr<GpuObjects> _screen;  // the kept picture of the screen
    static constexpr size_t MOST_RECTS = 4;  // damaged rectangles drawn apart; more are united
    static constexpr size_t MOST_TARGET_RECTS = 12;  // the same in a target
    bool _bptc = false;
    bool _whole_frames = false;
    bool _framebuffer0_kept = false;
    bool _send_blocks = false;
    bool _told_bptc = false;                   // which way BPTC textures go is logged once
    static constexpr int FRAMES_QUEUED = 2;    // the most frames pace_frames() lets the GL hold
    GLsync _frame_fences[FRAMES_QUEUED] = {};  // of the frames paced last, oldest at _next_fence
    int _next_fence = 0;
    uint32_t _frame_query = 0;  // the GPU time of framebuffer 0's picture
    int64_t _frame_cpu_usec = 0, _frame_gpu_usec = -1, _frames_drawn = 0;
    int64_t _targets_gpu_usec = 0;  // of the targets drawn in the frame under way, as measured
};

}  // namespace engine
