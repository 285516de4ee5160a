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

void WideMontgomery::multiply(const Word* a, const Word* b, Word* out, Word* t) const {
    const size_t count = _modulus.size();
    const Word* n = _modulus.data();
    for (size_t j = 0; j < count + 2; j++) t[j] = 0;

    for (size_t i = 0; i < count; i++) {
        const Word bi = b[i];
        Word carry = 0;
        for (size_t j = 0; j < count; j++) {
            const Wide v = Wide(a[j]) * bi + t[j] + carry;
            t[j] = Word(v);
            carry = Word(v >> 64);
        }
        Wide top = Wide(t[count]) + carry;
        t[count] = Word(top);
        t[count + 1] = Word(top >> 64);

        const Word q = t[0] * _factor;
        Wide v = Wide(q) * n[0] + t[0];
        carry = Word(v >> 64);
        for (size_t j = 1; j < count; j++) {
            v = Wide(q) * n[j] + t[j] + carry;
            t[j - 1] = Word(v);
            carry = Word(v >> 64);
        }
        top = Wide(t[count]) + carry;
        t[count - 1] = Word(top);
        t[count] = t[count + 1] + Word(top >> 64);
    }
    // The value is below 2n, so at most one subtraction follows.
    if (t[count] != 0 || at_least(t, n, count)) subtract_in_place(t, n, count);
    for (size_t k = 0; k < count; k++) out[k] = t[k];
}

std::vector<uint8_t> WideMontgomery::power(const std::vector<uint8_t>& base,
                                           const BigUint::Limbs& exponent,
                                           size_t byte_count) const {
    const size_t count = _modulus.size();
    // Five numbers of L words (message, base, result, one) and the scratch of L + 2.
    const size_t words = 4 * count + count + 2;
    Word on_stack[5 * STACK_LIMBS + 2];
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

    multiply(message, _r_squared.data(), mont_base, scratch);
    multiply(one, _r_squared.data(), result, scratch);
    for (int64_t bit = BigUint::bit_length(exponent) - 1; bit >= 0; bit--) {
        multiply(result, result, result, scratch);
        if (BigUint::is_bit_set(exponent, bit)) multiply(result, mont_base, result, scratch);
    }
    multiply(result, one, result, scratch);

    std::vector<uint8_t> out(byte_count, 0);
    for (size_t i = 0; i < byte_count && i < 8 * count; i++) {
        out[byte_count - 1 - i] = uint8_t(result[i / 8] >> (8 * (i % 8)));
    }
    return out;
}
