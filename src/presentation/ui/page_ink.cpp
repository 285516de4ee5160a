/*
 * Maps page units to screen pixels through the shared `origin` and `pen.scale`, then draws text,
 * boxes and icons on `item`. Two coordinate systems meet here: text, paragraphs, buttons and input
 * fields are given in page units, while centred(), gradient_box() and icon() expect screen pixels,
 * so their callers run area() or point() first. Larger pieces are built from smaller ones, for
 * example a button from a gradient, an edge and a centred label. Nothing is drawn while `item` is
 * null, but measuring and wrapping still work then, as they need only the pen.
 */
#include "presentation/ui/page_ink.h"

#include <cmath>
#include <numbers>

#include "presentation/bitmap_font.h"

using engine::Color;
using engine::RectF;
using engine::Vec2;

namespace {

constexpr double PI = std::numbers::pi;

// Mixes each channel, alpha included, and rounds to nearest: 10 towards 20 at t = 0.25 gives 12.5,
// stored as 13. The clamp on t keeps a slightly overshooting position from producing a value
// outside the range of a byte.
Color blended(Color a, Color b, double t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (double(y) - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// Scales the alpha the colour already has instead of replacing it, so a half-transparent colour at
// opacity 0.5 ends at about a quarter.
Color with_opacity(Color c, double opacity) {
    c.a = uint8_t(std::lround(c.a * (opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity))));
    return c;
}

}  // namespace

// --- mapping ---------------------------------------------------------------------------------

Vec2 PageInk::point(Vec2 p) const {
    // The origin is added before scaling and the sum is rounded once. Rounding origin and offset
    // separately could put the result a pixel off at fractional scales.
    return {float(std::lround((double(origin.x) + p.x) * pen.scale)),
            float(std::lround((double(origin.y) + p.y) * pen.scale))};
}

RectF PageInk::area(const RectF& r) const {
    return pen.rect(double(origin.x) + r.x, double(origin.y) + r.y, r.w, r.h);
}

// The pen measures in screen pixels; dividing by the scale makes the result comparable with
// page-unit widths such as the room in lines_of().
double PageInk::width(std::string_view text, std::string_view role) const {
    return pen.text_width(text, role) / pen.scale;
}

// Greedy wrapping: words are added to `current` until the next one would make it too wide. Only
// spaces separate words, so a newline stays inside its word. An empty text yields one empty line,
// unless max_lines is 0.
std::vector<std::string> PageInk::lines_of(std::string_view text, std::string_view role,
                                            double room, double indent, size_t max_lines) const {
    std::vector<std::string> lines;
    if (max_lines == 0) return lines;
    std::string current;
    size_t start = 0;
    // The index runs one past the end so that the last word is closed by the same branch as a word
    // followed by a space.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        const std::string_view word = text.substr(start, i - start);
        start = i + 1;
        std::string tried = current.empty() ? std::string(word) : current + " " + std::string(word);
        // The indent narrows the first line only, which is the one being built as long as `lines`
        // is empty.
        const double fits = lines.empty() ? room - indent : room;
        // A word that is too wide by itself is still accepted when the line is empty. It overflows
        // the room rather than being split.
        if (!current.empty() && width(tried, role) > fits) {
            lines.push_back(std::move(current));
            if (lines.size() >= max_lines) return lines;
            current = std::string(word);
        } else {
            current = std::move(tried);
        }
    }
    // Reaching this point means fewer than max_lines lines were stored, so the remainder can be
    // added without another check.
    lines.push_back(std::move(current));
    return lines;
}

// --- drawing ---------------------------------------------------------------------------------

void PageInk::text(double left, double top, std::string_view text, std::string_view role,
                   std::string_view ink) {
    if (!item) return;
    pen.write(*item, pen.px(origin.x + left), pen.px(origin.y + top), text, role, pen.colour(ink));
}

