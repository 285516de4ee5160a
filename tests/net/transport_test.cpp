/*
 * Drives Transport against a real local socket on a single thread, and FrameReader on its own. A
 * frame is a little-endian u16 length followed by that many bytes. Loopback records what the
 * transport announces as lines of text, so comparing the list checks order as well as content. Its
 * open must succeed before a test uses the peer; after that bytes arrive either through feed,
 * which bypasses the socket, or through peer_send and polling. Time comes from a fake clock, so
 * timeouts are reached by advancing it rather than by waiting.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/tcp_server.h"
#include "net/frame_reader.h"
#include "net/transport.h"
#include "test_support.h"

namespace {

const Xtea::Key KEY = {1, 2, 3, 4};

// A transport connected to a local peer socket, recording what it announces.
struct Loopback {
    // Must stay above the transport, whose initializer uses it: members are built in the order of
    // declaration and destroyed in reverse.
    engine::FakeClock clock;
    engine::TcpServer server;
    std::unique_ptr<Transport> transport = std::make_unique<Transport>(clock);
    std::unique_ptr<engine::TcpClient> peer;
    std::vector<std::string> events;
    // Declared last, so it is destroyed before the event list its listeners write to.
    engine::ConnectionGroup group;

    // These listeners are attached before the ones a test adds to the same signals.
    Loopback() {
        group.add(transport->connected.connect([this] { events.push_back("connected"); }));
        group.add(transport->message_received.connect(
            [this](const std::vector<uint8_t>& p) { events.push_back("message " + to_hex(p)); }));
        group.add(transport->sealed_received.connect(
            [this](const std::vector<uint8_t>& p) { events.push_back("sealed " + to_hex(p)); }));
        group.add(transport->message_discarded.connect(
            [this](const std::string& r) { events.push_back("discarded " + r); }));
        // The reason is recorded as its number: the tests below expect 1 when the peer closes and
        // 2 for a timeout.
        group.add(transport->closed.connect(
            [this](Transport::CloseReason r) { events.push_back("closed " + std::to_string(int(r))); }));
    }

    bool open() {
        // Port 0 lets the system pick a free port, which is then read back from the server.
        if (!server.listen("127.0.0.1", 0)) return false;
        transport->connect_to_host("127.0.0.1", server.port());
        // Both ends live on this thread, so each round has to step the transport and try the
        // accept. The result is false if either side is still missing when the rounds run out.
        return pump([&] {
            if (transport) transport->poll();
            if (!peer) peer = server.accept();
        }, [&] { return peer && transport->is_connected(); });
    }

    // Writes the bytes as they are; the caller supplies the length header.
    void peer_send(const std::vector<uint8_t>& bytes) { peer->write(bytes.data(), bytes.size()); }

    // Steps only the peer, so sent bytes must leave without another poll of the transport. It may
    // return fewer bytes than asked if the rounds run out, or more if they arrived together, so
    // callers compare the whole result.
    std::vector<uint8_t> peer_read(size_t count) {
        std::vector<uint8_t> got;
        pump([&] { peer->read_available(got); }, [&] { return got.size() >= count; });
        return got;
    }

    // Counts events since the start, including "connected": waiting for 3 means two more after
    // opening. Running out of rounds is not reported here but shows in the comparison that
    // follows.
    void poll_until_events(size_t count) {
        pump([&] { if (transport) transport->poll(); }, [&] { return events.size() >= count; });
    }
};

}  // namespace

TEST(FrameReader, SplitsTheStream) {
    FrameReader reader;
    // The header announces two bytes and only 41 has come, so the reader has to hold what it got
    // until the next append.
    reader.append(hex_bytes("020041"));
    EXPECT_FALSE(reader.has_frame());
    // Completes 4142, brings the whole frame 07, and ends with half a header that must not count
    // as a frame.
    reader.append(hex_bytes("42 0100 07 00"));
    ASSERT_TRUE(reader.has_frame());
    EXPECT_EQ(to_hex(reader.take_frame()), "4142");
    ASSERT_TRUE(reader.has_frame());
    EXPECT_EQ(to_hex(reader.take_frame()), "07");
    EXPECT_FALSE(reader.has_frame());  // one byte of a header
    EXPECT_EQ(to_hex(FrameReader::encode(hex_bytes("0a"))), "01000a");
}

TEST(Transport, DeliversFramesAsTheyComplete) {
    engine::LogCapture log;
    Loopback lb;
    ASSERT_TRUE(lb.open());
    lb.transport->feed(hex_bytes("020041"));
    EXPECT_EQ(lb.events, std::vector<std::string>{"connected"});
    // One call finishes a frame, carries two more and has an empty one between them. The empty one
    // is dropped with a reason, and the stream stays in step so that 08 still arrives.
    lb.transport->feed(hex_bytes("42 0100 07 0000 0100 08"));
    EXPECT_EQ(lb.events, (std::vector<std::string>{"connected", "message 4142", "message 07",
                                                   "discarded empty frame", "message 08"}));
    EXPECT_TRUE(log.has_error_containing("Transport: message discarded: empty frame"));
    EXPECT_TRUE(lb.transport->is_connected());
}

TEST(Transport, SendsPlainThenSealedAndOpensReplies) {
    Loopback lb;
    ASSERT_TRUE(lb.open());
    lb.transport->send(hex_bytes("0a"));
    EXPECT_EQ(to_hex(lb.peer_read(3)), "01000a");
    // Takes effect from the next send; the frame before it went out plain.
    lb.transport->enable_xtea(KEY);
    lb.transport->send(hex_bytes("0a"));
    // One payload byte plus its two-byte inner length is filled up to 8, and the outer header adds
    // two more.
    const auto sealed = lb.peer_read(10);
    ASSERT_EQ(sealed.size(), 10u);
    EXPECT_EQ(to_hex(sealed), "0800" + to_hex(Transport::seal(hex_bytes("0a"), KEY)));

    // From the peer: one sealed frame that opens, one that does not, both in one read.
    auto frame = FrameReader::encode(Transport::seal(hex_bytes("abcd"), KEY));
    // Its outer framing is valid and only the body is bad, so the connection stays up and just
    // this body is discarded.
    const auto bad = FrameReader::encode(std::vector<uint8_t>(12, 1));
    frame.insert(frame.end(), bad.begin(), bad.end());
    lb.peer_send(frame);
    lb.poll_until_events(3);
    EXPECT_EQ(lb.events, (std::vector<std::string>{
                             "connected", "message abcd",
                             "discarded encrypted body of 12 bytes is not a multiple of 8"}));

    // From here bodies are handed on still enciphered, without the outer header, through
    // sealed_received instead of being opened.
    lb.transport->deliver_sealed(true);
    const auto body = Transport::seal(hex_bytes("ee"), KEY);
    lb.peer_send(FrameReader::encode(body));
    lb.poll_until_events(4);
    EXPECT_EQ(lb.events.back(), "sealed " + to_hex(body));
}

TEST(Transport, SilenceTimesOutButSendingDoesNotCount) {
    Loopback lb;
    ASSERT_TRUE(lb.open());
    lb.clock.advance_msec(Transport::TIMEOUT_MSEC);
    // Sent just before the limit: if sending counted as activity, the single millisecond added
    // below would not be enough to time out.
    lb.transport->send(hex_bytes("01"));
    lb.transport->poll();
    EXPECT_TRUE(lb.transport->is_connected());  // exactly 30000 ms: still up
    lb.clock.advance_msec(1);
    lb.transport->poll();
    EXPECT_EQ(lb.events.back(), "closed 2");  // TIMED_OUT
    EXPECT_TRUE(lb.transport->is_idle());
}

TEST(Transport, PeerCloseAfterALastFrameDeliversTheFrameFirst) {
    Loopback lb;
    ASSERT_TRUE(lb.open());
    // The frame and the close may both be waiting before the transport next polls, so it has to
    // deliver what it read before it announces the end.
    lb.peer_send(hex_bytes("0100 33"));
    lb.peer->close();
    lb.poll_until_events(3);
    EXPECT_EQ(lb.events, (std::vector<std::string>{"connected", "message 33", "closed 1"}));
}

TEST(Transport, ConnectFailuresEndAsConnectFailed) {
    engine::LogCapture log;
    engine::FakeClock clock;
    {
        // A port nobody listens on.
        engine::TcpServer probe;
        // Listening and closing again yields a port number that was free a moment ago, so the
        // connect is refused.
        ASSERT_TRUE(probe.listen("127.0.0.1", 0));
        const int port = probe.port();
        probe.close();
        Transport transport(clock);
        std::vector<Transport::CloseReason> reasons;
        transport.closed.connect([&](Transport::CloseReason r) { reasons.push_back(r); });
        transport.connect_to_host("127.0.0.1", port);
        pump([&] { transport.poll(); }, [&] { return !reasons.empty(); });
        EXPECT_EQ(reasons, std::vector<Transport::CloseReason>{Transport::CloseReason::CONNECT_FAILED});
    }
    {
        // An address that is not one fails inside the call.
        Transport transport(clock);
        std::vector<Transport::CloseReason> reasons;
        // Must be attached before connecting, because this failure is announced inside
        // connect_to_host, before any poll.
        transport.closed.connect([&](Transport::CloseReason r) { reasons.push_back(r); });
        transport.connect_to_host("300.1.2.3.invalid", 7171);
        EXPECT_EQ(reasons.size(), 1u);
        EXPECT_TRUE(log.has_error_containing("Transport: connect to 300.1.2.3.invalid:7171 failed ("));
    }
}

TEST(Transport, AConnectThatIsNeverAnsweredEndsAfterTheLimit) {
    engine::LogCapture log;
    engine::FakeClock clock;
    // A listener whose queue is full drops further connection attempts unanswered.
    engine::TcpServer server;
    // The last argument is the backlog, kept at 0 so that a few clients fill the queue.
    ASSERT_TRUE(server.listen("127.0.0.1", 0, 0));
    // Kept in a variable because the queue stays full only while these clients live.
    const auto fillers = fill_accept_queue(server.port());
    Transport transport(clock);
    std::vector<Transport::CloseReason> reasons;
    bool connected = false;
    transport.connected.connect([&] { connected = true; });
    transport.closed.connect([&](Transport::CloseReason r) { reasons.push_back(r); });
    transport.connect_to_host("127.0.0.1", server.port());
    for (int i = 0; i < 20; i++) transport.poll();
    // Stops here if the connect was answered after all, since the limit below would then not be
    // tested.
    ASSERT_FALSE(connected) << "the listener's queue did not fill";
    // At exactly the limit the attempt is still pending. One millisecond more ends it as
    // CONNECT_FAILED, not as TIMED_OUT.
    clock.advance_msec(Transport::CONNECT_TIMEOUT_MSEC);
    transport.poll();
    EXPECT_TRUE(reasons.empty());
    clock.advance_msec(1);
    transport.poll();
    EXPECT_EQ(reasons, std::vector<Transport::CloseReason>{Transport::CloseReason::CONNECT_FAILED});
}

TEST(Transport, ListenersMayCloseOrDestroyItMidDelivery) {
    engine::LogCapture log;
    {
        Loopback lb;
        ASSERT_TRUE(lb.open());
        lb.transport->message_received.connect([&](const std::vector<uint8_t>&) {
            lb.transport->close();
        });
        lb.transport->feed(hex_bytes("0100 01 0100 02"));
        // The second frame came in the same feed but is not delivered once a listener has closed
        // the transport. No "closed" line appears either: a close by the owner is not announced.
        EXPECT_EQ(lb.events, (std::vector<std::string>{"connected", "message 01"}));
        lb.transport->poll();  // idle: nothing
        lb.transport->send(hex_bytes("03"));
        EXPECT_TRUE(log.has_error_containing("Transport: send while not connected"));
    }
    {
        Loopback lb;
        ASSERT_TRUE(lb.open());
        int calls = 0;
        lb.transport->message_received.connect([&](const std::vector<uint8_t>&) {
            calls++;
            // The transport is destroyed while it is still inside its own delivery, with a second
            // frame waiting. After the notification returns it must not touch its members, and
            // calls stays at 1.
            lb.transport.reset();  // the owner drops the transport inside the notification
        });
        lb.peer_send(hex_bytes("0100 01 0100 02"));
        pump([&] { if (lb.transport) lb.transport->poll(); }, [&] { return !lb.transport; });
        EXPECT_EQ(calls, 1);
    }
    {
        Loopback lb;
        ASSERT_TRUE(lb.open());
        lb.transport->connected.connect([] {});
        // The same rule holds for closed: the owner may drop the transport from within it.
        lb.transport->closed.connect([&](Transport::CloseReason) { lb.transport.reset(); });
        lb.peer->close();
        pump([&] { if (lb.transport) lb.transport->poll(); }, [&] { return !lb.transport; });
        EXPECT_FALSE(lb.transport);
    }
}

TEST(Transport, SendBeforeConnectedSendsNothing) {
    engine::LogCapture log;
    Transport transport;
    transport.send(hex_bytes("0a"));
    // The refusal is logged once, and nothing else is reported.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Transport: send while not connected"});
}
