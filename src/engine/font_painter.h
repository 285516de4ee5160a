#pragma once
// Stamps shaped text into an RGBA8 picture: each glyph's coverage, tinted, is blended source-over
// at its whole-pixel position (the pen position plus the glyph's offsets and bearings, rounded).
// With an outline, every glyph's grown coverage is stamped in the outline colour first, then the
// plain glyphs over it, so neighbouring outlines never cover letters.

#include "engine/font.h"
#include "engine/glyph_cache.h"
#include "engine/image.h"

namespace engine {

struct TextInk {
    Color color = {255, 255, 255, 255};
    int outline_px = 0;  // 0: no outline
    Color outline_color = {0, 0, 0, 255};
    float extra_per_space = 0;  // pixels added after each space (a word gap)
};

class FontPainter {
public:
    // Draws `text` with its pen starting at x on the baseline y; gives the rectangle of pixels
    // it may have changed (clipped to the picture; empty when nothing was drawn).
    static Rect stamp(Image& target, const ShapedText& text, Font& font, GlyphCache& cache, float x,
                      float baseline, const TextInk& ink = {});
    // The same rectangle, unclipped, without drawing.
    static Rect ink_box(const ShapedText& text, Font& font, GlyphCache& cache, float x,
                        float baseline, const TextInk& ink = {});
};

}  // namespace engine
