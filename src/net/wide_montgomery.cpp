#include "net/wide_montgomery.h"

#include <cassert>

namespace {

using Word = WideMontgomery::Word;
__extension__ typedef unsigned __int128 Wide;  // the product of two words

// a >= b over count limbs.
bool at_least(const Word* a, const Word* b, size_t count) {
    for (size_t k = count; k-- > 0;) {
        if (a[k] != b[k]) return a[k] > b[k];
    }
    return true;
}

// a -= b over count limbs; the borrow out of the top is dropped.
void subtract_in_place(Word* a, const Word* b, size_t count) {
    Word borrow = 0;
    for (size_t k = 0; k < count; k++) {
        const Wide v = Wide(a[k]) - b[k] - borrow;
        a[k] = Word(v);
        borrow = Word(v >> 64) & 1;
    }
}

}  // namespace

WideMontgomery::WideMontgomery(const BigUint::Limbs& modulus) {
    assert(!modulus.empty() && (modulus[0] & 1) == 1);
    const size_t count = (modulus.size() + 3) / 4;
    _modulus.assign(count, 0);
    for (size_t i = 0; i < modulus.size(); i++) {
        _modulus[i / 4] |= Word(modulus[i]) << (16 * (i % 4));
    }
    // Newton's steps double the correct low bits of n^-1: 3 -> 6 -> 12 -> 24 -> 48 -> 96.
    const Word low = _modulus[0];
    Word inverse = low;
    for (int step = 0; step < 5; step++) inverse *= 2 - low * inverse;
    _factor = Word(0) - inverse;

    // R^2 mod n by doubling 1 modulo n, 2 * 64 L times.
    _r_squared.assign(count, 0);
    _r_squared[0] = 1;
    Word* r = _r_squared.data();
    const Word* n = _modulus.data();
    for (size_t step = 0; step < 2 * 64 * count; step++) {
        Word carry = 0;
        for (size_t k = 0; k < count; k++) {
            const Word top = r[k] >> 63;
            r[k] = (r[k] << 1) | carry;
            carry = top;
        }
        if (carry != 0 || at_least(r, n, count)) subtract_in_place(r, n, count);
    }
}

namespace {

// One Montgomery product over count limbs (coarsely integrated operand scanning): each step adds
// a b[i] and q n in one pass over the limbs, so the accumulator is read and written once a step.
// With count known when compiled the loops unroll and the carries stay in registers.
template <size_t FIXED>
inline void multiply_limbs(const Word* a, const Word* b, Word* out, Word* t, const Word* n,
                           Word factor, size_t dynamic_count) {
    const size_t count = FIXED != 0 ? FIXED : dynamic_count;
    for (size_t j = 0; j < count + 1; j++) t[j] = 0;

    for (size_t i = 0; i < count; i++) {
        const Word bi = b[i];
        Wide product = Wide(a[0]) * bi + t[0];
        const Word q = Word(product) * factor;
        Wide reduced = Wide(q) * n[0] + Word(product);
        Word carry_product = Word(product >> 64);
        Word carry_reduced = Word(reduced >> 64);
#pragma GCC unroll 16
        for (size_t j = 1; j < count; j++) {
            product = Wide(a[j]) * bi + t[j] + carry_product;
            carry_product = Word(product >> 64);
            reduced = Wide(q) * n[j] + Word(product) + carry_reduced;
            carry_reduced = Word(reduced >> 64);
            t[j - 1] = Word(reduced);
        }
        const Wide top = Wide(t[count]) + carry_product + carry_reduced;
        t[count - 1] = Word(top);
        t[count] = Word(top >> 64);
    }
    // The value is below 2n, so at most one subtraction follows.
    if (t[count] != 0 || at_least(t, n, count)) subtract_in_place(t, n, count);
    for (size_t k = 0; k < count; k++) out[k] = t[k];
}

// out = a a R^-1 mod n over count limbs: the square's cross products are formed once and
// doubled, then the double-length square is reduced, a quarter fewer products than multiply.
// wide holds 2 count words.
template <size_t FIXED>
inline void square_limbs(const Word* a, Word* out, Word* wide, const Word* n, Word factor,
                         size_t dynamic_count) {
    const size_t count = FIXED != 0 ? FIXED : dynamic_count;
    Word* p = wide;
    for (size_t k = 0; k < 2 * count; k++) p[k] = 0;
    for (size_t i = 0; i + 1 < count; i++) {
        const Word ai = a[i];
        Word carry = 0;
#pragma GCC unroll 16
        for (size_t j = i + 1; j < count; j++) {
            const Wide v = Wide(ai) * a[j] + p[i + j] + carry;
            p[i + j] = Word(v);
            carry = Word(v >> 64);
        }
        p[i + count] = carry;
    }
    // Doubled; the top bit shifted out is zero, as the cross products are below R^2 / 2.
    Word shifted = 0;
#pragma GCC unroll 32
    for (size_t k = 0; k < 2 * count; k++) {
        const Word next = p[k] >> 63;
        p[k] = (p[k] << 1) | shifted;
        shifted = next;
    }
    Word carry = 0;
#pragma GCC unroll 16
    for (size_t i = 0; i < count; i++) {
        const Wide low = Wide(a[i]) * a[i] + p[2 * i] + carry;
        p[2 * i] = Word(low);
        const Wide high = Wide(p[2 * i + 1]) + Word(low >> 64);
        p[2 * i + 1] = Word(high);
        carry = Word(high >> 64);
    }
    // Reduction: each step clears the lowest word; the words above it hold the answer.
    Word high_carry = 0;
    for (size_t i = 0; i < count; i++) {
        const Word q = p[i] * factor;
        Word row_carry = 0;
#pragma GCC unroll 16
        for (size_t j = 0; j < count; j++) {
            const Wide v = Wide(q) * n[j] + p[i + j] + row_carry;
            p[i + j] = Word(v);
            row_carry = Word(v >> 64);
        }
        const Wide v = Wide(p[i + count]) + row_carry + high_carry;
        p[i + count] = Word(v);
        high_carry = Word(v >> 64);
    }
    Word* t = p + count;
    // The value is below 2n, so at most one subtraction follows.
    if (high_carry != 0 || at_least(t, n, count)) subtract_in_place(t, n, count);
    for (size_t k = 0; k < count; k++) out[k] = t[k];
}

}  // namespace

