#pragma once
// A non-blocking TCP client socket, polled once a frame on the main thread; never a thread per
// connection. connect() starts the attempt and returns at once for a numeric IPv4/IPv6 host; a
// host name is resolved once, inside connect(), with the system resolver, which blocks for as
// long as the lookup takes (so numeric hosts are preferred wherever latency matters). Bytes the
// socket cannot take at once are queued and sent by later polls. Received bytes are all handed
// over before the peer's close is reported, so a last reply followed by a close is never lost.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TcpClient {
public:
    enum class Status { IDLE, CONNECTING, CONNECTED, FAILED, CLOSED };
    enum class ReadResult { OK, CLOSED, FAILED };  // OK also when nothing was waiting

    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool connect(std::string_view host, int port);  // false when refused at once; see error()
    Status poll();                    // settles a pending connect and flushes queued bytes
    Status status() const { return _status; }
    ReadResult read_available(std::vector<uint8_t>& out);  // appends every byte waiting
    bool write(const uint8_t* data, size_t size);  // false on a write error; see error()
    void close();                                  // idempotent; status IDLE
    const std::string& error() const { return _error; }  // the system's text of the last failure
    size_t queued_bytes() const { return _outbox.size(); }

private:
    friend class TcpServer;
    static std::unique_ptr<TcpClient> adopt(int descriptor);  // an accepted connection
    bool flush();
    void fail(int err);

    int _fd = -1;
    Status _status = Status::IDLE;
    bool _peer_closed = false;
    std::vector<uint8_t> _outbox;
    std::string _error;
};

}  // namespace engine
