/*
 * Runs HttpClient against a scripted peer on the loopback address, both in one thread. An exchange
 * starts with start(), after which client.poll() and the peer's step() take turns until busy()
 * turns false; the test then reads state, error, status and body. Since neither side moves while
 * the other runs, both have to be non-blocking and both have to be stepped. The peer's canned
 * bytes choose the outcome: a good answer, one over the cap, garbage or a bare close. The last
 * test opens no socket and checks the address split and the host checks on plain strings.
 */
#include "engine/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using engine::HttpClient;

namespace {

// A one-connection loopback peer: reads one request and then answers with canned bytes, or
// closes without a word when the answer is empty. Driven by step(), like the client.
class CannedPeer {
public:
    // eager: answers as soon as the connection is up, without reading a request.
    explicit CannedPeer(std::string answer, bool eager = false)
        : _answer(std::move(answer)), _eager(eager) {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(_listener, 4);
        socklen_t len = sizeof a;
        // The port was left 0, so bind() took a free one from the system. getsockname() reads back
        // which one, and url() depends on it.
        getsockname(_listener, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        // With no client waiting, accept() in step() has to return -1 at once; blocking there
        // would stop the thread that also polls the client.
        fcntl(_listener, F_SETFL, O_NONBLOCK);
    }
    ~CannedPeer() {
        // _peer is -1 before a connection and again after step() has closed it for an empty
        // answer, so a descriptor is not closed twice.
        if (_peer >= 0) close(_peer);
        close(_listener);
    }
    int port() const { return _port; }
    std::string url(const char* path = "/x") const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    const std::string& request() const { return _request; }

    // Moves the peer on as far as it can go without waiting for the client: accept, gather the
    // request, then send the whole answer once. Calls after that do nothing.
    void step() {
        if (_peer < 0) {
            _peer = accept(_listener, nullptr, nullptr);
            if (_peer < 0) return;
            fcntl(_peer, F_SETFL, O_NONBLOCK);
        }
        if (_answered) return;
        char buf[4096];
        ssize_t n = recv(_peer, buf, sizeof buf, 0);
        // Both 0 and -1 add nothing. When no bytes are there yet, the next step() tries again.
        if (n > 0) _request.append(buf, size_t(n));
        if (!_eager) {
            size_t head_end = _request.find("\r\n\r\n");
            if (head_end == std::string::npos) return;
            size_t want = 0;
            size_t cl = _request.find("Content-Length: ");
            // A match past the head belongs to the body and must not count. The 16 is the length
            // of "Content-Length: ", so the number starts right after it.
            if (cl != std::string::npos && cl < head_end)
                want = std::stoul(_request.substr(cl + 16));
            // The 4 is the blank line that ends the head. For a 9-byte body the peer waits for
            // head_end + 13 bytes; answering sooner could leave request() without its tail.
            if (_request.size() < head_end + 4 + want) return;
        }
        // Set before sending, so an answer that breaks off half way is not started again by the
        // next step().
        _answered = true;
        if (_answer.empty()) {
            close(_peer);
            _peer = -1;
            return;
        }
        size_t sent = 0;
        // send() may take only part of the bytes, so the loop goes on from `sent`, waiting up to
        // 100 ms for room each time. The client is not polled in the meantime, so the answer has
        // to fit the socket buffers.
        while (sent < _answer.size()) {
            pollfd p{_peer, POLLOUT, 0};
            ::poll(&p, 1, 100);
            // A client may hang up early, as over the cap. MSG_NOSIGNAL turns that into an error
            // return, where a SIGPIPE would end the whole test program.
            ssize_t w = send(_peer, _answer.data() + sent, _answer.size() - sent, MSG_NOSIGNAL);
            if (w < 0 && errno != EAGAIN) break;
            if (w > 0) sent += size_t(w);
        }
        // Ends the stream but keeps the socket open. An answer without a length needs this end to
        // be complete, and a full close with request bytes still unread could reset the connection
        // and lose the answer.
        shutdown(_peer, SHUT_WR);
    }

private:
    int _listener = -1;
    int _peer = -1;
    int _port = 0;
    bool _answered = false;
    std::string _answer;
    bool _eager = false;
    std::string _request;
};

// Polls both sides until the client settles; bounded by a count of rounds, never by a time.
void run(HttpClient& client, CannedPeer* peer) {
    // At 500 us a round this gives up after ten seconds of sleep or a little more. A client still
    // busy then is left as it is, for the caller's checks to catch.
    for (int i = 0; i < 20000 && client.busy(); ++i) {
        client.poll();
        if (peer) peer->step();
        usleep(500);
    }
}

// Takes the length from the body, so the two agree: {"ok":1} is announced as 8 bytes. Tests that
// need another head write it out by hand.
std::string answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

TEST(HttpClient, PostsHeadersAndBodyAndReadsTheAnswer) {
    CannedPeer peer(answer(201, "{\"ok\":1}"));
    HttpClient client;
    HttpClient::Request r;
    r.method = "POST";
    r.url = peer.url("/a/b?c=1");
    r.headers = {"Content-Type: application/json", "Accept: application/json"};
    r.body = "{\"k\":\"v\"}";
    ASSERT_TRUE(client.start(r));
    run(client, &peer);
    ASSERT_EQ(client.state(), HttpClient::State::DONE) << client.error_text();
    EXPECT_EQ(client.status(), 201);
    EXPECT_EQ(client.body(), "{\"ok\":1}");
    const std::string& req = peer.request();
    // rfind() from position 0 can match only at the very start, so this checks the first line
    // without searching the rest.
    EXPECT_EQ(req.rfind("POST /a/b?c=1 HTTP/1.1\r\n", 0), 0u) << req;
    EXPECT_NE(req.find("Content-Type: application/json\r\n"), std::string::npos);
    EXPECT_NE(req.find("Accept: application/json\r\n"), std::string::npos);
    // The peer never sends an interim 100 answer, so a client asking for one would hold its body
    // back and wait.
    EXPECT_EQ(req.find("Expect:"), std::string::npos);
    // The body comes last in the request, and the peer answered only once all of it was in, so the
    // tail can be compared.
    EXPECT_EQ(req.substr(req.size() - r.body.size()), r.body);
}

TEST(HttpClient, AsksForAByteRangeAndStreamsToASink) {
    CannedPeer peer(answer(206, "56789"));
    HttpClient client;
    HttpClient::Request r;
    r.url = peer.url();
    r.range_first = 5;
    std::string streamed;
    r.body_sink = [&](std::string_view chunk) {
        streamed.append(chunk);
        return true;
    };
    ASSERT_TRUE(client.start(r));
    run(client, &peer);
    ASSERT_EQ(client.state(), HttpClient::State::DONE) << client.error_text();
    EXPECT_EQ(client.status(), 206);
    EXPECT_EQ(streamed, "56789");
    // With a sink the bytes go there alone: body() stays empty while body_bytes() still counts the
    // five.
    EXPECT_EQ(client.body(), "");
    EXPECT_EQ(client.body_bytes(), 5u);
    EXPECT_NE(peer.request().find("Range: bytes=5-\r\n"), std::string::npos);
}

TEST(HttpClient, Failures) {
    struct Case {
        const char* name;
        std::string answer;  // empty: the peer closes without a word
        size_t cap;
        HttpClient::Error error;
    };
    // The first case is one byte over, 64 against 63, and its length is known from the head. The
    // second has no length, so only counting the bytes as they arrive can show that 5000 pass
    // 4096.
    const Case cases[] = {
        {"over the cap, length announced", answer(200, std::string(64, 'x')), 63,
         HttpClient::Error::TOO_LARGE},
        {"over the cap, length unknown",
         "HTTP/1.1 200 X\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'), 4096,
         HttpClient::Error::TOO_LARGE},
        {"closed without an answer", "", 100, HttpClient::Error::RECEIVE},
        {"not HTTP", "garbage\r\n\r\n", 100, HttpClient::Error::RECEIVE},
    };
    for (const Case& c : cases) {
        // A peer answers one connection only, so every case gets its own.
        CannedPeer peer(c.answer);
        HttpClient client;
        HttpClient::Request r;
        r.url = peer.url();
        r.max_body_bytes = c.cap;
        ASSERT_TRUE(client.start(r)) << c.name;
        run(client, &peer);
        EXPECT_EQ(client.state(), HttpClient::State::FAILED) << c.name;
        EXPECT_EQ(client.error(), c.error) << c.name << ": " << client.error_text();
        // Part of a body may have been kept before the failure, but never more than the cap.
        EXPECT_LE(client.body().size(), c.cap) << c.name;
    }
}

TEST(HttpClient, RefusedConnectionAndTlsToAPlainPeerFail) {
    int port = 0;
    {
        // The inner scope closes the listener again. What remains is a port number nobody listens
        // on, which is what makes the connection refused.
        CannedPeer gone("");
        port = gone.port();
    }
    HttpClient client;
    HttpClient::Request r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    ASSERT_TRUE(client.start(r));
    run(client, nullptr);
    EXPECT_EQ(client.error(), HttpClient::Error::CONNECT) << client.error_text();

    // A TLS client opens with a handshake, not with an HTTP head, so a peer waiting for a blank
    // line might never answer. The eager one sends its plain text at once.
    CannedPeer plain(answer(200, "not a handshake"), true);
    r.url = "https://127.0.0.1:" + std::to_string(plain.port()) + "/";
    ASSERT_TRUE(client.start(r));
    run(client, &plain);
    EXPECT_EQ(client.error(), HttpClient::Error::TLS) << client.error_text();
}

TEST(HttpClient, BadRequestsAndCancel) {
    HttpClient client;
    HttpClient::Request r;
    r.url = "http://127.0.0.1:1/";
    // The line break would smuggle in a second header. start() refuses it on the spot, with the
    // error set before any poll().
    r.headers = {"X-A: 1\r\nX-Injected: 2"};
    EXPECT_FALSE(client.start(r));
    EXPECT_EQ(client.error(), HttpClient::Error::BAD_REQUEST);
    r.headers.clear();
    r.method = "get me";
    EXPECT_FALSE(client.start(r));
    r.method = "GET";
    r.url = "ftp://127.0.0.1/";
    // An unsupported scheme passes start() and fails only while polling, unlike the bad header and
    // the bad method above.
    ASSERT_TRUE(client.start(r));
    run(client, nullptr);
    EXPECT_EQ(client.error(), HttpClient::Error::BAD_REQUEST) << client.error_text();

    CannedPeer peer(answer(200, "x"));
    r.url = peer.url();
    ASSERT_TRUE(client.start(r));
    // One poll() gets the transfer under way, so cancel() has something to drop; afterwards the
    // client is back to IDLE with no status left.
    client.poll();
    client.cancel();
    EXPECT_EQ(client.state(), HttpClient::State::IDLE);
    EXPECT_EQ(client.status(), 0);
}

TEST(HttpClient, HeadersArriveBeforeTheBodyAndAPollHandsOverItsShare) {
    const std::string body(300000, 'b');
    CannedPeer peer(
        "HTTP/1.1 206 Partial\r\nContent-Range: bytes 40-300039/300040\r\n"
        "Content-Length: 300000\r\nConnection: close\r\n\r\n" +
        body);
    HttpClient client;
    HttpClient::Request r;
    r.url = peer.url();
    // A share of 65536 spreads the 300000 bytes over at least five polls.
    r.poll_body_bytes = 65536;
    r.read_bytes = 16384;
    size_t most_in_a_poll = 0, this_poll = 0;
    std::string range_seen;
    int status_seen = 0;
    r.body_sink = [&](std::string_view chunk) {
        // Read at the first chunk, which shows that status and headers are already there inside
        // the sink. The lower-case name also shows that the lookup ignores case.
        if (range_seen.empty()) {
            range_seen = client.header("content-range");
            status_seen = client.status();
        }
        this_poll += chunk.size();
        return true;
    };
    ASSERT_TRUE(client.start(r));
    // Written out instead of calling run(), since this_poll has to go back to zero before each
    // poll.
    for (int i = 0; i < 20000 && client.busy(); ++i) {
        this_poll = 0;
        client.poll();
        most_in_a_poll = std::max(most_in_a_poll, this_poll);
        peer.step();
        usleep(200);
    }
    ASSERT_EQ(client.state(), HttpClient::State::DONE) << client.error_text();
    EXPECT_EQ(client.body_bytes(), body.size());
    EXPECT_EQ(status_seen, 206);
    EXPECT_EQ(range_seen, "bytes 40-300039/300040");
    EXPECT_EQ(client.header("Content-Length"), "300000");
    EXPECT_LE(most_in_a_poll, 65536u);
}

// The address split that the downloads and the site's requests share, and the checks beside it:
// a plain host, and whether a request stays private on its way.
TEST(HttpClient, SplitsAnAddressAndJudgesItsHost) {
    struct Case {
        const char* url;
        bool ok;
        const char* host = "";
        int port = 0;
        const char* path = "";
        bool plain = false;     // a name, dotted numbers or a bracketed IPv6 literal
        bool private_ = false;  // https, or plain http to this machine
    };
    // The port follows from the scheme when none is given, and 0 and 65536 fall just outside the
    // range. For private_ the https row passes with any host, while plain http needs a loopback
    // one: [::1] passes, [::2] does not.
    const Case cases[] = {
        {"https://h.example/x/y?z=1", true, "h.example", 443, "/x/y?z=1", true, true},
        {"http://h.example/", true, "h.example", 80, "/", true, false},
        {"http://127.0.0.1:8080/a", true, "127.0.0.1", 8080, "/a", true, true},
        {"http://LocalHost/", true, "LocalHost", 80, "/", true, true},
        {"http://[::1]:9/a", true, "[::1]", 9, "/a", true, true},
        {"http://[::2]/", true, "[::2]", 80, "/", true, false},
        // Split, but not a plain host: the site's requests refuse them, curl would not resolve.
        {"http://[::1/x", true, "[::1", 80, "/x", false, false},
        {"http://[::1]x/", true, "[::1]x", 80, "/", false, false},
        {"http://h%41/", true, "h%41", 80, "/", false, false},
        {"https://h", false},
        {"HTTP://h/", false},
        {"ftp://h/", false},
        {"http:///x", false},
        {"http://h:0/", false},
        {"http://h:/", false},
        {"http://h:65536/", false},
        {"http://h:8x/", false},
        {"http://[::1]:/", false},
        {"http:// h/", false},
        {"http://h/\n", false},
        {"http://a@b/", false},
        {"http://h?x=1/", true, "h?x=1", 80, "/", false, false},
    };
    for (const Case& c : cases) {
        auto a = HttpClient::parse_address(c.url);
        ASSERT_EQ(a.has_value(), c.ok) << c.url;
        // A refused address has no parts to compare.
        if (!a) continue;
        EXPECT_EQ(a->host, c.host) << c.url;
        EXPECT_EQ(a->port, c.port) << c.url;
        EXPECT_EQ(a->path, c.path) << c.url;
        EXPECT_EQ(HttpClient::plain_host(a->host), c.plain) << c.url;
        EXPECT_EQ(HttpClient::private_to(*a), c.private_) << c.url;
    }
    // Near misses of a loopback address: a part too few or too many, one past 255, an empty one, a
    // longer name that only begins like one, and nothing at all.
    for (const char* host : {"127.0.0", "127.0.0.1.5", "127.0.0.256", "127..0.1", "localhost.evil",
                             "127.0.0.1.example.com", ""})
        EXPECT_FALSE(HttpClient::is_loopback(host)) << host;
}
