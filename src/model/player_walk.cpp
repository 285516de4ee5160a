/*
 * Tracks the character's steps on the clock value the caller passes in. A predicted step enters
 * through pre_walk, which shows it at once and arms the timeout; server_step then confirms the
 * oldest prediction or discards them all for the server's own step, while cancel and tick drop
 * them on a refusal or timeout. The timing queries all rest on the last shown step, so _show_step
 * has to record it before step_msec can describe it.
 */
#include "model/player_walk.h"

#include <algorithm>
#include <cstdlib>

#include "model/game_state.h"
#include "model/step_duration.h"

void PlayerWalk::lock(int64_t msec, int64_t now_msec) {
    _lock_until_msec = std::max(_lock_until_msec, now_msec + msec);
}

int64_t PlayerWalk::step_msec(const GameState& state, bool ignore_diagonal) const {
    const CreaturePtr own = state.get_creature(state.player.id);
    const int64_t speed = own ? own->speed : 0;
    if (speed < 1) return 0;
    // The ground that counts is that of the tile being entered; before any step it is the tile the
    // server has the player on.
    const Position at = _has_last_step ? _last_step_to : state.player.server_position;
    const int64_t ground = StepDuration::ground_speed_of(state.map.find_tile(at));
    const bool diagonal = _last_step_diagonal && !ignore_diagonal;
    // At least one follow share is added: speed 220 on ground 150 with beat 50 gives 700 + 10 =
    // 710 ms, and 720 with two predictions.
    const int64_t follows = std::max<int64_t>(1, int64_t(predicted.size()));
    return StepDuration::of_step(speed, ground, state.server_beat, diagonal) +
           StepDuration::CAMERA_FOLLOW_MSEC * follows;
}

bool PlayerWalk::is_walking(const GameState& state, int64_t now_msec) const {
    return _walking && now_msec - _step_started_msec < step_msec(state, true);
}

bool PlayerWalk::is_server_walking(const GameState& state, int64_t now_msec) const {
    return _server_walk && is_walking(state, now_msec);
}

bool PlayerWalk::can_walk(const GameState& state, int64_t now_msec, bool ignore_lock) const {
    const CreaturePtr own = state.get_creature(state.player.id);
    if (!own || own->health_percent <= 0) return false;
    if (is_locked(now_msec) && !ignore_lock) return false;
    // One outstanding prediction still lets a second through; two refuse the next.
    if (int(predicted.size()) > MAX_PREDICTED_STEPS) return false;
    if (is_walking(state, now_msec)) {
        if (_auto_walking) return true;
        if (is_predicting()) return false;
    }
    // Here a diagonal counts in full, unlike in is_walking: with the numbers above the step stops
    // showing after 710 ms, but the next waits until 2110.
    return !_has_last_step || now_msec - _step_started_msec >= step_msec(state, false);
}

void PlayerWalk::_show_step(const Position& from, const Position& to, int64_t now_msec) {
    if (from == to) return;
    _last_step_diagonal = from.x != to.x && from.y != to.y;
    _last_step_from = from;
    _last_step_to = to;
    _has_last_step = true;
    _walking = true;
    _step_started_msec = now_msec;
}

void PlayerWalk::pre_walk(GameState& state, const Position& target, int64_t now_msec) {
    const Position from = state.player_position();
    if (const CreaturePtr own = state.get_creature(state.player.id))
        own->direction = Creature::direction_of(target - from);
    // The push and _show_step come before the timeout is computed, since step_msec reads the
    // prediction count, the target's ground and the diagonal flag.
    predicted.push_back(target);
    _show_step(from, target, now_msec);
    _server_walk = false;
    _timeout_at_msec =
        now_msec + std::min(step_msec(state, false) + TIMEOUT_EXTRA_MSEC, TIMEOUT_MAX_MSEC);
}

void PlayerWalk::server_step(const Position& from, const Position& to, int64_t now_msec) {
    auto_walk_retries = 0;
    // Only the oldest prediction can be confirmed; any other target means the prediction went
    // wrong.
    if (is_predicting() && to == predicted.front()) {
        predicted.erase(predicted.begin());  // confirmed; its shown step goes on
        return;
    }
    _timeout_at_msec = NEVER;
    predicted.clear();
    _show_step(from, to, now_msec);
    _server_walk = true;
}

PlayerWalk::Refusal PlayerWalk::cancel(int64_t now_msec) {
    // This must precede the clearing below, which would make is_predicting false. A step shown
    // without predictions goes on.
    if (_walking && is_predicting()) _walking = false;
    if (_timeout_at_msec != NEVER) {
        predicted.clear();  // back to the server's position
        _timeout_at_msec = NEVER;
    }
    lock(LOCK_MSEC, now_msec);
    if (!_auto_walking) return Refusal::PLAIN;
    // The count is tested before it grows, so 0 to 3 pass: four retries, then the fifth refusal in
    // a row gives up, unless a server step resets the count.
    if (auto_walk_retries <= MAX_AUTO_WALK_RETRIES) {
        _auto_walk_retry_at_msec = now_msec + AUTO_WALK_RETRY_MSEC;
        auto_walk_retries++;
        return Refusal::RETRY;
    }
    _auto_walking = false;  // a retry already scheduled stays scheduled
    return Refusal::GIVE_UP;
}

void PlayerWalk::start_auto_walk(const Position& destination) {
    auto_walk_destination = destination;
    _auto_walking = true;
}

void PlayerWalk::stop_auto_walk() {
    _auto_walking = false;
    _auto_walk_retry_at_msec = NEVER;
}

bool PlayerWalk::take_auto_walk_retry(int64_t now_msec) {
    if (_auto_walk_retry_at_msec == NEVER || now_msec < _auto_walk_retry_at_msec) return false;
    _auto_walk_retry_at_msec = NEVER;
    return true;
}

void PlayerWalk::on_position_change(const Position& position, const Position& from) {
    const int64_t dx = std::llabs(int64_t(position.x) - from.x);
    const int64_t dy = std::llabs(int64_t(position.y) - from.y);
    if (dx > 1 || dy > 1 || position.z != from.z) {
        _walking = false;  // a jump or a floor change ends the shown step
        _server_walk = false;
    }
    // With predictions outstanding, reaching the destination does not yet end the auto-walk.
    if (is_predicting()) return;
    if (_auto_walking && position == auto_walk_destination) stop_auto_walk();
    _server_walk = false;
}

void PlayerWalk::tick(int64_t now_msec) {
    if (_timeout_at_msec == NEVER || now_msec < _timeout_at_msec) return;
    predicted.clear();
    _timeout_at_msec = NEVER;
}
