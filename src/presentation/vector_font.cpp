/*
 * Measures and draws single lines of text, shaping them afresh on each call. Width and stamp shape
 * with the same style and add the same extra per space, so a measured width covers the pen's
 * travel. Stamp takes its glyphs from a cache that fills on first use. Without a font the measures
 * are 0 and stamping does nothing.
 */
#include "presentation/vector_font.h"

#include <cmath>

VectorFont::VectorFont(const ThemeFont& font, double space_factor)
    : _font(font), _factor(space_factor) {}

int VectorFont::extra_per_space(int size) const {
    return int(std::lround(_factor * size)) + int(std::lround(_font.word_gap));
}

int VectorFont::width(std::string_view text, int size) const {
    if (!_font.font || text.empty()) return 0;
    engine::ShapedText shaped = _font.font->shape(text, _font.style(float(size)));
    // Taking off 1e-4 before rounding up keeps float noise from costing a pixel: 40.00003 gives
    // 40, while 40.2 gives 41.
    return int(std::ceil(shaped.width - 1e-4)) + shaped.spaces * extra_per_space(size);
}

int VectorFont::line_height(int size) const {
    if (!_font.font) return 0;
    engine::FontMetrics m = _font.font->metrics(_font.style(float(size)));
    return int(std::ceil(m.ascent + m.descent - 1e-4));
}

int VectorFont::ascent(int size) const {
    if (!_font.font) return 0;
    return int(std::ceil(_font.font->metrics(_font.style(float(size))).ascent - 1e-4));
}

// Uses the font without a null check, so the caller must have tested it, as stamp does. A glyph
// without pixels is cached too, as an empty cut.
const VectorFont::Cut& VectorFont::glyph(uint32_t index, int size) {
    const uint64_t key = (uint64_t(uint32_t(size)) << 32) | index;  // one face per vector font
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;
    engine::GlyphBitmap bitmap = _font.font->rasterize(index, _font.style(float(size)));
    Cut cut;
    if (!bitmap.coverage.empty()) {
        cut.coverage = std::move(bitmap.coverage);
        cut.left = bitmap.left;
        cut.top = bitmap.top;
    }
    return _glyphs.emplace(key, std::move(cut)).first->second;
}

void VectorFont::stamp(engine::Image& picture, int x, int y, std::string_view text, int size,
                       engine::Color colour) {
    if (!_font.font || text.empty() || colour.a == 0) return;
    const engine::FontStyle style = _font.style(float(size));
    const engine::ShapedText shaped = _font.font->shape(text, style);
    const double baseline = y + double(_font.font->metrics(style).ascent);
    const int extra = extra_per_space(size);
    double pen = x;
    for (const engine::ShapedGlyph& g : shaped.glyphs) {
        const Cut& cut = glyph(g.glyph, size);
        if (!cut.coverage.empty()) {
            const int gx = int(std::lround(pen + g.x_offset + cut.left));
            const int gy = int(std::lround(baseline + g.y_offset + cut.top));
            picture.blend(cut.coverage, gx, gy, colour);  // grey: coverage of the colour
        }
        // The pen stays fractional and each glyph rounds its own place, so rounding errors don't
        // add up along the line.
        pen += g.x_advance;
        if (g.is_space) pen += extra;
    }
}
