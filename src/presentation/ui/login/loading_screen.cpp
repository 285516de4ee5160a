/*
 * Draws a loading page whose bar moves smoothly between coarse progress reports. show_progress()
 * sets the targets, and each frame() moves the shown share towards them and then repaints
 * everything.
 */
#include "presentation/ui/login/loading_screen.h"

#include <algorithm>
#include <cmath>

void LoadingScreen::show_progress(double done, double next) {
    _goal = std::clamp(done, 0.0, 1.0);
    // The limit is never below the goal: done 0.5 with next 0.3 gives 0.5 for both.
    _next = std::clamp(std::max(next, done), 0.0, 1.0);
}

// The faster of two moves wins. From 0.2 with goal 0.5, next 0.6 and 0.1 seconds, creeping gives
// 0.2048 and chasing 0.32, so 0.32 is shown. Past the goal chasing would pull back, and creeping
// wins.
double LoadingScreen::advanced(double shown, double goal, double next, double seconds) {
    seconds = std::max(0.0, seconds);
    const double crept = shown + (next - shown) * std::min(1.0, CREEP_PER_SECOND * seconds);
    const double chased = shown + (goal - shown) * std::min(1.0, CHASE_PER_SECOND * seconds);
    return std::min(std::max(crept, chased), next);
}

void LoadingScreen::frame(double seconds, engine::CanvasItem& item, int width, int height) {
    _shown = std::clamp(advanced(_shown, _goal, _next, seconds), 0.0, 1.0);
    paint(item, width, height);
}

void LoadingScreen::paint(engine::CanvasItem& item, int width, int height) const {
    item.clear();
    if (width < 1 || height < 1) return;
    const float w = float(width), h = float(height);
    item.rect({0, 0, w, h}, PAGE);
    if (_logo && _logo->width() > 0 && _logo->height() > 0) {
        const float logo_h = float(std::round(LOGO_HEIGHT * h));
        const float logo_w = float(std::round(logo_h * _logo->width() / _logo->height()));
        item.whole_texture(
            *_logo,
            {float(std::round((w - logo_w) / 2)), float(std::round(LOGO_TOP * h)), logo_w, logo_h},
            {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
    }
    const float bar_w = float(std::round(BAR_WIDTH * w));
    // At least 5 pixels, so one row is left for the fill between the two frame edges.
    const float bar_h = std::max(float(2 * BAR_FRAME_PX + 1), float(std::round(BAR_HEIGHT * h)));
    const float x = float(std::round((w - bar_w) / 2)), y = float(std::round(BAR_TOP * h));
    const float f = float(BAR_FRAME_PX);
    item.rect({x, y, bar_w, f}, FRAME);
    item.rect({x, y + bar_h - f, bar_w, f}, FRAME);
    item.rect({x, y + f, f, bar_h - 2 * f}, FRAME);
    item.rect({x + bar_w - f, y + f, f, bar_h - 2 * f}, FRAME);
    const float inner = bar_w - 2 * f;
    const float filled = float(std::round(inner * std::clamp(_shown, 0.0, 1.0)));
    if (filled > 0) item.rect({x + f, y + f, filled, bar_h - 2 * f}, FILL);
}
