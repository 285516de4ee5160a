/*
 * Turns the payload of a login reply into an error text, a message of the day and a character
 * list. parse() loops over opcode-tagged sections in whatever order they come, and the reader's
 * error state is checked once more at the end. A malformed reply never carries a character list.
 */
#include "protocol/reference/reference_login_reply.h"

#include "engine/text.h"
#include "net/input_message.h"

namespace {

// "An optional sign, then digits" that fit a 64-bit number; false for anything else.
bool parse_whole_number(const std::string& text, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Refuses empty text and a lone sign.
    if (i == text.size()) return false;
    int64_t value = 0;
    for (; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9') return false;
        // Leaves room for any next digit: the largest value let through, 922337203685477579, grows
        // to at most 9223372036854775799, still below INT64_MAX.
        if (value > (INT64_MAX - 9) / 10) return false;  // too long to be a number we keep
        value = value * 10 + (text[i] - '0');
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace

std::string ReferenceLoginReply::ipv4_text(int64_t address) {
    std::string text;
    for (int i = 0; i < IPV4_OCTETS; i++) {
        if (i > 0) text += '.';
        text += std::to_string((address >> (OCTET_BITS * i)) & OCTET_MASK);
    }
    return text;
}

void ReferenceLoginReply::read_motd(const std::string& text) {
    // Only the first separator splits, so "12\nHi\nall" gives number 12 and a message that keeps
    // its second line.
    const size_t separator = text.find(MOTD_SEPARATOR);
    int64_t number = 0;
    if (separator == std::string::npos || !parse_whole_number(text.substr(0, separator), number)) {
        malformed_reason = "MOTD is not <number>\\n<message>";
        return;
    }
    has_motd = true;
    motd_number = number;
    motd_message = text.substr(separator + 1);
}

CharacterList ReferenceLoginReply::read_characters(InputMessage& in) {
    CharacterList list;
    const int64_t count = in.get_u8();
    for (int64_t i = 0; i < count && !in.has_error(); i++) {
        std::string name = in.get_string();
        std::string world = in.get_string();
        const int64_t address = in.get_u32();
        const int64_t port = in.get_u16();
        // Drops a half-read entry; parse() then discards the whole list because the reader has
        // failed.
        if (in.has_error()) break;
        list.characters.emplace_back(std::move(name), std::move(world), ipv4_text(address),
                                     int(port));
    }
    list.premium_days = int(in.get_u16());
    return list;
}

ReferenceLoginReply ReferenceLoginReply::parse(const std::vector<uint8_t>& payload) {
    ReferenceLoginReply reply;
    InputMessage in(payload);
    while (!in.eof() && !reply.is_malformed() && !in.has_error()) {
        const int64_t opcode = in.get_u8();
        if (opcode == OPCODE_ERROR) {
            reply.server_error = in.get_string();
            reply.has_server_error = true;
        } else if (opcode == OPCODE_MOTD) {
            const std::string text = in.get_string();
            if (!in.has_error()) reply.read_motd(text);
        } else if (opcode == OPCODE_CHARACTER_LIST) {
            reply.characters = read_characters(in);
        } else {
            // The length of an unknown section cannot be known, so parsing stops here.
            reply.malformed_reason = engine::Text::format("unknown opcode 0x%02X", opcode);
        }
    }
    if (in.has_error()) {
        // A reader error replaces the reason found earlier.
        reply.malformed_reason = in.get_error();
    } else if (!reply.is_malformed() && !reply.has_server_error && !reply.characters) {
        // An empty payload ends here too, as the loop never runs.
        reply.malformed_reason = "reply has neither an error nor a character list";
    }
    if (reply.is_malformed()) reply.characters.reset();
    return reply;
}
