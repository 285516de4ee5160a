/*
 * Paints interface frames into a picture, with positions and lengths given in layout units that
 * are multiplied by `detail` to get canvas pixels. start_frame readies the whole picture; begin
 * swaps in a copy of one area, and finish hands that copy back and restores the picture. While a
 * region is open its origin is subtracted from each position, so the same drawing calls work in
 * both cases. Colours, constants and fonts are looked up in the theme by name, and a missing name
 * is logged once while painting goes on. Round shapes set their solid pixels in runs and mix only
 * the fringe.
 */
#include "presentation/frame_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/resize.h"
#include "engine/text.h"

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::RectF;
using engine::Vec2;

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int round_half_away(double v) { return int(std::lround(v)); }

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// `t` must lie in 0 to 1, or a channel could leave the range of a byte. The difference is taken in
// double so it may be negative: from 200 to 100 at 0.25 gives 175.
Color mixed(Color a, Color b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (double(y) - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

}  // namespace

FramePainter::FramePainter(const Theme& theme) : _theme(theme) {}

// --- picture and regions ---------------------------------------------------------------------

void FramePainter::start_frame(int width, int height, double frame_detail) {
    detail = frame_detail > 0 ? frame_detail : 1.0;
    // A region left open is closed and its picture dropped, so the size test below looks at the
    // whole frame and not at the region.
    if (_in_region) finish();
    // A canvas of the right size is used again with its old pixels; nothing is wiped here.
    if (!_has_frame || canvas.width() != width || canvas.height() != height)
        canvas = Image::make(width, height);
    _has_frame = !canvas.empty();
    _origin_x = _origin_y = 0;
}

// Regions do not nest: a second begin is refused until finish. The area is scaled while the origin
// is still 0, so `r` is in pixels of the whole picture, and the origin is moved only afterwards.
bool FramePainter::begin(const RectF& area) {
    if (!_has_frame || _in_region) return false;
    const Rect r = scaled(area);
    // Pixels outside the frame picture stay transparent in the copy.
    Image region = Image::make(r.w, r.h);
    const Rect inside = r.intersected(canvas.rect());
    // The target offset is above 0 only where the area starts left of or above the picture. With
    // r.x = -4 the copy starts at column 4 of the region.
    if (!inside.empty()) region.blit(canvas, inside, inside.x - r.x, inside.y - r.y);
    _frame = std::move(canvas);
    canvas = std::move(region);
    _origin_x = r.x;
    _origin_y = r.y;
    _in_region = true;
    return true;
}

// What was painted in the region exists only in the returned image; the frame picture comes back
// as it was at begin. Without an open region the result is an empty image.
Image FramePainter::finish() {
    if (!_in_region) return {};
    Image region = std::move(canvas);
    canvas = std::move(_frame);
    _frame = Image();
    _origin_x = _origin_y = 0;
    _in_region = false;
    return region;
}

// --- units -----------------------------------------------------------------------------------

Vec2 FramePainter::canvas_point(Vec2 p) const {
    return {float(p.x * detail - _origin_x), float(p.y * detail - _origin_y)};
}

int FramePainter::px(double length) const { return round_half_away(length * detail); }

int FramePainter::line_width() const { return std::max(1, round_half_away(detail)); }

// Each edge is rounded by itself and the size is taken from the rounded edges, so rectangles that
// touch in layout units touch in pixels. At detail 1.5, x 0 to 1 becomes pixels 0 to 2 and x 1 to
// 2 becomes 2 to 3: widths 2 and 1, with no gap or overlap. Rounding the width alone would give 2
// for both.
Rect FramePainter::scaled(const RectF& rect) const {
    const int left = round_half_away(rect.x * detail);
    const int top = round_half_away(rect.y * detail);
    const int right = round_half_away((double(rect.x) + rect.w) * detail);
    const int bottom = round_half_away((double(rect.y) + rect.h) * detail);
    return {left - _origin_x, top - _origin_y, right - left, bottom - top};
}

// One canvas pixel whatever the detail; callers use its corner as a snapped position.
Rect FramePainter::point_px(Vec2 p) const {
    return {round_half_away(p.x * detail) - _origin_x, round_half_away(p.y * detail) - _origin_y, 1,
            1};
}

// --- theme lookups ---------------------------------------------------------------------------

void FramePainter::record(const std::string& problem) {
    // The set lets each different text through once, so a name missing in every frame does not
    // fill the log.
    if (!_recorded.insert(problem).second) return;
    engine::Log::error("Frame painter: " + problem);
    problems.push_back(problem);
}

Color FramePainter::colour_of(std::string_view name) {
    if (!_theme.has_colour(name))
        record(engine::Text::format("theme %s has no colour %s", _theme.name, name));
    return _theme.colour(name);
}

int FramePainter::theme_constant(std::string_view name) {
    if (!_theme.has_constant(name))
        record(engine::Text::format("theme %s has no constant %s", _theme.name, name));
    return _theme.constant(name);
}

// Ramp colours are stored under the ramp's name, an underscore and the index, so index 2 of "gold"
// asks for "gold_2"; their count is the constant "gold_tones".
Color FramePainter::tone(std::string_view ramp, int index) {
    return colour_of(std::string(ramp) + "_" + std::to_string(index));
}

int FramePainter::tones(std::string_view ramp) {
    return theme_constant(std::string(ramp) + "_tones");
}

// --- text ------------------------------------------------------------------------------------

VectorFont& FramePainter::font_of(std::string_view role) {
    auto it = _fonts.find(role);
    if (it != _fonts.end()) return *it->second;
    if (!_theme.has_font(role))
        record(engine::Text::format("theme %s has no font %s", _theme.name, role));
    const double factor = theme_constant(FrameTheme::font_space(role)) / 100.0;
    auto font = std::make_unique<VectorFont>(_theme.font(role), factor);
    return *_fonts.emplace(std::string(role), std::move(font)).first->second;
}

// The theme gives sizes in tenths of a layout unit: 125 at detail 1.5 is 18.75 and becomes 19
// pixels.
int FramePainter::font_size(std::string_view role) {
    return round_half_away(theme_constant(FrameTheme::font_tenths(role)) * detail / 10.0);
}

// Returns the layout x just after the text, in whole units and rounded up, for callers that place
// the next item on the layout grid.
int FramePainter::write(Vec2 at, std::string_view text, Color colour, std::string_view role) {
    const Rect p = point_px(at);
    font_of(role).stamp(canvas, p.x, p.y, text, font_size(role), colour);
    return round_half_away(at.x) + text_width(text, role);
}

// Takes a fractional x and rounds only the final pixel, so pieces of text set one after another do
// not gather rounding errors.
void FramePainter::write_from(double x, int top, std::string_view text, Color colour,
                              std::string_view role) {
    const int px_x = round_half_away(x * detail) - _origin_x;
    const int px_y = round_half_away(top * detail) - _origin_y;
    font_of(role).stamp(canvas, px_x, px_y, text, font_size(role), colour);
}

double FramePainter::write_labelled(double x, int top, std::string_view label,
                                    std::string_view number, double gap, std::string_view role) {
    write_from(x, top, label, colour_of("text_option_off"), role);
    // Uses the exact extent, not the rounded-up text_width, so the gap between label and number
    // stays as asked.
    const double after_label = x + text_extent(label, role) + gap;
    write_from(after_label, top, number, colour_of("gold_light"), role);
    return after_label + text_extent(number, role);
}

// The font measures in pixels at the scaled size; dividing by `detail` brings the width back to
// layout units, usually with a fraction.
double FramePainter::text_extent(std::string_view text, std::string_view role) {
    return font_of(role).width(text, font_size(role)) / detail;
}

int FramePainter::text_width(std::string_view text, std::string_view role) {
    // Rounded up so the text fits in the result. The tiny subtraction keeps division noise from
    // adding a unit: 18 pixels at detail 1.5 give 12, while 19 give 13.
    return int(std::ceil(text_extent(text, role) - 1e-9));
}

int FramePainter::line_height(std::string_view role) {
    return int(std::ceil(font_of(role).line_height(font_size(role)) / detail - 1e-9));
}

// --- shapes ----------------------------------------------------------------------------------

void FramePainter::fill_rect(const RectF& rect, Color colour) {
    canvas.fill_rect(scaled(rect), colour);
}

void FramePainter::shade(const RectF& rect, Color colour) {
    if (colour.a == 0) return;
    // Clipped first, so the loop below visits only pixels that exist, however large the rectangle
    // is.
    const Rect r = scaled(rect).intersected(canvas.rect());
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) canvas.blend_pixel(x, y, colour);
}

