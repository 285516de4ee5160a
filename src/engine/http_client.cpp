/*
 * Runs a single HTTP transfer on curl's multi interface without blocking. start() checks the
 * request, sets up a Handles and moves it into _h; each poll() lets curl do the work that is
 * ready, and curl then calls on_header and on_write, which fill _status, _headers and _body or
 * feed the sink. When a callback aborts the transfer it leaves a flag, and finish_transfer() turns
 * curl's result and the flags into DONE or an Error. Each end of a transfer destroys _h, while the
 * answer gathered so far stays readable until cancel() or the next start(). The address helpers
 * are static and touch no transfer.
 */
#include "engine/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "engine/text.h"

namespace engine {

namespace {

// Clients may be built on several threads: call_once lets one of them do the global setup and
// makes the others wait until it is finished.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The verb goes into the request line as it stands, so blanks, line breaks and lower case are
// refused here, as is anything longer than 16 letters.
bool valid_method(std::string_view m) {
    if (m.empty() || m.size() > 16) return false;
    return std::all_of(m.begin(), m.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// False for empty text, so callers may hand a true result to std::stoi once they have also bounded
// the length.
bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
}

// A NUL counts too: curl gets these texts as C strings and would stop reading at it, dropping the
// rest without an error.
bool has_line_break(std::string_view s) {
    return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos ||
           s.find('\0') != std::string_view::npos;
}

// `connected` splits codes that curl uses for two situations. A timeout before the connection
// stood is CONNECT, the same code after it is TIMEOUT. Codes without a case end up as OTHER.
HttpClient::Error error_of(CURLcode code, bool connected) {
    switch (code) {
        case CURLE_OK:
            return HttpClient::Error::NONE;
        case CURLE_URL_MALFORMAT:
            return HttpClient::Error::BAD_REQUEST;
        case CURLE_UNSUPPORTED_PROTOCOL:  // a scheme we do not speak, or a peer that is not HTTP
            return connected ? HttpClient::Error::RECEIVE : HttpClient::Error::BAD_REQUEST;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpClient::Error::RESOLVE;
        case CURLE_COULDNT_CONNECT:
            return HttpClient::Error::CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return connected ? HttpClient::Error::TIMEOUT : HttpClient::Error::CONNECT;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return HttpClient::Error::TLS;
        case CURLE_SEND_ERROR:
            return HttpClient::Error::SEND;
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpClient::Error::RECEIVE;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpClient::Error::TOO_LARGE;
        default:
            return HttpClient::Error::OTHER;
    }
}

}  // namespace

// Decides by the text alone and resolves nothing, so another name that happens to point to this
// machine is not loopback. The IPv6 form is matched only as "[::1]", brackets included.
bool HttpClient::is_loopback(std::string_view host) {
    if (Text::lower(host) == "localhost" || host == "[::1]") return true;
    // Dotted IPv4 with the first part 127.
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t dot = host.find('.', i);
        // substr takes npos as "to the end", which covers the last part, where no dot follows.
        std::string_view part = host.substr(i, dot == std::string_view::npos ? dot : dot - i);
        // At most three digits keeps std::stoi in range. An empty part fails as well, so
        // "127..0.1" and "127.0.0.1." are refused.
        if (part.size() > 3 || !all_digits(part) || std::stoi(std::string(part)) > 255)
            return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        i = dot + 1;
    }
    // Exactly four parts: the short form "127.1" ends with parts == 2 and is not accepted.
    return parts == 4;
}

// Checks the characters only, not whether the name or the IPv6 literal is well formed. Empty text,
// "[" and "[]" are all refused.
bool HttpClient::plain_host(std::string_view host) {
    if (!host.empty() && host[0] == '[') {
        std::string_view inside = host.substr(1, host.size() - 1);
        if (inside.empty() || inside.back() != ']') return false;
        inside.remove_suffix(1);
        return !inside.empty() && std::all_of(inside.begin(), inside.end(), [](char c) {
            return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':';
        });
    }
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '.' ||
               c == '-' || c == '_';
    });
}