void PageInk::centred(const RectF& r, std::string_view text, std::string_view role,
                      std::string_view ink) {
    if (!item) return;
    const double left = std::lround(r.x + r.w / 2.0 - pen.text_width(text, role) / 2);
    // The height used is that of the capitals, not of the whole font, so the letters look centred
    // however much space the font keeps for descenders.
    const int top = int(std::lround(r.y + r.h / 2.0 - pen.cap_height(role) / 2.0));
    pen.write(*item, left, top, text, role, pen.colour(ink));
}

void PageInk::button(const RectF& page_rect, std::string_view label, std::string_view role,
                     double corner) {
    if (!item) return;
    const RectF screen = area(page_rect);
    const int radius = pen.px(corner);
    // Order matters: the gradient goes down first, the edge is drawn over its rim, and the label
    // comes last. The label is centred in the already converted rectangle because centred() takes
    // screen pixels.
    gradient_box(screen, radius, pen.colour("page_cta_top"), pen.colour("page_cta_bottom"));
    item->rounded_box(screen, float(radius), Color{}, pen.colour("page_cta_edge"),
                      float(pen.line_width()));
    centred(screen, label, role, "text_page_cta");
}

// Builds the outline as one polygon with a colour at each vertex and leaves the blending between
// them to the canvas. `top` and `bottom` become left and right when `across` is set.
void PageInk::gradient_box(const RectF& r, double radius, Color top, Color bottom, bool across) {
    if (!item || r.empty()) return;
    // A corner can't be larger than half the shorter side, or the arcs would cross: a 100 by 20
    // box asked for radius 15 gets 10.
    radius = std::min(radius, std::min(double(r.w), double(r.h)) / 2);
    const double left = r.x, right = double(r.x) + r.w, up = r.y, down = double(r.y) + r.h;
    // The centres run clockwise from the top right, in step with the angles below. Changing the
    // order of one without the other would tangle the outline.
    const Vec2 centres[4] = {{float(right - radius), float(up + radius)},
                             {float(right - radius), float(down - radius)},
                             {float(left + radius), float(down - radius)},
                             {float(left + radius), float(up + radius)}};
    std::vector<Vec2> points;
    std::vector<Color> colours;
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s <= CORNER_STEPS; ++s) {
            // With y pointing down, -PI/2 is straight up. Corner 0 sweeps from there to the right
            // (angle 0), corner 1 on to the bottom, and so on. The straight sides come from
            // joining the last point of one arc to the first of the next.
            const double angle = -PI / 2 + (c + double(s) / CORNER_STEPS) * PI / 2;
            const Vec2 v = {float(centres[c].x + std::cos(angle) * radius),
                            float(centres[c].y + std::sin(angle) * radius)};
            points.push_back(v);
            const double t = across ? (v.x - left) / r.w : (v.y - up) / r.h;
            colours.push_back(blended(top, bottom, t));
        }
    item->polygon(points, colours);
}

// The same indent goes to lines_of() and to the first line's position, so the wrapping matches
// what is drawn. The rectangle's height is not used: long text continues below it.
void PageInk::paragraph(const RectF& r, double pitch, std::string_view body, std::string_view role,
                        std::string_view ink, double indent) {
    const std::vector<std::string> lines = lines_of(body, role, r.w, indent);
    for (size_t i = 0; i < lines.size(); ++i)
        text(r.x + (i == 0 ? indent : 0), r.y + double(i) * pitch, lines[i], role, ink);
}

