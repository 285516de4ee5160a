#pragma once
// The fixed palette of 133 outfit colours that every colour part of an Outfit indexes, and the
// portrait painter that tints a template picture by the part its mask marks at each pixel. Both
// are static functions only; main thread or any thread, no state.

#include <algorithm>
#include <array>

#include "engine/image.h"
#include "model/outfit.h"

class OutfitPalette {
public:
    static constexpr int HSI_SI_VALUES = 7;   // rows
    static constexpr int HSI_H_STEPS = 19;    // columns: grey, then 18 hues
    static constexpr int COLOURS = 133;
    struct Row {
        double saturation;
        double value;
    };
    static constexpr std::array<Row, HSI_SI_VALUES> ROWS = {{
        {0.25, 1.0}, {0.25, 0.75}, {0.5, 0.75}, {0.667, 0.75}, {1.0, 1.0}, {1.0, 0.75},
        {1.0, 0.5},
    }};

    // The opaque colour of an index; an index outside the palette reads as 0 (white).
    static engine::Color colour(int index);
};

class OutfitPainter {
public:
    static constexpr int MARKED = 128;
    // The mask colour of each part, in the order head, body, legs, feet, emblem, wrist, skin.
    static constexpr std::array<engine::Color, Outfit::PART_COUNT> MARKS = {{
        {255, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
        {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255},
    }};

    // The template tinted by the outfit's part colours where the mask marks a part. Pictures of
    // different sizes tint only where both have pixels.
    static engine::Image paint(const engine::Image& templ, const engine::Image& parts_mask,
                               const Outfit& outfit);
    static int part_of(engine::Color mask_colour);  // 0 to 6, or -1 for none
};
