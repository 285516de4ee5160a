#pragma once
// PNG files to and from Images. Every PNG colour type and depth loads as RGBA8 (or grey when
// asked); the header's size is checked against a bound before any pixel memory is taken, so a
// hostile file cannot make us allocate more than the bound. Problems are sentences, never crashes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"

namespace engine {

struct PngLimits {
    int max_side = Image::MAX_SIDE;    // refuse wider or taller pictures
    long long max_pixels = 1LL << 26;  // refuse more pixels than this (64 Mi, 256 MiB as RGBA8)
};

struct PngResult {
    Image image;        // empty unless ok()
    std::string error;  // a sentence when loading failed
    bool ok() const { return error.empty(); }
};

// Rows [first, first + count) of a picture.
struct PngBand {
    int first = 0;
    int count = 0;
};

// Bands of rows of a picture, and the whole picture's size.
struct PngRows {
    std::vector<Image> bands;  // RGBA8, one a band asked for, clipped to the picture
    int width = 0;             // the whole picture's size, once its header was read
    int height = 0;
    std::string error;  // a sentence when loading failed (then no bands)
    bool ok() const { return error.empty(); }
};

class Png {
public:
    // Decodes bytes; RGBA8 unless `format` is GREY8 (then luma of the decoded colours).
    static PngResult decode(std::string_view bytes, PixelFormat format = PixelFormat::RGBA8,
                            const PngLimits& limits = {});
    static PngResult load(const std::string& path, PixelFormat format = PixelFormat::RGBA8,
                          const PngLimits& limits = {});
    // The bands' rows as RGBA8, each band clipped to the picture, with the picture's size, in
    // one pass: no row below the lowest band is decoded and no row outside the bands is kept,
    // so bands of a tall picture cost their own memory. No bands: the header alone is read.
    // Pictures of 8 bits per channel, RGB or RGBA, not interlaced and without colour-space
    // chunks are read row by row; any other is decoded whole and cut, so every kind gives the
    // pixels decode() gives.
    static PngRows decode_rows(std::string_view bytes, const std::vector<PngBand>& bands,
                               const PngLimits& limits = {});
    static PngRows load_rows(const std::string& path, const std::vector<PngBand>& bands,
                             const PngLimits& limits = {});
    // Encodes RGBA8 as colour type RGBA and grey as colour type GRAY, 8 bits. Empty on failure
    // (an empty picture), with the problem in *error when given.
    static std::string encode(const Image& image, std::string* error = nullptr);
    // Encodes and writes atomically; false with the problem in *error.
    static bool save(const Image& image, const std::string& path, std::string* error = nullptr);
};

}  // namespace engine
