/*
 * Runs one TCP connection at a time through idle, connecting and connected. Each poll asks the
 * socket for its status, reads what has arrived and passes it to feed, which cuts it into frames
 * for deliver to open and announce. Sending takes the reverse path through seal and the frame
 * encoder. Failures end in drop, which closes and then tells the listeners.
 */
#include "net/transport.h"

#include <cassert>

#include "engine/log.h"
#include "engine/text.h"

Transport::Transport(engine::Clock& clock) : _clock(clock) {}

// Clears the shared flag that poll and feed hold their own copy of, so that a call still on the
// stack can tell that the object is gone. No closed signal is sent.
Transport::~Transport() {
    *_alive = false;
    if (_socket) _socket->close();
}

void Transport::connect_to_host(std::string_view host, int port) {
    assert(_state == State::IDLE && "Transport is already in use");
    _socket = std::make_unique<engine::TcpClient>();
    _reader.clear();
    // A new connection starts unencrypted until enable_xtea is called again.
    _key.clear();
    _state = State::CONNECTING;
    _generation++;
    _host = std::string(host);
    _port = port;
    _last_activity_msec = _clock.now_msec();
    _connect_start_msec = _last_activity_msec;
    if (!_socket->connect(host, port)) {
        engine::Log::warning(engine::Text::format("Transport: connect to %s:%d failed (%s)", _host,
                                                  port, _socket->error()));
        // The closed signal is emitted before connect_to_host returns. Nothing may follow this
        // call, as a listener may have destroyed the transport.
        drop(CloseReason::CONNECT_FAILED);
    }
}

void Transport::enable_xtea(const Xtea::Key& key) {
    assert(key.size() == Xtea::KEY_WORDS && "XTEA key must have 4 words");
    _key = key;
}

void Transport::deliver_sealed(bool enabled) { _deliver_sealed = enabled; }

void Transport::send(const std::vector<uint8_t>& payload) {
    if (_state != State::CONNECTED) {
        engine::Log::error("Transport: send while not connected");
        return;
    }
    const std::vector<uint8_t> frame = FrameReader::encode(_key.empty() ? payload : seal(payload, _key));
    if (!_socket->write(frame.data(), frame.size())) {
        engine::Log::warning(engine::Text::format("Transport: write failed (%s)", _socket->error()));
        drop(CloseReason::CLOSED_BY_PEER);
    }
}

void Transport::poll() {
    if (_state == State::IDLE) return;
    // The copy keeps the flag readable after the transport is destroyed; the generation catches a
    // close or reconnect on a living one.
    const std::shared_ptr<bool> alive = _alive;
    const uint64_t generation = _generation;
    const engine::TcpClient::Status status = _socket->poll();
    if (status == engine::TcpClient::Status::CONNECTED) {
        if (_state == State::CONNECTING) {
            _state = State::CONNECTED;
            // Restarts the silence timer, so time spent connecting does not count as silence.
            _last_activity_msec = _clock.now_msec();
            connected.emit();
            // The flag is tested first because _generation is a member and must not be read once
            // the object is gone.
            if (!*alive || _generation != generation) return;
        }
        receive();
        if (!*alive || _generation != generation) return;
    } else if (status == engine::TcpClient::Status::CONNECTING) {
        // A connect that the peer never answers must end: an unattended run waits on it.
        if (_clock.now_msec() - _connect_start_msec > CONNECT_TIMEOUT_MSEC) {
            engine::Log::warning(engine::Text::format(
                "Transport: connect to %s:%d failed (no answer in %d ms)", _host, _port,
                CONNECT_TIMEOUT_MSEC));
            drop(CloseReason::CONNECT_FAILED);
        }
        return;
    } else {
        // The reason is picked from the state before drop resets it to idle.
        drop(_state == State::CONNECTING ? CloseReason::CONNECT_FAILED
                                         : CloseReason::CLOSED_BY_PEER);
        return;
    }
    // Only received bytes refresh the timer, so sending does not keep a silent connection open. A
    // gap of exactly 30000 ms is still allowed; 30001 ends it.
    if (_state == State::CONNECTED && _clock.now_msec() - _last_activity_msec > TIMEOUT_MSEC) {
        drop(CloseReason::TIMED_OUT);
    }
}