void PageInk::input(const RectF& b, const LoginField& field, const LoginField* typed,
                    const StrokeIcon& field_icon, std::string_view placeholder, bool ok) {
    if (!item) return;
    // Focus is decided by address, so `typed` must point to the very object passed as `field`, not
    // to a copy with the same text.
    const bool focused = typed == &field;
    const RectF a = area(b);
    const int radius = pen.px(FIELD_RADIUS);
    if (focused) {
        const float glow = float(pen.px(FOCUS_GLOW));
        // The glow is a larger box painted before the field, which then covers all but its rim.
        // Its radius grows by the same amount to keep the two curves parallel.
        pen.round_box(*item, {a.x - glow, a.y - glow, a.w + 2 * glow, a.h + 2 * glow}, "page_focus",
                      "", radius + int(glow));
    }
    // Focus takes precedence over `ok` for the edge colour; the check mark further down still
    // appears for a focused field.
    pen.round_box(*item, a, "page_field",
                  focused ? "gold" : (ok ? "page_ok_edge" : "page_field_edge"), radius);
    const double middle = b.y + b.h / 2.0;
    double text_start = TEXT_LEFT;
    if (!field_icon.empty()) {
        icon(field_icon, point({float(b.x + ICON_LEFT + ICON / 2), float(middle)}), ICON,
             "text_page_faint", STROKE);
        text_start = TEXT_AFTER_ICON;
    }
    if (ok)
        icon(check(), point({float(b.x + b.w - ICON_LEFT - ICON / 2), float(middle)}), ICON,
             "text_page_ok", CHECK_STROKE);
    // The cap height comes in screen pixels and is divided by the scale, because text() expects
    // page units.
    const double top = middle - pen.cap_height("page_input") / pen.scale / 2;
    const std::string shown = field.shown();
    // The placeholder gives way as soon as the field has the focus, even while it is still empty.
    if (shown.empty() && !focused)
        text(b.x + text_start, top, placeholder, "page_input", "text_page_faint");
    else
        text(b.x + text_start, top, shown, "page_input", "text_page_text");
    if (focused) {
        const double m = point({float(b.x + b.w / 2), float(middle)}).y;
        const int f = pen.font_size("page_input");
        // The caret is placed in screen pixels, from the same rounded left edge as the text plus
        // the measured width before the cursor. It is 1.2 font sizes tall around the middle: at
        // font size 20 it starts 12 px above and is 24 px high.
        const double x = pen.px(origin.x + b.x + text_start) +
                         std::lround(pen.text_width(field.shown_before_cursor(), "page_input"));
        const double y = std::lround(m - 0.6 * f);
        const double w = std::max(1.0, 1.5 * pen.scale);
        item->rect({float(x), float(y), float(w), float(std::lround(1.2 * f))},
                   pen.colour("gold_light"));
    }
}

void PageInk::icon(const StrokeIcon& strokes, Vec2 c, double size, std::string_view ink,
                   double stroke_width) {
    if (!item) return;
    // Pixels per grid step: an icon of size 18 at scale 1 gives 0.75, so a stroke width of 1.8
    // becomes 1.35 px. Grid point (12, 12) lands on the given centre, and lines never get thinner
    // than 1 px.
    const double unit = size * pen.scale / 24;
    const float line = float(std::max(1.0, stroke_width * unit));
    for (const Stroke& stroke : strokes) {
        std::vector<Vec2> points;
        for (Vec2 p : stroke)
            points.push_back({float(c.x + (p.x - 12) * unit), float(c.y + (p.y - 12) * unit)});
        item->polyline(points, pen.colour(ink), line);
    }
}

void PageInk::shade(Vec2 screen_size) {
    if (!item) return;
    const double w = screen_size.x * pen.scale, h = screen_size.y * pen.scale;
    const Color colour = pen.colour("page_shade");
    // One strip for each pair of neighbouring stops, sharing the x between them so no gap shows.
    // At 1000 px wide the strips are 0 to 340, 340 to 520 and 520 to 660; the rest stays clear.
    // The page's origin is deliberately not added.
    for (size_t i = 0; i + 1 < std::size(SHADE); ++i) {
        const float x0 = float(SHADE[i].share * w), x1 = float(SHADE[i + 1].share * w);
        const Vec2 points[4] = {{x0, 0}, {x1, 0}, {x1, float(h)}, {x0, float(h)}};
        const Color a = with_opacity(colour, SHADE[i].opacity);
        const Color b = with_opacity(colour, SHADE[i + 1].opacity);
        const Color colours[4] = {a, b, b, a};
        item->polygon(points, colours);
    }
}

