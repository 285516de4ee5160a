#pragma once
// A reference modular exponentiation on the crypto library's big numbers, for benchmarks and
// tests that compare the system's own arithmetic against it. Not used by the game.

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// base^exp mod mod on big-endian byte strings; the result is as long as mod. Empty on failure.
// Sets up its working numbers afresh on every call.
std::vector<uint8_t> reference_mod_exp(const std::vector<uint8_t>& base,
                                       const std::vector<uint8_t>& exp,
                                       const std::vector<uint8_t>& mod);

// The same exponentiation for one fixed exponent and modulus, with the library's working
// context and Montgomery set-up made once and kept, as a key that enciphers many blocks would.
class ReferenceModExp {
public:
    ReferenceModExp(const std::vector<uint8_t>& exp, const std::vector<uint8_t>& mod);
    ~ReferenceModExp();
    ReferenceModExp(const ReferenceModExp&) = delete;
    ReferenceModExp& operator=(const ReferenceModExp&) = delete;

    bool valid() const;                                             // the set-up succeeded
    std::vector<uint8_t> apply(const std::vector<uint8_t>& base);  // empty on failure

private:
    struct Numbers;
    std::unique_ptr<Numbers> _numbers;
    size_t _size = 0;
};

}  // namespace engine
