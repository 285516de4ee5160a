/*
 * Turns direction keys into timed walk requests and turns. Key presses queue events sorted by due
 * time, and update must be called repeatedly to pass the due ones to WalkAction::walk. The held
 * directions, newest first, yield _smart, which overrides an event's own direction when it is
 * sent. A step that came too early can wait in _kept until the current step is over. Times come
 * from the caller and must share one clock.
 */
#include "actions/walk_keys_action.h"

#include <algorithm>

#include "actions/action_rules.h"

namespace {

using Direction = Creature::Direction;

// The smart-walk table: the front direction with another held one gives their diagonal.
bool diagonal_of(Direction front, Direction other, Direction& out) {
    struct Row {
        Direction front, other, diagonal;
    };
    // Both orders of a pair are listed, so it does not matter which key was pressed last. Opposite
    // directions such as NORTH and SOUTH have no row; the result is then false and out stays
    // unset.
    static constexpr Row TABLE[] = {
        {Direction::NORTH, Direction::WEST, Direction::NORTHWEST},
        {Direction::NORTH, Direction::EAST, Direction::NORTHEAST},
        {Direction::SOUTH, Direction::WEST, Direction::SOUTHWEST},
        {Direction::SOUTH, Direction::EAST, Direction::SOUTHEAST},
        {Direction::WEST, Direction::NORTH, Direction::NORTHWEST},
        {Direction::WEST, Direction::SOUTH, Direction::SOUTHWEST},
        {Direction::EAST, Direction::NORTH, Direction::NORTHEAST},
        {Direction::EAST, Direction::SOUTH, Direction::SOUTHEAST},
    };
    for (const Row& row : TABLE) {
        if (row.front == front && row.other == other) {
            out = row.diagonal;
            return true;
        }
    }
    return false;
}

// letter marks the keys that count only when the caller allows letters for walking.
struct KeyDirection {
    std::string_view name;
    Direction direction;
    bool letter;
};
constexpr KeyDirection WALK_KEYS[] = {
    {"Up", Direction::NORTH, false},       {"Right", Direction::EAST, false},
    {"Down", Direction::SOUTH, false},     {"Left", Direction::WEST, false},
    {"Kp 8", Direction::NORTH, false},     {"Kp 6", Direction::EAST, false},
    {"Kp 2", Direction::SOUTH, false},     {"Kp 4", Direction::WEST, false},
    {"Kp 9", Direction::NORTHEAST, false}, {"Kp 3", Direction::SOUTHEAST, false},
    {"Kp 1", Direction::SOUTHWEST, false}, {"Kp 7", Direction::NORTHWEST, false},
    {"W", Direction::NORTH, true},         {"D", Direction::EAST, true},
    {"S", Direction::SOUTH, true},         {"A", Direction::WEST, true},
    {"E", Direction::NORTHEAST, true},     {"Q", Direction::NORTHWEST, true},
    {"C", Direction::SOUTHEAST, true},     {"Z", Direction::SOUTHWEST, true},
};

}  // namespace

WalkKeysAction::WalkKeysAction(const GameState& state, WalkAction& walk)
    : _state(state), _walk_action(walk) {
}

// Only updates the held directions; the step itself is queued by walk_key_press.
void WalkKeysAction::walk_key_down(Direction direction) {
    _held_changed(direction, true);
}

void WalkKeysAction::walk_key_up(Direction direction) {
    _held_changed(direction, false);
}

void WalkKeysAction::walk_key_press(Direction direction, int64_t now_msec) {
    _queue(direction, 0, now_msec);
}

void WalkKeysAction::turn_key_down(Direction direction, int64_t now_msec) {
    _turn(direction, false, now_msec);
}

void WalkKeysAction::turn_key_press(Direction direction, int64_t now_msec) {
    _turn(direction, true, now_msec);
}

void WalkKeysAction::turn_key_up(int64_t now_msec) {
    _walk_action.lock(TURN_KEY_UP_LOCK_MSEC, now_msec);
}

void WalkKeysAction::on_teleport(int64_t now_msec) {
    _walk_action.lock(TELEPORT_LOCK_MSEC, now_msec);
}

void WalkKeysAction::update(int64_t now_msec, bool no_modifier) {
    const PlayerWalk& walk = _state.player.walk;
    const int64_t shown_since = walk.step_shown_since();
    const bool walking = walk.is_walking(_state, now_msec);
    // The watched step is over when walking has ended or a step with another start time is shown.
    // A kept direction is then queued with a short delay.
    if (_watched_msec != PlayerWalk::NEVER && (!walking || shown_since != _watched_msec)) {
        _watched_msec = PlayerWalk::NEVER;
        if (_kept != NO_DIRECTION) _queue(Direction(_kept), KEPT_STEP_DELAY_MSEC, now_msec);
    }
    if (walking) _watched_msec = shown_since;

    while (!_events.empty() && _events.front().due_msec <= now_msec) {
        // Copied and removed before _walk, whose signals may lead listeners to queue more events
        // and so change the vector.
        const Event event = _events.front();
        _events.erase(_events.begin());
        // 0 means there is no waiting event to replace; this one can no longer be dropped.
        if (event.serial == _last_queued) _last_queued = 0;
        if (!no_modifier) continue;  // dropped, not delayed
        // _smart is read now, not when the key was pressed. An event queued for NORTH goes out as
        // NORTHWEST if WEST has since been added with smart walk on.
        _walk(_smart != NO_DIRECTION ? Direction(_smart) : event.direction, now_msec);
    }
}

