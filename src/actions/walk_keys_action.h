#pragma once
// Walking by keys: the held walk directions (with the smart diagonal walk), a time-ordered queue
// of walk events, a kept direction that is walked once the running step ends, and the turn keys
// with their gaps and walk locks. Every step and turn goes through the walk action. The world
// input feeds it from its key repeat; the walk pad calls walk_key_press. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "actions/walk_action.h"
#include "model/game_state.h"

class WalkKeysAction {
public:
    using Direction = Creature::Direction;

    static constexpr int NO_DIRECTION = -1;
    static constexpr int64_t TURN_DELAY_MSEC = 50;          // gap before a turn on key-down
    static constexpr int64_t TURN_REPEAT_DELAY_MSEC = 150;  // gap before a repeated turn
    static constexpr int64_t KEPT_STEP_DELAY_MSEC = 50;     // kept direction after a step ends
    static constexpr int64_t CANCEL_INTERVAL_MSEC = 20;     // least gap between replacements
    static constexpr int64_t TURN_LOCK_MSEC = 100;
    static constexpr int64_t TELEPORT_LOCK_MSEC = 50;
    static constexpr int64_t TURN_KEY_UP_LOCK_MSEC = 200;

    WalkKeysAction(const GameState& state, WalkAction& walk);

    bool smart_walk = false;  // two held straight keys walk their diagonal

    void walk_key_down(Direction direction);
    void walk_key_up(Direction direction);
    void walk_key_press(Direction direction, int64_t now_msec);  // queues a step due now
    void turn_key_down(Direction direction, int64_t now_msec);
    void turn_key_press(Direction direction, int64_t now_msec);  // a repeated turn
    void turn_key_up(int64_t now_msec);
    void on_teleport(int64_t now_msec);
    void update(int64_t now_msec, bool no_modifier);  // every frame

    int smart_direction() const { return _smart; }  // NO_DIRECTION or a Direction ordinal
    int kept_direction() const { return _kept; }
    size_t queued() const { return _events.size(); }

    // The walk and turn keys by name (engine::KeyNames): arrows and keypad digits always, the
    // letter keys only while the chat line is off. False when the key walks or turns nothing.
    static bool walk_direction_of(std::string_view key_name, bool letters, Direction& out);
    static bool turn_direction_of(std::string_view key_name, bool letters, Direction& out);

private:
    struct Event {
        int64_t due_msec = 0;
        Direction direction = Direction::NORTH;
        uint64_t serial = 0;
    };

    void _held_changed(Direction direction, bool down);
    void _queue(Direction direction, int64_t delay_msec, int64_t now_msec);
    void _drop_last_queued();
    void _walk(Direction direction, int64_t now_msec);
    void _turn(Direction direction, bool repeated, int64_t now_msec);

    const GameState& _state;
    WalkAction& _walk_action;
    std::vector<Direction> _held;  // most recently pressed first
    int _smart = NO_DIRECTION;
    std::vector<Event> _events;  // by due time
    uint64_t _next_serial = 1;
    uint64_t _last_queued = 0;  // serial of the last queued event still queued, 0 for none
    int64_t _last_replace_msec = 0;
    int _kept = NO_DIRECTION;
    int _last_direction = NO_DIRECTION;
    int64_t _last_turn_msec = 0;
    int64_t _watched_msec = PlayerWalk::NEVER;
};
