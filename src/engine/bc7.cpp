/*
 * Compresses RGBA pictures into BC7 blocks of 4 by 4 pixels, reads such blocks back and measures
 * what was lost. encode() walks the picture in rows of blocks, on a worker pool when that pays,
 * and encode_block() fits each block on its own: first as one line of colours (mode 6) and, when
 * that fits badly, also as two subsets (mode 1) or with alpha apart (mode 5). Fits are kept as
 * plain numbers until a write function lays down the bits. The decoder reads modes 1, 4, 5 and 6,
 * and the encoder uses it to compare candidates.
 */
#include "engine/bc7.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/worker_pool.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Sections: bits in and out, interpolation, the encoder, the decoder, whole pictures.
// ---------------------------------------------------------------------------------------------

namespace {

// Shares of the second endpoint in 64ths. Each table is symmetric, an entry and its mirror entry
// making 64 (9 + 55, 18 + 46), which is why put_anchor_low() can swap endpoints and invert indices
// without changing a colour.
constexpr int WEIGHTS2[4] = {0, 21, 43, 64};
constexpr int WEIGHTS3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr int WEIGHTS4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// The two-subset shapes: bit i set puts pixel i (rows of four) in the second subset.
constexpr uint16_t SHAPES2[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80,
    0xE800, 0xFFE8, 0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310,
    0x3100, 0x8CCE, 0x088C, 0x3110, 0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA,
    0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696, 0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC,
    0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720, 0xC936, 0x936C, 0x39C6,
    0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22};
// The pixel of the second subset whose index is stored without its high bit.
constexpr uint8_t ANCHORS2[64] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                  15, 2,  8,  2,  2,  8,  8,  15, 2,  8,  2,  2,  8,  8,  2,  2,
                                  15, 15, 6,  8,  2,  8,  15, 15, 2,  8,  2,  2,  2,  15, 15, 6,
                                  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2,  15};

// ---- bits in and out: BPTC blocks are read from bit 0 of byte 0 upwards ---------------------

struct BitWriter {
    // Must be zeroed beforehand: put() sets bits and never clears one.
    uint8_t* out;
    int at = 0;
    // Lowest bit first, so a field may run over a byte border. After the 7-bit mark of mode 6,
    // byte 0 is 0x40 and the next field starts at its bit 7. Bits of `value` above `bits` are
    // dropped.
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++at) {
            if ((value >> i) & 1u) out[at >> 3] |= uint8_t(1u << (at & 7));
        }
    }
};

struct BitReader {
    const uint8_t* in;
    int at = 0;
    // The mirror of BitWriter::put(), so fields must be taken in the order they were put. There is
    // no end check; the widths read for each mode, its mark included, add up to 128 bits.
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
    // Example: the 5-bit value 22 (10110) moves up to 176, and its top bits 101 fill the gap,
    // giving 181. So 0 stays 0 and the largest value becomes 255.
    if (bits >= 8) return value;
    value <<= 8 - bits;
    return value | (value >> bits);
}

// ---- the encoder -----------------------------------------------------------------------------
// One subset is fitted at a time: its endpoints come from the pixels' principal axis, are
// quantised with each choice of low bits, every pixel takes the nearest index, and least
// squares then moves the endpoints for those indices, a few rounds over.

struct Form {
    int bits;          // stored bits of an endpoint channel, before any low bit
    bool low;          // endpoints carry a low bit
    bool shared_low;   // one low bit for both endpoints (else one each)
    int index_bits;    // 2, 3 or 4
    int channels;      // 3 (alpha apart or 255) or 4
};

// With the low bit, mode 6 endpoints have the full 8 bits and mode 1 endpoints 7. The mode 5 form
// covers colour only, as write_mode5() stores alpha itself.
constexpr Form MODE6 = {7, true, false, 4, 4};
constexpr Form MODE1 = {6, true, true, 3, 3};
constexpr Form MODE5_COLOR = {7, false, false, 2, 3};

