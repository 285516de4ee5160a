#include "download_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/text.h"

using engine::Text;

namespace {

constexpr size_t MAX_REQUEST_BYTES = 16 * 1024;
constexpr size_t SEND_SLICE = 1u << 20;

// sendfile(2) to the socket, without the SIGPIPE a peer that closed would raise (sendfile takes
// no MSG_NOSIGNAL): the signal is held back on this thread and dropped.
ssize_t send_file(int socket, int file, off_t* at, size_t bytes) {
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    const ssize_t sent = sendfile(socket, file, at, bytes);
    const int error = errno;
    if (sent < 0 && error == EPIPE) {
        const timespec now{};
        while (sigtimedwait(&pipe_signal, nullptr, &now) > 0) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return sent;
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        default:
            return "Status";
    }
}

// The N of "bytes=N-", or -1.
int64_t range_of(std::string_view value) {
    if (value.substr(0, 6) != "bytes=") return -1;
    value.remove_prefix(6);
    if (value.empty() || value.back() != '-') return -1;
    value.remove_suffix(1);
    if (value.empty() || value.size() > 18) return -1;
    int64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool safe_name(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." &&
           name != ".." && name.find('%') == std::string_view::npos;
}

}  // namespace

DownloadServer::DownloadServer(std::string root, int port) : _root(std::move(root)), _port(port) {
}

DownloadServer::~DownloadServer() {
    stop();
}

bool DownloadServer::start(std::string* problem) {
    auto fail = [&](const char* what) {
        if (problem) *problem = std::string("cannot ") + what + " (" + std::strerror(errno) + ")";
        if (_listener >= 0) close(_listener);
        _listener = -1;
        return false;
    };
    _listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_listener < 0) return fail("open a socket");
    int yes = 1;
    setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(_port));
    if (bind(_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail("bind");
    if (listen(_listener, 16) != 0) return fail("listen");
    socklen_t len = sizeof a;
    if (getsockname(_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) return fail("bind");
    _port = ntohs(a.sin_port);
    return true;
}

void DownloadServer::stop() {
    for (Connection& c : _connections) {
        close(c.fd);
        if (c.file >= 0) close(c.file);
    }
    _connections.clear();
    if (_listener >= 0) close(_listener);
    _listener = -1;
}

std::string DownloadServer::url() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/";
}

void DownloadServer::put(std::string name, std::string bytes) {
    _memory[std::move(name)] = std::move(bytes);
}

void DownloadServer::set_fault(Fault fault, int64_t cut_bytes, int status) {
    _fault = fault;
    _cut = cut_bytes;
    _status = status;
}

std::vector<std::string> DownloadServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void DownloadServer::serve(const std::atomic<bool>& running) {
    std::vector<pollfd> waits;
    while (running.load()) {
        poll();
        // Sleeps until a connection can be read or written or a new one knocks, at most a
        // millisecond so that the end of `running` is seen soon.
        waits.clear();
        if (_listener >= 0) waits.push_back({_listener, POLLIN, 0});
        for (const Connection& c : _connections) {
            short events = c.peer_closed ? 0 : POLLIN;
            if (c.answered && !c.silent) events |= POLLOUT;
            waits.push_back({c.fd, events, 0});
        }
        ::poll(waits.data(), nfds_t(waits.size()), 1);
    }
}

void DownloadServer::poll() {
    if (_listener < 0) return;
    for (;;) {
        int fd = accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        _connections.push_back(Connection{fd});
    }
    for (size_t i = 0; i < _connections.size();) {
        Connection& c = _connections[i];
        read_from(c);
        if ((c.peer_closed && (!c.answered || c.silent)) || !write_to(c)) {
            close(c.fd);
            if (c.file >= 0) close(c.file);
            _connections.erase(_connections.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void DownloadServer::read_from(Connection& c) {
    char buf[4096];
    for (;;) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            if (!c.answered && c.in.size() < MAX_REQUEST_BYTES) c.in.append(buf, size_t(n));
            continue;
        }
        if (n == 0) c.peer_closed = true;
        break;
    }
    if (c.answered) return;
    size_t head_end = c.in.find("\r\n\r\n");
    if (head_end == std::string::npos) {
        if (c.in.size() >= MAX_REQUEST_BYTES) {
            c.answered = true;
            c.out = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        return;
    }
    std::string_view head(c.in.data(), head_end);
    size_t line_end = head.find("\r\n");
    std::string_view first = head.substr(0, line_end);
    size_t sp1 = first.find(' ');
    size_t sp2 = first.find(' ', sp1 == std::string_view::npos ? sp1 : sp1 + 1);
    std::string_view method, path;
    if (sp1 != std::string_view::npos && sp2 != std::string_view::npos) {
        method = first.substr(0, sp1);
        path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    int64_t range = -1;
    std::string range_text;
    while (line_end != std::string_view::npos) {
        size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        std::string_view line = head.substr(
            start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (Text::lower(line.substr(0, colon)) == "range") {
            range_text = Text::trim(line.substr(colon + 1));
            range = range_of(range_text);
        }
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(std::string(first) + (range_text.empty() ? "" : " " + range_text));
    }
    answer(c, method, path, range);
}

void DownloadServer::answer(Connection& c, std::string_view method, std::string_view path,
                            int64_t range) {
    c.answered = true;
    auto plain = [&](int status) {
        c.out = Text::format("HTTP/1.1 %d %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                             status, reason(status));
    };
    if (_fault == Fault::SILENT) {
        c.silent = true;
        return;
    }
    if (_fault == Fault::STATUS) return plain(_status);
    if (method != "GET" || path.empty() || path[0] != '/') return plain(400);
    // The path's one part, percent-decoded.
    std::string name;
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            name += char(std::stoi(std::string(path.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            name += path[i];
        }
    }
    if (!safe_name(name)) return plain(404);
    int64_t size = -1;
    auto memory = _memory.find(name);
    if (memory != _memory.end()) {
        c.memory = &memory->second;
        size = int64_t(memory->second.size());
    } else if (!_root.empty()) {
        c.file = open((_root + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (c.file >= 0 && fstat(c.file, &st) == 0 && S_ISREG(st.st_mode)) size = st.st_size;
    }
    if (size < 0) return plain(404);
    if (_fault == Fault::EMPTY) return plain(200);
    if (range >= 0 && _fault == Fault::REFUSE_RANGE) return plain(416);
    if (range > size) return plain(416);
    int64_t first = range >= 0 && _fault != Fault::IGNORE_RANGE ? range : 0;
    if (_fault == Fault::WRONG_RANGE && range >= 0) first = 0;
    const bool partial = range >= 0 && _fault != Fault::IGNORE_RANGE;
    int64_t length = size - first;
    c.out =
        Text::format("HTTP/1.1 %d %s\r\nContent-Length: %d\r\n", partial ? 206 : 200,
                     reason(partial ? 206 : 200), length + (_fault == Fault::OVERLONG ? 1000 : 0));
    if (partial) c.out += Text::format("Content-Range: bytes %d-%d/%d\r\n", first, size - 1, size);
    c.out += "Connection: close\r\n\r\n";
    c.offset = first;
    c.end = size;
    if (_fault == Fault::CUT) c.end = std::min(size, first + _cut);
}

bool DownloadServer::write_to(Connection& c) {
    if (!c.answered || c.silent) return true;
    for (;;) {
        if (c.sent == c.out.size()) {
            // The head is out: the body follows a slice at a time, a folder's file straight
            // from the file to the socket.
            c.out.clear();
            c.sent = 0;
            if (c.offset < c.end && c.file >= 0) {
                const size_t n = size_t(std::min<int64_t>(SEND_SLICE, c.end - c.offset));
                off_t at = off_t(c.offset);
                const ssize_t sent = send_file(c.fd, c.file, &at, n);
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
                if (sent <= 0) return false;  // a file shorter than it was
                c.offset += int64_t(sent);
                continue;
            }
            if (c.offset < c.end && c.memory) {
                const size_t n = size_t(std::min<int64_t>(SEND_SLICE, c.end - c.offset));
                c.out.assign(*c.memory, size_t(c.offset), n);
                c.offset += int64_t(c.out.size());
            } else if (_fault == Fault::OVERLONG && c.end > 0) {
                c.out.assign(1000, 'x');
                c.end = 0;
            } else {
                return false;  // all written: close
            }
        }
        ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}
