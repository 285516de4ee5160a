#include "engine/render_target.h"

#include <algorithm>

namespace engine {

RenderTarget::RenderTarget(Canvas& canvas, int width, int height)
    : _canvas(&canvas), _tree(std::make_unique<CanvasTree>(canvas, nullptr)) {
    _texture = Texture::for_target(*this, std::clamp(width, 1, Image::MAX_SIDE),
                                   std::clamp(height, 1, Image::MAX_SIDE));
    canvas._targets.push_back(this);
}

RenderTarget::~RenderTarget() {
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
    _drawn_once = true;
    _times_drawn++;
    if (gpu_usec >= 0) _render_usec = gpu_usec;
}

Image RenderTarget::read_back() {
    if (!_canvas || !_canvas->backend()) return {};
    return _canvas->backend()->read_target(*this);
}

}  // namespace engine
