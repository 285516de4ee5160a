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
        if (BN_bn2binpad(r, out.data(), int(out.size())) < 0) out.clear();
    }
    BN_free(r);
    BN_free(m);
    BN_free(e);
    BN_free(b);
    BN_CTX_free(ctx);
    return out;
}

}  // namespace engine
