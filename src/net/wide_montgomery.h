#pragma once
// Montgomery arithmetic over 64-bit limbs with 128-bit products: the fast path of the RSA block.
// A context is made once per modulus and holds everything the exponentiation needs, so raising a
// block allocates nothing but its answer; a made context never changes and may be read from any
// thread. Internal to the wire layer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/big_uint.h"

class WideMontgomery {
public:
    using Word = uint64_t;
    static constexpr size_t STACK_LIMBS = 64;  // moduli up to 4096 bits work on the stack

    WideMontgomery() = default;
    explicit WideMontgomery(const BigUint::Limbs& modulus);  // odd, trimmed, 16-bit limbs

    size_t limb_count() const { return _modulus.size(); }
    // base^exponent mod n on big-endian blocks; base below n, of byte_count bytes, as is the
    // answer.
    std::vector<uint8_t> power(const std::vector<uint8_t>& base, const BigUint::Limbs& exponent,
                               size_t byte_count) const;

    // out = a b R^-1 mod n, R = 2^(64 L); a and b below n; out may alias a or b; scratch holds
    // L + 2 words.
    void multiply(const Word* a, const Word* b, Word* out, Word* scratch) const;
    // out = a a R^-1 mod n; a below n; out may alias a; wide holds 2 L words.
    void square(const Word* a, Word* out, Word* wide) const;

private:
    std::vector<Word> _modulus;    // L limbs, least significant first
    Word _factor = 0;              // -n^-1 mod 2^64
    std::vector<Word> _r_squared;  // R^2 mod n
};
