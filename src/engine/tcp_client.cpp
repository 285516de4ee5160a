/*
 * Drives one TCP socket through its states without ever waiting on the socket itself. connect()
 * leaves the status at CONNECTING or CONNECTED, poll() settles a pending attempt, and write()
 * appends to _outbox, which flush() drains as far as the kernel takes it; the rest goes out at a
 * later poll() or write(). An error on an open connection sets FAILED but keeps the descriptor
 * until close(), a new connect() or the destructor.
 */
#include "engine/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine {

namespace {

constexpr size_t READ_CHUNK = 65536;

// F_SETFL replaces the whole flag set, so the present flags are read first and O_NONBLOCK is added
// to them.
bool set_non_blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

TcpClient::~TcpClient() { close(); }

// The new client owns the descriptor from here on and closes it. It starts as CONNECTED, so poll()
// has no attempt to settle.
std::unique_ptr<TcpClient> TcpClient::adopt(int descriptor) {
    auto client = std::make_unique<TcpClient>();
    client->_fd = descriptor;
    client->_status = Status::CONNECTED;
    set_non_blocking(descriptor);
    const int one = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return client;
}

void TcpClient::fail(int err) {
    _error = std::strerror(err);
    _status = Status::FAILED;
}

bool TcpClient::connect(std::string_view host, int port) {
    // Drops any earlier connection with its queued bytes. close() leaves _error alone, hence the
    // separate clear.
    close();
    _error.clear();
    if (port < 0 || port > 65535) {
        _error = "port out of range";
        _status = Status::FAILED;
        return false;
    }
    const std::string host_text(host);
    const std::string port_text = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host_text.c_str(), port_text.c_str(), &hints, &found);
    if (rc != 0) {
        // Not a numeric address: one blocking lookup of the name.
        hints.ai_flags = AI_NUMERICSERV;
        rc = getaddrinfo(host_text.c_str(), port_text.c_str(), &hints, &found);
    }
    // getaddrinfo() returns its own codes, spelled by gai_strerror(); only EAI_SYSTEM means that
    // the reason is in errno.
    if (rc != 0 || found == nullptr) {
        _error = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        _status = Status::FAILED;
        return false;
    }
    const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0) {
        fail(errno);
        freeaddrinfo(found);
        return false;
    }
    _fd = fd;
    set_non_blocking(fd);
    const int one = 1;
    // Turns off Nagle's algorithm, so a small write need not wait for the acknowledgement of an
    // earlier one.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
    // Saved at once, because freeaddrinfo() may change errno.
    const int err = errno;
    freeaddrinfo(found);
    if (rc == 0) {
        _status = Status::CONNECTED;
        return true;
    }
    // In both cases the attempt goes on in the kernel, and poll() learns how it ended.
    if (err == EINPROGRESS || err == EINTR) {
        _status = Status::CONNECTING;
        return true;
    }
    ::close(_fd);
    _fd = -1;
    fail(err);
    return false;
}

TcpClient::Status TcpClient::poll() {
    // Comes before the flush below, so bytes still queued are not sent once the peer's close has
    // been read.
    if (_status == Status::CONNECTED && _peer_closed) _status = Status::CLOSED;
    if (_status == Status::CONNECTING) {
        pollfd p{_fd, POLLOUT, 0};
        const int rc = ::poll(&p, 1, 0);
        if (rc < 0) {
            if (errno != EINTR) fail(errno);
            return _status;
        }
        if (rc == 0) return _status;
        int err = 0;
        socklen_t len = sizeof err;
        // Being writable only says that the attempt is over. SO_ERROR says how: 0 for success,
        // otherwise a code such as ECONNREFUSED.
        if (getsockopt(_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err != 0) {
            fail(err);
            return _status;
        }
        _status = Status::CONNECTED;
    }
    if (_status == Status::CONNECTED && !_outbox.empty()) flush();
    return _status;
}

TcpClient::ReadResult TcpClient::read_available(std::vector<uint8_t>& out) {
    if (_status == Status::CLOSED) return ReadResult::CLOSED;
    if (_status != Status::CONNECTED) return ReadResult::FAILED;
    if (_peer_closed) {
        _status = Status::CLOSED;
        return ReadResult::CLOSED;
    }
    for (;;) {
        const size_t old = out.size();
        // Receives straight into the tail of `out`, then cuts it to what came: with 10 bytes held
        // and 300 received, the size goes 10, 65546, 310. The loop ends when the socket has no
        // more to give.
        out.resize(old + READ_CHUNK);
        const ssize_t n = recv(_fd, out.data() + old, READ_CHUNK, 0);
        if (n > 0) {
            out.resize(old + size_t(n));
            continue;
        }
        out.resize(old);
        if (n == 0) {
            // The peer closed: hand over what came first, report the close at the next read.
            _peer_closed = true;
            return ReadResult::OK;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadResult::OK;
        fail(errno);
        return ReadResult::FAILED;
    }
}

// A full socket buffer is no error: with 1000 bytes queued and 600 taken, 400 stay in _outbox and
// the result is true.
bool TcpClient::flush() {
    size_t sent = 0;
    while (sent < _outbox.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; the SIGPIPE sent otherwise
        // ends the process by default.
        const ssize_t n = send(_fd, _outbox.data() + sent, _outbox.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        _outbox.erase(_outbox.begin(), _outbox.begin() + long(sent));
        fail(n < 0 ? errno : EPIPE);
        return false;
    }
    _outbox.erase(_outbox.begin(), _outbox.begin() + long(sent));
    return true;
}

bool TcpClient::write(const uint8_t* data, size_t size) {
    if (_status != Status::CONNECTED && _status != Status::CONNECTING) {
        if (_error.empty()) _error = std::strerror(ENOTCONN);
        return false;
    }
    // New bytes go behind those still queued, which keeps the stream in order. True means
    // accepted, not delivered.
    _outbox.insert(_outbox.end(), data, data + size);
    if (_status == Status::CONNECTING) return true;  // goes out once connected
    return flush();
}

// Unsent bytes are discarded, while _error stays readable after the close.
void TcpClient::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _status = Status::IDLE;
    _peer_closed = false;
    _outbox.clear();
}

}  // namespace engine
