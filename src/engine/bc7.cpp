#include "engine/bc7.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Sections: bits in and out, interpolation, the encoder, the decoder, whole pictures.
// ---------------------------------------------------------------------------------------------

namespace {

constexpr int WEIGHTS2[4] = {0, 21, 43, 64};
constexpr int WEIGHTS3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr int WEIGHTS4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// ---- bits in and out: BPTC blocks are read from bit 0 of byte 0 upwards ---------------------

struct BitWriter {
    uint8_t* out;
    int at = 0;
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++at) {
            if ((value >> i) & 1u) out[at >> 3] |= uint8_t(1u << (at & 7));
        }
    }
};

struct BitReader {
    const uint8_t* in;
    int at = 0;
    uint32_t take(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++at) {
            value |= uint32_t((in[at >> 3] >> (at & 7)) & 1u) << i;
        }
        return value;
    }
};

// ---- interpolation ---------------------------------------------------------------------------

int interpolate(int e0, int e1, int weight) { return ((64 - weight) * e0 + weight * e1 + 32) >> 6; }

// An endpoint of `bits` bits widened to 8 by repeating its high bits.
int unquantize(int value, int bits) {
    if (bits >= 8) return value;
    value <<= 8 - bits;
    return value | (value >> bits);
}

// ---- the encoder (mode 6) --------------------------------------------------------------------

struct Candidate {
    int q[2][4] = {};  // 7-bit endpoints
    int p[2] = {};     // their low bits
    uint8_t index[16] = {};
    int64_t error = INT64_MAX;
};

int64_t distance(const int a[4], const Color& c) {
    int64_t dr = a[0] - c.r, dg = a[1] - c.g, db = a[2] - c.b, da = a[3] - c.a;
    return dr * dr + dg * dg + db * db + da * da;
}

// Quantises float endpoints with the given low bits, picks each pixel's index and scores it.
void evaluate(const float e[2][4], int p0, int p1, bool opaque, const Color pixels[16],
              Candidate& best) {
    Candidate c;
    c.p[0] = p0;
    c.p[1] = p1;
    int full[2][4];
    for (int k = 0; k < 2; ++k) {
        for (int ch = 0; ch < 4; ++ch) {
            int q = int(std::lround((e[k][ch] - float(c.p[k])) * 0.5f));
            q = std::clamp(q, 0, 127);
            if (ch == 3 && opaque) q = 127;
            c.q[k][ch] = q;
            full[k][ch] = q * 2 + c.p[k];
        }
    }
    int palette[16][4];
    for (int i = 0; i < 16; ++i) {
        for (int ch = 0; ch < 4; ++ch) palette[i][ch] = interpolate(full[0][ch], full[1][ch], WEIGHTS4[i]);
    }
    // The index nearest the pixel's projection on the endpoint line, then its neighbours.
    float axis[4];
    float length2 = 0;
    for (int ch = 0; ch < 4; ++ch) {
        axis[ch] = float(full[1][ch] - full[0][ch]);
        length2 += axis[ch] * axis[ch];
    }
    int64_t total = 0;
    for (int i = 0; i < 16; ++i) {
        const Color& px = pixels[i];
        int guess = 0;
        if (length2 > 0) {
            float t = (float(px.r - full[0][0]) * axis[0] + float(px.g - full[0][1]) * axis[1] +
                       float(px.b - full[0][2]) * axis[2] + float(px.a - full[0][3]) * axis[3]) /
                      length2;
            guess = std::clamp(int(std::lround(t * 15.0f)), 0, 15);
        }
        int chosen = guess;
        int64_t chosen_error = distance(palette[guess], px);
        for (int j = std::max(0, guess - 2); j <= std::min(15, guess + 2); ++j) {
            int64_t d = distance(palette[j], px);
            if (d < chosen_error) {
                chosen_error = d;
                chosen = j;
            }
        }
        c.index[i] = uint8_t(chosen);
        total += chosen_error;
        if (total >= best.error) return;
    }
    c.error = total;
    best = c;
}

