#pragma once
// The hot loop of the big-number code: Montgomery multiplication over 16-bit limbs held in
// 32-bit words, with 64-bit accumulators whose carries are settled once at the end (each limb
// position gains at most 2 (2^16 - 1)^2 per step, so L steps never overflow 64 bits).
// Internal to the wire layer.

#include <cstdint>
#include <vector>

#include "net/big_uint.h"

class Montgomery {
public:
    Montgomery(const BigUint::Limbs& modulus, int64_t factor);

    size_t limb_count() const { return _modulus.size(); }
    // out = a b R^-1 mod n; a and b of L limbs below n; out may alias a or b.
    void multiply(const uint32_t* a, const uint32_t* b, uint32_t* out);

private:
    std::vector<uint32_t> _modulus;
    uint32_t _factor;
    std::vector<uint64_t> _t;  // scratch accumulators, L limbs
};
