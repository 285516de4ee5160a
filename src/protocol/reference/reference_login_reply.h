#pragma once
// Reads the login server's reply: a run of items (an error text, a message of the day, a
// character list) in any order, until the payload ends. Anything it cannot read makes the reply
// malformed with a reason; a malformed reply keeps no character list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/character_list.h"

class InputMessage;

class ReferenceLoginReply {
public:
    static constexpr int OPCODE_ERROR = 10;
    static constexpr int OPCODE_MOTD = 20;
    static constexpr int OPCODE_CHARACTER_LIST = 100;
    static constexpr char MOTD_SEPARATOR = '\n';
    static constexpr int IPV4_OCTETS = 4;
    static constexpr int OCTET_BITS = 8;
    static constexpr int OCTET_MASK = 255;

    bool has_server_error = false;
    std::string server_error;
    bool has_motd = false;
    int64_t motd_number = 0;
    std::string motd_message;
    std::optional<CharacterList> characters;
    std::string malformed_reason;  // "" while well formed

    static ReferenceLoginReply parse(const std::vector<uint8_t>& payload);
    bool is_malformed() const { return !malformed_reason.empty(); }
    static std::string ipv4_text(int64_t address);  // the u32 as read, low byte first

private:
    void read_motd(const std::string& text);
    static CharacterList read_characters(InputMessage& in);
};
