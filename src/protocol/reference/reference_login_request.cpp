/*
 * Turns an account, a password and an XTEA key into the bytes of a login packet. build makes the
 * secret block first, at exactly the RSA key's size, and then the plain header, which
 * finish_request joins to the enciphered block. A packet that cannot be built comes back as an
 * empty vector, so callers test for that before sending. No state is kept between calls.
 */
#include "protocol/reference/reference_login_request.h"

#include "engine/log.h"
#include "engine/random.h"
#include "net/rsa_public_key.h"
#include "protocol/reference/reference_protocol_data.h"

// Accepts digits only, so a sign or a space gives -1. Ten digits at most keep value far inside
// int64_t, and the last test then cuts at 32 bits: "4294967295" passes and "4294967296" gives -1.
int64_t ReferenceLoginRequest::parse_account(std::string_view account) {
    if (account.empty() || account.size() > MAX_ACCOUNT_DIGITS) return -1;
    int64_t value = 0;
    for (char c : account) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value > OutputMessage::U32_MAX ? -1 : value;
}

OutputMessage ReferenceLoginRequest::start_rsa_block(const Xtea::Key& xtea_key) {
    OutputMessage block;
    // The leading zero keeps the block, read as a big-endian number, below a modulus of the same
    // byte length, which RSA requires.
    block.add_u8(RSA_FIRST_BYTE);
    for (uint32_t word : xtea_key) block.add_u32(word);
    return block;
}

std::vector<uint8_t> ReferenceLoginRequest::plain_rsa_block(std::string_view account,
                                                            std::string_view password,
                                                            const Xtea::Key& xtea_key,
                                                            size_t block_size) {
    const int64_t number = parse_account(account);
    if (number < 0) return {};
    OutputMessage block = start_rsa_block(xtea_key);
    block.add_u32(number);
    block.add_string(password);
    // Has to come before the subtraction below, which is unsigned and would wrap to a huge fill
    // size for a block that is too long.
    if (block.has_error() || block.size() > block_size) return {};
    std::vector<uint8_t> fill(block_size - block.size());
    if (!fill.empty()) engine::SecureRandom::fill(fill.data(), fill.size());
    block.add_bytes(fill);
    return block.get_bytes();
}

std::vector<uint8_t> ReferenceLoginRequest::build(std::string_view account,
                                                  std::string_view password,
                                                  const Xtea::Key& xtea_key,
                                                  const ReferenceProtocolData& data) {
    const size_t size = data.rsa_key.get_size();
    if (size == 0) return {};
    std::vector<uint8_t> block = plain_rsa_block(account, password, xtea_key, size);
    if (block.empty()) return {};
    OutputMessage request = start_request(OPCODE_ENTER_ACCOUNT, data);
    request.add_u32(data.data_signature);
    request.add_u32(data.sprite_signature);
    request.add_u32(data.picture_signature);
    return finish_request(request, block, data, "Reference login request");
}

OutputMessage ReferenceLoginRequest::start_request(int opcode, const ReferenceProtocolData& data) {
    OutputMessage request;
    request.add_u8(opcode);
    request.add_u16(data.client_os);
    request.add_u16(data.protocol_version);
    return request;
}

std::vector<uint8_t> ReferenceLoginRequest::finish_request(OutputMessage& request,
                                                           const std::vector<uint8_t>& block,
                                                           const ReferenceProtocolData& data,
                                                           std::string_view request_name) {
    // Header fields that did not fit their width surface here, before any enciphering is done.
    if (request.has_error()) {
        engine::Log::error(std::string(request_name) + ": " + request.get_error());
        return {};
    }
    request.add_bytes(data.rsa_key.encrypt(block));
    return request.get_bytes();
}
