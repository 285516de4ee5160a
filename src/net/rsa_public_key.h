#pragma once
// One RSA public key (modulus and exponent) that raises a bare block to the exponent modulo the
// modulus, on the system's own Montgomery arithmetic. Everything per-key is computed once at
// construction, so enciphering a block allocates nothing but the answer; a made key never
// changes, so it may be copied and read anywhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "net/big_uint.h"
#include "net/wide_montgomery.h"

class RsaPublicKey {
public:
    // A key from two decimal texts, or nothing after logging the first problem.
    static std::optional<RsaPublicKey> from_decimal(std::string_view modulus,
                                                    std::string_view exponent);
    RsaPublicKey() = default;  // an empty key of size 0, to be replaced by a made one

    size_t get_size() const { return _size; }  // bytes of every block that encrypt takes and gives
    std::vector<uint8_t> encrypt(const std::vector<uint8_t>& block) const;  // block^e mod n

    const BigUint::Limbs& modulus() const { return _modulus; }
    const BigUint::Limbs& exponent() const { return _exponent; }

private:
    BigUint::Limbs _modulus;     // trimmed, odd
    BigUint::Limbs _exponent;    // trimmed, not zero
    size_t _size = 0;            // ceil(bit length of n / 8)
    WideMontgomery _arithmetic;  // the modulus in 64-bit limbs with its Montgomery constants
};
