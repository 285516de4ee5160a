/*
 * Builds a key from decimal texts and hands encryption to the Montgomery arithmetic prepared here.
 */
#include "net/rsa_public_key.h"

#include <cassert>

#include "engine/log.h"

std::optional<RsaPublicKey> RsaPublicKey::from_decimal(std::string_view modulus,
                                                       std::string_view exponent) {
    BigUint::Limbs n = BigUint::from_decimal(modulus);
    BigUint::Limbs e = BigUint::from_decimal(exponent);
    if (n.empty() || e.empty()) {
        engine::Log::error("RSA key: modulus and exponent must be decimal numbers");
        return std::nullopt;
    }
    // The lowest limb decides parity; Montgomery reduction needs an inverse of n modulo a power of
    // two, which an even n lacks.
    if ((n[0] & 1) == 0) {
        engine::Log::error("RSA key: modulus must be odd");
        return std::nullopt;
    }
    if (BigUint::bit_length(e) == 0) {
        engine::Log::error("RSA key: exponent must be positive");
        return std::nullopt;
    }
    RsaPublicKey key;
    // Rounds up to whole bytes: 1024 bits give 128, 1025 give 129.
    key._size = size_t((BigUint::bit_length(n) + 7) / 8);
    // Must come before n is moved from.
    key._arithmetic = WideMontgomery(n);
    key._modulus = std::move(n);
    key._exponent = std::move(e);
    return key;
}

std::vector<uint8_t> RsaPublicKey::encrypt(const std::vector<uint8_t>& block) const {
    assert(block.size() == _size && "RSA block must be exactly the key size");
    return _arithmetic.power(block, _exponent, _size);
}