void FramePainter::gradient(const RectF& rect, Color top, Color bottom) {
    const Rect r = scaled(rect);
    if (r.empty()) return;
    // Dividing by one less than the height makes the last row exactly `bottom`: 5 rows get 0,
    // 0.25, 0.5, 0.75 and 1. The minimum of 1 avoids a division by zero for a single row, which
    // gets `top`.
    const int steps = std::max(1, r.h - 1);
    for (int k = 0; k < r.h; ++k)
        canvas.fill_rect({r.x, r.y + k, r.w, 1}, mixed(top, bottom, double(k) / steps));
}

// Works in canvas pixels, already scaled. Three rectangles fill everything but the four corner
// squares, and each corner is then filled row by row from a quarter circle. None of these parts
// overlap, so no pixel is painted twice.
void FramePainter::rounded_area(const Rect& area, int radius, Color colour) {
    const int x = area.x, y = area.y, w = area.w, h = area.h;
    if (w <= 0 || h <= 0) return;
    // The radius is held to half the shorter side so that opposite corners cannot overlap: an area
    // of 10 by 6 with radius 8 gets 3.
    const int r = std::min(radius, std::min(w, h) / 2);
    if (r <= 0) {
        canvas.fill_rect(area, colour);
        return;
    }
    canvas.fill_rect({x + r, y, w - 2 * r, h}, colour);
    canvas.fill_rect({x, y + r, r, h - 2 * r}, colour);
    canvas.fill_rect({x + w - r, y + r, r, h - 2 * r}, colour);
    struct Corner {
        int left, top, cx, cy;
    };
    const Corner corners[4] = {{x, y, x + r, y + r},
                               {x + w - r, y, x + w - r, y + r},
                               {x, y + h - r, x + r, y + h - r},
                               {x + w - r, y + h - r, x + w - r, y + h - r}};
    const double solid = r - 0.5;
    for (const Corner& c : corners) {
        for (int j = c.top; j < c.top + r; ++j) {
            const double dy = j + 0.5 - c.cy;
            // The run of pixels surely inside the circle of radius r - 0.5 is set whole.
            const double reach2 = solid * solid - dy * dy;
            // Half the width of the solid run in this row, made smaller by SURE so that a
            // borderline pixel goes to the exact mixing below. With r = 3 the outermost row has dy
            // = 2.5 and no run; the next has dy = 1.5 and a reach just under 2, so its two inner
            // pixels are solid and the third is mixed at about 0.58.
            const double reach = reach2 > 0 ? std::sqrt(reach2) - SURE : -1;
            // Starts as an empty run, with its start behind its end, so a row without solid pixels
            // fails the test after the loop.
            int solid_from = c.left + r, solid_to = c.left;  // the run, [from, to)
            for (int i = c.left; i < c.left + r; ++i) {
                const double dx = i + 0.5 - c.cx;
                if (reach >= 0 && std::abs(dx) <= reach) {
                    solid_from = std::min(solid_from, i);
                    solid_to = i + 1;
                    continue;
                }
                const double d = std::sqrt(dx * dx + dy * dy);
                canvas.mix_pixel(i, j, colour, float(clamp01(r + 0.5 - d)));
            }
            if (solid_to > solid_from)
                canvas.fill_rect({solid_from, j, solid_to - solid_from, 1}, colour);
        }
    }
}

