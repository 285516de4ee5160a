#pragma once
// One HTTP or HTTPS request at a time, driven by poll() once a frame on the calling thread: no
// threads of its own, poll() never blocks. https checks the peer's certificate against the
// system's trust store and its host name; redirects are not followed; only http and https are
// spoken; the answer's body is never decompressed and never grows past the given cap.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class HttpClient {
public:
    enum class State { IDLE, RUNNING, DONE, FAILED };
    // Why a request failed. A finished exchange with any HTTP status is DONE, not a failure.
    enum class Error {
        NONE,
        BAD_REQUEST,  // the URL or the request cannot be used
        RESOLVE,      // the host name cannot be resolved
        CONNECT,      // no connection (refused, unreachable, or the connect timeout)
        TLS,          // handshake or certificate check failed
        TIMEOUT,      // the whole request took longer than its timeout
        SEND,         // writing the request failed
        RECEIVE,      // reading failed, or the peer closed without a complete answer
        TOO_LARGE,    // the body would pass max_body_bytes
        SINK,         // the body sink refused a chunk
        OTHER,
    };

    static constexpr int CONNECT_TIMEOUT_MSEC = 15000;
    static constexpr int TOTAL_TIMEOUT_MSEC = 60000;
    static constexpr size_t DEFAULT_MAX_BODY_BYTES = 1u << 20;
    static constexpr int HTTPS_PORT = 443;
    static constexpr int HTTP_PORT = 80;

    // The parts of an address "scheme://host[:port]/path".
    struct Address {
        bool tls = false;  // https
        std::string host;  // as written: a name, dotted IPv4, or IPv6 in brackets
        int port = 0;      // the one written, else HTTPS_PORT or HTTP_PORT
        std::string path;  // from the first "/" after the host on, query included
    };

    // The address's parts; nothing for one that cannot be used: a blank or control character,
    // a scheme other than "http" and "https" (lower case), no "/" after the host, an empty host
    // or one with a user part, a port that is not a number from 1 to 65535.
    static std::optional<Address> parse_address(std::string_view url);
    // A host name of letters, digits, ".", "-" and "_", or an IPv6 literal in brackets.
    static bool plain_host(std::string_view host);
    static bool is_loopback(std::string_view host);  // localhost, 127.0.0.0/8 or [::1]
    // Whether what is sent to the address is kept from others on the way: https, or plain http
    // that never leaves this machine.
    static bool private_to(const Address& address) {
        return address.tls || is_loopback(address.host);
    }

    struct Request {
        std::string method = "GET";                      // GET, POST, HEAD or any other verb
        std::string url;                                 // http:// or https://
        std::vector<std::string> headers;                // "Name: value" lines
        std::string body;                                // sent as it stands (POST, PUT...)
        int64_t range_first = -1;                        // >= 0 asks for bytes from here on
        int64_t range_last = -1;                         // >= range_first: the last byte asked for
        size_t max_body_bytes = DEFAULT_MAX_BODY_BYTES;  // also caps what goes to the sink
        int connect_timeout_msec = CONNECT_TIMEOUT_MSEC;
        int total_timeout_msec = TOTAL_TIMEOUT_MSEC;
        size_t read_bytes = 0;  // the most one read hands over (0: the client's own size)
        // The most body bytes one poll() hands over (0: all that came); the rest waits in the
        // client, the transfer held, until the next poll. Bounds the work of a frame.
        size_t poll_body_bytes = 0;
        // When set, each body chunk goes here instead of into body(); false aborts (SINK).
        std::function<bool(std::string_view chunk)> body_sink;
    };

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool start(Request request);  // cancels any request; false (and FAILED) when it cannot start
    void poll();                  // drives the request; never blocks
    void cancel();                // drops the request; back to IDLE

    State state() const { return _state; }
    bool busy() const { return _state == State::RUNNING; }
    int status() const { return _status; }  // the HTTP status once one arrived, else 0
    // A header of the answer (the name in any case), "" when it did not come. Known from the
    // moment the header lines arrived, before the body.
    std::string header(std::string_view name) const;
    const std::string& body() const { return _body; }    // the body received so far
    std::string take_body();                             // moves the body out
    uint64_t body_bytes() const { return _body_bytes; }  // received, sink or not
    Error error() const { return _error; }
    const std::string& error_text() const { return _error_text; }  // for logs; never a secret

private:
    struct Handles;
    static size_t on_write(char* data, size_t size, size_t count, void* self);
    static size_t on_header(char* data, size_t size, size_t count, void* self);
    void fail(Error error, std::string text);
    void finish_transfer(int code);

    std::unique_ptr<Handles> _h;
    Request _request;
    State _state = State::IDLE;
    int _status = 0;
    std::string _body;
    std::vector<std::pair<std::string, std::string>> _headers;  // names in lower case
    uint64_t _body_bytes = 0;
    Error _error = Error::NONE;
    std::string _error_text;
    bool _over_cap = false;
    bool _sink_refused = false;
    bool _paused = false;    // the body waits for the next poll
    size_t _poll_bytes = 0;  // body bytes handed over in this poll
};

}  // namespace engine
