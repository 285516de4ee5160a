#pragma once
// Builds the login request: a plain header and one RSA block carrying the connection's XTEA
// key, the account number and the password, filled with secure random bytes. The account
// parsing, the start of the block and the frame of the request also serve the enter request.
// Neither the block nor the password is ever logged.

#include <cstdint>
#include <string_view>
#include <vector>

#include "net/output_message.h"
#include "net/xtea.h"

struct ReferenceProtocolData;

class ReferenceLoginRequest {
public:
    static constexpr int OPCODE_ENTER_ACCOUNT = 1;
    static constexpr int RSA_FIRST_BYTE = 0;
    static constexpr size_t MAX_ACCOUNT_DIGITS = 10;  // the decimal length of U32_MAX

    // The request payload, or empty when it cannot be built.
    static std::vector<uint8_t> build(std::string_view account, std::string_view password,
                                      const Xtea::Key& xtea_key, const ReferenceProtocolData& data);
    // The block before enciphering, exactly block_size bytes, or empty.
    static std::vector<uint8_t> plain_rsa_block(std::string_view account, std::string_view password,
                                                const Xtea::Key& xtea_key, size_t block_size);
    static OutputMessage start_rsa_block(const Xtea::Key& xtea_key);  // first byte 0, key words
    // The plain header both first packets open with: the opcode, the client's system and version.
    static OutputMessage start_request(int opcode, const ReferenceProtocolData& data);
    // The request's bytes with the enciphered block after its header; empty, logged under
    // `request_name`, when the header could not be written.
    static std::vector<uint8_t> finish_request(OutputMessage& request,
                                               const std::vector<uint8_t>& block,
                                               const ReferenceProtocolData& data,
                                               std::string_view request_name);
    static int64_t parse_account(std::string_view account);  // -1 when not a number
};
