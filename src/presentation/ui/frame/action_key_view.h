#pragma once
// One of the phone's two keys beside the walk pad (loot, attack): its box is part of the frame
// picture and its icon lies on the icon layer; the key shows its caption, painted by the frame
// painter, and tells `pressed` at a touch or a left press that no touch made. Hidden on a
// desktop layout.

#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "presentation/frame_painter.h"

class ActionKeyView {
public:
    engine::Signal<> pressed;

    void setup(FramePainter& painter, std::string caption);
    // The layout's "loot" or "attack" record ({"rect", "icon"}); an empty record hides the key.
    // The painter has painted the frame at the same scale just before.
    void place(const engine::Json& spec, double scale);
    bool shown() const { return _shown; }
    const engine::Rect& area() const { return _area; }  // the touch area, window px
    bool input(const engine::InputEvent& event);        // true when taken
    void draw(engine::CanvasItem& item);

private:
    FramePainter* _painter = nullptr;
    std::string _caption;
    bool _shown = false;
    engine::Rect _area{};
    engine::Rect _caption_at{};
    std::unique_ptr<engine::Texture> _picture;
};
