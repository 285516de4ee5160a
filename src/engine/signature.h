#pragma once
// Ed25519 signatures: a 32-byte secret key signs a message; anyone with its 32-byte public key
// checks that the signature (64 bytes) was made for exactly those bytes. Keys and signatures
// are raw bytes here; hex() and unhex() spell them for settings and files.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Signature {
public:
    static constexpr size_t KEY_BYTES = 32;
    static constexpr size_t SIGNATURE_BYTES = 64;

    // True only when `signature` is the signature of `message` by the key's owner.
    static bool verify(std::string_view public_key, std::string_view message,
                       std::string_view signature);
    static std::string sign(std::string_view secret_key,
                            std::string_view message);          // "" on failure
    static std::string public_of(std::string_view secret_key);  // "" for a bad key
    static std::string new_secret();                            // 32 random bytes

    static std::string hex(std::string_view raw);  // lower-case hex
    // The bytes of exactly `bytes` bytes spelled as lower-case hex digits; nothing otherwise.
    static std::optional<std::string> unhex(std::string_view text, size_t bytes);
};

}  // namespace engine
