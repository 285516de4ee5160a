/*
 * Runs one login attempt at a time: build the request and key, connect, send, read a single reply,
 * and report the outcome through the login signals. Control enters by login() and then through
 * transport callbacks, which poll() drives. The attempt is retired before its outcome is emitted,
 * so a listener can call login() again at once.
 */
#include "protocol/reference/reference_login_protocol.h"

#include "engine/log.h"
#include "protocol/reference/reference_login_reply.h"
#include "protocol/reference/reference_login_request.h"
#include "protocol/reference/reference_protocol_data.h"

ReferenceLoginProtocol::ReferenceLoginProtocol(const ReferenceProtocolData& data,
                                               engine::Clock& clock)
    : _data(data), _clock(clock) {}

ReferenceLoginProtocol::~ReferenceLoginProtocol() {
    *_alive = false;
    _connections.clear();
}

// Disconnecting comes before close(), so closing cannot come back in through on_closed() and
// report a failure for an attempt that was cancelled.
void ReferenceLoginProtocol::retire_transport() {
    _connections.clear();
    if (_transport) {
        _transport->close();
        _retired.push_back(std::move(_transport));
    }
    _request.clear();
    _key.clear();
}

void ReferenceLoginProtocol::login(std::string_view host, int port, std::string_view account,
                                   std::string_view password) {
    cancel();
    _key = Xtea::generate_key();
    _request = ReferenceLoginRequest::build(account, password, _key, _data);
    // An empty request means no connection is opened; the failure is emitted before login()
    // returns.
    if (_request.empty()) {
        _key.clear();
        login_failed.emit(Failure::INVALID_CREDENTIALS, "");
        return;
    }
    _transport = std::make_unique<Transport>(_clock);
    Transport& transport = *_transport;
    _connections.add(transport.connected.connect([this] { on_connected(); }));
    _connections.add(transport.message_received.connect(
        [this](const std::vector<uint8_t>& payload) { on_message(payload); }));
    _connections.add(
        transport.message_discarded.connect([this](const std::string&) { on_discarded(); }));
    _connections.add(
        transport.closed.connect([this](Transport::CloseReason reason) { on_closed(reason); }));
    transport.connect_to_host(host, port);
}

void ReferenceLoginProtocol::poll() {
    // Cleared before polling, so a transport retired during the poll below stays alive until the
    // next call.
    _retired.clear();
    if (_transport) _transport->poll();
}

void ReferenceLoginProtocol::cancel() { retire_transport(); }

void ReferenceLoginProtocol::on_connected() {
    Transport* transport = _transport.get();
    // Copied because a failed send can run on_closed() synchronously, which clears the member key.
    const Xtea::Key key = _key;
    transport->send(_request);
    // A write error has already ended the attempt through `closed`.
    if (_transport.get() != transport) return;
    _request.clear();
    // Turned on only after the send, since the request goes out plain and just the reply is
    // sealed.
    transport->enable_xtea(key);
}

void ReferenceLoginProtocol::on_message(const std::vector<uint8_t>& payload) {
    const std::vector<uint8_t> bytes = payload;  // only the first reply frame is ever read
    cancel();
    const ReferenceLoginReply reply = ReferenceLoginReply::parse(bytes);
    if (reply.is_malformed()) {
        engine::Log::warning("Reference login: reply discarded: " + reply.malformed_reason);
        login_failed.emit(Failure::MALFORMED_REPLY, "");
        return;
    }
    // A server error wins over a message of the day or character list in the same reply.
    if (reply.has_server_error) {
        login_failed.emit(Failure::SERVER_REFUSED, reply.server_error);
        return;
    }
    const std::shared_ptr<bool> alive = _alive;
    if (reply.has_motd) {
        motd_received.emit(reply.motd_number, reply.motd_message);
        if (!*alive) return;  // a listener dropped us
    }
    // parse() marks a reply with neither an error nor a list as malformed, so the list is present
    // here.
    character_list_received.emit(*reply.characters);
}

void ReferenceLoginProtocol::on_discarded() {
    cancel();
    login_failed.emit(Failure::MALFORMED_REPLY, "");
}

void ReferenceLoginProtocol::on_closed(Transport::CloseReason reason) {
    retire_transport();
    Failure failure = Failure::CONNECTION_LOST;
    if (reason == Transport::CloseReason::CONNECT_FAILED) failure = Failure::CONNECTION_FAILED;
    if (reason == Transport::CloseReason::TIMED_OUT) failure = Failure::TIMED_OUT;
    login_failed.emit(failure, "");
}
