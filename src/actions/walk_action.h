#pragma once
// One step of the character: turns a request to step one tile into a walk message or a refusal,
// and drives the character's walk state on the way (it predicts the step, or turns a running
// auto-walk or server-driven step into a stop). Also forwards turns and walk locks. Its only
// caller is the walking-keys action. Main thread only.

#include <cstdint>

#include "engine/signal.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

class WalkAction {
public:
    using Direction = Creature::Direction;
    enum class Result { SENT, SENT_FLOOR_CHANGE, DEAD, RIDING, LOCKED, STOPPED, NOT_YET, BLOCKED };

    static constexpr int FLOOR_CHANGE_ELEVATION = 3;  // elevation from which floors may change
    static constexpr int64_t STOP_LOCK_EXTRA_MSEC = 50;

    WalkAction(GameState& state, GameProtocol& protocol);

    Result walk(Direction direction, int64_t now_msec);  // the checks run in a fixed order
    void turn(Direction direction);                      // no condition, nothing recorded
    void lock(int64_t msec, int64_t now_msec);           // locks the character's walking

    static const char* name_of(Result result);  // upper case, for tests and logs

    engine::Signal<> walking;  // the request passed the death, ride and lock checks
    engine::Signal<> walked;   // a walk message is about to be sent

private:
    bool _can_go_down(const Position& target) const;
    bool _can_go_up(const Position& target) const;

    GameState& _state;
    GameProtocol& _protocol;
};