std::optional<HttpClient::Address> HttpClient::parse_address(std::string_view url) {
    // The cast to unsigned matters where char is signed: bytes from 0x80 up would be negative
    // there and be taken for control characters.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return std::nullopt;
    size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    std::string_view scheme = url.substr(0, scheme_end);
    Address a;
    if (scheme == "https") {
        a.tls = true;
        a.port = HTTPS_PORT;
    } else if (scheme == "http") {
        a.port = HTTP_PORT;
    } else {
        return std::nullopt;
    }
    std::string_view rest = url.substr(scheme_end + 3);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view authority = rest.substr(0, slash);
    a.path = std::string(rest.substr(slash));
    // An IPv6 literal keeps its brackets; the port follows the closing one.
    size_t colon =
        authority.find(':', authority.empty() || authority[0] != '[' ? 0 : authority.find(']'));
    // For "[::1]:8080" the search for the colon starts at the "]", so the colons inside the
    // brackets are skipped: host "[::1]", port 8080. Without a colon the whole authority is the
    // host and the scheme's port stays.
    std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        // Five digits at most keeps std::stoi from overflowing; the range check after it then
        // refuses values such as 70000 and 0.
        if (!all_digits(port) || port.size() > 5) return std::nullopt;
        a.port = std::stoi(std::string(port));
        if (a.port < 1 || a.port > 65535) return std::nullopt;
    }
    // Catches "user@host". With a password, as in "user:pw@host", the text after the first colon
    // has already failed as a port.
    if (host.empty() || host.find('@') != std::string_view::npos) return std::nullopt;
    a.host = std::string(host);
    return a;
}

// Owns the curl objects of one transfer. curl keeps pointers to error_buffer and to the header
// list, so both must live as long as the easy handle. The struct sits on the heap, so moving the
// unique_ptr into _h leaves those pointers valid.
struct HttpClient::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};

    ~Handles() {
        // The order counts: the easy handle leaves the multi handle before either is cleaned up,
        // and the header list is freed last, when no handle refers to it any more. Null members
        // are skipped, so a half-built Handles can be destroyed too.
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        if (headers) curl_slist_free_all(headers);
    }
};

HttpClient::HttpClient() {
    init_curl_once();
}

HttpClient::~HttpClient() = default;

// Dropping the handles comes first and ends the transfer, so no callback can write into the fields
// cleared after it. _request stays until the next start() replaces it.
void HttpClient::cancel() {
    _h.reset();
    _state = State::IDLE;
    _status = 0;
    _body.clear();
    _headers.clear();
    _body_bytes = 0;
    _error = Error::NONE;
    _error_text.clear();
    _over_cap = false;
    _sink_refused = false;
    _paused = false;
    _poll_bytes = 0;
}

// Leaves _body empty and usable, so it may be called while the transfer still runs to take the
// body piece by piece. _body_bytes is not reset, so the cap still counts the pieces already taken.
std::string HttpClient::take_body() {
    return std::exchange(_body, std::string());
}

// Destroys the handles, so text that lives in them, such as error_buffer, must be copied before
// the call. Status, headers and the partial body are kept.
void HttpClient::fail(Error error, std::string text) {
    _h.reset();
    _state = State::FAILED;
    _error = error;
    _error_text = std::move(text);
}