// Least-squares endpoints for fixed indices; false when the indices cannot tell them apart.
bool refit(const Candidate& c, const Color pixels[16], float e[2][4]) {
    double a = 0, b = 0, d = 0;
    double r0[4] = {}, r1[4] = {};
    for (int i = 0; i < 16; ++i) {
        double w = WEIGHTS4[c.index[i]] / 64.0;
        double v = 1.0 - w;
        a += v * v;
        b += v * w;
        d += w * w;
        const uint8_t x[4] = {pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a};
        for (int ch = 0; ch < 4; ++ch) {
            r0[ch] += v * x[ch];
            r1[ch] += w * x[ch];
        }
    }
    double det = a * d - b * b;
    if (std::fabs(det) < 1e-6) return false;
    for (int ch = 0; ch < 4; ++ch) {
        e[0][ch] = float(std::clamp((d * r0[ch] - b * r1[ch]) / det, 0.0, 255.0));
        e[1][ch] = float(std::clamp((a * r1[ch] - b * r0[ch]) / det, 0.0, 255.0));
    }
    return true;
}

// The ends of the pixels along their principal axis.
void principal_ends(const Color pixels[16], float e[2][4]) {
    float mean[4] = {};
    for (int i = 0; i < 16; ++i) {
        mean[0] += pixels[i].r;
        mean[1] += pixels[i].g;
        mean[2] += pixels[i].b;
        mean[3] += pixels[i].a;
    }
    for (float& m : mean) m /= 16.0f;
    float cov[4][4] = {};
    float lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const float x[4] = {float(pixels[i].r) - mean[0], float(pixels[i].g) - mean[1],
                            float(pixels[i].b) - mean[2], float(pixels[i].a) - mean[3]};
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) cov[r][k] += x[r] * x[k];
            lo[r] = std::min(lo[r], x[r] + mean[r]);
            hi[r] = std::max(hi[r], x[r] + mean[r]);
        }
    }
    float axis[4];
    for (int ch = 0; ch < 4; ++ch) axis[ch] = hi[ch] - lo[ch] + 0.001f * float(ch + 1);
    for (int iteration = 0; iteration < 8; ++iteration) {
        float next[4] = {};
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) next[r] += cov[r][k] * axis[k];
        }
        float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] +
                                 next[3] * next[3]);
        if (length < 1e-6f) break;
        for (int ch = 0; ch < 4; ++ch) axis[ch] = next[ch] / length;
    }
    float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] +
                             axis[3] * axis[3]);
    if (length < 1e-6f) {
        for (int ch = 0; ch < 4; ++ch) e[0][ch] = e[1][ch] = mean[ch];
        return;
    }
    for (float& v : axis) v /= length;
    float tmin = 1e9f, tmax = -1e9f;
    for (int i = 0; i < 16; ++i) {
        float t = (float(pixels[i].r) - mean[0]) * axis[0] + (float(pixels[i].g) - mean[1]) * axis[1] +
                  (float(pixels[i].b) - mean[2]) * axis[2] + (float(pixels[i].a) - mean[3]) * axis[3];
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
    }
    for (int ch = 0; ch < 4; ++ch) {
        e[0][ch] = std::clamp(mean[ch] + tmin * axis[ch], 0.0f, 255.0f);
        e[1][ch] = std::clamp(mean[ch] + tmax * axis[ch], 0.0f, 255.0f);
    }
}

void write_mode6(const Candidate& chosen, uint8_t out[Bc7::BLOCK_BYTES]) {
    Candidate c = chosen;
    if (c.index[0] >= 8) {  // the first index is stored without its high bit
        for (int ch = 0; ch < 4; ++ch) std::swap(c.q[0][ch], c.q[1][ch]);
        std::swap(c.p[0], c.p[1]);
        for (uint8_t& i : c.index) i = uint8_t(15 - i);
    }
    std::memset(out, 0, Bc7::BLOCK_BYTES);
    BitWriter w{out};
    w.put(1u << 6, 7);
    for (int ch = 0; ch < 4; ++ch) {
        w.put(uint32_t(c.q[0][ch]), 7);
        w.put(uint32_t(c.q[1][ch]), 7);
    }
    w.put(uint32_t(c.p[0]), 1);
    w.put(uint32_t(c.p[1]), 1);
    for (int i = 0; i < 16; ++i) w.put(c.index[i], i == 0 ? 3 : 4);
}

// ---- the decoder -----------------------------------------------------------------------------

