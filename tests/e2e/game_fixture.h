/*
 * Runs a game server and a client protocol on one thread and turns the protocol's signals into
 * strings that tests compare. The Harness constructor loads a world, starts the server and
 * connects the signals; enter() then begins a connection, and poll_until carries it forward by
 * polling the server and the client in turn. The strings in `events` are compared whole and in
 * order, so a change to their wording or to what is recorded reaches the tests.
 */
#pragma once
// A game protocol and the in-process game server over loopback, with the default world: for the
// tests that need a real connection. Every wait is bounded by a number of polls, never a time.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/item_catalog.h"
#include "engine/clock.h"
#include "engine/worker_pool.h"
#include "game_server.h"
#include "login_server.h"
#include "model/game_state.h"
#include "protocol/reference/reference_game_protocol.h"
#include "protocol/reference/reference_protocol_data.h"

namespace game_fixture {

inline const char* ACCOUNT = "100001";
inline const char* PASSWORD = "lantern-moss-7";
inline const char* CHARACTER = "Tessaly Wren";

// Shared by every test of a program: the tables never change.
struct Tables {
    std::unique_ptr<ItemCatalog> catalog = GameServer::load_catalog();
    std::optional<ReferenceProtocolData> data = ReferenceProtocolData::load_from(
        std::string(GAME_SOURCE_DIR) + "/" + std::string(ReferenceProtocolData::DEFAULT_PATH));
    std::optional<RsaPublicKey> private_key = LoginServer::load_private_key(
        std::string(GAME_SOURCE_DIR) + "/" + LoginServer::KEY_PATH, nullptr);
    // Loaded at the first call and kept until the program ends, so the tables outlive every
    // Harness a test creates and are read from disk once.
    static Tables& get() {
        static Tables tables;
        return tables;
    }
};

class Harness {
public:
    // pool null: decode inline; clock null: the system clock.
    explicit Harness(engine::WorkerPool* pool = nullptr, engine::Clock* clock = nullptr) {
        Tables& t = Tables::get();
        // Read anew for each Harness and moved into its server, so what one test changes in the
        // world can't reach another.
        GameWorld world;
        std::string problem;
        world_loaded = world.load(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH,
                                  &problem);
        EXPECT_TRUE(world_loaded) << problem;
        server = std::make_unique<GameServer>(*t.private_key, *t.catalog, std::move(world), 0,
                                              clock ? *clock : engine::Clock::system());
        EXPECT_TRUE(server->start(&problem)) << problem;
        ReferenceGameProtocol::Setup setup;
        setup.pool = pool;
        // Server and protocol go by the same clock, so advancing a FakeClock moves both ends
        // together. The clock is only borrowed and must outlive the Harness.
        setup.clock = clock;
        setup.data_root = GAME_SOURCE_DIR;
        protocol = std::make_unique<ReferenceGameProtocol>(*t.data, *t.catalog, state, setup);
        protocol->entered_world.connect([this] { events.push_back("entered_world"); });
        protocol->enter_failed.connect([this](GameProtocol::Failure f, const std::string& text) {
            // The text is added only when there is one, so a failure without it ends at its name,
            // as in "enter_failed connection_failed", with no trailing space.
            events.push_back(std::string("enter_failed ") + GameProtocol::failure_name(f) +
                             (text.empty() ? "" : " " + text));
        });
        protocol->connection_ended.connect(
            [this](GameProtocol::Failure f, const std::string& text) {
                events.push_back(std::string("connection_ended ") + GameProtocol::failure_name(f) +
                                 (text.empty() ? "" : " " + text));
            });
        protocol->waiting_list.connect([this](const std::string& text, int seconds) {
            events.push_back("waiting_list " + text + " " + std::to_string(seconds));
        });
        protocol->logged_out.connect([this] { events.push_back("logged_out"); });
        protocol->teleported.connect([this] { events.push_back("teleported"); });
        protocol->message_problem.connect(
            [this](const std::string& text) { events.push_back("message_problem " + text); });
    }

    void enter(const char* account = ACCOUNT, const char* password = PASSWORD,
               const char* character = CHARACTER) {
        protocol->enter_world("127.0.0.1", server->port(), account, password, character);
    }

    // Polls both ends until `done` holds; false when it never did within the bound.
    bool poll_until(const std::function<bool()>& done, int max_polls = 4000) {
        // Tests the condition before polling, so one that already holds costs nothing. With the
        // 500 microsecond sleep, 4000 polls last at least 2 seconds and 40 at least 20 ms; a
        // condition that never holds makes this a fixed stretch of polling.
        for (int i = 0; i < max_polls; i++) {
            if (done()) return true;
            server->poll();
            if (protocol) protocol->poll();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The last poll may have been the one that made it true.
        return done();
    }
    bool enter_and_wait() {
        enter();
        // The map is waited for as well, since tests look up tiles and creatures right after this.
        return poll_until([this] { return protocol->is_in_world() && state.map.tile_count() > 0; });
    }
    // Polls until the server has received `count` more messages than `before`.
    bool wait_received(size_t before, size_t count = 1) {
        // Compares totals, so `before` must be read before the awaited message can arrive; with 0
        // everything received so far counts.
        return poll_until([&] { return server->received().size() >= before + count; });
    }
    bool has_event(const std::string& e) const {
        for (const std::string& x : events) {
            // Matches the whole string: "connection_ended" alone doesn't find "connection_ended
            // timed_out".
            if (x == e) return true;
        }
        return false;
    }

    bool world_loaded = false;
    // Declared before the protocol, which is handed it by reference: members are destroyed in
    // reverse order, so the state outlives the protocol.
    GameState state;
    std::unique_ptr<GameServer> server;
    std::unique_ptr<ReferenceGameProtocol> protocol;
    std::vector<std::string> events;
};

}  // namespace game_fixture
