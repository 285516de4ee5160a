#pragma once
// The small pill in the world area's top-right corner, shown only while the character rides
// (and once the ride action is given); a left press on it asks to dismount.

#include <optional>
#include <string>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"

class GameState;
class RideAction;

class DismountButton {
public:
    static constexpr double WIDTH = 64, HEIGHT = 18;  // interface px
    static constexpr double MARGIN = 6;               // from the world's top and right edges

    void setup(GameState& state, const Theme& theme, const HudTextSection& texts);
    void use_ride(RideAction& ride);
    void place(const engine::RectF& world, double scale);  // world area in screen px

    bool visible() const { return _visible; }
    const engine::RectF& area() const { return _area; }  // screen px
    // Left button events on the shown button are taken; the press dismounts.
    bool pointer(const engine::InputEvent& event);
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    void refresh();

    std::optional<ScreenPen> _pen;
    GameState* _state = nullptr;
    RideAction* _ride = nullptr;
    std::string _label;
    engine::ScopedConnection _listening;
    engine::RectF _area{};
    bool _visible = false;
    bool _dirty = true;
};
