#pragma once
// The protocols the game speaks: the reference login and game protocols, made for the session
// from the loaded content. The program's main hands these factories to every session; tests
// hand in fakes instead.

#include "engine/clock.h"
#include "engine/worker_pool.h"
#include "session/game_session.h"

class ReferenceProtocols {
public:
    // Both time their connections by `clock`.
    static SessionSetup::LoginFactory login(engine::Clock& clock = engine::Clock::system());
    // Decodes on `pool` (null: inline) and reads the per-entering tables under `data_root`; the
    // world's times come from `clock`, the connection's timeouts from `network_clock` (none:
    // `clock`).
    static SessionSetup::GameFactory game(engine::WorkerPool* pool, std::string data_root,
                                          engine::Clock& clock = engine::Clock::system(),
                                          engine::Clock* network_clock = nullptr);
};
