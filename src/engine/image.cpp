/*
 * Stores pictures as rows of GREY8 or RGBA8 bytes and fills, copies, blends and converts them on
 * the CPU. Coordinates may lie outside a picture: single pixels are checked, and areas are clipped
 * by Rect::intersected or clip_copy before a row is touched. blit() and blend() share
 * each_copied_row() and differ in what they do with a row; cropped() and converted() are built on
 * blit(). Colours are straight alpha, except between premultiply() and unpremultiply(). In
 * blending, a GREY8 picture acts as coverage, while blit() treats it as grey colour.
 */
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Divides by 255, rounded to the nearest: 128 * 128 = 16384 gives 64. Callers pass the product of
// two bytes, at most 65025, so the result fits a byte.
uint8_t div255(unsigned value) {
    return uint8_t((value + 127) / 255);
}

// Straight-alpha source-over of one pixel; see the header for the integer form.
void over(uint8_t* d, Color s) {
    // Both shortcuts give what the formula would, without its divisions.
    if (s.a == 0) return;
    if (s.a == 255) {
        d[0] = s.r;
        d[1] = s.g;
        d[2] = s.b;
        d[3] = 255;
        return;
    }
    const unsigned sa = s.a;
    const unsigned da = d[3];
    // The weights are alphas scaled by 255, so nothing is rounded before the final divisions.
    // White at alpha 128 over opaque black: src_w 32640, dst_w 32385, total 65025, giving colour
    // 128 and alpha 255. Over a fully transparent pixel dst_w is 0 and the source colour comes out
    // unchanged.
    const unsigned src_w = sa * 255;
    const unsigned dst_w = da * (255 - sa);
    const unsigned total = src_w + dst_w;  // > 0 because sa > 0
    const unsigned half = total / 2;
    d[0] = uint8_t((s.r * src_w + d[0] * dst_w + half) / total);
    d[1] = uint8_t((s.g * src_w + d[1] * dst_w + half) / total);
    d[2] = uint8_t((s.b * src_w + d[2] * dst_w + half) / total);
    d[3] = uint8_t((total + 127) / 255);
}

// Union of two coverages, s + d * (1 - s): 128 and 128 give 128 + 64 = 192. The second term is at
// most 255 - s, so the sum cannot pass 255.
uint8_t unite(uint8_t d, uint8_t s) {
    return uint8_t(s + div255(unsigned(d) * (255u - s)));
}

// A grey source is a mask: the colour comes from the tint and the grey value scales its alpha. An
// RGBA source is multiplied channel by channel, so an opaque white tint leaves it as it is.
Color source_color(const Image& src, const uint8_t* p, Color tint) {
    if (src.format() == PixelFormat::GREY8) {
        return Color{tint.r, tint.g, tint.b, div255(unsigned(tint.a) * p[0])};
    }
    return Color{div255(unsigned(p[0]) * tint.r), div255(unsigned(p[1]) * tint.g),
                 div255(unsigned(p[2]) * tint.b), div255(unsigned(p[3]) * tint.a)};
}

// Clips a copy of `from` in src to (dx, dy) in dst; gives the source rect and moves dx, dy.
Rect clip_copy(const Image& src, Rect from, const Image& dst, int& dx, int& dy) {
    Rect s = from.intersected(src.rect());
    if (s.empty()) return {};
    // What was cut off at the left or top of the source moves the target by as much: from.x = -2
    // with dx = 5 becomes s.x = 0 and dx = 7.
    dx += s.x - from.x;
    dy += s.y - from.y;
    Rect d = Rect{dx, dy, s.w, s.h}.intersected(dst.rect());
    if (d.empty()) return {};
    // The same the other way round: with dx = -3 the source starts 3 pixels further right and the
    // copy lands at 0. This must come before dx and dy are overwritten.
    s.x += d.x - dx;
    s.y += d.y - dy;
    s.w = d.w;
    s.h = d.h;
    dx = d.x;
    dy = d.y;
    return s;
}

// Calls copy_row(source row, destination row, width) for each row of `from` in src that lands on
// dst at (dx, dy), both clipped to their pictures.
template <typename CopyRow>
void each_copied_row(const Image& src, const Rect& from, Image& dst, int dx, int dy,
                     CopyRow copy_row) {
    // dx and dy are this function's own copies, which clip_copy moves to the clipped target
    // corner.
    const Rect s = clip_copy(src, from, dst, dx, dy);
    if (s.empty()) return;
    for (int y = 0; y < s.h; ++y) {
        copy_row(src.row(s.y + y) + size_t(s.x) * src.channels(),
                 dst.row(dy + y) + size_t(dx) * dst.channels(), s.w);
    }
}

}  // namespace