void WideMontgomery::multiply(const Word* a, const Word* b, Word* out, Word* t) const {
    const size_t count = _modulus.size();
    // The common key sizes (1024 and 2048 bits) get loops of a fixed length.
    if (count == 16) return multiply_limbs<16>(a, b, out, t, _modulus.data(), _factor, count);
    if (count == 32) return multiply_limbs<32>(a, b, out, t, _modulus.data(), _factor, count);
    multiply_limbs<0>(a, b, out, t, _modulus.data(), _factor, count);
}

void WideMontgomery::square(const Word* a, Word* out, Word* wide) const {
    const size_t count = _modulus.size();
    if (count == 16) return square_limbs<16>(a, out, wide, _modulus.data(), _factor, count);
    if (count == 32) return square_limbs<32>(a, out, wide, _modulus.data(), _factor, count);
    square_limbs<0>(a, out, wide, _modulus.data(), _factor, count);
}

std::vector<uint8_t> WideMontgomery::power(const std::vector<uint8_t>& base,
                                           const BigUint::Limbs& exponent,
                                           size_t byte_count) const {
    const size_t count = _modulus.size();
    // Four numbers of L words (message, base, result, one) and the scratch of 2 L.
    const size_t words = 4 * count + 2 * count;
    Word on_stack[6 * STACK_LIMBS];
    std::vector<Word> on_heap;
    Word* work = on_stack;
    if (count > STACK_LIMBS) {
        on_heap.resize(words);
        work = on_heap.data();
    }
    Word* message = work;
    Word* mont_base = message + count;
    Word* result = mont_base + count;
    Word* one = result + count;
    Word* scratch = one + count;
    for (size_t k = 0; k < 4 * count; k++) work[k] = 0;
    one[0] = 1;

    // Big-endian bytes into little-endian words; bytes beyond L words are not read.
    const size_t bytes = base.size();
    for (size_t i = 0; i < bytes && i < 8 * count; i++) {
        message[i / 8] |= Word(base[bytes - 1 - i]) << (8 * (i % 8));
    }

    // Left to right from the exponent's top bit, which is set: the result starts as the base
    // itself, so no product with R mod n is needed (a zero exponent gives R mod n, the one).
    multiply(message, _r_squared.data(), mont_base, scratch);
    const int64_t bits = BigUint::bit_length(exponent);
    if (bits == 0) {
        multiply(one, _r_squared.data(), result, scratch);
    } else {
        for (size_t k = 0; k < count; k++) result[k] = mont_base[k];
    }
    for (int64_t bit = bits - 2; bit >= 0; bit--) {
        square(result, result, scratch);
        if (BigUint::is_bit_set(exponent, bit)) multiply(result, mont_base, result, scratch);
    }
    multiply(result, one, result, scratch);

    std::vector<uint8_t> out(byte_count, 0);
    for (size_t i = 0; i < byte_count && i < 8 * count; i++) {
        out[byte_count - 1 - i] = uint8_t(result[i / 8] >> (8 * (i % 8)));
    }
    return out;
}
