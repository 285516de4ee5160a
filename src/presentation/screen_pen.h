#pragma once
// The pen of every view that draws straight onto the screen's canvas (menus, tooltip, modal
// windows, chat, battle list, minimap, login and launcher pages). It holds one interface scale
// over the shared theme: interface px to whole screen px (halves away from zero), the theme's
// colours, constants and fonts by name, and a few drawing operations on the caller's canvas
// item. Lookups check nothing: the theme has checked the names the kit needs at load.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/canvas.h"
#include "presentation/frame_theme.h"

class ScreenPen {
public:
    double scale = 1.0;               // screen px per interface px
    static constexpr int GROOVE = 3;  // interface px of a groove's lines, outside its area

    explicit ScreenPen(const Theme& theme) : _theme(&theme) {}
    const Theme& theme() const { return *_theme; }

    // --- conversion and lookups
    int px(double length) const;  // round(length x scale)
    // Each edge rounded by itself, so rectangles that touch in interface px touch on screen.
    engine::RectF rect(double x, double y, double width, double height) const;
    int line_width() const;  // max(1, round(scale))
    int constant(std::string_view name) const { return _theme->constant(name); }
    engine::Color colour(std::string_view name) const { return _theme->colour(name); }
    const ThemeFont& font(std::string_view role) const { return _theme->font(role); }
    int font_size(std::string_view role) const;
    int cap_height(std::string_view role);  // px from the baseline to the top of "H"
    double text_width(std::string_view text, std::string_view role) const;

    // --- drawing (screen px unless said)
    // The text with the top of its capitals at `top`.
    void write(engine::CanvasItem& item, double left, int top, std::string_view text,
               std::string_view role, engine::Color ink);
    static void frame(engine::CanvasItem& item, const engine::RectF& area, engine::Color ink,
                      int width = 1);
    void box(engine::CanvasItem& item, const engine::RectF& area, std::string_view fill,
             std::string_view edge) const;
    void groove(engine::CanvasItem& item, double x, double y, double width, double height) const;
    void panel(engine::CanvasItem& item, double x, double y, double width, double height) const;
    void divider(engine::CanvasItem& item, double from_x, double to_x, double y) const;
    // Filled with the named colour (or `fill_colour` when the name is empty); radius < 0: half
    // the height; an edge of line_width inside the area when `edge` names one.
    void round_box(engine::CanvasItem& item, const engine::RectF& area, std::string_view fill,
                   std::string_view edge, int radius = -1, engine::Color fill_colour = {}) const;
    static std::string thousands(uint64_t number);  // "1.000.000"
    static void diamond(engine::CanvasItem& item, engine::Vec2 centre, double half,
                        engine::Color ink);

    size_t cap_heights_measured() const { return _measured; }

private:
    const Theme* _theme;
    std::map<std::string, int, std::less<>> _caps;  // "role:size" -> px
    size_t _measured = 0;
};
