#pragma once
// A view that the game frame holds beside its own parts: the frame sets it up once with
// itself (the theme, painter, layout, texts, state, menu and tooltip are all reachable from
// there), places it at every placement, hands it the player actions when the world is entered,
// offers it the input events from the top of the frame's stack down and runs its per-frame
// step. A new view joins the frame with one line: `frame.add(std::make_unique<MyView>(), layer)`.
// Main thread only.

#include <cstdint>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/json.h"

class GameFrame;
class PlayerActions;

// Where the frame was placed, as every view sees it.
struct FramePlacement {
    const engine::Json& layout;  // the layout record (interface px)
    double scale = 1;            // screen px per interface px
    engine::Vec2 size{};         // the interface size
    engine::Vec2 window{};       // the frame's size in screen px
    engine::RectF shown{};       // the world area on the window, cut to the frame (screen px)
    bool units_changed = false;  // false after a height drag: only height-bound parts move
};

// Whether a screen rectangle holds a point (its right and bottom edges excluded).
inline bool rect_holds(const engine::RectF& r, engine::Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

class HudView {
public:
    virtual ~HudView() = default;
    // Once, after the frame's own parts are set up. `item` is the view's own canvas item at its
    // layer. False fails the frame's setup (the view logs why).
    virtual bool setup(GameFrame& frame, engine::CanvasItem& item) = 0;
    virtual void place(const FramePlacement&) {}
    virtual void entered(PlayerActions&) {}  // the world was entered: the actions are made
    virtual void stopped() {}                // the connection ended: no more input
    // An input event, offered from the top layer down; true when taken.
    virtual bool input(const engine::InputEvent&, int64_t /*now_msec*/) { return false; }
    // Whether a shown part of the view that takes pointer events lies under a screen point (the
    // frame's search for the topmost part under the pointer asks this from the top down).
    virtual bool holds(engine::Vec2 /*point*/) const { return false; }
    // While true the view's pointer events reach it before any other part's (a drag under way).
    virtual bool drag_runs() const { return false; }
    virtual void frame(int64_t /*now_msec*/) {}
    virtual void focus_lost() {}  // drags end here
};
