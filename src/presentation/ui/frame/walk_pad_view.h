#pragma once
// Two helpers of the phone's touch control. WalkPadView is the eight-way walk pad in the phone
// layout's pad square: while a finger (or the mouse) holds it, it announces a step in the
// direction under the finger, at most once every 20 ms. TouchHold turns a long still press
// into a right click with Ctrl, so that context menus open by holding a finger still.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "model/creature.h"
#include "presentation/frame_theme.h"

class WalkPadView {
public:
    using Direction = Creature::Direction;
    static constexpr int NO_FINGER = -1, MOUSE_FINGER = -2;
    static constexpr int64_t STEP_INTERVAL_MSEC = 20;
    static constexpr double CORNER = 0.3, DEAD_ZONE = 0.1;
    static constexpr double ARM = 1.0 / 3, ARROW_HALF = 0.07, ARROW_LENGTH = 0.08,
                            DIAMOND_HALF = 0.12, DIAMOND_ARROW_HALF = 0.4,
                            DIAMOND_ARROW_LENGTH = 0.45, EDGE_WIDTH = 1;
    static constexpr std::array<Direction, 4> ARM_WAYS = {Direction::NORTH, Direction::EAST,
                                                          Direction::SOUTH, Direction::WEST};
    static constexpr std::array<Direction, 4> CORNER_WAYS = {
        Direction::NORTHEAST, Direction::SOUTHEAST, Direction::SOUTHWEST, Direction::NORTHWEST};

    engine::Signal<Direction> stepped;

    void setup(const Theme& theme);
    // The pad's square in interface px (all zeros on a desktop) and the frame scale; hidden
    // (and released) when it has no width on the window.
    void place(const engine::RectF& pad, double scale);
    bool visible() const { return _visible; }
    const engine::RectF& area() const { return _area; }  // screen px

    // The direction under a point in fractions of the pad, -1 for none.
    static int direction_at(engine::Vec2 point);
    bool is_held() const { return _holder != NO_FINGER; }
    int holder() const { return _holder; }
    void step_when_due(int64_t now_msec);

    // Pointer and touch events; true when taken (all over the shown pad). A mouse motion with
    // no button held lets go of a mouse hold whose release was lost off the window.
    bool pointer(const engine::InputEvent& event, int64_t now_msec, bool any_button_held = true);
    // Focus lost: the pad is let go.
    void release();
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    bool over(float x, float y) const;
    void hold(int finger, float x, float y, int64_t now_msec);
    void move_to(float x, float y);

    const Theme* _theme = nullptr;
    engine::RectF _area{};
    double _scale = 1.0;
    bool _visible = false;
    int _holder = NO_FINGER;
    engine::Vec2 _held{0.5f, 0.5f};
    int64_t _due = 0;
    bool _dirty = true;
};

class TouchHold {
public:
    static constexpr int64_t HOLD_MSEC = 500;
    static constexpr double DRAG_START_PX = 15.0;
    static constexpr engine::Vec2 OFF_SCREEN = {-1, -1};

    // Every input event before the HUD and the world; true when the event is handled (the
    // release of a hold), after which `injected` holds the events to give as new input.
    bool see(const engine::InputEvent& event, int64_t now_msec);
    std::vector<engine::InputEvent> take_injected();
    bool pending() const { return _since >= 0; }

private:
    int64_t _since = -1;
    engine::Vec2 _at{};
    std::vector<engine::InputEvent> _injected;
};
