#pragma once
// The first start's cover while the content loads one step a frame: a black page, the logo and
// a progress bar that chases the share done and, while a step holds the main thread, creeps on
// toward the next step's share without ever passing it. The theme is not loaded yet, so it
// draws with fixed colours of its own.

#include "engine/canvas.h"
#include "engine/texture.h"

class LoadingScreen {
public:
    static constexpr double CHASE_PER_SECOND = 4.0;
    static constexpr double CREEP_PER_SECOND = 0.12;
    static constexpr double LOGO_HEIGHT = 0.42;  // shares of the screen
    static constexpr double LOGO_TOP = 0.14;
    static constexpr double BAR_WIDTH = 0.46;
    static constexpr double BAR_HEIGHT = 0.022;
    static constexpr double BAR_TOP = 0.68;
    static constexpr int BAR_FRAME_PX = 2;
    static constexpr engine::Color PAGE = {0, 0, 0, 255};
    static constexpr engine::Color FRAME = {122, 92, 40, 255};  // a darker gold
    static constexpr engine::Color FILL = {226, 184, 96, 255};  // a lighter gold

    void setup(const engine::Texture* logo) { _logo = logo; }
    void show_progress(double done, double next);
    // The share to show after `seconds` more, from what was shown.
    static double advanced(double shown, double goal, double next, double seconds);
    // Once a frame: moves the bar and paints the whole page into `item`, `width` by `height`.
    void frame(double seconds, engine::CanvasItem& item, int width, int height);
    void paint(engine::CanvasItem& item, int width, int height) const;
    double shown() const { return _shown; }

private:
    const engine::Texture* _logo = nullptr;
    double _shown = 0;
    double _goal = 0;
    double _next = 0;
};
