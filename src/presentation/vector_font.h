#pragma once
// Writes text into RGBA8 pictures with one of the theme's fonts: the text is shaped on one
// line, and each glyph's grey coverage, tinted with the colour, is laid source-over at a whole
// pixel place. Glyph coverages are rasterised once per face, size and glyph and kept for the
// life of the vector font; the tint is applied while blending, so a stamp allocates no glyph
// pictures. Each space widens the text by round(factor x size) px, on top of the font's own
// word gap.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/font.h"
#include "engine/image.h"
#include "presentation/frame_theme.h"

class VectorFont {
public:
    explicit VectorFont(const ThemeFont& font, double space_factor = 0);

    int width(std::string_view text, int size) const;  // whole px, rounded up
    int line_height(int size) const;                   // ascent + descent, rounded up
    int ascent(int size) const;                        // rounded up
    // Blends the text into the picture with the line's top-left at `at`.
    void stamp(engine::Image& picture, int x, int y, std::string_view text, int size,
               engine::Color colour);

    size_t cached_glyphs() const { return _glyphs.size(); }
    int extra_per_space(int size) const;  // round(factor x size) + the font's word gap
    bool usable() const { return _font.font != nullptr; }

private:
    struct Cut {
        engine::Image coverage;  // GREY8; empty for a glyph without pixels (a space)
        int left = 0;
        int top = 0;
    };
    const Cut& glyph(uint32_t index, int size);

    ThemeFont _font;
    double _factor;
    // Key: the face's id, the size and the glyph, packed as "face:size:glyph" would be.
    std::unordered_map<uint64_t, Cut> _glyphs;
};
