/*
 * Colours are computed, not looked up: an index splits into a column, which gives the hue, and a
 * row, which gives saturation and value, and these become red, green and blue. paint() works out
 * one tint per outfit part, then asks part_of() which part each mask pixel marks and multiplies
 * the template's colour by that tint. Nothing is kept between calls.
 */
#include "content/outfit_palette.h"

namespace {

// The ends are handled first, so the cast never sees a value a byte cannot hold. 0.75 becomes 191,
// since 191.25 loses its fraction.
uint8_t byte_of(double channel) {  // cut toward zero, never rounded
    if (channel <= 0.0) return 0;
    if (channel >= 1.0) return 255;
    return uint8_t(channel * 255.0);
}

}  // namespace

engine::Color OutfitPalette::colour(int index) {
    if (index < 0 || index >= COLOURS) index = 0;
    const int column = index % HSI_H_STEPS;
    const int row = index / HSI_H_STEPS;
    double value = 0.0;
    double saturation = 0.0;
    double hue = 0.0;
    if (column == 0) {
        // The greys darken as the index grows: 0 is white, and 19 gives 1 - 19/133, about 0.857,
        // which byte_of() cuts to 218.
        value = 1.0 - double(index) / double(COLOURS);
    } else {
        // Hues run from 1/18 to a full 1.0, which the last branch below turns to red: index 94 is
        // column 18 of row 4 and gives 255, 0, 0.
        hue = double(column) / 18.0;
        saturation = ROWS[size_t(row)].saturation;
        value = ROWS[size_t(row)].value;
    }
    if (value == 0.0) return engine::Color{0, 0, 0, 255};
    if (saturation == 0.0) {
        const uint8_t g = byte_of(value);
        return engine::Color{g, g, g, 255};
    }
    const double v = value;
    const double s = saturation;
    const double h = hue;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    if (h < 1.0 / 6.0) {
        r = v;
        b = v * (1.0 - s);
        g = b + (v - b) * 6.0 * h;
    } else if (h < 2.0 / 6.0) {
        g = v;
        b = v * (1.0 - s);
        r = g - (v - b) * (6.0 * h - 1.0);
    } else if (h < 3.0 / 6.0) {
        g = v;
        r = v * (1.0 - s);
        b = r + (v - r) * (6.0 * h - 2.0);
    } else if (h < 4.0 / 6.0) {
        b = v;
        r = v * (1.0 - s);
        g = b - (v - r) * (6.0 * h - 3.0);
    } else if (h < 5.0 / 6.0) {
        b = v;
        g = v * (1.0 - s);
        r = g + (v - g) * (6.0 * h - 4.0);
    } else {
        r = v;
        g = v * (1.0 - s);
        b = r - (v - g) * (6.0 * h - 5.0);
    }
    return engine::Color{byte_of(r), byte_of(g), byte_of(b), 255};
}

// Channels are compared only as above or below MARKED, so uneven mask shades still match: 200, 30,
// 10 reads as body. Opaque black matches no mark and gives -1.
int OutfitPainter::part_of(engine::Color c) {
    if (c.a < MARKED) return -1;
    const bool r = c.r >= MARKED;
    const bool g = c.g >= MARKED;
    const bool b = c.b >= MARKED;
    for (size_t i = 0; i < MARKS.size(); ++i) {
        const engine::Color& m = MARKS[i];
        if ((m.r >= MARKED) == r && (m.g >= MARKED) == g && (m.b >= MARKED) == b) return int(i);
    }
    return -1;
}

engine::Image OutfitPainter::paint(const engine::Image& templ, const engine::Image& parts_mask,
                                   const Outfit& outfit) {
    engine::Image out = templ.format() == engine::PixelFormat::RGBA8
                            ? templ
                            : templ.converted(engine::PixelFormat::RGBA8);
    const auto parts = outfit.colours();
    std::array<engine::Color, Outfit::PART_COUNT> tints{};
    for (size_t i = 0; i < tints.size(); ++i) tints[i] = OutfitPalette::colour(parts[i]);
    const int w = std::min(out.width(), parts_mask.width());
    const int h = std::min(out.height(), parts_mask.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int part = part_of(parts_mask.pixel(x, y));
            if (part < 0) continue;
            engine::Color c = out.pixel(x, y);
            const engine::Color& t = tints[size_t(part)];
            // Multiplying by a fraction of 1 and rounding keeps white (255) a no-op.
            c.r = uint8_t((int(c.r) * t.r + 127) / 255);
            c.g = uint8_t((int(c.g) * t.g + 127) / 255);
            c.b = uint8_t((int(c.b) * t.b + 127) / 255);
            out.set_pixel(x, y, c);
        }
    }
    return out;
}
