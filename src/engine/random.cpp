/*
 * Supplies random bytes from the kernel, a repeatable seeded generator and seeded value noise. The
 * three share no state: the kernel source keeps none here, the generator advances four words with
 * each draw, and the noise is a pure function of seed and position, so it can be sampled in any
 * order.
 */
#include "engine/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

void SecureRandom::fill(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from
        // what is done.
        ssize_t got = ::getrandom(out + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Without a secure source no key may be made: stop rather than go on weakly.
            std::fprintf(stderr, "Random: the kernel's random source failed\n");
            std::abort();
        }
        done += size_t(got);
    }
}

uint32_t SecureRandom::next_u32() {
    uint8_t b[4];
    fill(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void SeededRandom::reseed(uint64_t seed) {
    // splitmix moves x on at each call, so the two calls give different values and even close
    // seeds spread over the whole state.
    uint64_t x = seed;
    uint64_t a = splitmix(x);
    uint64_t b = splitmix(x);
    _s[0] = uint32_t(a);
    _s[1] = uint32_t(a >> 32);
    _s[2] = uint32_t(b);
    _s[3] = uint32_t(b >> 32);
    // From an all-zero state the generator would give 0 for ever.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint32_t SeededRandom::next_u32() {
    uint32_t result = rotl(_s[1] * 5, 7) * 9;
    uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = rotl(_s[3], 11);
    return result;
}

// The top 24 bits over 2^24: the largest result is 16777215/16777216, so 1 is never reached.
double SeededRandom::next_real() { return double(next_u32() >> 8) * (1.0 / 16777216.0); }

int SeededRandom::next_int(int lo, int hi) {
    // No number is drawn here, so the sequence does not move on.
    if (hi <= lo) return lo;
    // 64 bits, since the full int range spans 2^32 values. For 1 to 6 the span is 6, and a draw of
    // 17 gives 1 + 17 % 6 = 6.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    return int(int64_t(lo) + int64_t(uint64_t(next_u32()) % span));
}

double SeededRandom::next_range(double lo, double hi) { return lo + (hi - lo) * next_real(); }

double SeededNoise::lattice(int32_t x, int32_t y) const {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ _seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
}

double SeededNoise::at(double x, double y) const {
    // floor, not a cast, keeps cells even below zero: -0.25 lies in cell -1 at 0.75.
    double fx = std::floor(x);
    double fy = std::floor(y);
    auto ix = int32_t(fx);
    auto iy = int32_t(fy);
    double tx = x - fx;
    double ty = y - fy;
    // This weight has slope 0 at 0 and 1, so neighbouring cells join without a crease; 0.25
    // becomes 0.15625.
    double sx = tx * tx * (3 - 2 * tx);
    double sy = ty * ty * (3 - 2 * ty);
    double a = lattice(ix, iy);
    double b = lattice(ix + 1, iy);
    double c = lattice(ix, iy + 1);
    double d = lattice(ix + 1, iy + 1);
    double top = a + (b - a) * sx;
    double bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

double SeededNoise::fractal(double x, double y, int octaves, double persistence) const {
    double sum = 0;
    double amp = 1;
    double norm = 0;
    double freq = 1;
    for (int i = 0; i < octaves; i++) {
        sum += amp * at(x * freq, y * freq);
        norm += amp;
        amp *= persistence;
        freq *= 2;
    }
    // Dividing by the summed weights keeps the range of one octave: three octaves at 0.5 weigh 1 +
    // 0.5 + 0.25 = 1.75. No octaves give 0.
    return norm > 0 ? sum / norm : 0;
}

}  // namespace engine
