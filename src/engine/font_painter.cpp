/*
 * Walks the glyphs of a shaped line, fetches their pictures from the glyph cache and either blends
 * them into a target or just gathers their rectangles. stamp and ink_box share one walk, so both
 * place glyphs alike.
 */
#include "engine/font_painter.h"

#include <cmath>

namespace engine {

namespace {

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int whole(float v) {
    return int(std::floor(double(v) + 0.5));
}

// Visits every glyph's picture at its whole-pixel top left.
template <typename Visit>
void each_glyph(const ShapedText& text, Font& font, GlyphCache& cache, float x, float baseline,
                int outline_px, float extra_per_space, Visit&& visit) {
    // The pen keeps its fraction and just the positions are rounded, so errors do not add up:
    // advances of 7.4 put glyphs at 0, 7 and 15.
    float pen = x;
    for (const ShapedGlyph& g : text.glyphs) {
        const CachedGlyph& cached = cache.get(font, g.glyph, text.style, outline_px);
        const GlyphBitmap& bitmap = cached.bitmap;
        if (!bitmap.coverage.empty()) {
            visit(bitmap.coverage, whole(pen + g.x_offset + float(bitmap.left)),
                  whole(baseline + g.y_offset + float(bitmap.top)));
        }
        // Blank glyphs are not visited but still move the pen.
        pen += g.x_advance + (g.is_space ? extra_per_space : 0.0f);
    }
}

}  // namespace

Rect FontPainter::ink_box(const ShapedText& text, Font& font, GlyphCache& cache, float x,
                          float baseline, const TextInk& ink) {
    Rect box;
    const int outline = ink.outline_px > 0 ? ink.outline_px : 0;
    each_glyph(text, font, cache, x, baseline, outline, ink.extra_per_space,
               [&](const Image& coverage, int left, int top) {
                   box = box.united(Rect{left, top, coverage.width(), coverage.height()});
               });
    return box;
}

Rect FontPainter::stamp(Image& target, const ShapedText& text, Font& font, GlyphCache& cache,
                        float x, float baseline, const TextInk& ink) {
    Rect box;
    auto pass = [&](int outline_px, Color color) {
        each_glyph(text, font, cache, x, baseline, outline_px, ink.extra_per_space,
                   [&](const Image& coverage, int left, int top) {
                       target.blend(coverage, left, top, color);
                       box = box.united(Rect{left, top, coverage.width(), coverage.height()});
                   });
    };
    // A pass in a fully transparent colour is skipped and adds nothing to the rectangle.
    if (ink.outline_px > 0 && ink.outline_color.a > 0) pass(ink.outline_px, ink.outline_color);
    if (ink.color.a > 0) pass(0, ink.color);
    return box.intersected(target.rect());
}

}  // namespace engine
