#pragma once
// Unsigned big numbers as lists of 16-bit limbs, least significant first, with Montgomery
// multiplication: the arithmetic behind the RSA block. Class-level functions only; no division
// anywhere. Functions that take a limb count never read or write past it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class BigUint {
public:
    using Limbs = std::vector<int64_t>;  // each limb holds 16 bits (0 to 65535)

    static constexpr int LIMB_BITS = 16;
    static constexpr int64_t LIMB_BASE = 65536;
    static constexpr int64_t LIMB_MASK = 65535;
    static constexpr int BYTES_PER_LIMB = 2;
    static constexpr int DECIMAL_BASE = 10;
    static constexpr int ZERO_CODE_POINT = 48;
    static constexpr int INVERSE_STEPS = 4;

    static Limbs from_decimal(std::string_view text);  // trimmed; empty when not all digits
    static Limbs from_bytes_be(const std::vector<uint8_t>& bytes, size_t limb_count);
    static std::vector<uint8_t> to_bytes_be(const Limbs& limbs, size_t byte_count);
    static int64_t bit_length(const Limbs& limbs);           // 0 for zero
    static bool is_bit_set(const Limbs& limbs, int64_t bit);  // false beyond the last limb
    static Limbs trimmed(const Limbs& limbs);                 // no zero limbs on top, at least one
    static Limbs widened(const Limbs& limbs, size_t limb_count);  // zero-extended
    static int compare(const Limbs& a, const Limbs& b);  // -1, 0, 1; both of one limb count
    static Limbs subtract(const Limbs& a, const Limbs& b);  // a - b mod 2^(16 limbs); top borrow dropped

    static int64_t montgomery_factor(const Limbs& modulus);     // -n^-1 mod 65536; n odd
    static Limbs montgomery_r_squared(const Limbs& modulus);    // R^2 mod n, R = 2^(16 L)
    static Limbs montgomery_multiply(const Limbs& a, const Limbs& b, const Limbs& modulus,
                                     int64_t factor);  // a b R^-1 mod n; a, b below n, L limbs
};
