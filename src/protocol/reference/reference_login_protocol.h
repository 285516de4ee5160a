#pragma once
// The reference login: one connection to the login server, one plain request, one sealed
// reply, then closed. Listeners may cancel, start a new login or destroy this object from
// inside any of its notifications; a forgotten transport is kept until the next poll, so it is
// not destroyed while it is still calling out.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/signal.h"
#include "net/transport.h"
#include "net/xtea.h"
#include "protocol/login_protocol.h"

struct ReferenceProtocolData;

class ReferenceLoginProtocol : public LoginProtocol {
public:
    explicit ReferenceLoginProtocol(const ReferenceProtocolData& data,
                                    engine::Clock& clock = engine::Clock::system());
    ~ReferenceLoginProtocol() override;

    void login(std::string_view host, int port, std::string_view account,
               std::string_view password) override;
    void poll() override;
    void cancel() override;
    bool is_busy() const { return _transport != nullptr; }

private:
    void on_connected();
    void on_message(const std::vector<uint8_t>& payload);
    void on_discarded();
    void on_closed(Transport::CloseReason reason);
    void retire_transport();  // forgets the transport without destroying it yet

    const ReferenceProtocolData& _data;
    engine::Clock& _clock;
    std::unique_ptr<Transport> _transport;
    std::vector<std::unique_ptr<Transport>> _retired;  // destroyed at the next poll
    engine::ConnectionGroup _connections;
    std::vector<uint8_t> _request;
    Xtea::Key _key;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