void FramePainter::rounded(const RectF& rect, double radius, Color fill, Color edge) {
    const Rect outer = scaled(rect);
    if (edge.a > 0) {
        // The edge colour fills the whole shape and the fill is laid over it, one line width in.
        // The inner radius is one unit smaller so the two curves run side by side. A box too small
        // for an inside is left all edge, since rounded_area ignores sizes of 0 or less.
        rounded_area(outer, px(radius), edge);
        const int lw = line_width();
        rounded_area({outer.x + lw, outer.y + lw, outer.w - 2 * lw, outer.h - 2 * lw},
                     px(std::max(0.0, radius - 1)), fill);
        return;
    }
    rounded_area(outer, px(radius), fill);
}

void FramePainter::pill(const RectF& rect, Color fill, Color edge) {
    rounded(rect, rect.h / 2.0, fill, edge);
}

void FramePainter::outline(const RectF& rect, Color colour) {
    const Rect o = scaled(rect);
    // The inner rectangle is scaled on its own, so sides may differ by a pixel but keep to the
    // shared grid: at detail 1.5 a width of 10 from x 0 gives a left side of 2 pixels and a right
    // side of 1. The top and bottom bands take the corners and the sides only the height between
    // them.
    const Rect i = scaled({rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2});
    canvas.fill_rect({o.x, o.y, o.w, i.y - o.y}, colour);
    canvas.fill_rect({o.x, i.bottom(), o.w, o.bottom() - i.bottom()}, colour);
    canvas.fill_rect({o.x, i.y, i.x - o.x, i.h}, colour);
    canvas.fill_rect({i.right(), i.y, o.right() - i.right(), i.h}, colour);
}

