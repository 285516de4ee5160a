#pragma once
// A loopback downloads site for tests and local play: answers GET requests for the files of a
// folder and for files given in memory, with byte ranges ("Range: bytes=N-"), over plain HTTP
// on 127.0.0.1. Driven by poll() on non-blocking sockets, without threads, or by serve() on a
// thread of its own. It can be told to misbehave, so that the launcher is tested against a
// broken site.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class DownloadServer {
public:
    enum class Fault {
        NONE,
        IGNORE_RANGE,  // answers 200 with the whole file even when a range was asked
        WRONG_RANGE,   // answers 206 from byte 0 whatever range was asked
        REFUSE_RANGE,  // answers 416 to any ranged request
        CUT,           // announces the whole length but closes after cut_bytes of the body
        OVERLONG,      // sends 1000 bytes more than the file holds
        SILENT,        // reads the request and never answers
        EMPTY,         // 200 with no body
        STATUS,        // answers `status` with no body
    };

    explicit DownloadServer(std::string root = "", int port = 0);  // root: a folder, or none
    ~DownloadServer();
    DownloadServer(const DownloadServer&) = delete;
    DownloadServer& operator=(const DownloadServer&) = delete;

    bool start(std::string* problem = nullptr);
    void stop();
    void poll();                                   // accepts, reads, answers; never blocks
    void serve(const std::atomic<bool>& running);  // polls until `running` turns false
    int port() const { return _port; }
    std::string url() const;  // "http://127.0.0.1:<port>/"

    void put(std::string name, std::string bytes);  // a file in memory, before the folder's
    void set_fault(Fault fault, int64_t cut_bytes = 0, int status = 0);
    std::vector<std::string> requests() const;  // the request lines with their Range, in order
    size_t open_connections() const { return _connections.size(); }

private:
    struct Connection {
        int fd = -1;
        std::string in;
        std::string out;  // the head (and a small body) still to send
        size_t sent = 0;
        int file = -1;  // a folder file sent from `offset` to `end`
        int64_t offset = 0;
        int64_t end = 0;
        const std::string* memory = nullptr;  // or an in-memory file
        bool answered = false;
        bool silent = false;
        bool peer_closed = false;
    };

    void read_from(Connection& c);
    void answer(Connection& c, std::string_view method, std::string_view path, int64_t range);
    bool write_to(Connection& c);

    std::string _root;
    int _port;
    int _listener = -1;
    std::vector<Connection> _connections;
    std::map<std::string, std::string, std::less<>> _memory;
    Fault _fault = Fault::NONE;
    int64_t _cut = 0;
    int _status = 0;
    mutable std::mutex _mutex;
    std::vector<std::string> _requests;
};