void Transport::receive() {
    std::vector<uint8_t> bytes;
    const engine::TcpClient::ReadResult result = _socket->read_available(bytes);
    if (result == engine::TcpClient::ReadResult::FAILED) {
        engine::Log::warning(engine::Text::format("Transport: read failed (%s)", _socket->error()));
        drop(CloseReason::CLOSED_BY_PEER);
        return;
    }
    if (result == engine::TcpClient::ReadResult::CLOSED) {
        drop(CloseReason::CLOSED_BY_PEER);
        return;
    }
    if (bytes.empty()) return;
    _last_activity_msec = _clock.now_msec();
    feed(bytes);
}

void Transport::feed(const std::vector<uint8_t>& bytes) {
    const std::shared_ptr<bool> alive = _alive;
    const uint64_t generation = _generation;
    // One read may complete several frames or none; an unfinished one waits in the reader for the
    // next call.
    _reader.append(bytes);
    while (_reader.has_frame()) {
        deliver(_reader.take_frame());
        // A listener may have closed, reconnected or destroyed us: stop delivering then.
        if (!*alive || _generation != generation) return;
    }
}

void Transport::deliver(const std::vector<uint8_t>& body) {
    if (body.empty()) {
        discard("empty frame");
        return;
    }
    if (_key.empty()) {
        message_received.emit(body);
        return;
    }
    // Applies only once a key is set; without one the body has already gone out as a plain
    // message.
    if (_deliver_sealed) {
        sealed_received.emit(body);
        return;
    }
    Opened opened = open_sealed(body, _key);
    if (!opened.error.empty()) {
        // One bad message is reported and skipped, and the connection stays open.
        discard(opened.error);
        return;
    }
    message_received.emit(opened.payload);
}

void Transport::discard(const std::string& reason) {
    engine::Log::warning(engine::Text::format("Transport: message discarded: %s", reason));
    message_discarded.emit(reason);
}

void Transport::drop(CloseReason reason) {
    // Closing first leaves the transport idle, so a listener of closed may call connect_to_host at
    // once.
    close();
    closed.emit(reason);
}

void Transport::close() {
    if (_socket) _socket->close();
    _state = State::IDLE;
    _reader.clear();
    // Makes a poll or feed further up the stack stop instead of delivering frames to a connection
    // that has ended.
    _generation++;
}

// Puts a two-byte little-endian length before the payload and pads with zeros to whole XTEA
// blocks. With 8-byte blocks, a 7-byte payload makes 9 bytes and is sealed as 16, while a 6-byte
// one fills 8 exactly.
std::vector<uint8_t> Transport::seal(const std::vector<uint8_t>& payload, const Xtea::Key& key) {
    const size_t plain = INNER_LENGTH_SIZE + payload.size();
    const size_t sealed = (plain + Xtea::BLOCK_SIZE - 1) / Xtea::BLOCK_SIZE * Xtea::BLOCK_SIZE;
    std::vector<uint8_t> body(sealed, 0);
    body[0] = uint8_t(payload.size() & 0xFF);
    body[1] = uint8_t((payload.size() >> 8) & 0xFF);
    std::copy(payload.begin(), payload.end(), body.begin() + INNER_LENGTH_SIZE);
    Xtea::encrypt_in_place(body.data(), body.size(), key);
    return body;
}

Transport::Opened Transport::open_sealed(const std::vector<uint8_t>& body, const Xtea::Key& key) {
    Opened opened;
    // XTEA works on whole blocks, so the size is checked before decrypting.
    if (body.size() % Xtea::BLOCK_SIZE != 0) {
        opened.error = engine::Text::format("encrypted body of %d bytes is not a multiple of %d",
                                            int64_t(body.size()), int64_t(Xtea::BLOCK_SIZE));
        return opened;
    }
    std::vector<uint8_t> plain = body;
    Xtea::decrypt_in_place(plain.data(), plain.size(), key);
    const size_t length = plain.size() < INNER_LENGTH_SIZE
                              ? 0
                              : size_t(plain[0]) | size_t(plain[1]) << 8;
    // An empty body passes the block check and is caught here. A 16-byte body can hold a length of
    // at most 14; for a length of 7 the last 7 bytes are padding and are dropped.
    if (plain.size() < INNER_LENGTH_SIZE || INNER_LENGTH_SIZE + length > plain.size()) {
        opened.error = engine::Text::format("decrypted length %d passes the %d-byte body",
                                            int64_t(length), int64_t(plain.size()));
        return opened;
    }
    opened.payload.assign(plain.begin() + INNER_LENGTH_SIZE,
                          plain.begin() + long(INNER_LENGTH_SIZE + length));
    return opened;
}