void decode_single_subset(BitReader& r, int mode, Color pixels[16]) {
    int rotation = 0;
    int index_selection = 0;
    int color_bits = 7, alpha_bits = 7;
    if (mode == 4) {
        rotation = int(r.take(2));
        index_selection = int(r.take(1));
        color_bits = 5;
        alpha_bits = 6;
    } else if (mode == 5) {
        rotation = int(r.take(2));
        color_bits = 7;
        alpha_bits = 8;
    }
    int e[2][4];
    for (int ch = 0; ch < 3; ++ch) {
        e[0][ch] = int(r.take(color_bits));
        e[1][ch] = int(r.take(color_bits));
    }
    e[0][3] = int(r.take(alpha_bits));
    e[1][3] = int(r.take(alpha_bits));
    if (mode == 6) {
        int p0 = int(r.take(1)), p1 = int(r.take(1));
        for (int ch = 0; ch < 4; ++ch) {
            e[0][ch] = e[0][ch] * 2 + p0;
            e[1][ch] = e[1][ch] * 2 + p1;
        }
    } else {
        for (int k = 0; k < 2; ++k) {
            for (int ch = 0; ch < 3; ++ch) e[k][ch] = unquantize(e[k][ch], color_bits);
            e[k][3] = unquantize(e[k][3], alpha_bits);
        }
    }
    int first[16] = {}, second[16] = {};
    int first_bits = mode == 6 ? 4 : 2;
    int second_bits = mode == 4 ? 3 : (mode == 5 ? 2 : 0);
    for (int i = 0; i < 16; ++i) first[i] = int(r.take(i == 0 ? first_bits - 1 : first_bits));
    for (int i = 0; second_bits && i < 16; ++i) {
        second[i] = int(r.take(i == 0 ? second_bits - 1 : second_bits));
    }
    auto weight = [](int bits, int index) {
        return bits == 2 ? WEIGHTS2[index] : bits == 3 ? WEIGHTS3[index] : WEIGHTS4[index];
    };
    for (int i = 0; i < 16; ++i) {
        int color_weight, alpha_weight;
        if (mode == 6) {
            color_weight = alpha_weight = weight(4, first[i]);
        } else if (mode == 5 || index_selection == 0) {
            color_weight = weight(2, first[i]);
            alpha_weight = weight(second_bits, second[i]);
        } else {
            color_weight = weight(3, second[i]);
            alpha_weight = weight(2, first[i]);
        }
        int c[4];
        for (int ch = 0; ch < 3; ++ch) c[ch] = interpolate(e[0][ch], e[1][ch], color_weight);
        c[3] = interpolate(e[0][3], e[1][3], alpha_weight);
        if (rotation) std::swap(c[3], c[rotation - 1]);
        pixels[i] = Color{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------

void Bc7::encode_block(const Color pixels[16], uint8_t out[BLOCK_BYTES]) {
    bool opaque = true;
    bool uniform = true;
    for (int i = 0; i < 16; ++i) {
        opaque = opaque && pixels[i].a == 255;
        uniform = uniform && pixels[i] == pixels[0];
    }
    float e[2][4];
    if (uniform) {
        for (int ch = 0; ch < 4; ++ch) {
            const uint8_t v[4] = {pixels[0].r, pixels[0].g, pixels[0].b, pixels[0].a};
            e[0][ch] = e[1][ch] = float(v[ch]);
        }
    } else {
        principal_ends(pixels, e);
    }
    Candidate best;
    for (int round = 0; round < 3; ++round) {
        for (int p0 = 0; p0 < 2; ++p0) {
            for (int p1 = 0; p1 < 2; ++p1) {
                if (opaque && (p0 == 0 || p1 == 0)) continue;
                evaluate(e, p0, p1, opaque, pixels, best);
            }
        }
        if (uniform) {
            // One colour between the two endpoints' odd and even values: try them one apart.
            float lower[2][4], upper[2][4];
            for (int ch = 0; ch < 4; ++ch) {
                lower[0][ch] = upper[1][ch] = e[0][ch];
                lower[1][ch] = std::min(255.0f, e[0][ch] + 1.0f);
                upper[0][ch] = std::max(0.0f, e[0][ch] - 1.0f);
            }
            for (int p0 = 0; p0 < 2; ++p0) {
                for (int p1 = 0; p1 < 2; ++p1) {
                    if (opaque && (p0 == 0 || p1 == 0)) continue;
                    evaluate(lower, p0, p1, opaque, pixels, best);
                    evaluate(upper, p0, p1, opaque, pixels, best);
                }
            }
            break;
        }
        if (best.error == 0 || !refit(best, pixels, e)) break;
    }
    write_mode6(best, out);
}

bool Bc7::decode_block(const uint8_t in[BLOCK_BYTES], Color pixels[16]) {
    int mode = 0;
    while (mode < 8 && !((in[0] >> mode) & 1u)) ++mode;
    if (mode != 4 && mode != 5 && mode != 6) {
        for (int i = 0; i < 16; ++i) pixels[i] = Color{};
        return false;
    }
    BitReader r{in};
    r.take(mode + 1);
    decode_single_subset(r, mode, pixels);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whole pictures
// ---------------------------------------------------------------------------------------------

size_t Bc7::size_of(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    return size_t((w + 3) / 4) * size_t((h + 3) / 4) * BLOCK_BYTES;
}

std::vector<uint8_t> Bc7::encode(const Image& picture_in) {
    if (picture_in.empty()) return {};
    const Image converted =
        picture_in.format() == PixelFormat::RGBA8 ? Image() : picture_in.converted(PixelFormat::RGBA8);
    const Image& picture = picture_in.format() == PixelFormat::RGBA8 ? picture_in : converted;
    int w = picture.width(), h = picture.height();
    int bw = (w + 3) / 4, bh = (h + 3) / 4;
    std::vector<uint8_t> out(size_of(w, h));
    Color pixels[16];
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            for (int y = 0; y < 4; ++y) {
                const uint8_t* row = picture.row(std::min(h - 1, by * 4 + y));
                for (int x = 0; x < 4; ++x) {
                    const uint8_t* p = row + size_t(std::min(w - 1, bx * 4 + x)) * 4;
                    pixels[y * 4 + x] = Color{p[0], p[1], p[2], p[3]};
                }
            }
            encode_block(pixels, out.data() + (size_t(by) * size_t(bw) + size_t(bx)) * BLOCK_BYTES);
        }
    }
    return out;
}

Image Bc7::decode(const uint8_t* blocks, size_t size, int w, int h, std::string* problem) {
    if (w <= 0 || h <= 0 || w > Image::MAX_SIDE || h > Image::MAX_SIDE) {
        if (problem) *problem = "the picture's size is out of range";
        return {};
    }
    if (!blocks || size != size_of(w, h)) {
        if (problem) *problem = "the blocks' size does not match the picture's size";
        return {};
    }
    Image picture = Image::make(w, h);
    int bw = (w + 3) / 4, bh = (h + 3) / 4;
    Color pixels[16];
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const uint8_t* block = blocks + (size_t(by) * size_t(bw) + size_t(bx)) * BLOCK_BYTES;
            if (!decode_block(block, pixels)) {
                if (problem) *problem = "a block uses a partitioned mode, which is not read";
                return {};
            }
            for (int y = 0; y < 4 && by * 4 + y < h; ++y) {
                uint8_t* row = picture.row(by * 4 + y);
                for (int x = 0; x < 4 && bx * 4 + x < w; ++x) {
                    uint8_t* p = row + size_t(bx * 4 + x) * 4;
                    const Color& c = pixels[y * 4 + x];
                    p[0] = c.r;
                    p[1] = c.g;
                    p[2] = c.b;
                    p[3] = c.a;
                }
            }
        }
    }
    if (problem) problem->clear();
    return picture;
}

double Bc7::psnr(const Image& a, const Image& b, bool with_alpha) {
    if (a.width() != b.width() || a.height() != b.height() || a.empty()) return 0;
    const Image ca = a.format() == PixelFormat::RGBA8 ? a : a.converted(PixelFormat::RGBA8);
    const Image cb = b.format() == PixelFormat::RGBA8 ? b : b.converted(PixelFormat::RGBA8);
    double sum = 0;
    int channels = with_alpha ? 4 : 3;
    for (int y = 0; y < ca.height(); ++y) {
        const uint8_t* ra = ca.row(y);
        const uint8_t* rb = cb.row(y);
        for (int x = 0; x < ca.width(); ++x) {
            for (int ch = 0; ch < channels; ++ch) {
                double d = double(ra[x * 4 + ch]) - double(rb[x * 4 + ch]);
                sum += d * d;
            }
        }
    }
    if (sum == 0) return 99.0;
    double mse = sum / (double(ca.width()) * double(ca.height()) * channels);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace engine
