/*
 * Turns each login failure into a fixed lower-case name, returned as a static string that nobody
 * frees; a value outside the enum gives an empty string.
 */
#include "protocol/login_protocol.h"

const char* LoginProtocol::failure_name(Failure failure) {
    switch (failure) {
        case Failure::SERVER_REFUSED: return "server_refused";
        case Failure::INVALID_CREDENTIALS: return "invalid_credentials";
        case Failure::CONNECTION_FAILED: return "connection_failed";
        case Failure::CONNECTION_LOST: return "connection_lost";
        case Failure::TIMED_OUT: return "timed_out";
        case Failure::MALFORMED_REPLY: return "malformed_reply";
    }
    return "";
}
