#pragma once
// Pictures on the CPU: an Image is a value type holding RGBA8 (straight alpha) or grey (one byte,
// usually coverage) pixels in rows top to bottom with no padding. Every access is bounds-checked:
// reads outside give transparent black, writes outside are skipped, rectangles are clipped.
// Sides are limited to MAX_SIDE, so no picture holds more than MAX_SIDE² pixels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

// One straight-alpha RGBA8 colour.
struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    static constexpr Color rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return Color{r, g, b, a};
    }
    static constexpr Color hex(uint32_t rrggbbaa) {  // 0xRRGGBBAA
        return Color{uint8_t(rrggbbaa >> 24), uint8_t(rrggbbaa >> 16), uint8_t(rrggbbaa >> 8),
                     uint8_t(rrggbbaa)};
    }
    constexpr bool operator==(const Color&) const = default;
};

// An integer rectangle: x, y is the top left, w and h the size (empty when either is <= 0).
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr int right() const { return x + w; }   // one past the last column
    constexpr int bottom() const { return y + h; }  // one past the last row
    constexpr bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
    Rect intersected(const Rect& other) const;  // the common part; {0,0,0,0} when none
    Rect united(const Rect& other) const;       // the smallest rect holding both (empties ignored)
    constexpr bool operator==(const Rect&) const = default;
};

enum class PixelFormat { RGBA8, GREY8 };

// An allocator whose new elements are left unset (default-initialised) instead of zeroed, so a
// picture that is filled right away is not cleared first.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Image {
public:
    static constexpr int MAX_SIDE = 16384;

    Image() = default;  // the empty picture, 0 x 0
    // A w x h picture filled with `fill`; empty when a side is <= 0 or above MAX_SIDE.
    static Image make(int w, int h, PixelFormat format = PixelFormat::RGBA8, Color fill = {});
    // A w x h picture whose bytes are not set, for a caller that writes every one of them
    // before anything reads the picture; empty as make() is.
    static Image make_for_overwrite(int w, int h, PixelFormat format = PixelFormat::RGBA8);
    // Copies w x h pixels from tightly packed bytes; empty if the sizes do not match.
    static Image from_bytes(int w, int h, PixelFormat format, const uint8_t* bytes, size_t size);

    int width() const { return _width; }
    int height() const { return _height; }
    PixelFormat format() const { return _format; }
    int channels() const { return _format == PixelFormat::RGBA8 ? 4 : 1; }
    bool empty() const { return _width == 0 || _height == 0; }
    Rect rect() const { return Rect{0, 0, _width, _height}; }
    size_t stride() const { return size_t(_width) * size_t(channels()); }  // bytes per row
    const uint8_t* data() const { return _pixels.data(); }
    uint8_t* data() { return _pixels.data(); }
    size_t size_bytes() const { return _pixels.size(); }
    const uint8_t* row(int y) const { return _pixels.data() + size_t(y) * stride(); }  // y in range
    uint8_t* row(int y) { return _pixels.data() + size_t(y) * stride(); }              // y in range

    // A grey pixel reads as {v, v, v, 255}; setting a grey pixel stores the colour's luma
    // (299 r + 587 g + 114 b) / 1000, rounded.
    Color pixel(int x, int y) const;             // transparent black outside
    void set_pixel(int x, int y, Color color);   // skipped outside
    uint8_t grey(int x, int y) const;            // grey: the byte; RGBA8: the alpha; 0 outside
    void set_grey(int x, int y, uint8_t value);  // grey: the byte; RGBA8: {v,v,v,255}

    void fill(Color color);                         // sets every pixel (grey: luma)
    void fill_rect(const Rect& rect, Color color);  // sets the clipped rectangle
    // Mixing by coverage: c <= 0 leaves the pixel, c >= 1 sets it, otherwise every channel
    // becomes old + (colour - old) * c, rounded to nearest (alpha included). RGBA8 only.
    void mix_pixel(int x, int y, Color color, float coverage);
    // Straight-alpha source-over of one colour onto the pixel (see blend). RGBA8 only.
    void blend_pixel(int x, int y, Color color);

    // Copies `from` (clipped to src) so its top left lands on (dx, dy); formats are converted.
    void blit(const Image& src, const Rect& from, int dx, int dy);
    void blit(const Image& src, int dx, int dy) { blit(src, src.rect(), dx, dy); }
    // Source-over with straight alpha, pixel by pixel, onto an RGBA8 picture:
    //   A = sa*255 + da*(255-sa)               (the exact out alpha, times 255)
    //   out.a = (A + 127) / 255                (rounded)
    //   out.c = (sc*sa*255 + dc*da*(255-sa) + A/2) / A   (rounded; all 0 when A is 0)
    // so sa = 255 copies the source and sa = 0 leaves the pixel. An RGBA8 source is first
    // modulated by `tint` (each channel c * t / 255, rounded); a grey source is coverage of
    // `tint` (the tint with alpha tint.a * v / 255, rounded). On a grey destination the
    // coverages unite: out = s + d*(255-s)/255, rounded.
    void blend(const Image& src, const Rect& from, int dx, int dy,
               Color tint = {255, 255, 255, 255});
    void blend(const Image& src, int dx, int dy, Color tint = {255, 255, 255, 255}) {
        blend(src, src.rect(), dx, dy, tint);
    }

    Image cropped(const Rect& rect) const;      // a copy of the clipped rectangle
    Image converted(PixelFormat format) const;  // RGBA8 -> grey takes luma; grey -> RGBA8 opaque
    Image alpha_as_grey() const;                // the alpha channel (grey: a copy)
    // A white RGBA8 picture whose alpha is this grey coverage (RGBA8: a copy).
    Image grey_as_alpha(Color color = {255, 255, 255, 255}) const;
    // The smallest rectangle holding every pixel with alpha > 0 (grey: value > 0); empty
    // {0,0,0,0} when there is none.
    Rect alpha_bounds() const;
    // Gives every fully transparent pixel the colour of its nearest non-transparent pixels (the
    // mean of its already coloured 8-neighbours, spread outward ring by ring), keeping alpha 0,
    // so filtering does not pull dark fringes in. At most max_distance rings (<= 0: no limit).
    void bleed_alpha_edges(int max_distance = 0);
    // Multiplies colour by alpha (rounded) and back; unpremultiply leaves alpha-0 pixels black.
    void premultiply();
    void unpremultiply();

    bool operator==(const Image& other) const = default;

private:
    int _width = 0;
    int _height = 0;
    PixelFormat _format = PixelFormat::RGBA8;
    std::vector<uint8_t, UnsetAllocator<uint8_t>> _pixels;
};

uint8_t luma(Color color);          // (299 r + 587 g + 114 b + 500) / 1000
float srgb_to_linear(float value);  // 0..1 -> 0..1
float linear_to_srgb(float value);  // 0..1 -> 0..1

}  // namespace engine
