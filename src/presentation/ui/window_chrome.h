#pragma once
// Two small pieces of the kit. WindowChrome draws the frame every modal window of the HUD
// shares (the dimmed screen, the grooved panel, the gold inner line with corner diamonds, the
// title over its rule, the close box) and the windows' pill buttons; it holds nothing and
// draws with the calling window's pen. HudButton is an invisible click area laid over painted
// icons that announces a completed left click.

#include <string_view>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "presentation/screen_pen.h"

class WindowChrome {
public:
    static constexpr double RULE_Y = 31;
    static constexpr double RULE_INSET = 18;
    static constexpr double CLOSE_SIDE = 14;
    static constexpr double CLOSE_RIGHT = 23;
    static constexpr double CLOSE_TOP = 11;
    static constexpr double INNER_LINE = 4;
    static constexpr double DIAMOND = 5;
    static constexpr engine::Color DIM = {10, 7, 9, 140};  // near-black at 0.55

    static engine::RectF close_rect(double window_width);  // window units
    // The whole window frame; corner and size in interface px, the screen's size in screen px.
    static void draw_window(engine::CanvasItem& item, ScreenPen& pen, engine::Vec2 screen,
                            engine::Vec2 corner, engine::Vec2 size, std::string_view title,
                            std::string_view title_role = "legend", bool closes = true);
    static void draw_button(engine::CanvasItem& item, ScreenPen& pen, const engine::RectF& area,
                            std::string_view label, std::string_view fill,
                            std::string_view edge, std::string_view ink);
};

class HudButton {
public:
    engine::Signal<engine::Vec2> clicked;  // the release point, screen px

    void place(const engine::RectF& area) { _area = area; }
    const engine::RectF& area() const { return _area; }
    // Takes the pointer's button events on the area (so nothing beneath sees them); true when
    // taken. A left press then release inside announces `clicked`.
    bool handle(const engine::InputEvent& event);

private:
    bool contains(float x, float y) const;
    engine::RectF _area;
    bool _pressed = false;
};