struct Fit {
    int q[2][4] = {};  // stored endpoint channels
    int p[2] = {};     // their low bits
    uint8_t index[16] = {};
    int64_t error = INT64_MAX;
};

const int* weights_of(int index_bits) {
    return index_bits == 4 ? WEIGHTS4 : index_bits == 3 ? WEIGHTS3 : WEIGHTS2;
}

// The 8-bit value of a stored channel and its low bit.
int widen(const Form& form, int q, int p) {
    return form.low ? unquantize(q * 2 + p, form.bits + 1) : unquantize(q, form.bits);
}

int64_t distance(const int a[4], const Color& c, int channels) {
    int64_t dr = a[0] - c.r, dg = a[1] - c.g, db = a[2] - c.b;
    int64_t d = dr * dr + dg * dg + db * db;
    if (channels == 4) d += int64_t(a[3] - c.a) * (a[3] - c.a);
    return d;
}

// Quantises float endpoints with the given low bits, picks each pixel's index and keeps the
// result when it beats `best`.
void evaluate(const Form& form, const float e[2][4], int p0, int p1, bool opaque,
              const Color* pixels, int n, Fit& best) {
    Fit c;
    c.p[0] = p0;
    c.p[1] = p1;
    int top = (1 << form.bits) - 1;
    int full[2][4];
    for (int k = 0; k < 2; ++k) {
        for (int ch = 0; ch < 4; ++ch) {
            // The stored value whose widened form is nearest the wanted one.
            float scaled = form.low ? (e[k][ch] - float(c.p[k])) * 0.5f * float(top) / 127.5f
                                    : e[k][ch] * float(top) / 255.0f;
            // Scaling only lands near the best stored value, so its neighbours are tried too. Mode
            // 6, wanted 200, low bit 1: q is 99, and 98, 99 and 100 widen to 197, 199 and 201; 99
            // and 100 are equally near and the first stays.
            int q = std::clamp(int(std::lround(scaled)), 0, top);
            int chosen = q, chosen_off = 1 << 20;
            for (int t = std::max(0, q - 1); t <= std::min(top, q + 1); ++t) {
                int off = std::abs(widen(form, t, c.p[k]) - int(std::lround(e[k][ch])));
                if (off < chosen_off) {
                    chosen_off = off;
                    chosen = t;
                }
            }
            // All ones with the low bit set widen to 255, so an opaque mode 6 block decodes to
            // alpha 255 in every pixel. In the three-channel forms the value is a filler that is
            // not written out.
            if (ch == 3 && (opaque || form.channels == 3)) chosen = top;
            c.q[k][ch] = chosen;
            full[k][ch] = ch == 3 && form.channels == 3 ? 255 : widen(form, chosen, c.p[k]);
        }
    }
    const int* weights = weights_of(form.index_bits);
    int levels = 1 << form.index_bits;
    // The palette comes from the widened endpoints with the decoder's own rounding, so the errors
    // summed below are those the decoded block will have.
    int palette[16][4];
    for (int i = 0; i < levels; ++i) {
        for (int ch = 0; ch < 4; ++ch) palette[i][ch] = interpolate(full[0][ch], full[1][ch], weights[i]);
    }
    // The index nearest the pixel's projection on the endpoint line, then its neighbours.
    float axis[4];
    float length2 = 0;
    for (int ch = 0; ch < form.channels; ++ch) {
        axis[ch] = float(full[1][ch] - full[0][ch]);
        length2 += axis[ch] * axis[ch];
    }
    int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const Color& px = pixels[i];
        // The weights are not quite evenly spaced, so rounding the projection gives only a guess;
        // two indices on each side are compared by true distance. With equal endpoints the guess
        // stays 0.
        int guess = 0;
        if (length2 > 0) {
            float t = float(px.r - full[0][0]) * axis[0] + float(px.g - full[0][1]) * axis[1] +
                      float(px.b - full[0][2]) * axis[2];
            if (form.channels == 4) t += float(px.a - full[0][3]) * axis[3];
            guess = std::clamp(int(std::lround(t / length2 * float(levels - 1))), 0, levels - 1);
        }
        int chosen = guess;
        int64_t chosen_error = distance(palette[guess], px, form.channels);
        for (int j = std::max(0, guess - 2); j <= std::min(levels - 1, guess + 2); ++j) {
            int64_t d = distance(palette[j], px, form.channels);
            if (d < chosen_error) {
                chosen_error = d;
                chosen = j;
            }
        }
        c.index[i] = uint8_t(chosen);
        total += chosen_error;
        // Stops as soon as the sum can no longer win, leaving `best` untouched. On a tie the
        // earlier fit stays.
        if (total >= best.error) return;
    }
    c.error = total;
    best = c;
}

