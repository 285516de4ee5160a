#pragma once
// Random sources: a cryptographically secure one for keys and protocol filling, and seeded ones
// (a generator and a value-noise function) for effects and weather that must repeat.

#include <cstddef>
#include <cstdint>

namespace engine {

class SecureRandom {
public:
    static void fill(uint8_t* out, size_t n);  // from the kernel (getrandom); never fails silently
    static uint32_t next_u32();
};

// A small fast seeded generator (xoshiro128**): the same seed gives the same sequence everywhere.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next_u32();
    double next_real();                       // in [0, 1)
    int next_int(int lo, int hi);             // in [lo, hi], both included
    double next_range(double lo, double hi);  // in [lo, hi)

private:
    uint32_t _s[4];
};

// Smooth seeded noise in [-1, 1]: value noise with fractal octaves.
class SeededNoise {
public:
    explicit SeededNoise(uint32_t seed = 1) : _seed(seed) {}
    double at(double x, double y) const;  // one octave
    double fractal(double x, double y, int octaves, double persistence = 0.5) const;

private:
    double lattice(int32_t x, int32_t y) const;
    uint32_t _seed;
};

}  // namespace engine