void PageInk::heading(double left, double top, std::string_view title) {
    text(left, top, capitals(title), "page_heading", "text_page_text");
}

void PageInk::section(double left, double rule_y, double rule_right, std::string_view title) {
    // Capitals are made once, before measuring, since the rule must start after the width that is
    // really drawn.
    const std::string caps = capitals(title);
    const double top = rule_y - pen.cap_height("page_section") / pen.scale / 2;
    text(left, top, caps, "page_section", "text_page_section");
    const double from = left + width(caps, "page_section") + SECTION_RULE_GAP;
    // A title that reaches the right end leaves no room, and the rule is then dropped instead of
    // getting a negative width.
    if (item && rule_right > from)
        item->rect(area({float(from), float(rule_y), float(rule_right - from), 1}),
                   pen.colour("page_rule"));
}

// --- stroke icons ----------------------------------------------------------------------------

PageInk::Stroke PageInk::chevron() { return {{15, 18}, {9, 12}, {15, 6}}; }
PageInk::Stroke PageInk::chevron_up() { return {{6, 15}, {12, 9}, {18, 15}}; }
// The points of chevron_up() mirrored about y = 12, but wrapped as a whole icon that icon() can
// take directly.
PageInk::StrokeIcon PageInk::chevron_down() { return {{{6, 9}, {12, 15}, {18, 9}}}; }
PageInk::StrokeIcon PageInk::check() { return {{{5, 12}, {10, 17}, {19, 7}}}; }

PageInk::StrokeIcon PageInk::mail() {
    return {{{3, 5}, {21, 5}, {21, 19}, {3, 19}, {3, 5}}, {{3, 7}, {12, 13}, {21, 7}}};
}

PageInk::StrokeIcon PageInk::lock() {
    Stroke shackle = {{8, 10}};
    for (int k = 0; k <= 8; ++k) {
        // From PI to 2 PI the sine is negative, which is upwards on this grid: the arc goes from
        // (8, 7) over (12, 3) to (16, 7). The points at y = 10 add the straight legs down to the
        // body.
        const double a = PI + k * PI / 8;
        shackle.push_back({float(12 + 4 * std::cos(a)), float(7 + 4 * std::sin(a))});
    }
    shackle.push_back({16, 10});
    return {{{4, 10}, {20, 10}, {20, 21}, {4, 21}, {4, 10}}, shackle};
}

PageInk::StrokeIcon PageInk::eye(bool hidden) {
    Stroke upper, lower, pupil;
    for (int k = 0; k <= 12; ++k) {
        const double t = k / 12.0;
        // A parabola that is 0 at both ends and 7 in the middle, so the lids meet at (2, 12) and
        // (22, 12) and pass through (12, 5) and (12, 19).
        const double lift = 7 * 4 * t * (1 - t);
        upper.push_back({float(2 + 20 * t), float(12 - lift)});
        lower.push_back({float(2 + 20 * t), float(12 + lift)});
    }
    for (int k = 0; k <= 16; ++k) {
        const double a = k * 2 * PI / 16;
        pupil.push_back({float(12 + 3 * std::cos(a)), float(12 + 3 * std::sin(a))});
    }
    StrokeIcon icon = {upper, lower, pupil};
    if (!hidden) icon.push_back({{4, 4}, {20, 20}});
    return icon;
}

std::string PageInk::capitals(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        char32_t c = BitmapFont::next_character(text, at);
        if (c >= 'a' && c <= 'z') {
            out += char(c - 32);
        } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
            c -= 32;
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out.append(text.substr(start, at - start));
        }
    }
    return out;
}
