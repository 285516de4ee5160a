/*
 * Wraps the making of the two reference protocols in factories, so that the session gets a new
 * protocol from each call without naming the concrete classes.
 */
#include "session/reference_protocols.h"

#include "protocol/reference/reference_game_protocol.h"
#include "protocol/reference/reference_login_protocol.h"

SessionSetup::LoginFactory ReferenceProtocols::login(engine::Clock& clock) {
    // The clock is held by reference and must outlive the factory; the content must already have
    // its protocol data, which is dereferenced unchecked.
    return [&clock](const SessionContent& content) -> std::unique_ptr<LoginProtocol> {
        return std::make_unique<ReferenceLoginProtocol>(*content.protocol_data, clock);
    };
}

SessionSetup::GameFactory ReferenceProtocols::game(engine::WorkerPool* pool, std::string data_root,
                                                   engine::Clock& clock,
                                                   engine::Clock* network_clock) {
    // The data root is copied into the factory, while the pool and both clocks stay borrowed.
    return [pool, data_root, &clock, network_clock](
               const SessionContent& content, GameState& state) -> std::unique_ptr<GameProtocol> {
        ReferenceGameProtocol::Setup setup;
        setup.pool = pool;
        setup.data_root = data_root;
        setup.clock = &clock;
        setup.network_clock = network_clock;
        return std::make_unique<ReferenceGameProtocol>(*content.protocol_data, *content.items,
                                                       state, setup);
    };
}