bool HttpClient::start(Request request) {
    // The old transfer has to end before _request is replaced, because its callbacks read the cap
    // and the sink from there.
    cancel();
    _request = std::move(request);
    const Request& r = _request;
    if (!valid_method(r.method)) {
        fail(Error::BAD_REQUEST, "the method is not a word of capitals");
        return false;
    }
    if (has_line_break(r.url) ||
        std::any_of(r.headers.begin(), r.headers.end(),
                    [](const std::string& h) { return has_line_break(h); })) {
        fail(Error::BAD_REQUEST, "the address or a header holds a line break");
        return false;
    }
    // Held locally until the transfer is really under way: each early return below frees
    // everything and leaves _h empty.
    auto h = std::make_unique<Handles>();
    h->multi = curl_multi_init();
    h->easy = curl_easy_init();
    if (!h->multi || !h->easy) {
        fail(Error::OTHER, "cannot set up a transfer");
        return false;
    }
    CURL* e = h->easy;
    bool ok = true;
    // Gathers the results of all setopt calls, so a single check of `ok` at the end covers them.
    auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, h->error_buffer));
    set(curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    // A proxy from the environment never sees requests to this machine.
    set(curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1"));
    // Certificate and host name checks stay on: they are curl's defaults, set here so that no
    // other default can weaken them.
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, r.connect_timeout_msec))));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::max(1, r.total_timeout_msec))));
    set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.max_body_bytes)));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::on_write));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, this));
    set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::on_header));
    set(curl_easy_setopt(e, CURLOPT_HEADERDATA, this));
    // The request's size is capped at 10 MiB (10 << 20 bytes); with 0 the option is not set and
    // curl's default applies.
    if (r.read_bytes > 0)
        set(curl_easy_setopt(e, CURLOPT_BUFFERSIZE,
                             long(std::min<size_t>(r.read_bytes, 10u << 20))));
    if (r.method == "GET") {
        set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    } else if (r.method == "HEAD") {
        set(curl_easy_setopt(e, CURLOPT_NOBODY, 1L));
    } else {
        // Giving curl a body turns the request into a POST, and the custom verb replaces only the
        // word that is sent. POST itself needs no custom verb.
        if (r.method != "POST") set(curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str()));
        // A POST sets its body even when that is empty, since this is what makes it a POST. The
        // size must be set before the copy: curl then copies that many bytes, where otherwise it
        // would stop at the first NUL in the body.
        if (r.method == "POST" || !r.body.empty()) {
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size())));
            set(curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str()));
        }
    }
    std::string range;
    // 100 and 199 give "100-199"; 100 and -1 give "100-", everything from byte 100 on. curl copies
    // the string, so a local one is enough.
    if (r.range_first >= 0) {
        range = std::to_string(r.range_first) + "-";
        if (r.range_last >= r.range_first) range += std::to_string(r.range_last);
        set(curl_easy_setopt(e, CURLOPT_RANGE, range.c_str()));
    }
    // Without this curl waits for a "100 Continue" before sending a larger body.
    h->headers = curl_slist_append(h->headers, "Expect:");
    for (const std::string& line : r.headers) {
        // On failure the append returns null and leaves the old list as it was, so h->headers is
        // overwritten only with a good result and the list can still be freed.
        curl_slist* grown = curl_slist_append(h->headers, line.c_str());
        if (!grown)
            ok = false;
        else
            h->headers = grown;
    }
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, h->headers));
    if (!ok) {
        fail(Error::BAD_REQUEST, "the request cannot be set up");
        return false;
    }
    if (curl_multi_add_handle(h->multi, e) != CURLM_OK) {
        fail(Error::OTHER, "cannot start the transfer");
        return false;
    }
    _h = std::move(h);
    _state = State::RUNNING;
    return true;
}

