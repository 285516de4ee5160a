#pragma once
// The HUD's software painter: paints into an RGBA8 picture of its own at a detail (picture px
// per interface px), so one layout is painted sharp at any frame scale. Callers give every
// position and length in interface px. Colours, constants and fonts come by name from the
// theme; a name the theme lacks is logged and recorded in `problems` once per name (the theme
// has already checked the names the kit needs, so a miss here is a caller's new name, and
// recording it at every repaint would only flood the log).
//
// Three ways a pixel changes: a fill sets it (alpha included); an anti-aliased fringe mixes
// each channel toward the colour by the pixel's coverage; shades, discs of pictures and text
// are laid source-over with straight alpha.
//
// Sections: picture and regions · units · theme lookups · text · shapes

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/json.h"
#include "presentation/frame_theme.h"
#include "presentation/vector_font.h"

// The status block's readings, as the status view gathers them.
struct StatusReadings {
    int64_t life = 0, most_life = 0;
    int64_t mana = 0, most_mana = 0;
    int barrier = 0;  // percent; 0 without the player's creature
    int64_t level = 0;
    std::string name;
    const engine::Image* portrait = nullptr;  // nothing: no portrait shown
};

class FramePainter {
public:
    static constexpr int FILL_TONE = 3;  // the ramp tone of fills (bars, name plates)
    static constexpr int GROOVE_GOLD = 1;
    static constexpr int GROOVE_DARK = 2;
    static constexpr int GROOVE_LIGHT = 3;
    static constexpr double SURE = 0.001;  // px: keeps circle-edge pixels out of solid runs

    // A divider row: from x to x at y, interface px.
    struct Row {
        double from = 0;
        double to = 0;
        double y = 0;
    };

    engine::Image canvas;  // the frame picture, or between begin and finish a region picture
    double detail = 1.0;   // picture px per interface px
    std::vector<std::string> problems;  // one text per missing theme name, never removed

    explicit FramePainter(const Theme& theme);
    const Theme& theme() const { return _theme; }

    // --- picture and regions
    // Makes the frame picture width x height picture px at the detail (the painting of the
    // frame picture starts here); an existing picture of that size is painted over, not made
    // again, and keeps its pixels.
    void start_frame(int width, int height, double frame_detail);
    bool has_frame() const { return _has_frame; }
    // Opens a region picture over `area` (interface px): a copy of the frame picture's pixels
    // there (transparent outside it). Needs a frame picture; regions do not nest.
    bool begin(const engine::RectF& area);
    engine::Image finish();  // the region picture; the frame picture is the canvas again
    bool in_region() const { return _in_region; }

    // --- units
    engine::Vec2 canvas_point(engine::Vec2 p) const;  // p x detail - origin, not rounded
    int px(double length) const;                      // round(length x detail)
    int line_width() const;                           // max(1, round(detail))
    engine::Rect scaled(const engine::RectF& rect) const;  // start and end rounded each

    // --- theme lookups (type "Frame")
    engine::Color colour_of(std::string_view name);
    int theme_constant(std::string_view name);
    engine::Color tone(std::string_view ramp, int index);
    int tones(std::string_view ramp);

    // --- text (interface px; a text is placed by its top)
    int write(engine::Vec2 at, std::string_view text, engine::Color colour, std::string_view role);
    void write_from(double x, int top, std::string_view text, engine::Color colour,
                    std::string_view role);
    double write_labelled(double x, int top, std::string_view label, std::string_view number,
                          double gap, std::string_view role);
    double text_extent(std::string_view text, std::string_view role);
    int text_width(std::string_view text, std::string_view role);
    int line_height(std::string_view role);
    int font_size(std::string_view role);

