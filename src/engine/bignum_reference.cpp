/*
 * Raises big-endian numbers to a power modulo another with OpenSSL, either in one call that makes
 * and frees its numbers or through an object that keeps the exponent, modulus and Montgomery
 * set-up between calls. Both give an empty vector on failure and otherwise a result padded to the
 * modulus's length. The object's apply writes into numbers it keeps, so calls on one object must
 * not overlap between threads.
 */
#include "engine/bignum_reference.h"

#include <openssl/bn.h>

namespace engine {

std::vector<uint8_t> reference_mod_exp(const std::vector<uint8_t>& base,
                                       const std::vector<uint8_t>& exp,
                                       const std::vector<uint8_t>& mod) {
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* b = BN_bin2bn(base.data(), int(base.size()), nullptr);
    BIGNUM* e = BN_bin2bn(exp.data(), int(exp.size()), nullptr);
    BIGNUM* m = BN_bin2bn(mod.data(), int(mod.size()), nullptr);
    BIGNUM* r = BN_new();
    std::vector<uint8_t> out;
    if (ctx && b && e && m && r && BN_mod_exp(r, b, e, m, ctx) == 1) {
        out.resize(mod.size());
        // Pads with leading zeros: a result of 5 under a two-byte modulus comes out as 00 05.
        if (BN_bn2binpad(r, out.data(), int(out.size())) < 0) out.clear();
    }
    // The free functions accept null, so this one path also cleans up after a failed allocation.
    BN_free(r);
    BN_free(m);
    BN_free(e);
    BN_free(b);
    BN_CTX_free(ctx);
    return out;
}

struct ReferenceModExp::Numbers {
    BN_CTX* ctx = nullptr;
    BN_MONT_CTX* mont = nullptr;
    BIGNUM* exp = nullptr;
    BIGNUM* mod = nullptr;
    BIGNUM* base = nullptr;
    BIGNUM* result = nullptr;
    bool ready = false;
};

ReferenceModExp::ReferenceModExp(const std::vector<uint8_t>& exp, const std::vector<uint8_t>& mod)
    : _numbers(std::make_unique<Numbers>()), _size(mod.size()) {
    Numbers& n = *_numbers;
    n.ctx = BN_CTX_new();
    n.mont = BN_MONT_CTX_new();
    n.exp = BN_bin2bn(exp.data(), int(exp.size()), nullptr);
    n.mod = BN_bin2bn(mod.data(), int(mod.size()), nullptr);
    n.base = BN_new();
    n.result = BN_new();
    // Montgomery form needs an odd modulus, so an even one leaves ready false and apply then
    // returns empty vectors.
    n.ready = n.ctx && n.mont && n.exp && n.mod && n.base && n.result && BN_is_odd(n.mod) &&
              BN_MONT_CTX_set(n.mont, n.mod, n.ctx) == 1;
}

ReferenceModExp::~ReferenceModExp() {
    Numbers& n = *_numbers;
    BN_free(n.result);
    BN_free(n.base);
    BN_free(n.mod);
    BN_free(n.exp);
    BN_MONT_CTX_free(n.mont);
    BN_CTX_free(n.ctx);
}

bool ReferenceModExp::valid() const { return _numbers->ready; }

std::vector<uint8_t> ReferenceModExp::apply(const std::vector<uint8_t>& base) {
    Numbers& n = *_numbers;
    std::vector<uint8_t> out;
    if (!n.ready || !BN_bin2bn(base.data(), int(base.size()), n.base)) return out;
    if (BN_mod_exp_mont(n.result, n.base, n.exp, n.mod, n.ctx, n.mont) != 1) return out;
    out.resize(_size);
    if (BN_bn2binpad(n.result, out.data(), int(out.size())) < 0) out.clear();
    return out;
}

}  // namespace engine
