#pragma once
// The "page" look of the login, signup and launcher pages and of the cards and windows that
// share it: rounded gradient buttons, rounded input fields with icons, a caret and a
// placeholder, word-wrapped paragraphs, upper-case headings and section titles over a rule,
// stroke icons on a 24 by 24 grid, and the veil behind a page. It works in page units
// (interface px from the page's corner, `origin`) over its own pen; colours are theme names.
//
// Sections: mapping · drawing · stroke icons

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/login_field.h"

class PageInk {
public:
    static constexpr int CORNER_STEPS = 6;
    static constexpr double BUTTON_RADIUS = 6;
    static constexpr double FIELD_RADIUS = 6;
    static constexpr double FOCUS_GLOW = 3;
    static constexpr double ICON = 18;
    static constexpr double ICON_LEFT = 12;
    static constexpr double TEXT_AFTER_ICON = 40;
    static constexpr double TEXT_LEFT = 12;
    static constexpr double STROKE = 1.8;
    static constexpr double CHECK_STROKE = 2.2;
    static constexpr double SECTION_RULE_GAP = 10;
    struct Stop {
        double share;    // of the screen's width
        double opacity;  // of "page_shade"
    };
    static constexpr Stop SHADE[] = {{0, 0.97}, {0.34, 0.93}, {0.52, 0.35}, {0.66, 0}};

    using Stroke = std::vector<engine::Vec2>;  // one polyline on the 24 by 24 grid
    using StrokeIcon = std::vector<Stroke>;

    ScreenPen pen;
    engine::CanvasItem* item = nullptr;  // the canvas of the current paint pass
    engine::Vec2 origin;                 // the page's corner, interface px

    explicit PageInk(const Theme& theme) : pen(theme) {}

    // --- mapping
    engine::Vec2 point(engine::Vec2 page_point) const;        // screen px, rounded
    engine::RectF area(const engine::RectF& page_rect) const;  // each edge rounded by itself
    double width(std::string_view text, std::string_view role) const;  // page units
    // The text's word-wrapped lines; no more than `max_lines` of them (the first).
    std::vector<std::string> lines_of(std::string_view text, std::string_view role, double room,
                                      double indent = 0, size_t max_lines = SIZE_MAX) const;

    // --- drawing
    void text(double left, double top, std::string_view text, std::string_view role,
              std::string_view ink);
    void centred(const engine::RectF& screen_rect, std::string_view text, std::string_view role,
                 std::string_view ink);
    void button(const engine::RectF& page_rect, std::string_view label, std::string_view role,
                double corner = BUTTON_RADIUS);
    void gradient_box(const engine::RectF& screen_rect, double radius, engine::Color top,
                      engine::Color bottom, bool across = false);
    void paragraph(const engine::RectF& page_rect, double pitch, std::string_view text,
                   std::string_view role, std::string_view ink, double indent = 0);
    // A login field; `typed` is the field being typed into (it has the focus when it is this
    // one), `field_icon` may be empty.
    void input(const engine::RectF& page_rect, const LoginField& field, const LoginField* typed,
               const StrokeIcon& field_icon, std::string_view placeholder, bool ok);
    void icon(const StrokeIcon& strokes, engine::Vec2 screen_centre, double size,
              std::string_view ink, double stroke_width);
    void shade(engine::Vec2 screen_size);  // page units; from the canvas's own corner
    void heading(double left, double top, std::string_view title);
    void section(double left, double rule_y, double rule_right, std::string_view title);

    // --- stroke icons
    static Stroke chevron();
    static Stroke chevron_up();
    static StrokeIcon chevron_down();
    static StrokeIcon check();
    static StrokeIcon mail();
    static StrokeIcon lock();
    static StrokeIcon eye(bool hidden);
    // Latin-1 letters in capitals (the headings' and sections' titles).
    static std::string capitals(std::string_view text);
};
