// The game protocol's phases and its handling of applied messages, against the in-process game
// server: entering, pings, errors with the close, waiting lists, logout, gone targets, cancel,
// and listeners that drop the protocol while being told.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "../../e2e/game_fixture.h"
#include "engine/log.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Events = std::vector<std::string>;

Bytes error_message(const std::string& text) {
    Bytes b = {20, uint8_t(text.size()), 0};
    for (char c : text) b.push_back(uint8_t(c));
    return b;
}

TEST(GameProtocol, AnAccountOfLettersFailsAtOnceAndConnectsNowhere) {
    game_fixture::Harness h;
    h.protocol->enter_world("127.0.0.1", h.server->port(), "abc", "x", "Tessaly Wren");
    EXPECT_EQ(h.events, Events{"enter_failed invalid_credentials"});
    EXPECT_EQ(h.protocol->pipeline(), nullptr);
    h.server->poll();
    EXPECT_EQ(h.server->open_connections(), 0u);
    h.protocol->poll();  // idle polls still tick the walk timer
}

TEST(GameProtocol, EnteringSendsTheFightModesThenAnnouncesInOrder) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    EXPECT_EQ(h.events, (Events{"entered_world", "teleported"}));
    ASSERT_TRUE(h.wait_received(0));
    EXPECT_EQ(h.server->received()[0].payload, (Bytes{160, 2, 0, 1}));
    EXPECT_NE(h.state.get_creature(h.state.player.id), nullptr);
}

TEST(GameProtocol, EachPingIsAnsweredWithItsOwnFrame) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    ASSERT_TRUE(h.wait_received(0));
    h.server->send_to_all({30, 30});
    ASSERT_TRUE(h.wait_received(1, 2));
    EXPECT_EQ(h.server->received()[1].payload, Bytes{30});
    EXPECT_EQ(h.server->received()[2].payload, Bytes{30});
}

TEST(GameProtocol, AServerErrorBeforeTheCloseIsWhatIsAnnounced) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    h.server->send_to_all(error_message("You were kicked."));
    h.server->poll();
    h.server->close_all();  // the error and the close reach the client in one poll
    ASSERT_TRUE(h.poll_until([&] { return h.events.size() > 2; }));
    EXPECT_EQ(h.events.back(), "connection_ended server_refused You were kicked.");
    EXPECT_FALSE(h.protocol->is_in_world());
}

TEST(GameProtocol, LogoutEndsInLoggedOut) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    h.protocol->logout();
    ASSERT_TRUE(h.poll_until([&] { return h.has_event("logged_out"); }));
    EXPECT_EQ(h.events, (Events{"entered_world", "teleported", "logged_out"}));
    EXPECT_EQ(h.server->received_opcodes().back(), 20);
}

TEST(GameProtocol, AnAttackedCreatureThatLeavesIsDroppedThenTheFollowedOne) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    const uint32_t wenna = 268435712u, rat = 1073741825u;
    h.protocol->attack(wenna);
    h.protocol->follow(rat);
    h.state.player.walk.start_auto_walk(Position(1000, 1000, 7));
    // Both leave the map in one message: the attack is dropped first, the follow next time.
    h.server->send_to_all({108, 255, 255, 0, 1, 0, 16, 108, 255, 255, 1, 0, 0, 64});
    ASSERT_TRUE(h.poll_until([&] { return h.state.targets.attacking == 0; }));
    EXPECT_EQ(h.state.targets.following, rat);
    EXPECT_FALSE(h.state.player.walk.is_auto_walking());
    h.server->ping_all();
    ASSERT_TRUE(h.poll_until([&] { return h.state.targets.following == 0; }));
    ASSERT_TRUE(h.wait_received(0, 6));
    EXPECT_EQ(h.server->received_opcodes(), (std::vector<int>{160, 161, 162, 161, 30, 162}));
    EXPECT_EQ(h.server->received()[5].payload, (Bytes{162, 0, 0, 0, 0}));
}

TEST(GameProtocol, NoNotificationFollowsCancel) {
    engine::WorkerPool pool(2);
    game_fixture::Harness h(&pool);
    ASSERT_TRUE(h.enter_and_wait());
    const size_t seen = h.events.size();
    // Hold both workers, so the large message is certainly still being decoded when the cancel
    // comes, however fast or slow this machine is.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    for (int i = 0; i < 2; i++) pool.add([opened] { opened.wait(); });
    h.server->send_to_all(h.server->map_message(Position(1004, 1004, 8)));
    h.server->send_to_all(error_message("late"));
    const bool waiting = h.poll_until(
        [&] { return h.protocol->pipeline() && h.protocol->pipeline()->pending() > 0; });
    gate.set_value();  // before any assertion can leave: the pool must be able to finish
    ASSERT_TRUE(waiting);
    h.protocol->cancel();
    h.poll_until([] { return false; }, 50);
    EXPECT_EQ(h.events.size(), seen);
    EXPECT_FALSE(h.protocol->is_in_world());
}

TEST(GameProtocol, ListenersMayDestroyTheProtocolWhileBeingTold) {
    const char* moments[] = {"entered_world", "teleported", "connection_ended"};
    for (const char* moment : moments) {
        engine::WorkerPool pool(2);
        game_fixture::Harness h(&pool);
        auto drop = [&h] { h.protocol.reset(); };
        if (std::string(moment) == "entered_world") h.protocol->entered_world.connect(drop);
        if (std::string(moment) == "teleported") h.protocol->teleported.connect(drop);
        if (std::string(moment) == "connection_ended") {
            h.protocol->connection_ended.connect([drop](GameProtocol::Failure, const std::string&) { drop(); });
            h.protocol->entered_world.connect([&h] { h.server->close_all(); });
        }
        h.enter();
        EXPECT_TRUE(h.poll_until([&] { return !h.protocol; })) << moment;
    }
}

TEST(GameProtocol, EnteringAgainDropsTheOldConnectionQuietly) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    h.events.clear();
    h.enter();
    ASSERT_TRUE(h.poll_until([&] { return h.has_event("entered_world"); }));
    EXPECT_EQ(h.events, (Events{"entered_world", "teleported"}));
    h.poll_until([&] { return h.server->open_connections() == 1; });
    EXPECT_EQ(h.server->open_connections(), 1u);
}

}  // namespace
