#pragma once
// The fixed numbers that the first request of each connection carries and the servers' RSA
// public key, read once per process from the packaged protocol.cfg and then only read. A loaded
// record is always usable: every number fits its wire width and the key is big enough to carry
// the credentials.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/rsa_public_key.h"

struct ReferenceProtocolData {
    static constexpr std::string_view DEFAULT_PATH = "data/reference/protocol.cfg";
    static constexpr std::string_view LOGIN_SECTION = "login";
    static constexpr std::string_view RSA_SECTION = "rsa";
    // Smaller keys are refused: they are cheap to break and leave too little room for the
    // credentials in one block.
    static constexpr size_t MIN_RSA_KEY_BYTES = 128;

    int64_t protocol_version = 0;   // u16 in the login and enter requests
    int64_t client_os = 0;          // u16 in the login and enter requests
    int64_t data_signature = 0;     // u32 in the login request
    int64_t sprite_signature = 0;   // u32 in the login request
    int64_t picture_signature = 0;  // u32 in the login request
    RsaPublicKey rsa_key;           // enciphers the RSA block of both requests

    // The record, or nothing after logging every problem found.
    static std::optional<ReferenceProtocolData> load_from(
        const std::string& path = std::string(DEFAULT_PATH));
};