void WalkKeysAction::_held_changed(Direction direction, bool down) {
    // Removing first keeps each direction in the list once, even when a key repeats its down
    // event, and lets a new press move it to the front.
    _held.erase(std::remove(_held.begin(), _held.end(), direction), _held.end());
    // An empty list must leave here, because front() below needs an element; on a press the insert
    // provides one.
    if (!down && _held.empty()) {
        _smart = NO_DIRECTION;
        return;
    }
    if (down) _held.insert(_held.begin(), direction);
    const Direction front = _held.front();
    _smart = int(front);
    if (!smart_walk || _held.size() < 2) return;
    // The newest older key that forms a diagonal with the front one wins. Held EAST, WEST, NORTH:
    // WEST gives none with EAST, so NORTH makes it NORTHEAST. If none fits, the front direction
    // stands.
    for (size_t i = 1; i < _held.size(); i++) {
        Direction diagonal;
        if (diagonal_of(front, _held[i], diagonal)) {
            _smart = int(diagonal);
            return;
        }
    }
}

void WalkKeysAction::_queue(Direction direction, int64_t delay_msec, int64_t now_msec) {
    // Once more than CANCEL_INTERVAL_MSEC has passed since the last replacement, the new event
    // takes the place of the newest waiting one and of the kept step. Sooner calls are added
    // beside them.
    if (now_msec - _last_replace_msec > CANCEL_INTERVAL_MSEC) {
        _drop_last_queued();
        _kept = NO_DIRECTION;
        _last_replace_msec = now_msec;
    }
    Event event;
    event.due_msec = now_msec + delay_msec;
    event.direction = direction;
    event.serial = _next_serial++;
    // upper_bound puts an event after those with the same due time, so they run in the order
    // queued: with 100 and 150 waiting, a new 100 goes between them. update relies on this order
    // when it stops at the first event not yet due.
    auto at = std::upper_bound(_events.begin(), _events.end(), event.due_msec,
                               [](int64_t due, const Event& e) { return due < e.due_msec; });
    _events.insert(at, event);
    _last_queued = event.serial;
}

void WalkKeysAction::_drop_last_queued() {
    if (_last_queued == 0) return;
    _events.erase(std::remove_if(_events.begin(), _events.end(),
                                 [this](const Event& e) { return e.serial == _last_queued; }),
                  _events.end());
    _last_queued = 0;
}

void WalkKeysAction::_walk(Direction direction, int64_t now_msec) {
    using R = WalkAction::Result;
    switch (_walk_action.walk(direction, now_msec)) {
        case R::DEAD:
        case R::RIDING:
        case R::STOPPED:
            // These results leave both the kept step and the last direction as they were.
            break;
        case R::LOCKED:
            _kept = NO_DIRECTION;
            break;
        case R::NOT_YET:
            // Only a change of direction is kept. After a step NORTH, a NORTH that comes too early
            // is forgotten, while an EAST is kept for when the step ends.
            if (int(direction) != _last_direction) _kept = int(direction);
            break;
        case R::SENT:
        case R::SENT_FLOOR_CHANGE:
        case R::BLOCKED:
            _kept = NO_DIRECTION;
            // A blocked step counts as the last direction too, so repeating it too early is not
            // kept either.
            _last_direction = int(direction);
            break;
    }
}

void WalkKeysAction::_turn(Direction direction, bool repeated, int64_t now_msec) {
    const CreaturePtr own = ActionRules::own_creature(_state);
    if (!own) return;
    // Already walking that way, so the turn is ignored and the waiting steps stay queued.
    if (_state.player.walk.is_walking(_state, now_msec) && own->direction == direction) return;
    // Pending steps are dropped even if the turn then proves too early, so they cannot carry the
    // character off in the former direction.
    _drop_last_queued();
    _kept = NO_DIRECTION;
    const int64_t gap = repeated ? TURN_REPEAT_DELAY_MSEC : TURN_DELAY_MSEC;
    if (now_msec - _last_turn_msec <= gap) return;
    _walk_action.turn(direction);
    // Puts the turned direction at the front of the held ones, so _smart follows it.
    walk_key_down(direction);
    _last_turn_msec = now_msec;
    _walk_action.lock(TURN_LOCK_MSEC, now_msec);
}

// With letters false, "W" finds nothing and leaves out unset, while "Up" still gives NORTH.
bool WalkKeysAction::walk_direction_of(std::string_view key_name, bool letters, Direction& out) {
    for (const KeyDirection& k : WALK_KEYS) {
        if (k.name == key_name && (letters || !k.letter)) {
            out = k.direction;
            return true;
        }
    }
    return false;
}

bool WalkKeysAction::turn_direction_of(std::string_view key_name, bool letters, Direction& out) {
    // Has the four straight directions only, so "E" or "Kp 9", which walk diagonally, turn
    // nothing.
    static constexpr KeyDirection TURN_KEYS[] = {
        {"Up", Direction::NORTH, false},   {"Right", Direction::EAST, false},
        {"Down", Direction::SOUTH, false}, {"Left", Direction::WEST, false},
        {"W", Direction::NORTH, true},     {"D", Direction::EAST, true},
        {"S", Direction::SOUTH, true},     {"A", Direction::WEST, true},
    };
    for (const KeyDirection& k : TURN_KEYS) {
        if (k.name == key_name && (letters || !k.letter)) {
            out = k.direction;
            return true;
        }
    }
    return false;
}
