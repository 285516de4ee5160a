/*
 * Decides whether a requested step is sent, refused or spent on stopping a walk already under way.
 * walk goes through its checks in turn, and the first that applies gives the result. An ordinary
 * step is entered in PlayerWalk before its message goes out, while a floor change is sent without
 * that prediction.
 */
#include "actions/walk_action.h"

#include "actions/action_rules.h"

WalkAction::WalkAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

WalkAction::Result WalkAction::walk(Direction direction, int64_t now_msec) {
    PlayerWalk& walk = _state.player.walk;
    if (!ActionRules::can_act(_state)) return Result::DEAD;
    if (_state.mount_of(_state.player.id) != 0) return Result::RIDING;
    if (walk.is_locked(now_msec)) return Result::LOCKED;
    walking.emit();

    // The request only ends the running walk; its direction is not sent, so the caller must ask
    // again. The lock lasts one step plus 50 ms: a 200 ms step locks for 250 ms.
    if (walk.is_auto_walking() || walk.is_server_walking(_state, now_msec)) {
        _protocol.stop();
        walk.stop_auto_walk();
        walk.lock(walk.step_msec(_state, false) + STOP_LOCK_EXTRA_MSEC, now_msec);
        return Result::STOPPED;
    }
    if (!walk.can_walk(_state, now_msec)) return Result::NOT_YET;

    const Position target = _state.player_position() + Creature::offset_of(direction);
    const Tile* tile = _state.map.find_tile(target);
    if (!tile || !tile->is_walkable()) {
        // A target that cannot be walked on at this level may still lead to another floor.
        if (!_can_go_down(target) && !_can_go_up(target)) return Result::BLOCKED;
        walked.emit();
        _protocol.walk(direction);
        return Result::SENT_FLOOR_CHANGE;
    }
    // Runs before walked is emitted, so its listeners already see the predicted step.
    walk.pre_walk(_state, target, now_msec);
    walked.emit();
    _protocol.walk(direction);
    return Result::SENT;
}

void WalkAction::turn(Direction direction) {
    _protocol.turn(direction);
}

void WalkAction::lock(int64_t msec, int64_t now_msec) {
    _state.player.walk.lock(msec, now_msec);
}

// z grows downwards: from z 7 this looks at z 8, whose tile must be walkable and either raised
// enough or marked as a floor change.
bool WalkAction::_can_go_down(const Position& target) const {
    const Tile* below = _state.map.find_tile(Position(target.x, target.y, target.z + 1));
    if (!below || !below->is_walkable()) return false;
    return below->elevation() >= FLOOR_CHANGE_ELEVATION || below->has_floor_change();
}

bool WalkAction::_can_go_up(const Position& target) const {
    const Tile* above = _state.map.find_tile(Position(target.x, target.y, target.z - 1));
    if (!above || !above->is_walkable()) return false;
    // Going up depends on the height of the tile the character stands on, not on the target's.
    const Tile* here = _state.map.find_tile(_state.player_position());
    return here && here->elevation() >= FLOOR_CHANGE_ELEVATION;
}

const char* WalkAction::name_of(Result result) {
    switch (result) {
        case Result::SENT:
            return "SENT";
        case Result::SENT_FLOOR_CHANGE:
            return "SENT_FLOOR_CHANGE";
        case Result::DEAD:
            return "DEAD";
        case Result::RIDING:
            return "RIDING";
        case Result::LOCKED:
            return "LOCKED";
        case Result::STOPPED:
            return "STOPPED";
        case Result::NOT_YET:
            return "NOT_YET";
        case Result::BLOCKED:
            return "BLOCKED";
    }
    return "?";
}
