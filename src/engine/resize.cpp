/*
 * Resizes images by building a table of weights for each axis and running one pass per axis over a
 * float buffer. The public methods check the sizes, turn bytes into floats, call filter() and
 * round back to bytes. The opacity-weighted variant wraps the same filter in a multiply and a
 * divide by alpha.
 */
#include "engine/resize.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double LOBES = 3.0;

double sinc(double x) {
    // The quotient below is 0/0 at zero; its limit there is 1.
    if (std::fabs(x) < 1e-9) return 1.0;
    return std::sin(PI * x) / (PI * x);
}

double lanczos(double x) {
    if (std::fabs(x) >= LOBES) return 0.0;
    return sinc(x) * sinc(x / LOBES);
}

// The taps of every output sample along one axis: first source index and normalised weights.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // count[i] weights for output i, concatenated
    std::vector<size_t> offset;
};

Taps make_taps(int in, int out) {
    Taps taps;
    const double ratio = double(in) / double(out);
    // Reducing stretches the kernel by the ratio; enlarging keeps it at its plain width, since a
    // narrower one would miss source pixels.
    const double scale = std::max(1.0, ratio);
    const double support = LOBES * scale;
    std::vector<double> raw;
    for (int i = 0; i < out; ++i) {
        // Pixel centres lie at half steps, hence the two halves. For 4 to 2 pixels, output 0 has
        // its centre at 0.5 * 2 - 0.5 = 0.5; with support 6, lo is -5 and hi is 6, and these
        // twelve taps fold into sources 0 to 3.
        const double center = (i + 0.5) * ratio - 0.5;
        const int lo = int(std::floor(center - support)) + 1;
        const int hi = int(std::ceil(center + support)) - 1;
        // Source indices past the edges repeat the edge pixel; fold them into the edge taps.
        const int first = std::clamp(lo, 0, in - 1);
        const int last = std::clamp(hi, 0, in - 1);
        raw.assign(size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            const double w = lanczos((j - center) / scale);
            raw[size_t(std::clamp(j, 0, in - 1) - first)] += w;
            sum += w;
        }
        // Keeps the division below from blowing up when the weights cancel out.
        if (std::fabs(sum) < 1e-12) sum = 1.0;
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(taps.weights.size());
        for (double w : raw) taps.weights.push_back(float(w / sum));
    }
    return taps;
}

// Filters `src` (w x h samples of `ch` channels) along x (horizontal) or y into a new buffer.
std::vector<float> pass(const std::vector<float>& src, int w, int h, int ch, bool horizontal,
                        int out_len) {
    const Taps taps = horizontal ? make_taps(w, out_len) : make_taps(h, out_len);
    const int ow = horizontal ? out_len : w;
    const int oh = horizontal ? h : out_len;
    std::vector<float> dst(size_t(ow) * size_t(oh) * size_t(ch), 0.0f);
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            const int i = horizontal ? x : y;
            const float* weights = &taps.weights[taps.offset[size_t(i)]];
            float* d = &dst[(size_t(y) * ow + x) * ch];
            for (int k = 0; k < taps.count[size_t(i)]; ++k) {
                const int j = taps.first[size_t(i)] + k;
                const float* s =
                    horizontal ? &src[(size_t(y) * w + j) * ch] : &src[(size_t(j) * w + x) * ch];
                for (int c = 0; c < ch; ++c) d[c] += weights[k] * s[c];
            }
        }
    }
    return dst;
}

std::vector<float> filter(std::vector<float> buf, int w, int h, int ch, int ow, int oh) {
    // Do the pass that shrinks the buffer more first: less work and a smaller middle buffer.
    const bool x_first = double(ow) * h <= double(oh) * w;
    if (x_first) {
        if (ow != w) buf = pass(buf, w, h, ch, true, ow);
        // The buffer is already ow wide here, whether or not the x pass ran, because a skipped
        // pass means ow == w.
        if (oh != h) buf = pass(buf, ow, h, ch, false, oh);
    } else {
        if (oh != h) buf = pass(buf, w, h, ch, false, oh);
        if (ow != w) buf = pass(buf, w, oh, ch, true, ow);
    }
    return buf;
}

uint8_t to_byte(float v) {
    // The kernel has negative lobes, so sums near sharp edges can fall below 0 or rise above 255
    // and would wrap without the clamp.
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

bool valid_size(const Image& src, int w, int h) {
    return !src.empty() && w > 0 && h > 0 && w <= Image::MAX_SIDE && h <= Image::MAX_SIDE;
}

}  // namespace

Image Resize::lanczos3(const Image& src, int w, int h) {
    if (!valid_size(src, w, h)) return Image{};
    if (w == src.width() && h == src.height()) return src;
    const int ch = src.channels();
    std::vector<float> buf(src.data(), src.data() + src.size_bytes());
    buf = filter(std::move(buf), src.width(), src.height(), ch, w, h);
    Image out = Image::make(w, h, src.format());
    uint8_t* d = out.data();
    for (size_t i = 0; i < buf.size(); ++i) d[i] = to_byte(buf[i]);
    return out;
}

Image Resize::lanczos3_opacity_weighted(const Image& src, int w, int h) {
    if (src.format() != PixelFormat::RGBA8) return lanczos3(src, w, h);
    if (!valid_size(src, w, h)) return Image{};
    if (w == src.width() && h == src.height()) return src;
    std::vector<float> buf(src.size_bytes());
    const uint8_t* s = src.data();
    for (size_t i = 0; i < buf.size(); i += 4) {
        const float a = s[i + 3] / 255.0f;
        // Colour hidden under zero alpha must not bleed into its neighbours. An even mix of opaque
        // red and clear green gives red 127.5 and alpha 127.5; dividing by 0.5 later restores red
        // 255 with no green.
        for (int c = 0; c < 3; ++c) buf[i + c] = s[i + c] * a;
        buf[i + 3] = s[i + 3];
    }
    buf = filter(std::move(buf), src.width(), src.height(), 4, w, h);
    Image out = Image::make(w, h, PixelFormat::RGBA8);
    uint8_t* d = out.data();
    for (size_t i = 0; i < buf.size(); i += 4) {
        const uint8_t a = to_byte(buf[i + 3]);
        d[i + 3] = a;
        const float alpha = buf[i + 3] / 255.0f;
        // Tests the rounded alpha, which also covers slightly negative sums; any other pixel has
        // alpha of about 0.5/255 or more, so the divisor is above zero.
        for (int c = 0; c < 3; ++c) d[i + c] = a == 0 ? 0 : to_byte(buf[i + c] / alpha);
    }
    return out;
}

}  // namespace engine
