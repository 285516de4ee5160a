#pragma once
// A 2D render target: its own canvas tree drawn into a transparent texture that other items
// sample like any texture. It draws once (until asked again), every frame, only in frames in
// which what it draws changed, or never. A target whose tree samples other targets draws after
// them in the same frame (inner ones first).
// A kept target is drawn again only where what it draws changed, and tells its readers where.
// The renderer measures how long the GPU took for its last drawing.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/texture.h"

namespace engine {

// CHANGED: in a drawn frame, only when its tree, a material or texture it draws with, its size
// or a target it samples changed since its last drawing (a kept picture that mostly stands).
enum class TargetUpdate { ONCE, ALWAYS, NEVER, CHANGED };

class RenderTarget {
public:
    RenderTarget(Canvas& canvas, int width, int height);  // sides clamped to 1..MAX_SIDE
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    CanvasItem& root() { return _tree->root(); }
    CanvasTree& tree() { return *_tree; }
    Texture& texture() { return *_texture; }  // premultiplied; v = 0 is the top row
    int width() const { return _texture->width(); }
    int height() const { return _texture->height(); }
    void set_size(int width, int height);  // the next drawing is at the new size
    Color clear_color = {0, 0, 0, 0};
    std::string name;  // for the pass times

    void set_update(TargetUpdate mode);
    TargetUpdate update() const { return _update; }
    void draw_again() { _drawn_once = false; }  // ONCE: draw at the next frame again
    bool due() const;                           // draws this frame
    void drawn(int64_t gpu_usec);               // for the renderer: changed whole
    // For the renderers: a drawing that changed the picture only within `changed` (target px).
    void drawn_within(int64_t gpu_usec, std::vector<Rect> changed);
    // Where the picture changed since it had been drawn `since` times, into `out`: false when
    // that is not known in part (a drawing since changed it whole, or was too long ago).
    bool changed_since(int64_t since, std::vector<Rect>& out) const;
    void measured(int64_t gpu_usec) { _render_usec = gpu_usec; }  // for the renderer
    int64_t render_usec() const {
        return _render_usec;
    }  // GPU time of the last drawing; -1 none yet
    int64_t times_drawn() const { return _times_drawn; }
    // For the renderer: the drawings of the targets it samples, as they were at its last
    // drawing (-1: none yet).
    int64_t inputs_drawn = -1;
    // For the renderer: each sampled target's serial and drawings as this one last showed them,
    // and the colour it was last cleared with.
    std::vector<std::pair<uint64_t, int64_t>> inputs_shown;
    Color drawn_clear = {0, 0, 0, 0};
    // Made once per target and never given to another in the run.
    uint64_t serial() const { return _serial; }

    // The texture's pixels, premultiplied RGBA8 rows top first, through the display's renderer
    // (drawing it first if it never was); empty without one (headless).
    Image read_back();

private:
    friend class Canvas;
    Canvas* _canvas;
    std::unique_ptr<CanvasTree> _tree;
    std::unique_ptr<Texture> _texture;
    TargetUpdate _update = TargetUpdate::ALWAYS;
    bool _drawn_once = false;
    int64_t _render_usec = -1;
    int64_t _times_drawn = 0;
    uint64_t _serial;
    // The last drawings, newest last: whether each changed the picture whole, else where.
    struct Drawing {
        bool whole = true;
        std::vector<Rect> changed;
    };
    static constexpr size_t KEPT_DRAWINGS = 4;
    std::deque<Drawing> _drawings;
};

}  // namespace engine
