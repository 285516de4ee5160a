#pragma once
// Vector fonts through FreeType and HarfBuzz: a Font is one face of a font file, with its
// weight axis ("wght") set per call. It gives metrics, shapes a UTF-8 line into positioned
// glyphs (fractional pixels, from 26.6 units) and rasterises single glyphs as grey coverage
// (light hinting), optionally dilated into an outline. Bad font bytes give a problem, never a
// crash. One Font may be used from one thread at a time (calls are serialised by a mutex).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"

namespace engine {

struct FontStyle {
    static constexpr float MIN_SIZE = 1.0f;  // sizes are clamped into this range
    static constexpr float MAX_SIZE = 1024.0f;
    float size = 16.0f;     // the em size in pixels
    float weight = 400.0f;  // the "wght" axis value, clamped to the axis; ignored without one
    bool operator==(const FontStyle&) const = default;
};

struct FontMetrics {
    float ascent = 0;         // above the baseline, positive
    float descent = 0;        // below the baseline, positive
    float line_height = 0;    // ascent + descent + line gap
    int cap_height = 0;       // the rounded height of the bitmap top of "H" above the baseline
    float space_advance = 0;  // the advance of " "
};

// One shaped glyph. Offsets and advances are in pixels, y down (a positive y_offset is lower).
struct ShapedGlyph {
    uint32_t glyph = 0;    // glyph index in the face
    uint32_t cluster = 0;  // byte offset in the text of the first character it shows
    float x_offset = 0;
    float y_offset = 0;
    float x_advance = 0;
    bool is_space = false;  // the character at `cluster` is a space (U+0020)
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    FontStyle style;  // the style it was shaped in (clamped)
    float width = 0;  // the sum of the advances
    int spaces = 0;   // glyphs with is_space
    float width_with(float extra_per_space) const { return width + extra_per_space * spaces; }
};

// A rasterised glyph: grey coverage whose top left lies at (pen x + left, baseline + top), y down.
struct GlyphBitmap {
    Image coverage;  // GREY8; empty for blank glyphs such as the space
    int left = 0;
    int top = 0;  // usually negative: the bitmap starts above the baseline
};

class Font;

struct FontResult {
    std::unique_ptr<Font> font;  // null unless ok()
    std::string error;
    bool ok() const { return font != nullptr; }
};

class Font {
public:
    static constexpr size_t MAX_FILE_BYTES = 64u << 20;
    static constexpr int MAX_OUTLINE_PX = 32;
    static constexpr size_t MAX_TEXT_BYTES = 64u << 10;  // longer lines are cut before shaping

    static FontResult load_file(const std::string& path, int face_index = 0);
    static FontResult from_bytes(std::string bytes, int face_index = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    uint64_t id() const;         // unique per Font in this process (for cache keys)
    std::string family() const;  // the family name the file gives
    bool has_weight_axis() const;
    float min_weight() const;  // the axis range; all 400 without an axis
    float default_weight() const;
    float max_weight() const;

    FontStyle resolved(const FontStyle& style) const;  // size and weight clamped, as calls do
    FontMetrics metrics(const FontStyle& style);
    ShapedText shape(std::string_view utf8, const FontStyle& style);
    float text_width(std::string_view utf8, const FontStyle& style, float extra_per_space = 0);
    // The glyph's coverage; with outline_px > 0 the coverage grown by that many pixels all
    // round (round joins), to be drawn under the plain glyph. outline_px is clamped to
    // 0..MAX_OUTLINE_PX. An empty coverage for unknown or blank glyphs.
    GlyphBitmap rasterize(uint32_t glyph, const FontStyle& style, int outline_px = 0);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
