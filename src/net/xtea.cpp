/*
 * Encrypts and decrypts data block by block in place. Each direction first works out its 64
 * key-and-sum words, which don't depend on the data, then runs every block through them;
 * decryption takes the same words in reverse order. The copying forms wrap the in-place ones, and
 * generate_key shares load_le with them, so equal bytes give equal words whatever the machine's
 * byte order.
 */
#include "net/xtea.h"

#include <cassert>

#include "engine/random.h"

namespace {

// The casts come before the shifts: a bare byte is promoted to int, and a top byte of 128 or more
// shifted by 24 would not fit there.
uint32_t load_le(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store_le(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace

void Xtea::encrypt_in_place(uint8_t* data, size_t size, const Key& key) {
    assert(size % BLOCK_SIZE == 0 && "XTEA data must be a multiple of 8 bytes");
    assert(key.size() == KEY_WORDS && "XTEA key must have 4 words");
    uint32_t first[ROUNDS], second[ROUNDS];
    uint32_t sum = 0;
    for (int i = 0; i < ROUNDS; i++) {
        // The sum's lowest two bits pick the key word here and its bits 11 and 12 pick it below:
        // round 0 takes key[0] with sum 0, then key[3] with sum DELTA.
        first[i] = sum + key[sum & KEY_INDEX_MASK];
        sum += DELTA;
        second[i] = sum + key[(sum >> KEY_INDEX_SHIFT) & KEY_INDEX_MASK];
    }
    for (size_t offset = 0; offset < size; offset += BLOCK_SIZE) {
        uint32_t left = load_le(data + offset);
        uint32_t right = load_le(data + offset + 4);
        for (int i = 0; i < ROUNDS; i++) {
            left += (((right << 4) ^ (right >> 5)) + right) ^ first[i];
            right += (((left << 4) ^ (left >> 5)) + left) ^ second[i];
        }
        store_le(data + offset, left);
        store_le(data + offset + 4, right);
    }
}

void Xtea::decrypt_in_place(uint8_t* data, size_t size, const Key& key) {
    assert(size % BLOCK_SIZE == 0 && "XTEA data must be a multiple of 8 bytes");
    assert(key.size() == KEY_WORDS && "XTEA key must have 4 words");
    uint32_t first[ROUNDS], second[ROUNDS];
    // The sum that encryption ends on: 32 times DELTA, wrapped to 3337565984. Counting down from
    // it makes first[i] here equal to encryption's second[31 - i], so the right half, changed
    // last, is undone first.
    uint32_t sum = DELTA * uint32_t(ROUNDS);
    for (int i = 0; i < ROUNDS; i++) {
        first[i] = sum + key[(sum >> KEY_INDEX_SHIFT) & KEY_INDEX_MASK];
        sum -= DELTA;
        second[i] = sum + key[sum & KEY_INDEX_MASK];
    }
    for (size_t offset = 0; offset < size; offset += BLOCK_SIZE) {
        uint32_t left = load_le(data + offset);
        uint32_t right = load_le(data + offset + 4);
        for (int i = 0; i < ROUNDS; i++) {
            right -= (((left << 4) ^ (left >> 5)) + left) ^ first[i];
            left -= (((right << 4) ^ (right >> 5)) + right) ^ second[i];
        }
        store_le(data + offset, left);
        store_le(data + offset + 4, right);
    }
}

std::vector<uint8_t> Xtea::encrypt(const std::vector<uint8_t>& data, const Key& key) {
    std::vector<uint8_t> out = data;
    encrypt_in_place(out.data(), out.size(), key);
    return out;
}

std::vector<uint8_t> Xtea::decrypt(const std::vector<uint8_t>& data, const Key& key) {
    std::vector<uint8_t> out = data;
    decrypt_in_place(out.data(), out.size(), key);
    return out;
}

Xtea::Key Xtea::generate_key() {
    uint8_t bytes[KEY_WORDS * 4];
    engine::SecureRandom::fill(bytes, sizeof bytes);
    Key key(KEY_WORDS);
    for (size_t i = 0; i < KEY_WORDS; i++) key[i] = load_le(bytes + 4 * i);
    return key;
}
