/*
 * Runs a client and a server against each other over loopback in one thread. Neither side is
 * waited on with a blocking call; a helper polls them until a condition holds or the tries run
 * out. One test follows a connection from connect to close, the other covers refused and malformed
 * targets.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/tcp_client.h"
#include "engine/tcp_server.h"

namespace {

// Calls step before testing done, up to 5000 times with at least 200 microseconds between, so a
// failure takes a second or more to report.
template <typename Step, typename Done>
bool pump(Step step, Done done) {
    for (int i = 0; i < 5000; i++) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

}  // namespace

TEST(TcpClient, ConnectsSendsReceivesAndSeesTheClose) {
    engine::TcpServer server;
    // Port 0 lets the system pick a free port, which is why port() is read back afterwards.
    ASSERT_TRUE(server.listen("127.0.0.1", 0)) << server.error();
    ASSERT_GT(server.port(), 0);
    engine::TcpClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server.port()));
    std::unique_ptr<engine::TcpClient> peer;
    ASSERT_TRUE(pump(
        [&] {
            client.poll();
            // Stops accepting once there is a peer, so a later step cannot replace it.
            if (!peer) peer = server.accept();
        },
        [&] { return peer && client.status() == engine::TcpClient::Status::CONNECTED; }));

    const uint8_t hello[] = {1, 2, 3};
    ASSERT_TRUE(client.write(hello, sizeof hello));
    std::vector<uint8_t> got;
    // TCP may deliver the three bytes in pieces, so reads gather in got until all are there.
    ASSERT_TRUE(pump([&] { peer->read_available(got); }, [&] { return got.size() == 3; }));
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));

    // The last bytes before a close are handed over before the close is reported.
    const uint8_t bye[] = {9};
    peer->write(bye, 1);
    peer->close();
    got.clear();
    engine::TcpClient::ReadResult last = engine::TcpClient::ReadResult::OK;
    ASSERT_TRUE(pump(
        [&] {
            client.poll();
            last = client.read_available(got);
        },
        [&] { return last == engine::TcpClient::ReadResult::CLOSED; }));
    EXPECT_EQ(got, std::vector<uint8_t>{9});
}

TEST(TcpClient, RefusalsAndBadHosts) {
    engine::TcpServer probe;
    ASSERT_TRUE(probe.listen("127.0.0.1", 0));
    const int port = probe.port();
    probe.close();
    engine::TcpClient client;
    // A refusal may come from connect at once or only from a later poll; both must leave an error
    // text.
    if (client.connect("127.0.0.1", port)) {
        ASSERT_TRUE(pump([&] { client.poll(); },
                         [&] { return client.status() == engine::TcpClient::Status::FAILED; }));
    }
    EXPECT_FALSE(client.error().empty());

    const struct {
        const char* host;
        int port;
    } bad[] = {{"1.2.3.4.5.invalid", 80}, {"127.0.0.1", 70000}, {"", 80}};
    for (const auto& b : bad) {
        engine::TcpClient c;
        EXPECT_FALSE(c.connect(b.host, b.port)) << b.host;
        EXPECT_FALSE(c.error().empty());
    }
    engine::TcpClient idle;
    const uint8_t x = 0;
    EXPECT_FALSE(idle.write(&x, 1));
    EXPECT_FALSE(engine::TcpServer().listen("not-an-address", 0));
}
