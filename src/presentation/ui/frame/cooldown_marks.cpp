/*
 * Draws the cooldown wipe and the seconds over watched cells. watch() and keep() set the cells,
 * and they or the cooldown signal set _awake; update() then redraws each frame, asking the cells
 * for their blocks through block_of(), until none is left. setup() must come first: without its
 * pen draw() only clears the item, and it puts the marks to sleep, so cells are watched after it.
 */
#include "presentation/ui/frame/cooldown_marks.h"

#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "model/game_state.h"

using engine::RectF;
using engine::Vec2;

namespace {

// The border point of a share p, walked clockwise from the top edge's middle.
Vec2 border_point(const RectF& a, double p) {
    const Vec2 stops[6] = {{a.x + a.w / 2, a.y}, {a.x + a.w, a.y}, {a.x + a.w, a.y + a.h},
                           {a.x, a.y + a.h}, {a.x, a.y}, {a.x + a.w / 2, a.y}};
    // Each full side counts as a quarter and the two halves of the top as an eighth each, whatever
    // the cell's proportions. A share of 0.25 lies halfway between 0.125 and 0.375, at the middle
    // of the right edge.
    const double shares[6] = {0, 0.125, 0.375, 0.625, 0.875, 1};
    p = std::clamp(p, 0.0, 1.0);
    for (int i = 0; i < 5; ++i) {
        if (p <= shares[i + 1]) {
            const double t = (p - shares[i]) / (shares[i + 1] - shares[i]);
            return {float(stops[i].x + (stops[i + 1].x - stops[i].x) * t),
                    float(stops[i].y + (stops[i + 1].y - stops[i].y) * t)};
        }
    }
    return stops[5];
}

}  // namespace

void CooldownMarks::setup(const Theme& theme, GameState& state) {
    _pen.emplace(theme);
    _listening = state.cooldowns_changed.connect([this] { _awake = true; });
    _awake = false;
}

void CooldownMarks::set_interface_scale(double scale) {
    if (_pen) _pen->scale = scale;
}

// Growing the list may leave cells without a wait in between; block_of() gives nothing for them,
// as calling an empty std::function would throw.
void CooldownMarks::watch(int index, const RectF& area, Wait wait) {
    if (index < 0) return;
    if (index >= int(_cells.size())) _cells.resize(size_t(index) + 1);
    _cells[size_t(index)] = Cell{area, std::move(wait)};
    _awake = true;
}

// Only shrinks the list. It wakes the marks either way, so the next update() clears what dropped
// cells had drawn.
void CooldownMarks::keep(int count) {
    if (count < int(_cells.size())) _cells.resize(size_t(std::max(0, count)));
    _awake = true;
}

std::optional<Cooldowns::Block> CooldownMarks::block_of(int index, int64_t now) const {
    if (index < 0 || index >= int(_cells.size()) || !_cells[size_t(index)].wait) return std::nullopt;
    return _cells[size_t(index)].wait(now);
}

// Shorter waits get more digits: 12400 ms gives "12s", 2500 gives "2.5s" and 340 gives "0.34s".
std::string CooldownMarks::text_of(int64_t left) {
    if (left <= 0) return "";
    const double seconds = double(left) / double(SECOND);
    if (left >= TEN_SECONDS) return engine::Text::format("%.0fs", seconds);
    if (left >= SECOND) return engine::Text::format("%.1fs", seconds);
    return engine::Text::format("%.2fs", seconds);
}

// A fan of triangles from the centre over the current border point, the corners still ahead and
// the top middle. At 0.5 the points are 0.5, 0.625, 0.875 and 1, which gives three triangles over
// the left half.
std::vector<Vec2> CooldownMarks::shade(const RectF& area, double done) {
    std::vector<Vec2> out;
    if (done >= 1) return out;
    const double f = std::clamp(done, 0.0, 1.0);
    std::vector<Vec2> points{border_point(area, f)};
    for (double corner : CORNER_PARTS)
        if (corner > f) points.push_back(border_point(area, corner));
    points.push_back(border_point(area, 1));
    const Vec2 centre{area.x + area.w / 2, area.y + area.h / 2};
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        out.push_back(centre);
        out.push_back(points[k]);
        out.push_back(points[k + 1]);
    }
    return out;
}

void CooldownMarks::update(engine::CanvasItem& item, int64_t now) {
    if (!_awake) return;
    // Drawing comes before the check, so the frame that finds no block left has already cleared
    // the last mark when the marks fall asleep.
    draw(item, now);
    bool cooling = false;
    for (size_t i = 0; i < _cells.size() && !cooling; ++i) cooling = block_of(int(i), now).has_value();
    _awake = cooling;
}

void CooldownMarks::draw(engine::CanvasItem& item, int64_t now) {
    item.clear();
    if (!_pen) return;
    ScreenPen& pen = *_pen;
    const engine::Color shade_colour = pen.colour(SHADE);
    for (size_t i = 0; i < _cells.size(); ++i) {
        const std::optional<Cooldowns::Block> block = block_of(int(i), now);
        if (!block) continue;
        const RectF& area = _cells[i].area;
        const std::vector<Vec2> triangles = shade(area, 1 - block->part_left(now));
        const std::vector<engine::Color> colours(triangles.size(), shade_colour);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            item.polygon(std::span<const Vec2>(&triangles[t], 3),
                         std::span<const engine::Color>(&colours[t], 3));
        const std::string text = text_of(block->left(now));
        if (text.empty()) continue;
        const ThemeFont& themed = pen.font(ROLE);
        if (!themed.font) continue;
        const engine::FontStyle style = themed.style(float(pen.font_size(ROLE)));
        const double left = std::round(area.x + area.w / 2 - pen.text_width(text, ROLE) / 2);
        // Half the capital height below the middle puts the digits themselves in the centre.
        const double baseline = std::round(area.y + area.h / 2 + pen.cap_height(ROLE) / 2.0);
        engine::CanvasInk ink;
        ink.color = pen.colour(INK);
        ink.outline_px = 2 * pen.line_width();
        ink.outline_color = pen.colour(OUTLINE);
        ink.extra_per_space = themed.word_gap;
        item.text(*themed.font, themed.font->shape(text, style), float(left), float(baseline), ink);
    }
}