Rect Rect::intersected(const Rect& o) const {
    const int l = std::max(x, o.x);
    const int t = std::max(y, o.y);
    const int r = std::min(right(), o.right());
    const int b = std::min(bottom(), o.bottom());
    // Rects that only touch share no pixel and count as empty, so callers need to test just
    // empty().
    if (r <= l || b <= t) return {};
    return Rect{l, t, r - l, b - t};
}

Rect Rect::united(const Rect& o) const {
    // An empty rect adds nothing, wherever it lies; otherwise its position would stretch the
    // result. This lets a caller gather an area starting from an empty rect.
    if (empty()) return o.empty() ? Rect{} : o;
    if (o.empty()) return *this;
    const int l = std::min(x, o.x);
    const int t = std::min(y, o.y);
    return Rect{l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

// The weights add up to 1000, so a grey of equal parts keeps its value exactly, and the 500 rounds
// to the nearest. Alpha is ignored.
uint8_t luma(Color c) {
    return uint8_t((299u * c.r + 587u * c.g + 114u * c.b + 500u) / 1000u);
}

// The sRGB curve: a straight line near black and a power above it. Input outside 0 to 1 is clamped
// first.
float srgb_to_linear(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// Inverse of srgb_to_linear(); its limit 0.0031308 is the other one's 0.04045 divided by 12.92, so
// both switch pieces at the same point.
float linear_to_srgb(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

Image Image::make(int w, int h, PixelFormat format, Color fill) {
    Image image;
    // A size that cannot be used gives an empty picture rather than an error, so callers check
    // empty().
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return image;
    image._width = w;
    image._height = h;
    image._format = format;
    // channels() depends on the format, so _format has to be set before this line. The factors are
    // widened to size_t first, so the product is not computed in int.
    image._pixels.resize(size_t(w) * size_t(h) * size_t(image.channels()));  // not yet set
    if (fill != Color{})
        image.fill(fill);
    else
        std::memset(image._pixels.data(), 0, image._pixels.size());
    return image;
}

// Like make() but without the clearing: the caller has to write each byte before anything reads
// the picture.
Image Image::make_for_overwrite(int w, int h, PixelFormat format) {
    Image image;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return image;
    image._width = w;
    image._height = h;
    image._format = format;
    image._pixels.resize(size_t(w) * size_t(h) * size_t(image.channels()));
    return image;
}

Image Image::from_bytes(int w, int h, PixelFormat format, const uint8_t* bytes, size_t size) {
    Image image;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE || bytes == nullptr) return image;
    image._width = w;
    image._height = h;
    image._format = format;
    // Returns a new Image because this one already carries a width and height but no pixels. The
    // size must match exactly; rows have no padding.
    if (size != size_t(w) * size_t(h) * size_t(image.channels())) return Image{};
    image._pixels.assign(bytes, bytes + size);
    return image;
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    const uint8_t* p = row(y) + size_t(x) * channels();
    // A grey value reads as an opaque grey colour, the counterpart of set_pixel(), which stores
    // the luma and drops alpha.
    if (_format == PixelFormat::GREY8) return Color{p[0], p[0], p[0], 255};
    return Color{p[0], p[1], p[2], p[3]};
}

void Image::set_pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = row(y) + size_t(x) * channels();
    if (_format == PixelFormat::GREY8) {
        p[0] = luma(c);
        return;
    }
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// The coverage of a pixel: the value itself in GREY8, the alpha in RGBA8, and 0 outside the
// picture.
uint8_t Image::grey(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const uint8_t* p = row(y) + size_t(x) * channels();
    return _format == PixelFormat::GREY8 ? p[0] : p[3];
}

void Image::set_grey(int x, int y, uint8_t v) {
    if (_format == PixelFormat::GREY8) {
        if (x < 0 || y < 0 || x >= _width || y >= _height) return;
        row(y)[x] = v;
        return;
    }
    set_pixel(x, y, Color{v, v, v, 255});
}

void Image::fill(Color c) {
    fill_rect(rect(), c);
}

// Overwrites without blending, alpha included. In GREY8 the colour is reduced to its luma.
void Image::fill_rect(const Rect& area, Color c) {
    const Rect r = area.intersected(rect());
    if (r.empty()) return;
    if (_format == PixelFormat::GREY8) {
        for (int y = r.y; y < r.bottom(); ++y)
            std::memset(row(y) + size_t(r.x), luma(c), size_t(r.w));
        return;
    }
    // The first row by doubling copies of its first pixel, the other rows copied from it.
    const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    uint8_t* first = row(r.y) + size_t(r.x) * 4;
    const size_t total = size_t(r.w) * 4;
    std::memcpy(first, bytes, 4);
    // Five pixels are 20 bytes: filled goes 4, 8, 16, 20. A copy is never longer than what is
    // already filled, so source and target do not overlap, as memcpy requires.
    for (size_t filled = 4; filled < total;) {
        const size_t n = std::min(filled, total - filled);
        std::memcpy(first + filled, first, n);
        filled += n;
    }
    for (int y = r.y + 1; y < r.bottom(); ++y) std::memcpy(row(y) + size_t(r.x) * 4, first, total);
}

// Moves all four channels towards c by `coverage`, so mixing with a transparent colour makes the
// pixel more transparent, where blend_pixel() would leave it alone. From 100 to 200 at 0.25 gives
// 125.
void Image::mix_pixel(int x, int y, Color c, float coverage) {
    // Written as a negated comparison so that a NaN coverage is turned away too.
    if (_format != PixelFormat::RGBA8 || !(coverage > 0.0f)) return;
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    if (coverage >= 1.0f) {
        set_pixel(x, y, c);
        return;
    }
    uint8_t* p = row(y) + size_t(x) * 4;
    const uint8_t to[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) {
        const float v = float(p[i]) + (float(to[i]) - float(p[i])) * coverage;
        p[i] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
}

void Image::blend_pixel(int x, int y, Color c) {
    if (_format != PixelFormat::RGBA8) return;
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    over(row(y) + size_t(x) * 4, c);
}

void Image::blit(const Image& src, const Rect& from, int dx, int dy) {
    if (&src == this) {
        // Source and target areas may overlap within one picture, which memcpy does not allow and
        // which would let rows already written be read again. The copy has another address, so the
        // call does not recurse further.
        const Image copy = src;
        blit(copy, from, dx, dy);
        return;
    }
    each_copied_row(src, from, *this, dx, dy, [&](const uint8_t* sp, uint8_t* dp, int w) {
        if (src._format == _format) {
            std::memcpy(dp, sp, size_t(w) * channels());
            return;
        }
        // Reached only when the formats differ, so a GREY8 target means four source bytes per
        // pixel, and an RGBA8 target means one.
        for (int x = 0; x < w; ++x) {
            if (_format == PixelFormat::GREY8) {
                dp[x] = luma(Color{sp[4 * x], sp[4 * x + 1], sp[4 * x + 2], sp[4 * x + 3]});
            } else {
                std::memset(dp + 4 * x, sp[x], 3);
                dp[4 * x + 3] = 255;
            }
        }
    });
}

// An RGBA8 target gets source-over. A GREY8 target gathers coverage only: the alphas are united
// and the tint's colour has no effect. Blending a picture onto itself works from a copy, so pixels
// already blended are not read as source.
void Image::blend(const Image& src, const Rect& from, int dx, int dy, Color tint) {
    if (&src == this) {
        const Image copy = src;
        blend(copy, from, dx, dy, tint);
        return;
    }
    each_copied_row(src, from, *this, dx, dy, [&](const uint8_t* sp, uint8_t* dp, int w) {
        // sp moves by the source's pixel size while dp is indexed by the target's, as the two
        // formats may differ.
        for (int x = 0; x < w; ++x, sp += src.channels()) {
            const Color c = source_color(src, sp, tint);
            if (_format == PixelFormat::GREY8) {
                dp[x] = unite(dp[x], c.a);
            } else {
                over(dp + 4 * x, c);
            }
        }
    });
}

// The result has the size of the clipped area, which can be smaller than asked for: x = -5 with
// width 10 gives 5 columns. An area fully outside gives an empty picture.
Image Image::cropped(const Rect& area) const {
    const Rect r = area.intersected(rect());
    Image out = make(r.w, r.h, _format);
    if (!out.empty()) out.blit(*this, r, 0, 0);
    return out;
}

// Converts colour, not coverage: to GREY8 it takes the luma and loses alpha, to RGBA8 it makes
// opaque greys. alpha_as_grey() and grey_as_alpha() carry coverage across instead.
Image Image::converted(PixelFormat format) const {
    if (format == _format) return *this;
    Image out = make(_width, _height, format);
    if (!out.empty()) out.blit(*this, 0, 0);
    return out;
}

Image Image::alpha_as_grey() const {
    if (_format == PixelFormat::GREY8) return *this;
    Image out = make(_width, _height, PixelFormat::GREY8);
    for (size_t i = 0; i < out._pixels.size(); ++i) out._pixels[i] = _pixels[4 * i + 3];
    return out;
}

Image Image::grey_as_alpha(Color c) const {
    if (_format == PixelFormat::RGBA8) return *this;
    Image out = make(_width, _height, PixelFormat::RGBA8);
    for (size_t i = 0; i < _pixels.size(); ++i) {
        uint8_t* p = &out._pixels[4 * i];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        // The colour's own alpha scales the mask, so an opaque c carries the grey value over
        // unchanged.
        p[3] = div255(unsigned(c.a) * _pixels[i]);
    }
    return out;
}

Rect Image::alpha_bounds() const {
    // Start values that any hit replaces; right stays -1 when no pixel is covered.
    int left = _width, top = _height, right = -1, bottom = -1;
    const int ch = channels();
    // The last channel holds the coverage in both formats: offset 0 in GREY8, 3 in RGBA8.
    const int off = ch - 1;
    for (int y = 0; y < _height; ++y) {
        const uint8_t* p = row(y);
        int first = -1, last = -1;
        for (int x = 0; x < _width; ++x) {
            if (p[size_t(x) * ch + off] != 0) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return {};
    // left to bottom are the outermost covered pixels themselves, hence the + 1.
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

// Gives fully transparent pixels the average colour of coloured neighbours, ring by ring outwards,
// and leaves alpha at 0. A max_distance of 0 or less means no limit. A picture with no covered
// pixel has no first ring and stays as it is.
void Image::bleed_alpha_edges(int max_distance) {
    if (_format != PixelFormat::RGBA8 || empty()) return;
    const size_t n = size_t(_width) * size_t(_height);
    // 1: has a colour (opaque-ish from the start, or filled in an earlier ring).
    std::vector<uint8_t> known(n, 0);
    std::vector<int> ring;
    for (size_t i = 0; i < n; ++i) known[i] = _pixels[4 * i + 3] != 0;
    auto neighbours = [&](int x, int y, auto&& visit) {
        for (int oy = -1; oy <= 1; ++oy) {
            for (int ox = -1; ox <= 1; ++ox) {
                if (ox == 0 && oy == 0) continue;
                const int nx = x + ox, ny = y + oy;
                if (nx < 0 || ny < 0 || nx >= _width || ny >= _height) continue;
                visit(size_t(ny) * _width + nx);
            }
        }
    };
    // The first ring: uncoloured pixels with a coloured one among their up to eight neighbours.
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const size_t i = size_t(y) * _width + x;
            if (known[i]) continue;
            bool touches = false;
            neighbours(x, y, [&](size_t j) { touches = touches || known[j] == 1; });
            if (touches) ring.push_back(int(i));
        }
    }
    std::vector<int> next;
    for (int distance = 1; !ring.empty(); ++distance) {
        if (max_distance > 0 && distance > max_distance) break;
        for (int i : ring) {
            unsigned sum[3] = {0, 0, 0}, count = 0;
            neighbours(i % _width, i / _width, [&](size_t j) {
                // Only marks of 1 count, so pixels coloured earlier in this same ring (mark 2) are
                // left out and the result does not depend on the order within the ring. Each ring
                // pixel has at least one such neighbour, so count is never 0 in the division
                // below.
                if (known[j] != 1) return;
                for (int c = 0; c < 3; ++c) sum[c] += _pixels[4 * j + c];
                ++count;
            });
            for (int c = 0; c < 3; ++c)
                _pixels[4 * size_t(i) + c] = uint8_t((sum[c] + count / 2) / count);
            known[size_t(i)] = 2;  // coloured in this ring; counts from the next ring on
        }
        next.clear();
        // The whole ring becomes a source of colour before the next ring is gathered and averaged.
        for (int i : ring) {
            known[size_t(i)] = 1;
        }
        for (int i : ring) {
            neighbours(i % _width, i / _width, [&](size_t j) {
                // The queued mark keeps a pixel that touches several ring pixels from entering the
                // list twice.
                if (known[j] == 0) {
                    known[j] = 3;  // queued
                    next.push_back(int(j));
                }
            });
        }
        for (int j : next) known[size_t(j)] = 0;
        ring.swap(next);
    }
}

// Works in place and leaves no mark, so a second call would multiply again. 200 at alpha 128
// becomes 100. GREY8 pictures are left alone.
void Image::premultiply() {
    if (_format != PixelFormat::RGBA8) return;
    for (size_t i = 0; i < _pixels.size(); i += 4) {
        const unsigned a = _pixels[i + 3];
        for (int c = 0; c < 3; ++c) _pixels[i + c] = div255(_pixels[i + c] * a);
    }
}

// Undoes premultiply() up to rounding: 100 at alpha 128 gives 199 where 200 went in. The lower the
// alpha, the more is lost, and at alpha 0 the colour becomes 0.
void Image::unpremultiply() {
    if (_format != PixelFormat::RGBA8) return;
    for (size_t i = 0; i < _pixels.size(); i += 4) {
        const unsigned a = _pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            // A colour value above its alpha would give more than 255, so the result is capped
            // before it is narrowed to a byte.
            _pixels[i + c] =
                a == 0 ? 0 : uint8_t(std::min(255u, (_pixels[i + c] * 255u + a / 2) / a));
        }
    }
}

}  // namespace engine
