#pragma once
// One path search over a snapshot of one floor: a best-first search with single-precision costs
// at fixed points and its own binary heap with fixed tie-breaks, so the same snapshot gives the
// same path on every run, on every thread. It can walk across tiles the snapshot lacks. Made on
// the main thread (PathFinder::prepare), run once on a worker task, read on the main thread once
// the task has completed; `run` touches nothing but the search's own fields.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/worker_pool.h"
#include "model/creature.h"
#include "model/position.h"

class PathSearch {
public:
    static constexpr int MAX_TAKEN = 50000;  // lowered before each take: 49999 nodes at most
    static constexpr double START_COST = 1.0;
    static constexpr double NOT_REACHED = 10000000.0;
    static constexpr double UNSEEN_COST = 2000.0;
    static constexpr int MAX_UNSEEN = 50;
    static constexpr double STRAIGHT_FACTOR = 1.0;
    static constexpr double DIAGONAL_FACTOR = 3.0;
    static constexpr double HEURISTIC_COST = 50.0;
    static constexpr double HEURISTIC_MIN_DISTANCE = 5.0;
    static constexpr double MIN_GAIN = 50.0;
    static constexpr double MAX_DETOUR = 10000.0;

    enum class Status { OK, SAME_POSITION, NO_WAY };

    // One known tile of the searched floor.
    struct Known {
        int x = 0;
        int y = 0;
        float ground_speed = 0.0f;  // the step cost of entering it
        bool blocked = false;       // never entered
    };

    // A search from `start` to `goal` over the known tiles of the start's floor (a later entry for
    // the same x, y replaces an earlier one).
    PathSearch(Position start, Position goal, std::vector<Known> snapshot, bool goal_walkable);

    void run();     // searches once; sets status and path
    void cancel();  // any thread: a running or later run stops soon and answers NO_WAY
    bool is_cancelled() const { return _cancelled.load(std::memory_order_relaxed); }
    int taken() const { return _taken; }  // nodes taken by the last run

    // Queues `search` on `pool`; the task keeps the search alive until it has run.
    static engine::WorkerPool::TaskId start_on(engine::WorkerPool& pool,
                                               std::shared_ptr<PathSearch> search);

    Position start;
    Position goal;
    Status status = Status::NO_WAY;
    std::vector<Creature::Direction> path;  // from the start; read after the run

private:
    // A search node; its total cost lives in _totals, so that the heap reads a dense array.
    struct Node {
        float straight = 0.0f;  // what a straight step into this tile adds to a total
        float diagonal = 0.0f;  // what a diagonal step into it adds
        int32_t prev = -1;      // node it was reached from
        int32_t unseen = 0;     // run of tiles outside the snapshot that ends here; 0 inside
        int32_t x = 0;
        int32_t y = 0;
    };
    // Cell table values besides node indices.
    static constexpr int32_t NO_CELL = -1;     // outside the snapshot, no node yet
    static constexpr int32_t BLOCKED = -2;     // a blocked tile: never improved, so never a node
    static constexpr int32_t KNOWN_BASE = -3;  // -3 - i: snapshot tile i, no node yet

    // Node or snapshot index by (x, y): a dense window, and a hash table for cells outside it.
    class CellTable {
    public:
        void reset(int x0, int y0, int width, int height);
        int32_t get(int x, int y) const {
            const unsigned dx = unsigned(x - _x0);
            const unsigned dy = unsigned(y - _y0);
            if (dx < unsigned(_width) && dy < unsigned(_height))
                return _dense[size_t(dy) * size_t(_width) + dx];
            return _probe((uint64_t(uint32_t(x)) << 32) | uint32_t(y));
        }
        void set(int x, int y, int32_t value);

    private:
        int _x0 = 0, _y0 = 0, _width = 0, _height = 0;
        std::vector<int32_t> _dense;
        std::vector<uint64_t> _keys;  // open addressing; EMPTY_KEY marks a free slot
        std::vector<int32_t> _values;
        size_t _used = 0;
        int32_t _probe(uint64_t key) const;
        void _grow();
    };

    // The cell's node (made now when missing), or BLOCKED.
    int32_t _node_at(int x, int y, int32_t current) {
        const int32_t cell = _cells.get(x, y);
        return cell >= 0 || cell == BLOCKED ? cell : _new_node(x, y, cell, current);
    }
    int32_t _new_node(int x, int y, int32_t cell, int32_t current);
    int32_t _make_node(int x, int y, float cost, float total, int32_t prev, int32_t unseen);
    void _push(int32_t node);
    int32_t _pop();
    void _rise(size_t hole, int32_t node);  // moves `node` up from the empty `hole` to its place
    void _build_path(int32_t found);

    std::vector<Known> _snapshot;
    bool _goal_walkable = false;
    std::vector<Node> _nodes;
    std::vector<float> _totals;  // by node
    std::vector<int32_t> _heap;
    CellTable _cells;  // cell -> node index, or one of the values above
    int _taken = 0;
    std::atomic<bool> _cancelled{false};
};
