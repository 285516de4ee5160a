#include "net/rsa_public_key.h"

#include <cassert>

#include "engine/log.h"
#include "net/montgomery.h"

std::optional<RsaPublicKey> RsaPublicKey::from_decimal(std::string_view modulus,
                                                       std::string_view exponent) {
    BigUint::Limbs n = BigUint::from_decimal(modulus);
    BigUint::Limbs e = BigUint::from_decimal(exponent);
    if (n.empty() || e.empty()) {
        engine::Log::error("RSA key: modulus and exponent must be decimal numbers");
        return std::nullopt;
    }
    if ((n[0] & 1) == 0) {
        engine::Log::error("RSA key: modulus must be odd");
        return std::nullopt;
    }
    if (BigUint::bit_length(e) == 0) {
        engine::Log::error("RSA key: exponent must be positive");
        return std::nullopt;
    }
    RsaPublicKey key;
    key._size = size_t((BigUint::bit_length(n) + 7) / 8);
    key._factor = BigUint::montgomery_factor(n);
    key._r_squared = BigUint::montgomery_r_squared(n);
    key._modulus = std::move(n);
    key._exponent = std::move(e);
    return key;
}

std::vector<uint8_t> RsaPublicKey::encrypt(const std::vector<uint8_t>& block) const {
    assert(block.size() == _size && "RSA block must be exactly the key size");
    const size_t count = _modulus.size();
    Montgomery mont(_modulus, _factor);

    const BigUint::Limbs m = BigUint::from_bytes_be(block, count);
    std::vector<uint32_t> message(m.begin(), m.end());
    std::vector<uint32_t> r_squared(_r_squared.begin(), _r_squared.end());
    std::vector<uint32_t> one(count, 0);
    one[0] = 1;

    std::vector<uint32_t> base(count), result(count);
    mont.multiply(message.data(), r_squared.data(), base.data());
    mont.multiply(one.data(), r_squared.data(), result.data());
    for (int64_t bit = BigUint::bit_length(_exponent) - 1; bit >= 0; bit--) {
        mont.multiply(result.data(), result.data(), result.data());
        if (BigUint::is_bit_set(_exponent, bit)) {
            mont.multiply(result.data(), base.data(), result.data());
        }
    }
    mont.multiply(result.data(), one.data(), result.data());

    const BigUint::Limbs limbs(result.begin(), result.end());
    return BigUint::to_bytes_be(limbs, _size);
}