// Least-squares endpoints for fixed indices; false when the indices cannot tell them apart.
bool refit(const Form& form, const Fit& c, const Color* pixels, int n, float e[2][4]) {
    // Each pixel x should equal v * e0 + w * e1. Minimising the squared misses gives two equations
    // per channel, with a, b and d on the left for all channels alike and r0 and r1 on the right.
    const int* weights = weights_of(form.index_bits);
    double a = 0, b = 0, d = 0;
    double r0[4] = {}, r1[4] = {};
    for (int i = 0; i < n; ++i) {
        double w = weights[c.index[i]] / 64.0;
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
    // When all pixels share one index, a * d equals b * b and no single pair of endpoints is best;
    // `e` is left untouched. For two pixels with w of 0 and 1, a = d = 1 and b = 0, and the
    // endpoints are the pixels themselves.
    if (std::fabs(det) < 1e-6) return false;
    for (int ch = 0; ch < 4; ++ch) {
        e[0][ch] = float(std::clamp((d * r0[ch] - b * r1[ch]) / det, 0.0, 255.0));
        e[1][ch] = float(std::clamp((a * r1[ch] - b * r0[ch]) / det, 0.0, 255.0));
    }
    return true;
}

// The ends of the pixels along their principal axis.
void principal_ends(const Color* pixels, int n, int channels, float e[2][4]) {
    // Finds the direction of greatest spread by multiplying a start vector by the covariance
    // matrix up to eight times, then projects the pixels on it and returns the two outermost
    // points. Needs n of at least 1, as it divides by n.
    float mean[4] = {};
    for (int i = 0; i < n; ++i) {
        mean[0] += pixels[i].r;
        mean[1] += pixels[i].g;
        mean[2] += pixels[i].b;
        mean[3] += pixels[i].a;
    }
    for (float& m : mean) m /= float(n);
    float cov[4][4] = {};
    float lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        // With three channels alpha's deviation is held at 0, which keeps its row and column of
        // the matrix at 0, so alpha cannot pull the axis.
        const float x[4] = {float(pixels[i].r) - mean[0], float(pixels[i].g) - mean[1],
                            float(pixels[i].b) - mean[2],
                            channels == 4 ? float(pixels[i].a) - mean[3] : 0.0f};
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) cov[r][k] += x[r] * x[k];
            lo[r] = std::min(lo[r], x[r] + mean[r]);
            hi[r] = std::max(hi[r], x[r] + mean[r]);
        }
    }
    float axis[4];
    // The box diagonal alone can be at right angles to the axis: with red rising from 0 to 100
    // while green falls from 100 to 0 it is (100, 100), and the matrix turns that into 0. The
    // small unequal additions break the tie, and the multiplications enlarge them.
    for (int ch = 0; ch < 4; ++ch) axis[ch] = hi[ch] - lo[ch] + 0.001f * float(ch + 1);
    if (channels == 3) axis[3] = 0;
    for (int iteration = 0; iteration < 8; ++iteration) {
        float next[4] = {};
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) next[r] += cov[r][k] * axis[k];
        }
        float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] +
                                 next[3] * next[3]);
        // The matrix finds no spread along this vector. It stays as it was, possibly not yet
        // normalised, which is why the length is taken once more after the loop.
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
    for (int i = 0; i < n; ++i) {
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

// The best fit of n pixels in one subset of the given form.
Fit fit_subset(const Form& form, const Color* pixels, int n, bool opaque, int rounds) {
    // Needs at least one pixel. A uniform set has no axis and needs other attempts than a spread
    // one, so it is told apart first.
    bool uniform = true;
    for (int i = 1; i < n; ++i) uniform = uniform && pixels[i] == pixels[0];
    float e[2][4];
    if (uniform) {
        const uint8_t v[4] = {pixels[0].r, pixels[0].g, pixels[0].b, pixels[0].a};
        for (int ch = 0; ch < 4; ++ch) e[0][ch] = e[1][ch] = float(v[ch]);
    } else {
        principal_ends(pixels, n, form.channels, e);
    }
    Fit best;
    auto try_all_low_bits = [&](const float ends[2][4]) {
        for (int p0 = 0; p0 < 2; ++p0) {
            for (int p1 = 0; p1 < 2; ++p1) {
                if ((form.shared_low && p0 != p1) || (!form.low && (p0 || p1))) continue;
                // An opaque block keeps alpha 255 exactly: both low bits set.
                if (opaque && form.channels == 4 && (p0 == 0 || p1 == 0)) continue;
                evaluate(form, ends, p0, p1, opaque, pixels, n, best);
            }
        }
    };
    for (int round = 0; round < rounds; ++round) {
        try_all_low_bits(e);
        if (uniform) {
            // A colour between two stored values: try endpoints one apart around it.
            float lower[2][4], upper[2][4];
            // Grey 101 in mode 1 with low bit 0: both ends land on 100 and miss by one. The pair
            // 101 and 103 lands on 100 and 104, and index 2 (weight 18) blends them to exactly
            // 101.
            for (int ch = 0; ch < 4; ++ch) {
                lower[0][ch] = upper[1][ch] = e[0][ch];
                lower[1][ch] = std::min(255.0f, e[0][ch] + 2.0f);
                upper[0][ch] = std::max(0.0f, e[0][ch] - 2.0f);
            }
            try_all_low_bits(lower);
            try_all_low_bits(upper);
            break;
        }
        // An exact fit cannot improve, and endpoints that refit() could not move would only repeat
        // the round.
        if (best.error == 0 || !refit(form, best, pixels, n, e)) break;
    }
    return best;
}

// Swaps a subset's endpoints (and inverts its indices) so that its anchor's high bit is 0.
void put_anchor_low(const Form& form, Fit& fit, int anchor_slot) {
    // The format stores the anchor's index one bit short, its high bit being taken as 0. With
    // 4-bit indices an anchor at 12 is not below 8, so the ends swap, each index i becomes 15 - i
    // and the anchor ends at 3. Slots past the subset's size are inverted as well, but nothing
    // reads them.
    int half = 1 << (form.index_bits - 1);
    if (fit.index[anchor_slot] < half) return;
    for (int ch = 0; ch < 4; ++ch) std::swap(fit.q[0][ch], fit.q[1][ch]);
    std::swap(fit.p[0], fit.p[1]);
    int top = (1 << form.index_bits) - 1;
    for (uint8_t& i : fit.index) i = uint8_t(top - i);
}

// 7 bits of mode, eight endpoint values of 7 bits, 2 low bits and 63 index bits fill the 128
// exactly. The fit is passed by value because the anchor step changes it.
void write_mode6(Fit c, uint8_t out[Bc7::BLOCK_BYTES]) {
    put_anchor_low(MODE6, c, 0);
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

// Two subsets of opaque colour with 3-bit indices (mode 1): fits both subsets of a shape.
struct TwoFit {
    int shape = 0;
    Fit subset[2];
    uint8_t slot[16] = {};  // each pixel's place in its subset's list
    int64_t error = INT64_MAX;
};

// Sorts the pixels into one list per subset and notes each one's place, since a Fit's indices
// follow the list and not the block. Alpha plays no part, so the block has to be opaque.
TwoFit fit_shape(const Color pixels[16], int shape, int rounds) {
    TwoFit t;
    t.shape = shape;
    Color lists[2][16];
    int counts[2] = {0, 0};
    for (int i = 0; i < 16; ++i) {
        int s = (SHAPES2[shape] >> i) & 1;
        t.slot[i] = uint8_t(counts[s]);
        lists[s][counts[s]++] = pixels[i];
    }
    t.error = 0;
    for (int s = 0; s < 2; ++s) {
        t.subset[s] = fit_subset(MODE1, lists[s], counts[s], true, rounds);
        t.error += t.subset[s].error;
    }
    return t;
}

// 2 bits of mode, 6 of shape, 72 of endpoints, 2 low bits and 46 index bits make 128. Channels go
// outermost, then subset, then end, the order decode_two_subsets() reads.
void write_mode1(TwoFit t, uint8_t out[Bc7::BLOCK_BYTES]) {
    // The anchors: pixel 0 for the first subset, the table's pixel for the second.
    put_anchor_low(MODE1, t.subset[0], t.slot[0]);
    put_anchor_low(MODE1, t.subset[1], t.slot[ANCHORS2[t.shape]]);
    std::memset(out, 0, Bc7::BLOCK_BYTES);
    BitWriter w{out};
    w.put(1u << 1, 2);
    w.put(uint32_t(t.shape), 6);
    for (int ch = 0; ch < 3; ++ch) {
        for (int s = 0; s < 2; ++s) {
            w.put(uint32_t(t.subset[s].q[0][ch]), 6);
            w.put(uint32_t(t.subset[s].q[1][ch]), 6);
        }
    }
    w.put(uint32_t(t.subset[0].p[0]), 1);
    w.put(uint32_t(t.subset[1].p[0]), 1);
    for (int i = 0; i < 16; ++i) {
        int s = (SHAPES2[t.shape] >> i) & 1;
        bool anchor = i == 0 || i == ANCHORS2[t.shape];
        w.put(t.subset[s].index[t.slot[i]], anchor ? 2 : 3);
    }
}

// Colour and alpha apart, each with 2-bit indices (mode 5): sprites whose edge meets
// transparency. Hidden pixels take no part in the colour's fit.
void write_mode5(const Color pixels[16], uint8_t out[Bc7::BLOCK_BYTES]) {
    Color visible[16];
    // Maps a pixel to its place among the visible ones, or to -1 when hidden; a hidden pixel gets
    // index 0, as its colour does not matter at alpha 0. With no visible pixel at all the zeroed
    // Fit is written.
    int slot[16];
    int n = 0;
    for (int i = 0; i < 16; ++i) {
        slot[i] = -1;
        if (pixels[i].a == 0) continue;
        slot[i] = n;
        visible[n++] = pixels[i];
    }
    Fit color = n ? fit_subset(MODE5_COLOR, visible, n, true, 3) : Fit{};
    uint8_t color_index[16] = {};
    for (int i = 0; i < 16; ++i) color_index[i] = slot[i] >= 0 ? color.index[slot[i]] : 0;
    // The anchor rule again, done by hand because it concerns pixel 0 of the block, which may be
    // hidden and so have no slot in the fit.
    if (color_index[0] >= 2) {
        for (int ch = 0; ch < 3; ++ch) std::swap(color.q[0][ch], color.q[1][ch]);
        for (uint8_t& i : color_index) i = uint8_t(3 - i);
    }
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        lo = std::min(lo, int(pixels[i].a));
        hi = std::max(hi, int(pixels[i].a));
    }
    // The smallest and largest alpha are kept exactly, in 8 bits each. From 0 to 255 the four
    // levels are 0, 84, 171 and 255, so alpha 128 takes index 2, being 43 away against 44.
    int a0 = lo, a1 = hi;
    uint8_t alpha_index[16];
    for (int i = 0; i < 16; ++i) {
        int chosen = 0, off = 1 << 20;
        for (int j = 0; j < 4; ++j) {
            int d = std::abs(interpolate(a0, a1, WEIGHTS2[j]) - pixels[i].a);
            if (d < off) {
                off = d;
                chosen = j;
            }
        }
        alpha_index[i] = uint8_t(chosen);
    }
    if (alpha_index[0] >= 2) {
        std::swap(a0, a1);
        for (uint8_t& i : alpha_index) i = uint8_t(3 - i);
    }
    std::memset(out, 0, Bc7::BLOCK_BYTES);
    BitWriter w{out};
    w.put(1u << 5, 6);
    w.put(0, 2);  // no channel rotation
    for (int ch = 0; ch < 3; ++ch) {
        w.put(uint32_t(color.q[0][ch]), 7);
        w.put(uint32_t(color.q[1][ch]), 7);
    }
    w.put(uint32_t(a0), 8);
    w.put(uint32_t(a1), 8);
    for (int i = 0; i < 16; ++i) w.put(color_index[i], i == 0 ? 1 : 2);
    for (int i = 0; i < 16; ++i) w.put(alpha_index[i], i == 0 ? 1 : 2);
}

// ---- the decoder -----------------------------------------------------------------------------

void decode_two_subsets(BitReader& r, Color pixels[16]) {
    int shape = int(r.take(6));
    int e[4][3];
    for (int ch = 0; ch < 3; ++ch) {
        for (int k = 0; k < 4; ++k) e[k][ch] = int(r.take(6));
    }
    // A braced list is evaluated from left to right, so the first subset's bit is taken first.
    int p[2] = {int(r.take(1)), int(r.take(1))};
    for (int k = 0; k < 4; ++k) {
        for (int ch = 0; ch < 3; ++ch) e[k][ch] = unquantize(e[k][ch] * 2 + p[k / 2], 7);
    }
    for (int i = 0; i < 16; ++i) {
        bool anchor = i == 0 || i == ANCHORS2[shape];
        int index = int(r.take(anchor ? 2 : 3));
        int s = (SHAPES2[shape] >> i) & 1;
        int c[3];
        for (int ch = 0; ch < 3; ++ch) c[ch] = interpolate(e[2 * s][ch], e[2 * s + 1][ch], WEIGHTS3[index]);
        pixels[i] = Color{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255};
    }
}

// Reads modes 4, 5 and 6, which have one pair of endpoints. decode_block() has already consumed
// the mode bits. Widths differ by mode and nothing marks where a field starts, so the order of the
// reads is the format.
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
            // Mode 4 has one set of 2-bit and one of 3-bit indices; the selection bit says whether
            // alpha or colour gets the finer one. In mode 5 both sets have 2 bits.
            color_weight = weight(2, first[i]);
            alpha_weight = weight(second_bits, second[i]);
        } else {
            color_weight = weight(3, second[i]);
            alpha_weight = weight(2, first[i]);
        }
        int c[4];
        for (int ch = 0; ch < 3; ++ch) c[ch] = interpolate(e[0][ch], e[1][ch], color_weight);
        c[3] = interpolate(e[0][3], e[1][3], alpha_weight);
        // Rotation 1, 2 or 3 means that red, green or blue was stored in alpha's place and alpha
        // in its place, so the two change back after interpolation.
        if (rotation) std::swap(c[3], c[rotation - 1]);
        pixels[i] = Color{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------

namespace {

// The error of a block as it will be seen: colours times alpha, and alpha.
int64_t seen_error(const Color want[16], const uint8_t block[Bc7::BLOCK_BYTES]) {
    // Decodes the candidate with the real decoder, so the comparison covers what was truly
    // written. A pixel with alpha 0 on both sides adds nothing, whatever its colours.
    Color got[16];
    Bc7::decode_block(block, got);
    int64_t total = 0;
    for (int i = 0; i < 16; ++i) {
        auto seen = [](int v, int a) { return v * a; };
        int64_t dr = (seen(want[i].r, want[i].a) - seen(got[i].r, got[i].a)) / 255;
        int64_t dg = (seen(want[i].g, want[i].a) - seen(got[i].g, got[i].a)) / 255;
        int64_t db = (seen(want[i].b, want[i].a) - seen(got[i].b, got[i].a)) / 255;
        int64_t da = want[i].a - got[i].a;
        total += dr * dr + dg * dg + db * db + da * da;
    }
    return total;
}

}  // namespace

void Bc7::encode_block(const Color given[16], uint8_t out[BLOCK_BYTES]) {
    // A fully transparent pixel's colour is never seen: it takes the mean colour of the
    // others, so that it does not bend the line of colours the visible pixels need.
    Color pixels[16];
    int total[3] = {}, seen = 0;
    bool opaque = true;
    for (int i = 0; i < 16; ++i) {
        pixels[i] = given[i];
        opaque = opaque && given[i].a == 255;
        if (given[i].a == 0) continue;
        total[0] += given[i].r;
        total[1] += given[i].g;
        total[2] += given[i].b;
        seen++;
    }
    if (seen > 0 && seen < 16) {
        Color mean{uint8_t(total[0] / seen), uint8_t(total[1] / seen), uint8_t(total[2] / seen), 0};
        for (Color& c : pixels) {
            if (c.a == 0) c = mean;
        }
    }
    Fit single = fit_subset(MODE6, pixels, 16, opaque, 3);
    // Opaque blocks that one line of colours fits badly (an edge between two colours, an
    // outline) try two subsets: a quick fit of every shape, then the best few fitted well.
    constexpr int64_t GOOD_ENOUGH = 16 * 3 * 4;  // a mean error of about 2 a channel
    if (!opaque && single.error > GOOD_ENOUGH) {
        // Transparency meets colour: keep whichever block shows the pixels better.
        uint8_t other[BLOCK_BYTES];
        // Mode 6 goes to `out` at once and is overwritten only if mode 5 is strictly better. The
        // fits' own errors could not be compared, since the one in mode 5 covers colour alone.
        write_mode6(single, out);
        write_mode5(given, other);
        if (seen_error(given, other) < seen_error(given, out)) std::memcpy(out, other, BLOCK_BYTES);
        return;
    }
    if (opaque && single.error > GOOD_ENOUGH) {
        // The spread of each subset around its mean ranks the shapes cheaply.
        double quick[64];
        for (int shape = 0; shape < 64; ++shape) {
            double sum[2][3] = {}, squares[2] = {};
            int count[2] = {};
            for (int i = 0; i < 16; ++i) {
                int sub = (SHAPES2[shape] >> i) & 1;
                const double c[3] = {double(pixels[i].r), double(pixels[i].g), double(pixels[i].b)};
                for (int ch = 0; ch < 3; ++ch) {
                    sum[sub][ch] += c[ch];
                    squares[sub] += c[ch] * c[ch];
                }
                count[sub]++;
            }
            quick[shape] = 0;
            for (int sub = 0; sub < 2; ++sub) {
                double mean2 = 0;
                for (int ch = 0; ch < 3; ++ch) mean2 += sum[sub][ch] * sum[sub][ch];
                // The sum of squares less the squared sum over the count is the total squared
                // distance from the mean: for 10 and 14 in one channel, 296 - 576 / 2 = 8, which
                // is 2 * 2 twice.
                quick[shape] += squares[sub] - (count[sub] ? mean2 / count[sub] : 0.0);
            }
        }
        TwoFit best;
        for (int pick = 0; pick < 6; ++pick) {
            int shape = int(std::min_element(quick, quick + 64) - quick);
            quick[shape] = 1e300;
            TwoFit t = fit_shape(pixels, shape, 3);
            if (t.error < best.error) best = t;
        }
        if (best.error < single.error) {
            write_mode1(best, out);
            return;
        }
    }
    write_mode6(single, out);
}

bool Bc7::decode_block(const uint8_t in[BLOCK_BYTES], Color pixels[16]) {
    // The mode is the count of zero bits below the lowest set bit: 0x40 gives 6. A zero byte gives
    // 8, no mode at all, and like the modes not handled here it resets the pixels and returns
    // false.
    int mode = 0;
    while (mode < 8 && !((in[0] >> mode) & 1u)) ++mode;
    if (mode != 1 && mode != 4 && mode != 5 && mode != 6) {
        for (int i = 0; i < 16; ++i) pixels[i] = Color{};
        return false;
    }
    BitReader r{in};
    r.take(mode + 1);
    if (mode == 1) decode_two_subsets(r, pixels);
    else decode_single_subset(r, mode, pixels);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whole pictures
// ---------------------------------------------------------------------------------------------

size_t Bc7::size_of(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    return size_t((w + 3) / 4) * size_t((h + 3) / 4) * BLOCK_BYTES;
}

namespace {

void encode_rows(const Image& picture, int first, int last, uint8_t* out) {
    int w = picture.width(), h = picture.height();
    int bw = (w + 3) / 4;
    Color pixels[16];
    for (int by = first; by < last; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            for (int y = 0; y < 4; ++y) {
                // Blocks over the right or lower edge repeat the last column or row: in a picture
                // 5 wide, the second block has column 4 four times. The padding adds no new
                // colours to the fit.
                const uint8_t* row = picture.row(std::min(h - 1, by * 4 + y));
                for (int x = 0; x < 4; ++x) {
                    const uint8_t* p = row + size_t(std::min(w - 1, bx * 4 + x)) * 4;
                    pixels[y * 4 + x] = Color{p[0], p[1], p[2], p[3]};
                }
            }
            // The place in `out` follows from the block's position alone, so bands on different
            // threads write to separate bytes and need no lock.
            Bc7::encode_block(pixels, out + (size_t(by) * size_t(bw) + size_t(bx)) * Bc7::BLOCK_BYTES);
        }
    }
}

}  // namespace

std::vector<uint8_t> Bc7::encode(const Image& picture_in, WorkerPool* pool) {
    if (picture_in.empty()) return {};
    const Image converted =
        picture_in.format() == PixelFormat::RGBA8 ? Image() : picture_in.converted(PixelFormat::RGBA8);
    const Image& picture = picture_in.format() == PixelFormat::RGBA8 ? picture_in : converted;
    int bh = (picture.height() + 3) / 4;
    std::vector<uint8_t> out(size_of(picture.width(), picture.height()));
    if (!pool || pool->is_synchronous() || bh < 8) {
        encode_rows(picture, 0, bh, out.data());
        return out;
    }
    constexpr int BAND = 8;  // block rows a task
    std::vector<WorkerPool::TaskId> tasks;
    for (int first = 0; first < bh; first += BAND) {
        int last = std::min(bh, first + BAND);
        tasks.push_back(pool->add_unannounced(
            [&picture, first, last, &out] { encode_rows(picture, first, last, out.data()); }));
    }
    pool->announce();
    // The tasks hold references to `picture` and `out`, so every one must be finished before this
    // function returns.
    for (WorkerPool::TaskId id : tasks) pool->wait(id);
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
                if (problem) *problem = "a block uses a mode that is not read";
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
            // Colours as seen: times their alpha, so hidden colours count for nothing.
            double alpha_a = ra[x * 4 + 3] / 255.0, alpha_b = rb[x * 4 + 3] / 255.0;
            for (int ch = 0; ch < channels; ++ch) {
                double va = ch == 3 ? ra[x * 4 + 3] : ra[x * 4 + ch] * alpha_a;
                double vb = ch == 3 ? rb[x * 4 + 3] : rb[x * 4 + ch] * alpha_b;
                double d = va - vb;
                sum += d * d;
            }
        }
    }
    // Equal pictures would divide by zero; 99 stands for a perfect match, while 0 is returned
    // above for sizes that differ or an empty picture.
    if (sum == 0) return 99.0;
    double mse = sum / (double(ca.width()) * double(ca.height()) * channels);
    // Peak value against mean squared error: if every compared value is off by 1, this gives about
    // 48.1 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace engine
