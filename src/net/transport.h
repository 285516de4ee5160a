#pragma once
// The client's one kind of server connection: a non-blocking TCP socket polled once a frame on
// the main thread, cut into frames, sealed and opened with XTEA once a key is set, watched for
// silence and for a connect that never completes. Listeners may close, reconnect or destroy the
// transport from inside any notification: every emit is followed by a check that the transport
// still lives and still serves the same connection, and nothing of it is touched otherwise.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/signal.h"
#include "engine/tcp_client.h"
#include "net/frame_reader.h"
#include "net/xtea.h"

class Transport {
public:
    enum class CloseReason { CONNECT_FAILED, CLOSED_BY_PEER, TIMED_OUT };

    static constexpr int64_t TIMEOUT_MSEC = 30000;          // silence once connected
    static constexpr int64_t CONNECT_TIMEOUT_MSEC = 15000;  // a connect that never completes
    static constexpr size_t INNER_LENGTH_SIZE = 2;

    struct Opened {
        std::vector<uint8_t> payload;  // empty on failure
        std::string error;             // empty on success
    };

    explicit Transport(engine::Clock& clock = engine::Clock::system());
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    engine::Signal<> connected;
    engine::Signal<const std::vector<uint8_t>&> message_received;  // plain or opened payload
    engine::Signal<const std::vector<uint8_t>&> sealed_received;   // unopened, when asked for
    engine::Signal<const std::string&> message_discarded;          // reason
    engine::Signal<CloseReason> closed;  // ended by itself; never after close()

    void connect_to_host(std::string_view host, int port);  // only while idle
    void enable_xtea(const Xtea::Key& key);                  // four words
    void deliver_sealed(bool enabled);
    void send(const std::vector<uint8_t>& payload);  // one payload as one frame
    void poll();                                      // once a frame
    void feed(const std::vector<uint8_t>& bytes);     // delivers every complete frame
    void close();                                     // quiet; keeps the key
    bool is_idle() const { return _state == State::IDLE; }
    bool is_connected() const { return _state == State::CONNECTED; }

    static std::vector<uint8_t> seal(const std::vector<uint8_t>& payload, const Xtea::Key& key);
    static Opened open_sealed(const std::vector<uint8_t>& body, const Xtea::Key& key);

private:
    enum class State { IDLE, CONNECTING, CONNECTED };

    void drop(CloseReason reason);
    void receive();
    void deliver(const std::vector<uint8_t>& body);
    void discard(const std::string& reason);

    engine::Clock& _clock;
    std::unique_ptr<engine::TcpClient> _socket;
    FrameReader _reader;
    Xtea::Key _key;
    State _state = State::IDLE;
    int64_t _last_activity_msec = 0;
    int64_t _connect_start_msec = 0;
    bool _deliver_sealed = false;
    std::string _host;
    int _port = 0;
    uint64_t _generation = 0;                             // changes at every connect and close
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // false once destroyed
};