void FramePainter::groove(const RectF& panel) {
    const std::pair<int, std::string_view> rings[] = {
        {GROOVE_GOLD, "groove_gold"}, {GROOVE_DARK, "groove_dark"}, {GROOVE_LIGHT, "groove_light"}};
    for (const auto& [out, name] : rings) {
        // Each ring's outer edge lies `out` units outside the panel: with 2, a panel 10 wide gets
        // an outline 14 wide.
        const float k = float(out);
        outline({panel.x - k, panel.y - k, panel.w + 2 * k, panel.h + 2 * k}, colour_of(name));
    }
}

// The centre is the middle of pixel (cx, cy), so the shape is symmetric about that pixel. Coverage
// is full up to outer - 0.5 and falls to nothing at outer + 0.5. For a disc of radius 2, the pixel
// at (1, 1) is solid, (2, 0) gets 0.5, (2, 1) about 0.26 and (2, 2) none. An `inner` of 0 or less
// means a full disc.
void FramePainter::round_shape(int cx, int cy, double inner, double outer, Color colour) {
    const int reach = int(std::ceil(outer)) + 1;
    // Squared distances that decide a pixel without a root: surely covered (set, in runs),
    // surely outside or in a ring's hollow core (kept), or a fringe pixel (mixed).
    const double solid_out = outer - 0.5 - SURE;
    // -1 stands for "no such zone": no squared distance is that small, so the test for it fails
    // for every pixel. `core2` below uses the same value.
    const double solid_out2 = solid_out > 0 ? solid_out * solid_out : -1;
    const double beyond2 = (outer + 0.5) * (outer + 0.5);
    const bool ring = inner > 0;
    const double solid_in2 = (inner + 0.5 + SURE) * (inner + 0.5 + SURE);
    const double core = inner - 0.5;
    const double core2 = ring && core > 0 ? core * core : -1;
    for (int j = -reach; j <= reach; ++j) {
        int run = 0;  // the solid run being gathered: its first i, and its length
        int run_length = 0;
        auto flush = [&] {
            if (run_length > 0) canvas.fill_rect({cx + run, cy + j, run_length, 1}, colour);
            run_length = 0;
        };
        for (int i = -reach; i <= reach; ++i) {
            const double d2 = double(i) * i + double(j) * j;
            if (d2 <= solid_out2 && (!ring || d2 >= solid_in2)) {
                if (run_length == 0) run = i;
                ++run_length;
                continue;
            }
            // A fringe or outside pixel ends the run, so the solid pixels on either side of a
            // ring's hollow become two separate fills.
            flush();
            if (d2 >= beyond2 || d2 <= core2) continue;
            const double d = std::sqrt(d2);
            double c = clamp01(outer + 0.5 - d);
            // In a thin ring a pixel can lie in both fringes, and the smaller coverage counts:
            // with inner 3 and outer 3.4, distance 3 gives 0.9 from outside and 0.5 from inside,
            // so 0.5 is used.
            if (ring) c = std::min(c, clamp01(d - inner + 0.5));
            if (c > 0) canvas.mix_pixel(cx + i, cy + j, colour, float(c));
        }
        flush();
    }
}

