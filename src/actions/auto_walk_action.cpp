/*
 * Drives an auto-walk from a request to the message that carries its steps. walk_to and due
 * retries both enter _start, which drops stale searches and puts a new one on the pool; update
 * later collects finished searches and passes wanted ones to _act_on, which schedules a retry,
 * reports a failure or hands the path to _send. update must therefore be called regularly, as
 * nothing else here picks up results. The character's walk state carries destination and retry
 * count between these steps.
 */
#include "actions/auto_walk_action.h"

#include "actions/action_rules.h"
#include "model/path_finder.h"

AutoWalkAction::AutoWalkAction(GameState& state, GameProtocol& protocol, engine::WorkerPool& pool)
    : _state(state), _protocol(protocol), _pool(pool) {
}

AutoWalkAction::~AutoWalkAction() {
    finish();
}

void AutoWalkAction::walk_to(const Position& destination, int64_t now_msec) {
    if (_state.mount_of(_state.player.id) != 0) return;
    _start(destination, true, now_msec);
}

void AutoWalkAction::update(int64_t now_msec) {
    for (size_t i = 0; i < _running.size();) {
        if (!_pool.is_complete(_running[i].task)) {
            i++;
            continue;
        }
        _pool.wait(_running[i].task);
        // Copied out and erased before it is acted on: a search started by a listener can make
        // _running reallocate, and the copy keeps the search alive. After the erase, i already
        // points at the next entry.
        const Running done = _running[i];
        _running.erase(_running.begin() + std::ptrdiff_t(i));
        if (done.wanted) _act_on(*done.search, now_msec);
        // By index: a listener of `failed` may start a new search, which is appended.
    }
    PlayerWalk& walk = _state.player.walk;
    // A retry passes fresh as false, which keeps the retry count and takes no new walk lock.
    if (walk.take_auto_walk_retry(now_msec)) _start(walk.auto_walk_destination, false, now_msec);
}

bool AutoWalkAction::is_searching() const {
    for (const Running& r : _running) {
        if (r.wanted) return true;
    }
    return false;
}

void AutoWalkAction::finish() {
    for (Running& r : _running) {
        r.search->cancel();
        _pool.wait(r.task);
    }
    _running.clear();
}

void AutoWalkAction::_start(const Position& destination, bool fresh, int64_t now_msec) {
    PlayerWalk& walk = _state.player.walk;
    walk.stop_auto_walk();
    if (fresh) walk.auto_walk_retries = 0;
    const Position from = _state.player_position();

    // Every running search is stale now, except one that already searches this very way.
    bool kept = false;
    for (Running& r : _running) {
        // With a search from A to B running, a second request for B from A keeps it, while a
        // request for C cancels it. Only one match is kept.
        const bool same = r.wanted && !kept && destination != from && r.search->start == from &&
                          r.search->goal == destination;
        if (same) {
            kept = true;
        } else if (r.wanted) {
            r.wanted = false;
            r.search->cancel();
        }
    }
    // Already there: the old auto-walk has been stopped and its searches cancelled, and nothing
    // new begins.
    if (destination == from) return;
    // Needed for a kept search too, since stop_auto_walk above ended the walk that its result will
    // be checked against.
    walk.start_auto_walk(destination);
    if (!kept) {
        Running r;
        r.search = PathFinder::prepare(_state, from, destination);
        _started++;
        r.task = PathSearch::start_on(_pool, r.search);
        _running.push_back(r);
    }
    if (fresh) walk.lock(PlayerWalk::LOCK_MSEC, now_msec);
}

void AutoWalkAction::_act_on(const PathSearch& search, int64_t now_msec) {
    PlayerWalk& walk = _state.player.walk;
    // The walk may have been stopped or sent elsewhere while the search ran; its result is then
    // ignored without a signal.
    if (!walk.is_auto_walking() || walk.auto_walk_destination != search.goal) return;
    if (search.status != PathSearch::Status::OK) {
        const int count = walk.auto_walk_retries;
        // With a count of 0 a failed search ends the walk at once. A count of 1 waits 200 + 100 =
        // 300 ms, a count of 2 waits 400 ms, and a count past the maximum gives up.
        if (count >= 1 && count <= PlayerWalk::MAX_AUTO_WALK_RETRIES) {
            walk.retry_auto_walk_at(now_msec + FAILED_RETRY_BASE_MSEC +
                                    count * FAILED_RETRY_STEP_MSEC);
            walk.auto_walk_retries = count + 1;  // a failing search uses up a retry
            return;
        }
        walk.stop_auto_walk();
        failed.emit(search.status);
        return;
    }
    std::vector<Creature::Direction> path = search.path;
    // A path of 200 steps is cut to its first 127; the stored destination stays the full goal.
    if (path.size() > size_t(MAX_PATH)) path.resize(size_t(MAX_PATH));
    // _send reads path.front(), so an empty path must not reach it.
    if (path.empty()) {
        walk.stop_auto_walk();
        failed.emit(search.status);
        return;
    }
    _send(path, search.start, now_msec);
}

void AutoWalkAction::_send(const std::vector<Creature::Direction>& path, const Position& start,
                           int64_t now_msec) {
    if (!ActionRules::can_act(_state)) return;
    walking.emit();
    PlayerWalk& walk = _state.player.walk;
    // The first step is shown at once only from a confirmed position: the server's first step
    // of the auto-walk is then exactly the one that confirms the prediction.
    const Position first = start + Creature::offset_of(path.front());
    const Tile* tile = _state.map.find_tile(first);
    // The character may have moved since the search started, hence the comparison with its present
    // position. If any condition fails, only the early display is skipped; the path is still sent.
    if (tile && !walk.is_predicting() && start == _state.player_position() && tile->is_walkable() &&
        !walk.is_walking(_state, now_msec) && walk.can_walk(_state, now_msec, true))
        walk.pre_walk(_state, first, now_msec);
    walked.emit();
    _protocol.auto_walk(path);
}
