#pragma once
// The character's walk state: the steps predicted and sent but not yet confirmed, the step being
// shown, the walk lock, the confirmation timeout, whether the shown step came from the server,
// and the auto-walk with its retries. The client moves the character as soon as it sends a step
// and takes the step back when the server does not confirm it in time. Main thread only.
// Invariant: predictions exist only while a confirmation timeout is armed.

#include <cstdint>
#include <vector>

#include "model/position.h"

class GameState;

class PlayerWalk {
public:
    static constexpr int MAX_PREDICTED_STEPS = 1;  // a new step waits while more are outstanding
    static constexpr int64_t LOCK_MSEC = 250;
    static constexpr int64_t TIMEOUT_EXTRA_MSEC = 100;
    static constexpr int64_t TIMEOUT_MAX_MSEC = 1000;
    static constexpr int64_t NEVER = -1;
    static constexpr int MAX_AUTO_WALK_RETRIES = 3;  // granted while the count is at most this
    static constexpr int64_t AUTO_WALK_RETRY_MSEC = 200;

    enum class Refusal { PLAIN, RETRY, GIVE_UP };

    std::vector<Position> predicted;  // targets of the predicted steps, oldest first
    Position auto_walk_destination;
    int auto_walk_retries = 0;

    bool is_predicting() const { return !predicted.empty(); }
    bool is_locked(int64_t now_msec) const { return now_msec < _lock_until_msec; }
    void lock(int64_t msec, int64_t now_msec);  // never shortens a running lock
    int64_t step_msec(const GameState& state, bool ignore_diagonal) const;  // the step time
    bool is_walking(const GameState& state, int64_t now_msec) const;        // a step is being shown
    Position step_from() const { return _last_step_from; }
    Position step_to() const { return _last_step_to; }
    int64_t step_shown_since() const { return _walking ? _step_started_msec : NEVER; }
    bool is_server_walking(const GameState& state, int64_t now_msec) const;
    bool can_walk(const GameState& state, int64_t now_msec, bool ignore_lock = false) const;
    void pre_walk(GameState& state, const Position& target, int64_t now_msec);  // predicts
    void server_step(const Position& from, const Position& to, int64_t now_msec);
    Refusal cancel(int64_t now_msec);  // the server refused a step

    bool is_auto_walking() const { return _auto_walking; }
    void start_auto_walk(const Position& destination);  // retries and a scheduled retry stay
    void stop_auto_walk();                              // also drops a scheduled retry
    void retry_auto_walk_at(int64_t at_msec) { _auto_walk_retry_at_msec = at_msec; }
    bool take_auto_walk_retry(int64_t now_msec);  // true once when the retry has come

    void on_position_change(const Position& position, const Position& from);  // placed anew
    void tick(int64_t now_msec);  // drops the predictions once the timeout has passed
    void reset_predictions() { predicted.clear(); }  // the timeout stays armed

private:
    void _show_step(const Position& from, const Position& to, int64_t now_msec);

    bool _walking = false;
    int64_t _step_started_msec = NEVER;
    Position _last_step_from;
    Position _last_step_to;
    bool _has_last_step = false;
    bool _last_step_diagonal = false;
    int64_t _lock_until_msec = 0;
    int64_t _timeout_at_msec = NEVER;
    bool _auto_walking = false;
    int64_t _auto_walk_retry_at_msec = NEVER;
    bool _server_walk = false;
};
