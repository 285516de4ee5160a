#pragma once
// The one hint box of the HUD: a one-line text in a framed box beside the pointer, kept on the
// screen (flipped to the pointer's other side near an edge), fading in and out. Drawn on the
// screen's canvas in screen px; it lets pointer events pass.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"

class TooltipView {
public:
    static constexpr std::string_view ROLE = "list";

    struct Measures {  // interface px, but the fade
        double pad_x = 6, pad_y = 5, grow = 1, nudge = 0, room = 8, beside = 14, flip = 4;
        double fade_msec = 120;
        // From the layout's battle "tooltip" table; a missing or bad value keeps the default.
        static Measures from(const engine::Json& table);
    };

    std::string text;
    bool shown = false;  // meant to be visible (false while it fades out)

    void setup(const Theme& theme, const Measures& measures);
    void show_hint(std::string hint, engine::Vec2 pointer, engine::Vec2 screen, double scale,
                   int64_t now_msec);
    void follow(engine::Vec2 pointer);
    void hide_hint(int64_t now_msec);
    // Runs the fade: call once a frame; true while the look changes.
    bool tick(int64_t now_msec);

    bool visible() const { return _visible; }
    double opacity() const { return _opacity; }
    const engine::RectF& box() const { return _box; }  // interface px
    engine::RectF area() const;                         // screen px

    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    void fade_to(double target, int64_t now_msec);

    std::optional<ScreenPen> _pen;
    Measures _m;
    engine::Vec2 _screen{};
    engine::RectF _box{};
    bool _visible = false;
    double _opacity = 0;
    // The running fade: from, to, start; none when _fading is false.
    bool _fading = false;
    double _from = 0, _to = 0;
    int64_t _start = 0;
    bool _dirty = true;
};

// The invisible strip by which the chat's top edge or the battle list's edge is dragged. It
// only reports the drag: the rise in screen px from the press, positive upwards. A drag ends
// when the left button is released, when a move comes with no button held and on focus loss.
class ResizeBand {
public:
    engine::Signal<> started;
    engine::Signal<double> moved;  // the rise

    void place(const engine::RectF& area) { _area = area; }  // screen px
    const engine::RectF& area() const { return _area; }
    bool dragging() const { return _press_y.has_value(); }
    bool hovered(engine::Vec2 point) const;  // the vertical-resize pointer shows over it

    // True when taken: a left press on the band, and every move and release while dragging.
    bool pointer(const engine::InputEvent& event, bool left_held = true);
    void focus_lost() { _press_y.reset(); }

private:
    engine::RectF _area{};
    std::optional<double> _press_y;
};
