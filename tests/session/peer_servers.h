#pragma once
// What the tests that run the test peer's servers in their own process share: the tables the
// servers are made from, read from the tree, and a thread that polls them while the test runs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "game_server.h"
#include "login_server.h"

// The login key, the item catalog and a world. The servers made from them keep references to
// the key and the catalog, so these outlive them.
struct PeerTables {
    std::optional<RsaPublicKey> key;
    std::unique_ptr<ItemCatalog> catalog;
    GameWorld world;

    // Reads them, the world from `world_file` (a path from the repository's root, or a whole path
    // such as a test's own world in its temporary folder); false, with
    // the test failed by a line that starts with `who`, when one cannot be read.
    bool load(const char* who, const std::string& world_file = GameWorld::DEFAULT_PATH) {
        std::string problem;
        key = LoginServer::load_private_key(
            std::string(GAME_SOURCE_DIR) + "/" + LoginServer::KEY_PATH, &problem);
        catalog = GameServer::load_catalog();
        const std::string world_path =
            world_file.starts_with('/') ? world_file : std::string(GAME_SOURCE_DIR) + "/" + world_file;
        const bool loaded = world.load(world_path, &problem);
        if (key && catalog && loaded) return true;
        ADD_FAILURE() << who << ": " << problem;
        return false;
    }
};

// Calls `poll` every 2 ms on a thread of its own, from construction until stop().
class PollThread {
public:
    explicit PollThread(std::function<void()> poll)
        : _poll(std::move(poll)), _thread([this] {
              while (!_stop) {
                  _poll();
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~PollThread() { stop(); }
    PollThread(const PollThread&) = delete;
    PollThread& operator=(const PollThread&) = delete;

    void stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }

private:
    std::function<void()> _poll;
    std::atomic<bool> _stop{false};
    std::thread _thread;  // last: it starts once the members it reads are made
};
