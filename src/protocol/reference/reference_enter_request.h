#pragma once
// Builds the enter request, the first frame of a game connection: a plain header and one RSA
// block with the connection's XTEA key, the account, the character's name and the password,
// filled with zeros. Neither the block nor the password is ever logged.

#include <cstdint>
#include <string_view>
#include <vector>

#include "net/xtea.h"

struct ReferenceProtocolData;

class ReferenceEnterRequest {
public:
    static constexpr int OPCODE_ENTER_GAME = 10;
    static constexpr int GAMEMASTER_FLAG = 0;

    // The request payload, or empty when it cannot be built.
    static std::vector<uint8_t> build(std::string_view account, std::string_view password,
                                      std::string_view character_name, const Xtea::Key& xtea_key,
                                      const ReferenceProtocolData& data);
    // The block before enciphering, exactly block_size bytes, or empty.
    static std::vector<uint8_t> plain_rsa_block(std::string_view account, std::string_view password,
                                                std::string_view character_name,
                                                const Xtea::Key& xtea_key, size_t block_size);
};
