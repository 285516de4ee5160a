/*
 * Resolves a theme role to a font, style and word gap at construction; measuring and drawing then
 * share one cache of shaped texts and add the same gap.
 */
#include "presentation/world/world_text.h"

#include <cmath>

WorldFont::WorldFont(const Theme& theme, std::string_view role) {
    const ThemeFont& themed = theme.font(role);
    // Tenths of a px round to whole px, halves upward: 125 becomes 12.5, then 13.
    const int size = int(std::lround(theme.constant(FrameTheme::font_tenths(role)) / 10.0));
    // Returning here leaves _font null, so usable() is false, width gives 0 and draw does nothing.
    if (!themed.font || size <= 0) return;
    _font = themed.font;
    _style = themed.style(float(size));
    _word_gap = themed.word_gap;
    const engine::FontMetrics m = _font->metrics(_style);
    _ascent = m.ascent;
    _line_height = m.line_height;
}

const engine::ShapedText& WorldFont::_shaped(std::string_view text) const {
    auto it = _shapes.find(std::string(text));
    if (it != _shapes.end()) return it->second;
    // Clearing ends every reference handed out before, so use a result before shaping another
    // text.
    if (_shapes.size() >= KEPT_SHAPES) _shapes.clear();
    return _shapes.emplace(std::string(text), _font->shape(text, _style)).first->second;
}

float WorldFont::width(std::string_view text) const {
    if (!usable() || text.empty()) return 0;
    return _shaped(text).width_with(_word_gap);
}

void WorldFont::draw(engine::CanvasItem& item, std::string_view text, float x, float baseline,
                     engine::Color colour, int outline_px, float opacity) const {
    if (!usable() || text.empty() || opacity <= 0) return;
    // Opacity is capped at 1 so the product fits a byte: 200 at 0.5 gives 100.
    const auto alpha = [&](uint8_t a) { return uint8_t(std::lround(a * std::min(opacity, 1.0f))); };
    engine::CanvasInk ink;
    ink.color = {colour.r, colour.g, colour.b, alpha(colour.a)};
    ink.outline_px = outline_px;
    ink.outline_color = {0, 0, 0, alpha(255)};
    ink.extra_per_space = _word_gap;
    item.text(*_font, _shaped(text), x, baseline, ink);
}
