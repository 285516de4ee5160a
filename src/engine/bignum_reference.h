#pragma once
// A reference modular exponentiation on the crypto library's big numbers, for benchmarks that
// compare the system's own arithmetic against it. Not used by the game.

#include <cstdint>
#include <vector>

namespace engine {

// base^exp mod mod on big-endian byte strings; the result is as long as mod. Empty on failure.
std::vector<uint8_t> reference_mod_exp(const std::vector<uint8_t>& base,
                                       const std::vector<uint8_t>& exp,
                                       const std::vector<uint8_t>& mod);

}  // namespace engine
