#include "model/path_search.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells of the dense window at most; cells outside it go to the hash table.
constexpr int64_t MAX_WINDOW_CELLS = int64_t(1) << 20;
// Room around the known tiles and the start, where the search usually walks on unseen tiles.
constexpr int WINDOW_MARGIN = 64;
// Side of the window kept around the start when the known tiles spread too far apart.
constexpr int FALLBACK_WINDOW_SIDE = 512;
constexpr uint64_t EMPTY_KEY = ~uint64_t(0);
constexpr int CANCEL_CHECK_MASK = 1023;

// Neighbour order of the search: every rounding and tie-break depends on it.
constexpr int NEIGHBOUR_DX[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int NEIGHBOUR_DY[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

inline float f32(double v) {
    return static_cast<float>(v);
}

inline double distance(int ax, int ay, int bx, int by) {
    const int64_t dx = int64_t(bx) - ax;
    const int64_t dy = int64_t(by) - ay;
    return std::sqrt(double(dx * dx + dy * dy));
}

inline uint64_t key_of(int x, int y) {
    return (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
}

inline size_t mix(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return size_t(key);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cell table

void PathSearch::CellTable::reset(int x0, int y0, int width, int height) {
    _x0 = x0;
    _y0 = y0;
    _width = width;
    _height = height;
    _dense.assign(size_t(width) * size_t(height), -1);
    _keys.assign(64, EMPTY_KEY);
    _values.assign(64, -1);
    _used = 0;
}

int32_t PathSearch::CellTable::_probe(uint64_t key) const {
    const size_t mask = _keys.size() - 1;
    for (size_t i = mix(key) & mask;; i = (i + 1) & mask) {
        if (_keys[i] == key) return _values[i];
        if (_keys[i] == EMPTY_KEY) return -1;
    }
}

void PathSearch::CellTable::set(int x, int y, int32_t value) {
    const unsigned dx = unsigned(x - _x0);
    const unsigned dy = unsigned(y - _y0);
    if (dx < unsigned(_width) && dy < unsigned(_height)) {
        _dense[size_t(dy) * size_t(_width) + dx] = value;
        return;
    }
    if ((_used + 1) * 2 > _keys.size()) _grow();
    const uint64_t key = key_of(x, y);
    const size_t mask = _keys.size() - 1;
    for (size_t i = mix(key) & mask;; i = (i + 1) & mask) {
        if (_keys[i] == key) {
            _values[i] = value;
            return;
        }
        if (_keys[i] == EMPTY_KEY) {
            _keys[i] = key;
            _values[i] = value;
            _used++;
            return;
        }
    }
}

void PathSearch::CellTable::_grow() {
    std::vector<uint64_t> keys(_keys.size() * 2, EMPTY_KEY);
    std::vector<int32_t> values(_keys.size() * 2, -1);
    const size_t mask = keys.size() - 1;
    for (size_t j = 0; j < _keys.size(); j++) {
        if (_keys[j] == EMPTY_KEY) continue;
        size_t i = mix(_keys[j]) & mask;
        while (keys[i] != EMPTY_KEY) i = (i + 1) & mask;
        keys[i] = _keys[j];
        values[i] = _values[j];
    }
    _keys = std::move(keys);
    _values = std::move(values);
}

// ---------------------------------------------------------------------------------------------
// Search

PathSearch::PathSearch(Position start_position, Position goal_position, std::vector<Known> snapshot,
                       bool goal_walkable)
    : start(start_position),
      goal(goal_position),
      _snapshot(std::move(snapshot)),
      _goal_walkable(goal_walkable) {
}

void PathSearch::cancel() {
    _cancelled.store(true, std::memory_order_relaxed);
}

engine::WorkerPool::TaskId PathSearch::start_on(engine::WorkerPool& pool,
                                                std::shared_ptr<PathSearch> search) {
    return pool.add([search = std::move(search)] { search->run(); });
}

int32_t PathSearch::_make_node(int x, int y, float cost, float total, int32_t prev,
                               int32_t unseen) {
    // What a step into this tile costs depends on the tile alone, so it is worked out once:
    // step = f32(f32(cost x factor) + f32(factor x h)), h = f32(50 x max(5, f32(distance))).
    const double to_goal = f32(distance(x, y, goal.x, goal.y));
    const double h = f32(HEURISTIC_COST * std::max(HEURISTIC_MIN_DISTANCE, to_goal));
    Node node;
    node.straight =
        f32(double(f32(double(cost) * STRAIGHT_FACTOR)) + double(f32(STRAIGHT_FACTOR * h)));
    node.diagonal =
        f32(double(f32(double(cost) * DIAGONAL_FACTOR)) + double(f32(DIAGONAL_FACTOR * h)));
    node.prev = prev;
    node.unseen = unseen;
    node.x = x;
    node.y = y;
    const int32_t index = int32_t(_nodes.size());
    _nodes.push_back(node);
    _totals.push_back(total);
    _cells.set(x, y, index);
    return index;
}

int32_t PathSearch::_new_node(int x, int y, int32_t cell, int32_t current) {
    if (cell == NO_CELL) {
        return _make_node(x, y, f32(UNSEEN_COST), f32(NOT_REACHED), current, 1);
    }
    const Known& k = _snapshot[size_t(KNOWN_BASE - cell)];
    return _make_node(x, y, k.ground_speed, f32(NOT_REACHED), -1, 0);
}

void PathSearch::run() {
    status = Status::NO_WAY;
    path.clear();
    _nodes.clear();
    _totals.clear();
    _heap.clear();
    _taken = 0;
    if (start == goal) {
        status = Status::SAME_POSITION;
        return;
    }
    if (goal.z != start.z || !_goal_walkable || is_cancelled()) return;

    // The dense window covers the known tiles and the start with room around them.
    int min_x = start.x, max_x = start.x, min_y = start.y, max_y = start.y;
    for (const Known& k : _snapshot) {
        if (k.x < 0 || k.y < 0) continue;
        min_x = std::min(min_x, k.x);
        max_x = std::max(max_x, k.x);
        min_y = std::min(min_y, k.y);
        max_y = std::max(max_y, k.y);
    }
    int64_t x0 = std::max<int64_t>(0, int64_t(min_x) - WINDOW_MARGIN);
    int64_t y0 = std::max<int64_t>(0, int64_t(min_y) - WINDOW_MARGIN);
    int64_t width = int64_t(max_x) + WINDOW_MARGIN + 1 - x0;
    int64_t height = int64_t(max_y) + WINDOW_MARGIN + 1 - y0;
    if (width * height > MAX_WINDOW_CELLS) {
        x0 = std::max<int64_t>(0, int64_t(start.x) - FALLBACK_WINDOW_SIDE / 2);
        y0 = std::max<int64_t>(0, int64_t(start.y) - FALLBACK_WINDOW_SIDE / 2);
        width = height = FALLBACK_WINDOW_SIDE;
    }
    _cells.reset(int(x0), int(y0), int(width), int(height));
    for (size_t i = 0; i < _snapshot.size(); i++) {
        const Known& k = _snapshot[i];
        // A blocked tile's total of 0 could never be improved (every step costs more than 0),
        // so it never needs a node.
        if (k.x >= 0 && k.y >= 0)
            _cells.set(k.x, k.y, k.blocked ? BLOCKED : KNOWN_BASE - int32_t(i));
    }
    // Room for a typical search up front; pages that are never touched cost nothing.
    _nodes.reserve(size_t(1) << 16);
    _totals.reserve(size_t(1) << 16);
    _heap.reserve(size_t(1) << 17);
    _push(_make_node(start.x, start.y, f32(START_COST), 0.0f, -1, 0));

    const float d = f32(distance(start.x, start.y, goal.x, goal.y));
    const double detour_limit = f32(double(d) + MAX_DETOUR);
    // distance > limit exactly when distance squared > limit squared: the limit is a float of at
    // least 10000, so its square is exact and no rounding of the root can tip the comparison.
    const double detour_limit_squared = detour_limit * detour_limit;
    int limit = MAX_TAKEN;
    int32_t found = -1;
    while (!_heap.empty()) {
        if (--limit == 0) break;
        if ((limit & CANCEL_CHECK_MASK) == 0 && is_cancelled()) return;
        const int32_t current = _pop();
        _taken++;
        const int cx = _nodes[size_t(current)].x;
        const int cy = _nodes[size_t(current)].y;
        if (cx == goal.x && cy == goal.y) {
            found = current;
            break;
        }
        const int64_t gx = int64_t(goal.x) - cx, gy = int64_t(goal.y) - cy;
        if (double(gx * gx + gy * gy) > detour_limit_squared) continue;
        for (int n = 0; n < 8; n++) {
            const int nx = cx + NEIGHBOUR_DX[n];
            const int ny = cy + NEIGHBOUR_DY[n];
            if (nx < 0 || ny < 0) continue;
            const int32_t next = _node_at(nx, ny, current);
            if (next == BLOCKED) continue;
            Node& neighbour = _nodes[size_t(next)];
            if (neighbour.unseen > MAX_UNSEEN) continue;
            const bool diagonal = NEIGHBOUR_DX[n] != 0 && NEIGHBOUR_DY[n] != 0;
            const float step = diagonal ? neighbour.diagonal : neighbour.straight;
            const float total = f32(double(_totals[size_t(current)]) + double(step));
            if (f32(double(total) + MIN_GAIN) < _totals[size_t(next)]) {
                _totals[size_t(next)] = total;
                neighbour.prev = current;
                if (neighbour.unseen != 0) neighbour.unseen = _nodes[size_t(current)].unseen + 1;
                _push(next);
            }
        }
    }
    if (found < 0) return;
    _build_path(found);
    status = Status::OK;
}

void PathSearch::_build_path(int32_t found) {
    for (int32_t at = found; _nodes[size_t(at)].prev >= 0; at = _nodes[size_t(at)].prev) {
        const Node& node = _nodes[size_t(at)];
        const Node& prev = _nodes[size_t(node.prev)];
        if (node.unseen != 0) {
            path.clear();  // the way stops at the last known tile before the first unseen one
        } else {
            path.push_back(Creature::direction_of(Position(node.x - prev.x, node.y - prev.y, 0)));
        }
    }
    std::reverse(path.begin(), path.end());
}

// ---------------------------------------------------------------------------------------------
// Heap: a binary min-heap of node references by total cost. A node whose total is lowered is not
// moved; its new entry is. Ties go to the right child when sinking; a pushed node never passes a
// parent of equal cost.

void PathSearch::_push(int32_t node) {
    const size_t hole = _heap.size();
    _heap.push_back(node);
    _rise(hole, node);
}

void PathSearch::_rise(size_t hole, int32_t node) {
    const float total = _totals[size_t(node)];
    while (hole > 0) {
        const size_t parent = (hole - 1) / 2;
        if (!(_totals[size_t(_heap[parent])] > total)) break;
        _heap[hole] = _heap[parent];
        hole = parent;
    }
    _heap[hole] = node;
}

int32_t PathSearch::_pop() {
    const int32_t root = _heap.front();
    const int32_t last = _heap.back();
    _heap.pop_back();
    const size_t n = _heap.size();
    if (n == 0) return root;
    size_t hole = 0;
    while (hole < (n - 1) / 2) {
        size_t child = 2 * hole + 2;
        if (_totals[size_t(_heap[child - 1])] < _totals[size_t(_heap[child])]) child--;
        _heap[hole] = _heap[child];
        hole = child;
    }
    if (n % 2 == 0 && hole == (n - 2) / 2) {
        const size_t child = 2 * hole + 1;
        _heap[hole] = _heap[child];
        hole = child;
    }
    _rise(hole, last);
    return root;
}
