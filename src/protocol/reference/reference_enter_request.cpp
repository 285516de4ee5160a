/*
 * Builds the first message of a game connection in two steps. The secret fields are laid out as a
 * plain block exactly as long as the RSA key, then build starts the message with its header and
 * hands both to the finishing step shared with the login request. An account that does not parse,
 * fields that do not fit and a missing key all give an empty vector.
 */
#include "protocol/reference/reference_enter_request.h"

#include "net/output_message.h"
#include "net/rsa_public_key.h"
#include "protocol/reference/reference_login_request.h"
#include "protocol/reference/reference_protocol_data.h"

std::vector<uint8_t> ReferenceEnterRequest::plain_rsa_block(std::string_view account,
                                                            std::string_view password,
                                                            std::string_view character_name,
                                                            const Xtea::Key& xtea_key,
                                                            size_t block_size) {
    const int64_t number = ReferenceLoginRequest::parse_account(account);
    if (number < 0) return {};
    OutputMessage block = ReferenceLoginRequest::start_rsa_block(xtea_key);
    block.add_u8(GAMEMASTER_FLAG);
    block.add_u32(number);
    block.add_string(character_name);
    block.add_string(password);
    // The size is tested before the resize, which would cut a long block short instead of refusing
    // it. With a 128-byte key, 130 bytes of fields give an empty result and 90 bytes gain 38
    // zeros.
    if (block.has_error() || block.size() > block_size) return {};
    std::vector<uint8_t> bytes = block.get_bytes();
    bytes.resize(block_size, 0);
    return bytes;
}

std::vector<uint8_t> ReferenceEnterRequest::build(std::string_view account,
                                                  std::string_view password,
                                                  std::string_view character_name,
                                                  const Xtea::Key& xtea_key,
                                                  const ReferenceProtocolData& data) {
    const size_t size = data.rsa_key.get_size();
    if (size == 0) return {};
    std::vector<uint8_t> block = plain_rsa_block(account, password, character_name, xtea_key, size);
    if (block.empty()) return {};
    OutputMessage request = ReferenceLoginRequest::start_request(OPCODE_ENTER_GAME, data);
    return ReferenceLoginRequest::finish_request(request, block, data, "Reference enter request");
}
