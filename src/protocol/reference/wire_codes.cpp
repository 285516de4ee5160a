/*
 * Looks codes up by scanning the header's constant tables from the front; a code without an entry
 * gives false or nullopt.
 */
#include "protocol/reference/wire_codes.h"

bool ReferenceCodes::is_opcode(int code) {
    for (uint8_t op : OPCODES) {
        if (op == code) return true;
    }
    return false;
}

std::optional<ReferenceCodes::MessageKind> ReferenceCodes::message_kind_of(int code) {
    for (const MessageCode& entry : MESSAGE_KINDS) {
        if (entry.code == code) return entry.kind;
    }
    return std::nullopt;
}
