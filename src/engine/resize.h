#pragma once
// Separable Lanczos-3 resizing. Each axis is filtered on its own (so the aspect may change): the
// kernel sinc(x) sinc(x/3) for |x| < 3, widened by the scale when reducing so every source pixel
// counts; the weights of each output pixel are normalised to sum 1, the sums are kept in float
// between the passes and rounded to 8 bits (clamped to 0..255) only at the end.

#include "engine/image.h"

namespace engine {

class Resize {
public:
    // A w x h copy of `src` (either format, channels filtered independently); empty if a side
    // is <= 0 or above Image::MAX_SIDE, or src is empty. Same size: an exact copy.
    static Image lanczos3(const Image& src, int w, int h);
    // The same on RGBA8, weighting by opacity: colours are multiplied by alpha before filtering
    // and divided by it after, where the filtered alpha is above 0 (colourless pixels stay 0).
    static Image lanczos3_opacity_weighted(const Image& src, int w, int h);
};

}  // namespace engine
