/*
 * Multiplies two numbers limb by limb and divides by 2^16 after each limb of b, so the sum stays
 * about as long as the modulus. The accumulators belong to the object, so one object must not run
 * two multiplications at once.
 */
#include "net/montgomery.h"

Montgomery::Montgomery(const BigUint::Limbs& modulus, int64_t factor)
    : _modulus(modulus.begin(), modulus.end()),
      _factor(uint32_t(factor & BigUint::LIMB_MASK)),
      _t(modulus.size(), 0) {}

void Montgomery::multiply(const uint32_t* a, const uint32_t* b, uint32_t* out) {
    const size_t count = _modulus.size();
    const uint32_t* n = _modulus.data();
    uint64_t* t = _t.data();
    for (size_t j = 0; j < count; j++) t[j] = 0;

    for (size_t i = 0; i < count; i++) {
        const uint64_t bi = b[i];
        const uint64_t u0 = t[0] + uint64_t(a[0]) * bi;
        // Only the low 16 bits of u0 matter: the other positions add multiples of 2^16.
        const uint64_t q = (uint32_t(u0) * _factor) & 0xFFFFu;
        // The factor must be -1/n[0] mod 2^16, which makes the low 16 bits of this sum zero. With
        // n[0] = 3 the factor is 21845; u0 = 5 gives q = 43689, and 5 + 131067 = 2 * 65536, so the
        // carry is 2.
        const uint64_t carry = (u0 + q * n[0]) >> BigUint::LIMB_BITS;
        for (size_t j = 1; j < count; j++) {
            t[j - 1] = t[j] + uint64_t(a[j]) * bi + q * uint64_t(n[j]);
        }
        // Cleared before the carry is added, since with a single limb both lines touch t[0].
        t[count - 1] = 0;
        t[0] += carry;
    }

    // Settle the carries; the value is below 2n, so at most one subtraction follows.
    uint64_t carry = 0;
    std::vector<uint32_t>::size_type j = 0;
    uint32_t result_top = 0;
    for (j = 0; j < count; j++) {
        const uint64_t v = t[j] + carry;
        t[j] = v & 0xFFFFu;
        carry = v >> BigUint::LIMB_BITS;
    }
    result_top = uint32_t(carry);

    bool subtract = result_top != 0;
    if (!subtract) {
        subtract = true;  // equal counts as not below
        for (size_t k = count; k-- > 0;) {
            if (t[k] != n[k]) {
                subtract = t[k] > n[k];
                break;
            }
        }
    }
    if (subtract) {
        // A borrow left after the last limb cancels result_top.
        int64_t borrow = 0;
        for (size_t k = 0; k < count; k++) {
            const int64_t v = int64_t(t[k]) - int64_t(n[k]) - borrow;
            borrow = v < 0 ? 1 : 0;
            out[k] = uint32_t(v & 0xFFFF);
        }
    } else {
        for (size_t k = 0; k < count; k++) out[k] = uint32_t(t[k]);
    }
}
