#pragma once
// What the session asks of a login server, whatever its wire format: an account and a password
// in, the account's character list (or one failure) out. Each attempt announces exactly one
// result, on the main thread; cancel() ends an attempt with none.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/signal.h"
#include "model/character_list.h"

class LoginProtocol {
public:
    enum class Failure {
        SERVER_REFUSED,       // the server answered with an error text
        INVALID_CREDENTIALS,  // the request cannot be built from what was given
        CONNECTION_FAILED,    // the connection cannot be made
        CONNECTION_LOST,      // the peer closed, or a read or write failed
        TIMED_OUT,            // the server sent nothing for 30000 ms
        MALFORMED_REPLY,      // the reply, or a frame of it, cannot be read
    };

    virtual ~LoginProtocol() = default;

    engine::Signal<int64_t, const std::string&> motd_received;  // (number, message), before the list
    engine::Signal<const CharacterList&> character_list_received;
    engine::Signal<Failure, const std::string&> login_failed;  // text only for SERVER_REFUSED

    // Cancels an attempt under way, then logs in; a request that cannot be built fails inside.
    virtual void login(std::string_view host, int port, std::string_view account,
                       std::string_view password) = 0;
    virtual void poll() = 0;    // every frame while an attempt may be under way
    virtual void cancel() = 0;  // ends an attempt without any notification

    static const char* failure_name(Failure failure);  // lower case: "invalid_credentials"
};