void FramePainter::disc(Vec2 centre, double radius, Color colour) {
    const Rect c = point_px(centre);
    round_shape(c.x, c.y, 0, radius * detail, colour);
}

// The width is measured inward from `outer`; one as large as `outer` leaves no hole and gives a
// disc.
void FramePainter::ring(Vec2 centre, double outer, double width, Color colour) {
    const Rect c = point_px(centre);
    round_shape(c.x, c.y, (outer - width) * detail, outer * detail, colour);
}

// Unlike disc, the centre is not snapped to a pixel, so a slowly moving disc glides instead of
// jumping. Distances are therefore taken from pixel middles, at i + 0.5, and the bounds reach far
// enough out to hold the half-pixel fringe.
void FramePainter::disc_at(Vec2 centre, double radius, Color colour) {
    const Vec2 m = canvas_point(centre);
    const double big = radius * detail;
    const int top = int(std::floor(m.y - big)) - 1, bottom = int(std::ceil(m.y + big));
    const int left = int(std::floor(m.x - big)) - 1, right = int(std::ceil(m.x + big));
    for (int j = top; j <= bottom; ++j)
        for (int i = left; i <= right; ++i) {
            const double dx = i + 0.5 - m.x, dy = j + 0.5 - m.y;
            canvas.mix_pixel(i, j, colour, float(clamp01(big + 0.5 - std::sqrt(dx * dx + dy * dy))));
        }
}

void FramePainter::picture_disc(Vec2 centre, double radius, const Image& picture) {
    const int big = px(radius);
    const int side = 2 * big;
    if (side <= 0 || picture.empty()) return;
    // Scaling and cutting run only when the picture or the pixel size changes. A single copy is
    // kept, so drawing two pictures in turn makes it anew at each call.
    if (!(_disc_source == picture) || _disc_copy.width() != side) {
        _disc_source = picture;
        _disc_copy = engine::Resize::lanczos3(picture.converted(engine::PixelFormat::RGBA8), side,
                                              side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
                const double c = clamp01(big + 0.5 - std::sqrt(dx * dx + dy * dy));
                Color p = _disc_copy.pixel(x, y);
                // The coverage multiplies the picture's own alpha, so parts that are already
                // see-through stay so inside the disc.
                p.a = uint8_t(std::lround(p.a * c));
                _disc_copy.set_pixel(x, y, p);
            }
    }
    const Rect at = point_px(centre);
    canvas.blend(_disc_copy, at.x - big, at.y - big);
}

// Each row is 2 * reach + 1 pixels wide, which keeps the shape symmetric about the centre pixel: a
// scaled half of 2 gives rows of 1, 3, 5, 3 and 1. A half of 0 still paints one pixel.
void FramePainter::diamond(Vec2 centre, double half, Color colour) {
    const Rect m = point_px(centre);
    const int big = px(half);
    for (int j = -big; j <= big; ++j) {
        const int reach = big - std::abs(j);
        canvas.fill_rect({m.x - reach, m.y + j, 2 * reach + 1, 1}, colour);
    }
}

// A point of one layout unit, not one pixel: at detail 2 it covers 2 by 2 pixels.
void FramePainter::plot(Vec2 at, Color colour) { fill_rect({at.x, at.y, 1, 1}, colour); }

void FramePainter::divider(const Row& row) {
    const int w = line_width();
    const Vec2 s = canvas_point({float(row.from), float(row.y)});
    const int sx = round_half_away(s.x), sy = round_half_away(s.y);
    // The extra pixel takes in the end column: from 10 to 20 at detail 1 is 11 pixels. The light
    // line starts one line width below the dark one, so they touch at any detail.
    const int length = px(row.to - row.from) + 1;
    canvas.fill_rect({sx, sy, length, w}, colour_of("divider_dark"));
    canvas.fill_rect({sx, sy + w, length, w}, colour_of("divider_light"));
}
