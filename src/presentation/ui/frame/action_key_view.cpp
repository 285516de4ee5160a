/*
 * Keeps one key's caption picture and touch area in step with the layout, and turns a press inside
 * that area into a signal. setup must run before place, which hides the key when it has no
 * painter; a hidden key takes no input and draws nothing.
 */
#include "presentation/ui/frame/action_key_view.h"

#include "presentation/ui/frame/frame_layout.h"

void ActionKeyView::setup(FramePainter& painter, std::string caption) {
    _painter = &painter;
    _caption = std::move(caption);
    _shown = false;
}

void ActionKeyView::place(const engine::Json& spec, double scale) {
    const engine::Json* rect = spec.find("rect");
    if (!_painter || !rect) {
        _shown = false;
        _area = {};
        return;
    }
    const engine::RectF cell = FrameLayout::rect(*rect);
    _area = FrameLayout::on_window(cell, scale);
    _caption_at = _painter->scaled(cell);
    engine::Image caption = _painter->key_caption(cell, _caption);
    if (_picture) _picture->replace(std::move(caption));
    else _picture = engine::Texture::from_image(std::move(caption));
    _shown = true;
}

bool ActionKeyView::input(const engine::InputEvent& event) {
    if (!_shown) return false;
    const bool touch = event.type == engine::InputType::TOUCH_DOWN;
    // A mouse press marked as coming from a touch is ignored, so one tap cannot emit twice.
    const bool click = event.type == engine::InputType::MOUSE_DOWN &&
                       event.button == engine::MouseButton::LEFT && !event.from_touch;
    if (!touch && !click) return false;
    if (!_area.contains(int(event.x), int(event.y))) return false;
    pressed.emit();
    return true;
}

void ActionKeyView::draw(engine::CanvasItem& item) {
    // Clearing before the test removes the old caption once the key is hidden.
    item.clear();
    if (!_shown || !_picture) return;
    item.whole_texture(*_picture, {float(_caption_at.x), float(_caption_at.y),
                                   float(_picture->width()), float(_picture->height())});
}
