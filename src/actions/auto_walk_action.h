#pragma once
// Walks the character to a chosen tile: searches a path on the worker pool over a snapshot of
// the floor, sends its first 127 steps as one auto-walk message, and retries after the server
// refuses a step or a search fails while retries remain. The auto-walk's own state (under way,
// destination, retries, the scheduled retry) lives in the character's walk state.
//
// Only the newest search is wanted: starting an auto-walk cancels the searches still running,
// which are dropped unread once they end; a request from the same start to the same tile as a
// running search keeps that search instead of taking a second snapshot. Retries are bounded:
// each failed search during a retry uses up one retry. Main thread only, apart from the
// searches, which touch nothing but their own snapshot.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/signal.h"
#include "engine/worker_pool.h"
#include "model/game_state.h"
#include "model/path_search.h"
#include "protocol/game_protocol.h"

class AutoWalkAction {
public:
    static constexpr int MAX_PATH = 127;  // the most steps in one auto-walk message
    static constexpr int64_t FAILED_RETRY_BASE_MSEC = 200;
    static constexpr int64_t FAILED_RETRY_STEP_MSEC = 100;

    AutoWalkAction(GameState& state, GameProtocol& protocol, engine::WorkerPool& pool);
    ~AutoWalkAction();  // finishes the running searches
    AutoWalkAction(const AutoWalkAction&) = delete;
    AutoWalkAction& operator=(const AutoWalkAction&) = delete;

    void walk_to(const Position& destination, int64_t now_msec);  // ignored while riding
    void update(int64_t now_msec);  // every frame: finished searches, then a due retry
    bool is_searching() const;      // a wanted search is running
    void finish();                  // waits for every search and forgets them all, unread

    int64_t searches_started() const { return _started; }  // snapshots taken so far

    engine::Signal<PathSearch::Status> failed;  // an auto-walk ended without a path
    engine::Signal<> walking;                   // a path is about to be sent
    engine::Signal<> walked;                    // just before the auto-walk message

private:
    struct Running {
        engine::WorkerPool::TaskId task = 0;
        std::shared_ptr<PathSearch> search;
        bool wanted = true;
    };

    void _start(const Position& destination, bool fresh, int64_t now_msec);
    void _act_on(const PathSearch& search, int64_t now_msec);
    void _send(const std::vector<Creature::Direction>& path, const Position& start,
               int64_t now_msec);

    GameState& _state;
    GameProtocol& _protocol;
    engine::WorkerPool& _pool;
    std::vector<Running> _running;  // in the order started
    int64_t _started = 0;
};
