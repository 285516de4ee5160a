/*
 * Keeps the state of an offscreen picture: its own canvas tree, the texture that tree is drawn
 * into, and a short history of drawings. A renderer asks due(), draws, then reports through
 * drawn() or drawn_within(), which advance one drawing count. Readers hand back the count they
 * last saw to changed_since() and learn which rectangles to refresh.
 */
#include "engine/render_target.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> next_target_serial{1};
}

RenderTarget::RenderTarget(Canvas& canvas, int width, int height)
    : _canvas(&canvas),
      _tree(std::make_unique<CanvasTree>(canvas, nullptr)),
      _serial(next_target_serial++) {
    _tree->gather_damage(true);  // so that a drawing may draw again only where it changed
    _texture = Texture::for_target(*this, std::clamp(width, 1, Image::MAX_SIDE),
                                   std::clamp(height, 1, Image::MAX_SIDE));
    canvas._targets.push_back(this);
}

RenderTarget::~RenderTarget() {
    // The canvas holds bare pointers to its targets, so this one must leave the list before its
    // memory goes.
    if (_canvas) std::erase(_canvas->_targets, this);
}

void RenderTarget::set_size(int width, int height) {
    width = std::clamp(width, 1, Image::MAX_SIDE);
    height = std::clamp(height, 1, Image::MAX_SIDE);
    if (width == _texture->width() && height == _texture->height()) return;
    _texture->resize_target(width, height);
    _drawn_once = false;
}

void RenderTarget::set_update(TargetUpdate mode) {
    if (mode == _update) return;
    _update = mode;
    if (mode == TargetUpdate::ONCE) _drawn_once = false;
}

bool RenderTarget::due() const {
    switch (_update) {
        case TargetUpdate::ALWAYS:
        case TargetUpdate::CHANGED:
            return true;
        case TargetUpdate::ONCE:
            return !_drawn_once;
        case TargetUpdate::NEVER:
            return false;
    }
    return false;
}

void RenderTarget::drawn(int64_t gpu_usec) {
    drawn_within(gpu_usec, {});
    // drawn_within() has just pushed this drawing's record, so back() is the one to mark.
    _drawings.back().whole = true;
}

void RenderTarget::drawn_within(int64_t gpu_usec, std::vector<Rect> changed) {
    _drawn_once = true;
    _times_drawn++;
    if (gpu_usec >= 0) _render_usec = gpu_usec;
    if (_drawings.size() >= KEPT_DRAWINGS) _drawings.pop_front();
    _drawings.push_back(Drawing{false, std::move(changed)});
}

bool RenderTarget::changed_since(int64_t since, std::vector<Rect>& out) const {
    out.clear();
    const int64_t missed = _times_drawn - since;
    // With 10 drawings made and since = 8, missed is 2 and the last two records are read. Since =
    // 10 gives true with no rectangles; more missed drawings than records kept gives false.
    if (since < 0 || missed < 0 || missed > int64_t(_drawings.size())) return false;
    for (size_t i = _drawings.size() - size_t(missed); i < _drawings.size(); ++i) {
        if (_drawings[i].whole) return false;
        out.insert(out.end(), _drawings[i].changed.begin(), _drawings[i].changed.end());
    }
    return true;
}

Image RenderTarget::read_back() {
    if (!_canvas || !_canvas->backend()) return {};
    return _canvas->backend()->read_target(*this);
}

}  // namespace engine
