#pragma once
// Opens, uses and climbs containers, and keeps the character's backpack open in a window number
// of its own. While the backpack's window is asked for and not yet open, its number is reserved
// in the model (GameState.awaited_container_id) so that no other request takes it; the
// reservation ends when the server answers, or after AWAIT_TIMEOUT_MSEC without an answer, so a
// silent server cannot keep the number for ever. Main thread only.

#include <cstdint>

#include "engine/signal.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

class ContainerAction {
public:
    static constexpr int NO_WINDOW = -1;
    static constexpr int64_t AWAIT_TIMEOUT_MSEC = 5000;  // the reservation's time limit
    static constexpr int64_t NO_TIME = -1;

    ContainerAction(GameState& state, GameProtocol& protocol);

    int backpack_window = NO_WINDOW;  // the number last asked for the backpack

    void keep_backpack_open();                // asks for the backpack's window when needed
    bool use_in(int container_id, int slot);  // true when a request was sent
    bool open_in(int container_id, int slot);
    bool up(int container_id);
    void update(int64_t now_msec);  // every frame: ends a reservation past its time limit
    bool is_waiting() const { return _waiting; }

private:
    void _stop_waiting();

    GameState& _state;
    GameProtocol& _protocol;
    bool _waiting = false;
    int64_t _waiting_since = NO_TIME;  // the first frame that saw the wait
    engine::ConnectionGroup _connections;
};