    // --- shapes (interface px)
    void fill_rect(const engine::RectF& rect, engine::Color colour);
    void shade(const engine::RectF& rect, engine::Color colour);
    void gradient(const engine::RectF& rect, engine::Color top, engine::Color bottom);
    void rounded(const engine::RectF& rect, double radius, engine::Color fill,
                 engine::Color edge = {});
    void pill(const engine::RectF& rect, engine::Color fill, engine::Color edge = {});
    void groove(const engine::RectF& panel);
    void disc(engine::Vec2 centre, double radius, engine::Color colour);
    void ring(engine::Vec2 centre, double outer, double width, engine::Color colour);
    void disc_at(engine::Vec2 centre, double radius, engine::Color colour);
    void picture_disc(engine::Vec2 centre, double radius, const engine::Image& picture);
    void diamond(engine::Vec2 centre, double half, engine::Color colour);
    void plot(engine::Vec2 at, engine::Color colour);
    void divider(const Row& row);

    // Picture px: a rounded area set and mixed (for painters of their own shapes).
    void rounded_area(const engine::Rect& area, int radius, engine::Color colour);

    // --- the frame picture and the HUD's own pieces (frame_picture.cpp), from a layout record
    static constexpr int NEUTRAL_SIDE = 24;
    static constexpr engine::Vec2 NUMBER_AT = {3, 2};
    static constexpr engine::Vec2 COUNT_INSET = {3, 2};
    static constexpr int CAPTION_FOOT = 6;
    static constexpr int64_t THOUSAND = 1000;
    static constexpr int MIN_FILL = 12;
    static constexpr int FRAME_LINE = 2;
    static constexpr std::string_view CAPACITY_LABEL = "Capacity";

    // The frame picture of a layout record at a detail: the painter's own picture, which the
    // caller copies before the next paint. The column is set back from its cache when the
    // screen size and detail are those of its last painting.
    const engine::Image& paint(const engine::Json& layout, double at_detail = 1.0);
    int column_paints() const { return _column_paints; }  // the column painted, not cached
    // Region pictures over a frame picture painted before at the detail they are wanted in.
    engine::Image paint_status(const engine::Json& status, const StatusReadings& readings);
    engine::Image hotkey_label(const engine::RectF& cell, std::string_view text);
    engine::Image key_caption(const engine::RectF& cell, std::string_view text);
    // On the current picture (inside a region the caller opened).
    void paint_tab_row(const engine::Json& tabs, int active);
    void paint_bag(const engine::Json& layout);
    void paint_buttons(const engine::Json& row);
    void paint_grid(const engine::Json& grid);
    void paint_cell(const engine::Json& grid, int index, std::string_view edge);
    static engine::RectF cell_rect(const engine::Json& grid, int index);
    void paint_capacity(const engine::Json& capacity, int64_t free_capacity);
    void paint_drawer(const engine::Json& drawer);
    void paint_count(const engine::RectF& cell, int64_t count);
    static std::string count_text(int64_t count);
    void paint_neutral(engine::Vec2 centre);
    // The barrier's fill width: none at 0, else the share of the width but at least the height.
    static double barrier_fill(double width, double height, int percent);

private:
    engine::Rect point_px(engine::Vec2 p) const;  // the pixel of a point, as a 1 x 1 rect
    void outline(const engine::RectF& rect, engine::Color colour);
    void round_shape(int cx, int cy, double inner, double outer, engine::Color colour);
    void record(const std::string& problem);
    VectorFont& font_of(std::string_view role);

    const Theme& _theme;
    int _origin_x = 0;
    int _origin_y = 0;
    bool _has_frame = false;
    bool _in_region = false;
    engine::Image _frame;  // the frame picture while a region is open
    std::map<std::string, std::unique_ptr<VectorFont>, std::less<>> _fonts;
    std::set<std::string, std::less<>> _recorded;
    void paint_chat(const engine::Json& chat);
    void paint_column(const engine::Json& layout);
    void paint_phone(const engine::Json& layout);
    void vital_bar(const engine::RectF& bar, std::string_view ramp, int64_t current, int64_t most,
                   double outline_width);
    engine::Image cell_text(const engine::RectF& cell, double x, double top, std::string_view text,
                            std::string_view role);

    engine::Image _column_cache;       // the column's pixels as painted last
    engine::Rect _column_area;         // where they lie on the frame picture
    engine::Vec2 _column_size{-1, -1};  // the screen size and detail they were painted for
    double _column_detail = -1;
    int _column_paints = 0;
    engine::Image _disc_source;  // the picture last given to picture_disc
    engine::Image _disc_copy;    // and its round copy
};
