#pragma once
// The protocols the game speaks: the reference login and game protocols, made for the session
// from the loaded content. The program's main hands these factories to every session; tests
// hand in fakes instead.

#include "engine/worker_pool.h"
#include "session/game_session.h"

class ReferenceProtocols {
public:
    static SessionSetup::LoginFactory login();
    // Decodes on `pool` (null: inline) and reads the per-entering tables under `data_root`.
    static SessionSetup::GameFactory game(engine::WorkerPool* pool, std::string data_root);
};