// curl's body callback, run from within poll(). Returning the full count accepts the chunk,
// CURL_WRITEFUNC_PAUSE holds it back, and any other count ends the transfer with
// CURLE_WRITE_ERROR. The first chunk of a poll passes even when it is larger than poll_body_bytes,
// or the transfer could never move on.
size_t HttpClient::on_write(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<HttpClient*>(self);
    size_t n = size * count;
    // This poll's share is handed over: curl keeps the chunk and offers it again once the
    // transfer is let go on (the next poll).
    if (c->_request.poll_body_bytes > 0 && c->_poll_bytes > 0 &&
        c->_poll_bytes + n > c->_request.poll_body_bytes) {
        c->_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    c->_poll_bytes += n;
    // _body_bytes never passes the cap, so the subtraction cannot wrap.
    if (n > c->_request.max_body_bytes - c->_body_bytes) {
        c->_over_cap = true;
        return 0;  // aborts the transfer
    }
    c->_body_bytes += n;
    // The sink sees a chunk only after it passed the cap, and a chunk is counted in _body_bytes
    // even when the sink then refuses it.
    if (c->_request.body_sink) {
        if (!c->_request.body_sink(std::string_view(data, n))) {
            c->_sink_refused = true;
            return 0;
        }
    } else {
        c->_body.append(data, n);
    }
    return n;
}

// curl's header callback, called once for each header line, the status line included. It returns
// the full count even for lines it ignores, since any other count would abort the transfer.
size_t HttpClient::on_header(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<HttpClient*>(self);
    size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        // A new answer begins (an interim 1xx answer comes before the real one).
        c->_headers.clear();
        size_t blank = line.find(' ');
        // "HTTP/1.1 200 OK" gives 200. The status < 1000 test stops the loop after four digits at
        // most, so a long run of digits cannot overflow; without a blank the status is 0.
        int status = 0;
        for (size_t i = blank == std::string_view::npos ? line.size() : blank + 1;
             i < line.size() && line[i] >= '0' && line[i] <= '9' && status < 1000; ++i)
            status = status * 10 + (line[i] - '0');
        c->_status = status;
        return n;
    }
    size_t colon = line.find(':');
    // Skips lines without a name before a colon, among them the empty line that ends the headers.
    if (colon == std::string_view::npos || colon == 0) return n;
    std::string name(line.substr(0, colon));
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Keeps at most 256 headers for an answer and drops later ones without an error. Repeated
    // names are stored as separate entries.
    if (c->_headers.size() < 256) c->_headers.emplace_back(std::move(name), std::string(value));
    return n;
}

// Returns the first entry when a name came more than once. A header with an empty value looks the
// same as a missing one.
std::string HttpClient::header(std::string_view name) const {
    std::string lower(name);
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const auto& [key, value] : _headers)
        if (key == lower) return value;
    return "";
}

void HttpClient::poll() {
    if (_state != State::RUNNING || !_h) return;
    // Each poll starts with a fresh share. It must be reset before the transfer is let go on, or
    // on_write would refuse the held chunk again.
    _poll_bytes = 0;
    if (_paused) {
        // Cleared before the call, because on_write may run inside it and set the flag anew.
        _paused = false;
        // Letting go on hands the held chunk over at once, and may hold the transfer again.
        curl_easy_pause(_h->easy, CURLPAUSE_CONT);
        if (_state != State::RUNNING || !_h) return;
    }
    int running = 0;
    CURLMcode mc = curl_multi_perform(_h->multi, &running);
    if (mc != CURLM_OK) {
        fail(Error::OTHER, curl_multi_strerror(mc));
        return;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_h->multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == _h->easy) {
            finish_transfer(int(msg->data.result));
            // finish_transfer() has destroyed the multi handle that owns msg, so the loop must not
            // ask it for another message.
            return;
        }
    }
}

// Called once curl reports the transfer as done. All that is needed from the handles is read
// before _h goes away.
void HttpClient::finish_transfer(int code) {
    CURLcode result = CURLcode(code);
    long status = 0;
    curl_easy_getinfo(_h->easy, CURLINFO_RESPONSE_CODE, &status);
    _status = int(status);
    if (result == CURLE_OK) {
        _h.reset();
        _state = State::DONE;
        return;
    }
    curl_off_t connect_usec = 0;
    curl_easy_getinfo(_h->easy, CURLINFO_CONNECT_TIME_T, &connect_usec);
    Error error = error_of(result, connect_usec > 0);
    // Both aborts by on_write reach curl as the same write error; only the flags tell the cap from
    // the sink.
    if (result == CURLE_WRITE_ERROR && _over_cap) error = Error::TOO_LARGE;
    if (result == CURLE_WRITE_ERROR && _sink_refused) error = Error::SINK;
    // Copied now because fail() frees the buffer. An empty buffer means curl had no details, and
    // the general text for the code is used.
    std::string text = _h->error_buffer[0] ? std::string(_h->error_buffer)
                                           : std::string(curl_easy_strerror(result));
    // Also covers the case where curl itself stopped at MAXFILESIZE, so both ways of passing the
    // cap give the same text.
    if (error == Error::TOO_LARGE)
        text = "the answer is larger than " + std::to_string(_request.max_body_bytes) + " bytes";
    fail(error, std::move(text));
}

}  // namespace engine
