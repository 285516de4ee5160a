/*
 * Converts numbers between decimal text, big-endian bytes and limbs, and does the modular
 * arithmetic on them. montgomery_factor and montgomery_r_squared derive from a modulus the values
 * that Montgomery multiplication needs. Multiplying a number by R^2 through montgomery_multiply
 * gives it times R mod n, the form in which further products stay. Operands must have the
 * modulus's limb count, which widened provides.
 */
#include "net/big_uint.h"

#include <cassert>

#include "net/montgomery.h"

BigUint::Limbs BigUint::from_decimal(std::string_view text) {
    if (text.empty()) return {};
    Limbs result{0};
    for (char c : text) {
        const int digit = static_cast<unsigned char>(c) - ZERO_CODE_POINT;
        if (digit < 0 || digit > 9) return {};
        int64_t carry = digit;
        for (int64_t& limb : result) {
            const int64_t value = limb * DECIMAL_BASE + carry;
            limb = value & LIMB_MASK;
            carry = value >> LIMB_BITS;
        }
        // The carry is at most 9, so one new limb holds it: 6553 followed by the digit 6 gives
        // 65536, which leaves limb 0 and carry 1.
        if (carry != 0) result.push_back(carry);
    }
    return trimmed(result);
}

BigUint::Limbs BigUint::from_bytes_be(const std::vector<uint8_t>& bytes, size_t limb_count) {
    assert(bytes.size() <= limb_count * BYTES_PER_LIMB && "bytes do not fit the limbs");
    Limbs limbs(limb_count, 0);
    const size_t n = bytes.size();
    for (size_t k = 0; k < n && k / 2 < limb_count; k++) {
        // k counts from the last byte, the least significant: bytes 1, 2, 3 become limbs 0x0203
        // and 0x0001.
        limbs[k / 2] |= int64_t(bytes[n - 1 - k]) << (8 * (k % 2));
    }
    return limbs;
}

std::vector<uint8_t> BigUint::to_bytes_be(const Limbs& limbs, size_t byte_count) {
    std::vector<uint8_t> bytes(byte_count, 0);
    for (size_t k = 0; k < byte_count && k / 2 < limbs.size(); k++) {
        bytes[byte_count - 1 - k] = uint8_t((limbs[k / 2] >> (8 * (k % 2))) & 0xFF);
    }
    return bytes;
}

int64_t BigUint::bit_length(const Limbs& limbs) {
    for (size_t i = limbs.size(); i-- > 0;) {
        if (limbs[i] == 0) continue;
        int64_t bits = 0;
        for (int64_t v = limbs[i]; v != 0; v >>= 1) bits++;
        // Limbs {0, 5} give 16 + 3 = 19.
        return int64_t(i) * LIMB_BITS + bits;
    }
    return 0;
}

bool BigUint::is_bit_set(const Limbs& limbs, int64_t bit) {
    if (bit < 0) return false;
    const size_t index = size_t(bit / LIMB_BITS);
    if (index >= limbs.size()) return false;
    return ((limbs[index] >> (bit % LIMB_BITS)) & 1) != 0;
}

BigUint::Limbs BigUint::trimmed(const Limbs& limbs) {
    size_t count = limbs.size();
    while (count > 1 && limbs[count - 1] == 0) count--;
    if (count == 0) return Limbs{0};
    return Limbs(limbs.begin(), limbs.begin() + long(count));
}

BigUint::Limbs BigUint::widened(const Limbs& limbs, size_t limb_count) {
    Limbs t = trimmed(limbs);
    // The second case lets zero widen to no limbs at all.
    assert((t.size() <= limb_count || (t.size() == 1 && t[0] == 0)) &&
           "number does not fit the limbs");
    t.resize(limb_count, 0);
    return t;
}

int BigUint::compare(const Limbs& a, const Limbs& b) {
    assert(a.size() == b.size());
    for (size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

BigUint::Limbs BigUint::subtract(const Limbs& a, const Limbs& b) {
    assert(a.size() == b.size());
    Limbs result(a.size(), 0);
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); i++) {
        int64_t v = a[i] - b[i] - borrow;
        borrow = v < 0 ? 1 : 0;
        // The mask adds 65536 to a negative v: 0 - 1 stores 65535 and borrows 1 from the next
        // limb.
        result[i] = v & LIMB_MASK;
    }
    return result;
}

int64_t BigUint::montgomery_factor(const Limbs& modulus) {
    assert(!modulus.empty() && (modulus[0] & 1) == 1);
    const int64_t low = modulus[0];
    int64_t x = 1;
    // An odd low limb makes x = 1 its inverse mod 2, and each step doubles the correct low bits:
    // 1, 2, 4, 8, 16. For 3 this ends at 43691, as 3 * 43691 = 2 * 65536 + 1.
    for (int i = 0; i < INVERSE_STEPS; i++) x = (x * (2 - low * x)) & LIMB_MASK;
    return (-x) & LIMB_MASK;
}

BigUint::Limbs BigUint::montgomery_r_squared(const Limbs& modulus) {
    const size_t count = modulus.size();
    Limbs value(count, 0);
    value[0] = 1;
    for (size_t step = 0; step < 2 * LIMB_BITS * count; step++) {
        int64_t carry = 0;
        for (int64_t& limb : value) {
            const int64_t v = (limb << 1) | carry;
            limb = v & LIMB_MASK;
            carry = v >> LIMB_BITS;
        }
        // A value below the modulus doubles to less than twice it, so one subtraction is enough. A
        // carry out of the top limb cancels against the borrow that subtract drops: with modulus
        // 65521, 40000 doubles to limb 14464 and carry 1, and the result is 14479.
        if (carry != 0 || compare(value, modulus) >= 0) value = subtract(value, modulus);
    }
    return value;
}

BigUint::Limbs BigUint::montgomery_multiply(const Limbs& a, const Limbs& b, const Limbs& modulus,
                                            int64_t factor) {
    const size_t count = modulus.size();
    assert(a.size() == count && b.size() == count);
    Montgomery mont(modulus, factor);
    std::vector<uint32_t> ua(a.begin(), a.end()), ub(b.begin(), b.end()), out(count);
    mont.multiply(ua.data(), ub.data(), out.data());
    return Limbs(out.begin(), out.end());
}
