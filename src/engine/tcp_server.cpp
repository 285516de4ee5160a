/*
 * Owns one listening IPv4 socket and passes each accepted descriptor to TcpClient::adopt(), whose
 * client then owns it. listen() first closes any earlier socket, and when it fails it leaves the
 * server closed with the reason in _error.
 */
#include "engine/tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine {

TcpServer::~TcpServer() { close(); }

bool TcpServer::listen(std::string_view host, int port, int backlog) {
    close();
    _error.clear();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    const std::string host_text(host);
    if (port < 0 || port > 65535 || inet_pton(AF_INET, host_text.c_str(), &address.sin_addr) != 1) {
        _error = "not a numeric IPv4 address and port";
        return false;
    }
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (_fd < 0) {
        _error = std::strerror(errno);
        return false;
    }
    const int one = 1;
    // Lets the port be bound again while connections of an earlier run linger in TIME_WAIT.
    setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_fd, backlog) != 0) {
        _error = std::strerror(errno);
        close();
        return false;
    }
    // For port 0 the kernel picks the number at bind(), so the real one is read back.
    socklen_t len = sizeof address;
    getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &len);
    _port = ntohs(address.sin_port);
    return true;
}

std::unique_ptr<TcpClient> TcpServer::accept() {
    if (_fd < 0) return nullptr;
    const int fd = accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // Null stands for an empty queue and for a failed accept alike; _error is not touched.
    if (fd < 0) return nullptr;
    return TcpClient::adopt(fd);
}

void TcpServer::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _port = 0;
}

}  // namespace engine
