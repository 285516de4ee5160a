// Path search at the worst case it allows (49999 nodes taken, the goal walled in) on a large open
// floor and on a maze, next to a textbook A* with a closed set over the same grid in the same run.
// Counters: nodes taken per second ("nodes/s") and nodes per search ("taken").

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "model/path_search.h"

namespace {

constexpr int SIDE = 256;
constexpr int ORIGIN = 1000;  // the grid's corner on the map
constexpr int MAX_EXPANSIONS = PathSearch::MAX_TAKEN - 1;

struct Floor {
    std::vector<uint8_t> blocked;  // SIDE x SIDE, row after row
    Position start;
    Position goal;
};

// Walls the goal in with a ring of blocked tiles, so that no search can reach it.
void wall_in(Floor& f, int gx, int gy) {
    for (int d = -1; d <= 1; d++) {
        for (int e : {-1, 1}) {
            f.blocked[size_t((gy + e) * SIDE + gx + d)] = 1;
            f.blocked[size_t((gy + d) * SIDE + gx + e)] = 1;
        }
    }
    f.goal = Position(ORIGIN + gx, ORIGIN + gy, 7);
}

Floor open_floor() {
    Floor f;
    f.blocked.assign(SIDE * SIDE, 0);
    f.start = Position(ORIGIN + 20, ORIGIN + 20, 7);
    wall_in(f, 200, 210);
    return f;
}

// A labyrinth carved by a depth-first walk with a fixed seed, corridors one tile wide between
// walls, then braided so that ways join up in loops.
Floor maze() {
    Floor f;
    f.blocked.assign(SIDE * SIDE, 1);
    const int cells = SIDE / 2 - 1;
    std::vector<uint8_t> seen(size_t(cells * cells), 0);
    std::vector<int> stack = {0};
    seen[0] = 1;
    f.blocked[size_t(1 * SIDE + 1)] = 0;
    uint32_t seed = 12345;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    while (!stack.empty()) {
        const int c = stack.back(), cx = c % cells, cy = c / cells;
        int options[4], count = 0;
        for (int d = 0; d < 4; d++) {
            const int nx = cx + dx[d], ny = cy + dy[d];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[size_t(ny * cells + nx)])
                options[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        seed = seed * 1103515245u + 12345u;
        const int d = options[(seed >> 16) % uint32_t(count)];
        const int nx = cx + dx[d], ny = cy + dy[d];
        seen[size_t(ny * cells + nx)] = 1;
        f.blocked[size_t((2 * cy + 1 + dy[d]) * SIDE + 2 * cx + 1 + dx[d])] = 0;
        f.blocked[size_t((2 * ny + 1) * SIDE + 2 * nx + 1)] = 0;
        stack.push_back(ny * cells + nx);
    }
    // Braid it: knock out a third of the walls left between cells, so ways join up in loops.
    for (int y = 1; y < SIDE - 1; y++) {
        for (int x = 1; x < SIDE - 1; x++) {
            if ((x + y) % 2 == 0 || !f.blocked[size_t(y * SIDE + x)]) continue;
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) f.blocked[size_t(y * SIDE + x)] = 0;
        }
    }
    f.start = Position(ORIGIN + 21, ORIGIN + 21, 7);
    wall_in(f, 201, 211);
    return f;
}

std::vector<PathSearch::Known> snapshot_of(const Floor& f) {
    std::vector<PathSearch::Known> known;
    known.reserve(SIDE * SIDE);
    for (int y = 0; y < SIDE; y++) {
        for (int x = 0; x < SIDE; x++) {
            if (Position(ORIGIN + x, ORIGIN + y, 7) == f.start) continue;
            known.push_back({ORIGIN + x, ORIGIN + y, 150.0f, f.blocked[size_t(y * SIDE + x)] != 0});
        }
    }
    return known;
}

// Textbook A*: a binary-heap open list, g costs and a closed set over the dense grid, octile
// distance as the heuristic; stops after the same number of expansions.
int textbook_a_star(const Floor& f, std::vector<Position>* path) {
    const int n = SIDE * SIDE;
    std::vector<float> g(size_t(n), INFINITY);
    std::vector<int32_t> came(size_t(n), -1);
    std::vector<uint8_t> closed(size_t(n), 0);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const int sx = f.start.x - ORIGIN, sy = f.start.y - ORIGIN;
    const int gx = f.goal.x - ORIGIN, gy = f.goal.y - ORIGIN;
    const auto h = [&](int x, int y) {
        const float dx = float(std::abs(x - gx)), dy = float(std::abs(y - gy));
        return 150.0f * (std::max(dx, dy) + 2.0f * std::min(dx, dy));
    };
    const int start = sy * SIDE + sx;
    g[size_t(start)] = 0.0f;
    open.push({h(sx, sy), start});
    int expanded = 0;
    while (!open.empty() && expanded < MAX_EXPANSIONS) {
        const int32_t at = open.top().second;
        open.pop();
        if (closed[size_t(at)]) continue;
        closed[size_t(at)] = 1;
        expanded++;
        const int x = at % SIDE, y = at / SIDE;
        if (x == gx && y == gy) {
            for (int32_t c = at; c >= 0; c = came[size_t(c)])
                path->emplace_back(c % SIDE, c / SIDE, 7);
            break;
        }
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) {
                if (dx == 0 && dy == 0) continue;
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= SIDE || ny >= SIDE) continue;
                const int32_t next = ny * SIDE + nx;
                if (f.blocked[size_t(next)] || closed[size_t(next)]) continue;
                const float cost = g[size_t(at)] + 150.0f * (dx != 0 && dy != 0 ? 3.0f : 1.0f);
                if (cost < g[size_t(next)]) {
                    g[size_t(next)] = cost;
                    came[size_t(next)] = at;
                    open.push({cost + h(nx, ny), next});
                }
            }
        }
    }
    return expanded;
}

void run_search(benchmark::State& state, const Floor& f) {
    const std::vector<PathSearch::Known> known = snapshot_of(f);
    int64_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PathSearch search(f.start, f.goal, known, true);
        state.ResumeTiming();
        search.run();
        benchmark::DoNotOptimize(search.path.data());
        taken += search.taken();
        state.counters["taken"] = double(search.taken());
    }
    state.counters["nodes/s"] = benchmark::Counter(double(taken), benchmark::Counter::kIsRate);
}

void run_textbook(benchmark::State& state, const Floor& f) {
    int64_t taken = 0;
    for (auto _ : state) {
        std::vector<Position> path;
        const int expanded = textbook_a_star(f, &path);
        benchmark::DoNotOptimize(path.data());
        taken += expanded;
        state.counters["taken"] = double(expanded);
    }
    state.counters["nodes/s"] = benchmark::Counter(double(taken), benchmark::Counter::kIsRate);
}

void BM_PathSearch_OpenFloor(benchmark::State& state) {
    run_search(state, open_floor());
}
void BM_TextbookAStar_OpenFloor(benchmark::State& state) {
    run_textbook(state, open_floor());
}
void BM_PathSearch_Maze(benchmark::State& state) {
    run_search(state, maze());
}
void BM_TextbookAStar_Maze(benchmark::State& state) {
    run_textbook(state, maze());
}

}  // namespace

BENCHMARK(BM_PathSearch_OpenFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookAStar_OpenFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathSearch_Maze)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookAStar_Maze)->Unit(benchmark::kMillisecond);
