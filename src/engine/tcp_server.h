#pragma once
// A non-blocking listening TCP socket for local peers (the test servers): accepts connections
// as TcpClient objects, polled like the client's own. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/tcp_client.h"

namespace engine {

class TcpServer {
public:
    TcpServer() = default;
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    bool listen(std::string_view host, int port, int backlog = 16);  // port 0: any free one
    int port() const { return _port; }              // the bound port, 0 while not listening
    std::unique_ptr<TcpClient> accept();            // a waiting connection, or nothing
    void close();
    const std::string& error() const { return _error; }

private:
    int _fd = -1;
    int _port = 0;
    std::string _error;
};

}  // namespace engine
