/*
 * Makes and checks Ed25519 signatures through OpenSSL, and turns raw bytes into hex text and back.
 * Keys and signatures are raw byte strings whose fixed lengths are tested before OpenSSL reads
 * them. A new secret yields its public key, the secret signs a message, and the public key
 * verifies it. Failure is reported as false, an empty string or nullopt, and no state is kept here
 * between calls.
 */
#include "engine/signature.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace engine {

namespace {

// Lets a unique_ptr release the OpenSSL key on every early return.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextFree>;

const unsigned char* bytes_of(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

bool Signature::verify(std::string_view public_key, std::string_view message,
                       std::string_view signature) {
    if (public_key.size() != KEY_BYTES || signature.size() != SIGNATURE_BYTES) return false;
    KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes_of(public_key),
                                           public_key.size()));
    ContextPtr ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    // The digest stays null because Ed25519 does its own hashing and OpenSSL rejects a separate
    // one.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 means a valid signature; an error may be negative, so a plain non-zero test would
    // accept it.
    return EVP_DigestVerify(ctx.get(), bytes_of(signature), signature.size(), bytes_of(message),
                            message.size()) == 1;
}

std::string Signature::sign(std::string_view secret_key, std::string_view message) {
    if (secret_key.size() != KEY_BYTES) return "";
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes_of(secret_key),
                                            secret_key.size()));
    ContextPtr ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return "";
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return "";
    std::string out(SIGNATURE_BYTES, '\0');
    // Goes in as the room in the buffer and comes back as the bytes written.
    size_t length = out.size();
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       bytes_of(message), message.size()) != 1 ||
        length != SIGNATURE_BYTES)
        return "";
    return out;
}

std::string Signature::public_of(std::string_view secret_key) {
    if (secret_key.size() != KEY_BYTES) return "";
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes_of(secret_key),
                                            secret_key.size()));
    if (!key) return "";
    std::string out(KEY_BYTES, '\0');
    size_t length = out.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(out.data()),
                                    &length) != 1 ||
        length != KEY_BYTES)
        return "";
    return out;
}

std::string Signature::new_secret() {
    std::string out(KEY_BYTES, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(out.size())) != 1) return "";
    return out;
}

std::string Signature::hex(std::string_view raw) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(raw.size() * 2);
    // Unsigned, so that a byte from 0x80 up can't shift to a negative index.
    for (unsigned char c : raw) {
        out += DIGITS[c >> 4];
        out += DIGITS[c & 15];
    }
    return out;
}

// Takes exactly two lower-case digits per byte, as hex() writes them; an upper-case 'A' gives
// nullopt.
std::optional<std::string> Signature::unhex(std::string_view text, size_t bytes) {
    if (text.size() != bytes * 2) return std::nullopt;
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        int hi = value(text[2 * i]);
        int lo = value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For example "a7" gives 10 * 16 + 7 = 167.
        out[i] = char(hi * 16 + lo);
    }
    return out;
}

}  // namespace engine
