/*
 * Draws text, frames and panels on a canvas item in colours and fonts looked up by name in the
 * theme. Methods taking doubles for position and size mostly work in unscaled lengths and go
 * through px or rect, while those taking a RectF expect finished pixels. Text is placed by the top
 * of its capitals, which needs a measured cap height that is cached per role and size.
 */
#include "presentation/screen_pen.h"

#include <algorithm>
#include <cmath>

using engine::CanvasItem;
using engine::Color;
using engine::RectF;

int ScreenPen::px(double length) const {
    return int(std::lround(length * scale));
}

RectF ScreenPen::rect(double x, double y, double width, double height) const {
    // Both edges are rounded and the size is their difference, so neighbours meet without gap or
    // overlap. At scale 1.5, x 1 with width 1 covers pixels 2 to 3, and x 2 with width 1 covers 3
    // to 5.
    const int left = px(x), top = px(y);
    return {float(left), float(top), float(px(x + width) - left), float(px(y + height) - top)};
}

// At least 1, so that lines do not vanish at scales below one half.
int ScreenPen::line_width() const {
    return std::max(1, int(std::lround(scale)));
}

int ScreenPen::font_size(std::string_view role) const {
    // The theme holds tenths, hence the division: 125 at scale 1.5 is 18.75 and gives 19. A role
    // without a size gives 0.
    return int(std::lround(_theme->constant(FrameTheme::font_tenths(role)) * scale / 10.0));
}

int ScreenPen::cap_height(std::string_view role) {
    const int size = font_size(role);
    // The size is part of the key, so a changed scale leads to a new measurement instead of a
    // stale one.
    const std::string key = std::string(role) + ":" + std::to_string(size);
    auto it = _caps.find(key);
    if (it != _caps.end()) return it->second;
    const ThemeFont& themed = font(role);
    int cap = 0;
    if (themed.font && size > 0) {
        const engine::FontStyle style = themed.style(float(size));
        const engine::ShapedText shaped = themed.font->shape("H", style);
        // The top of the rasterised "H" is counted from the baseline and negative upwards, so the
        // sign is turned to get a height.
        if (!shaped.glyphs.empty())
            cap = -themed.font->rasterize(shaped.glyphs[0].glyph, style).top;
        ++_measured;
    }
    // A height of 0 from a missing font or size is cached too, so the lookup is not tried again
    // for that key.
    _caps.emplace(key, cap);
    return cap;
}

double ScreenPen::text_width(std::string_view text, std::string_view role) const {
    const ThemeFont& themed = font(role);
    if (!themed.font) return 0;
    // Uses the same style and word gap as write, so the measured width fits what is drawn; change
    // both together.
    return themed.font->text_width(text, themed.style(float(font_size(role))), themed.word_gap);
}

void ScreenPen::write(CanvasItem& item, double left, int top, std::string_view text,
                      std::string_view role, Color ink) {
    const ThemeFont& themed = font(role);
    if (!themed.font || text.empty()) return;
    const int baseline = top + cap_height(role);
    engine::CanvasInk canvas_ink;
    canvas_ink.color = ink;
    canvas_ink.extra_per_space = themed.word_gap;
    item.text(*themed.font, themed.font->shape(text, themed.style(float(font_size(role)))),
              float(left), float(baseline), canvas_ink);
}

void ScreenPen::frame(CanvasItem& item, const RectF& area, Color ink, int width) {
    // The side bars leave out the corners the top and bottom bars already cover, so a translucent
    // ink is not laid on twice. For a height of 8 and a width of 1 they are 6 tall. The area must
    // be at least two line widths high.
    const float t = float(width), x = area.x, y = area.y, w = area.w, h = area.h;
    item.rect({x, y, w, t}, ink);
    item.rect({x, y + h - t, w, t}, ink);
    item.rect({x, y + t, t, h - 2 * t}, ink);
    item.rect({x + w - t, y + t, t, h - 2 * t}, ink);
}

void ScreenPen::box(CanvasItem& item, const RectF& area, std::string_view fill,
                    std::string_view edge) const {
    item.rect(area, colour(fill));
    frame(item, area, colour(edge), 1);
}

void ScreenPen::groove(CanvasItem& item, double x, double y, double width, double height) const {
    // The rings go outwards from the area, the gold one nearest to it. GROOVE indexes this array,
    // so a larger value needs more names here.
    const std::string_view names[] = {"groove_gold", "groove_dark", "groove_light"};
    for (int k = 1; k <= GROOVE; ++k)
        frame(item, rect(x - k, y - k, width + 2 * k, height + 2 * k), colour(names[k - 1]),
              line_width());
}

void ScreenPen::panel(CanvasItem& item, double x, double y, double width, double height) const {
    groove(item, x, y, width, height);
    const RectF r = rect(x, y, width, height);
    const Color top = colour("panel_top"), bottom = colour("panel_bottom");
    const engine::Vec2 points[4] = {
        {r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    // Same order as the points: the two upper corners, then the two lower ones, which makes the
    // fill run from top to bottom.
    const Color colours[4] = {top, top, bottom, bottom};
    item.polygon(points, colours);
}

void ScreenPen::divider(CanvasItem& item, double from_x, double to_x, double y) const {
    // The extra pixel makes the line include the column of to_x: from 10 to 20 at scale 1 it is 11
    // wide. The two rows stay one pixel high at every scale.
    const float left = float(px(from_x)), width = float(px(to_x) - px(from_x) + 1);
    const float row = float(px(y));
    item.rect({left, row, width, 1}, colour("divider_dark"));
    item.rect({left, row + 1, width, 1}, colour("divider_light"));
}

void ScreenPen::round_box(CanvasItem& item, const RectF& area, std::string_view fill,
                          std::string_view edge, int radius, Color fill_colour) const {
    // A negative radius asks for fully round ends: half the height, cut to a whole number, so 21
    // gives 10. An empty fill name selects fill_colour, and an empty edge name gives a border of
    // width 0.
    const float r = radius < 0 ? float(int(area.h) / 2) : float(radius);
    const Color inside = fill.empty() ? fill_colour : colour(fill);
    const Color border = edge.empty() ? Color{} : colour(edge);
    item.rounded_box(area, r, inside, border, edge.empty() ? 0.0f : float(line_width()));
}

std::string ScreenPen::thousands(uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in wherever the digits left are a multiple of three, except before the first:
        // 1234567 becomes 1.234.567 and 100 stays as it is.
        if (i >= 1 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

// The centre and half are in pixels and are not scaled here. The single ink is passed as a span of
// one colour for all four points.
void ScreenPen::diamond(CanvasItem& item, engine::Vec2 centre, double half, Color ink) {
    const float h = float(half);
    const engine::Vec2 points[4] = {{centre.x, centre.y - h},
                                    {centre.x + h, centre.y},
                                    {centre.x, centre.y + h},
                                    {centre.x - h, centre.y}};
    item.polygon(points, std::span<const Color>(&ink, 1));
}
