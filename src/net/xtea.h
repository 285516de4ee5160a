#pragma once
// The XTEA block cipher (32 cycles, each 8-byte block on its own, words little-endian) and the
// maker of fresh connection keys. Keeps no state; safe on any thread at once.

#include <cstddef>
#include <cstdint>
#include <vector>

class Xtea {
public:
    using Key = std::vector<uint32_t>;  // four words; empty means "no key" to the transport

    static constexpr size_t BLOCK_SIZE = 8;
    static constexpr size_t KEY_WORDS = 4;
    static constexpr int ROUNDS = 32;
    static constexpr uint32_t DELTA = 2654435769u;
    static constexpr uint32_t MASK_32 = 4294967295u;
    static constexpr int KEY_INDEX_SHIFT = 11;
    static constexpr uint32_t KEY_INDEX_MASK = 3;

    static std::vector<uint8_t> encrypt(const std::vector<uint8_t>& data, const Key& key);
    static std::vector<uint8_t> decrypt(const std::vector<uint8_t>& data, const Key& key);
    static void encrypt_in_place(uint8_t* data, size_t size, const Key& key);  // size % 8 == 0
    static void decrypt_in_place(uint8_t* data, size_t size, const Key& key);  // size % 8 == 0
    static Key generate_key();  // 16 bytes from the secure random source, as LE words
};
