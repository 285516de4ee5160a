/*
 * Checks PathSearch on floors drawn as text or made from a fixed random sequence, and PathFinder
 * on a small game state. A search takes its start, goal and known tiles when it is made, and its
 * status and path are read once run has finished, either called directly or through a worker pool.
 * The path is a list of directions, which walk_of turns back into positions. A second, slow search
 * written in this file serves as the yardstick: on random floors both must give the same steps, so
 * a change of rule, rounding or tie-breaking in one needs the same change in the other.
 */
#include "model/path_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/worker_pool.h"
#include "model/game_state.h"
#include "model/path_finder.h"
#include "world_fixture.h"

namespace {

using Status = PathSearch::Status;

// A floor of known tiles drawn as text: '.' open, '#' blocked, ' ' unknown; (0, 0) is the top left
// and lies at (ox, oy) on the map.
std::vector<PathSearch::Known> floor_of(const std::vector<std::string>& rows, int ox = 100,
                                        int oy = 100) {
    std::vector<PathSearch::Known> known;
    for (size_t y = 0; y < rows.size(); y++) {
        for (size_t x = 0; x < rows[y].size(); x++) {
            if (rows[y][x] == ' ') continue;
            known.push_back({ox + int(x), oy + int(y), 150.0f, rows[y][x] == '#'});
        }
    }
    return known;
}

// The tiles the path steps on, after the start.
std::vector<Position> walk_of(const PathSearch& s) {
    // Directions are relative, so each step is added to the one before; the start itself is not in
    // the result.
    std::vector<Position> steps;
    Position at = s.start;
    for (Creature::Direction d : s.path) {
        at = at + Creature::offset_of(d);
        steps.push_back(at);
    }
    return steps;
}

// Runs the search on the calling thread, so the status and path are final when this returns.
std::shared_ptr<PathSearch> search(Position start, Position goal,
                                   std::vector<PathSearch::Known> known,
                                   bool goal_walkable = true) {
    auto s = std::make_shared<PathSearch>(start, goal, std::move(known), goal_walkable);
    s->run();
    return s;
}

TEST(PathSearchTest, TrivialAnswers) {
    const Position a(100, 100, 7);
    // No known tiles are needed for these three answers: equal positions, a goal on another floor
    // and a goal that cannot be walked on.
    EXPECT_EQ(search(a, a, {})->status, Status::SAME_POSITION);
    EXPECT_EQ(search(a, Position(101, 100, 6), {})->status, Status::NO_WAY);
    EXPECT_EQ(search(a, Position(101, 100, 7), {}, false)->status, Status::NO_WAY);
    const auto straight = search(a, Position(104, 100, 7), floor_of({"......"}));
    EXPECT_EQ(straight->status, Status::OK);
    EXPECT_EQ(straight->path, std::vector<Creature::Direction>(4, Creature::Direction::EAST));
}

// The goal is straight east behind the block at x = 103, and the wall above closes the northern
// side, so the way leads through the bottom row. Indexing rows by position holds only while the
// path stays on the drawn floor.
TEST(PathSearchTest, WalksAroundBlockedTilesOnly) {
    const std::vector<std::string> rows = {
        ".......",
        ".#####.",
        "...#...",
        ".......",
    };
    const std::vector<PathSearch::Known> known = floor_of(rows);
    const auto s = search(Position(101, 102, 7), Position(105, 102, 7), known);
    ASSERT_EQ(s->status, Status::OK);
    const std::vector<Position> steps = walk_of(*s);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), s->goal);
    for (const Position& p : steps) {
        const char c = rows[size_t(p.y - 100)][size_t(p.x - 100)];
        EXPECT_EQ(c, '.') << p.x << "," << p.y;
    }
}

TEST(PathSearchTest, StopsBeforeTheFirstUnseenTile) {
    // Known tiles reach x = 103; the goal lies beyond them.
    const auto s = search(Position(100, 100, 7), Position(110, 100, 7), floor_of({"....", "...."}));
    ASSERT_EQ(s->status, Status::OK);
    const std::vector<Position> steps = walk_of(*s);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().x, 103);
    for (const Position& p : steps) EXPECT_LE(p.x, 103);

    // With nothing known the first step is already unseen, so the status is OK with no steps to
    // take. Callers can't take OK to mean that there is a path.
    const auto blind = search(Position(100, 100, 7), Position(110, 100, 7), {});
    EXPECT_EQ(blind->status, Status::OK);
    EXPECT_TRUE(blind->path.empty());
}

TEST(PathSearchTest, AnUnreachableGoalTakesAtMostTheLimit) {
    // The goal is walled in; open floor and unseen tiles around it keep the search busy.
    std::vector<std::string> rows(60, std::string(60, '.'));
    // Draws a closed ring from 28 to 32 on both axes, which is 128 to 132 on the map, around the
    // goal at (130, 130).
    for (int i = 28; i <= 32; i++) rows[28][size_t(i)] = rows[32][size_t(i)] = '#';
    for (int i = 28; i <= 32; i++) rows[size_t(i)][28] = rows[size_t(i)][32] = '#';
    const auto s = search(Position(100, 100, 7), Position(130, 130, 7), floor_of(rows));
    EXPECT_EQ(s->status, Status::NO_WAY);
    // One less than the limit, as in plain_search below, where the counter drops before a node is
    // taken and the loop ends at zero: a limit of 50000 allows 49999 nodes.
    EXPECT_EQ(s->taken(), PathSearch::MAX_TAKEN - 1);
}

// The wall at x = 1 covers the two top rows. Going round it above would mean y = -1, so the way
// must lead through the third row.
TEST(PathSearchTest, NeverEntersNegativeCoordinates) {
    const auto s =
        search(Position(0, 0, 7), Position(3, 0, 7), floor_of({".#..", ".#..", "...."}, 0, 0));
    ASSERT_EQ(s->status, Status::OK);
    for (const Position& p : walk_of(*s)) {
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
    }
    EXPECT_EQ(walk_of(*s).back(), s->goal);
}

TEST(PathSearchTest, SamePathOnEveryRunAndEveryPool) {
    // A maze with many equally good ways.
    std::vector<std::string> rows(40, std::string(40, '.'));
    for (int y = 2; y < 40; y += 4) {
        // The gaps alternate sides: the wall at y = 2 covers x 0 to 37 and leaves the right end
        // open, the one at y = 6 covers 2 to 39 and leaves the left end open. The path has to
        // sweep back and forth.
        for (int x = 0; x < 38; x++) rows[size_t(y)][size_t((y / 4) % 2 ? x + 2 : x)] = '#';
    }
    const std::vector<PathSearch::Known> known = floor_of(rows);
    const Position start(100, 100, 7), goal(139, 139, 7);
    const auto reference = search(start, goal, known);
    ASSERT_EQ(reference->status, Status::OK);
    ASSERT_FALSE(reference->path.empty());

    engine::WorkerPool threads(4);
    for (engine::WorkerPool* pool : {&threads, engine::WorkerPool::synchronous()}) {
        std::vector<std::shared_ptr<PathSearch>> searches;
        std::vector<engine::WorkerPool::TaskId> tasks;
        for (int i = 0; i < 8; i++) {
            // Each task gets a search of its own, since a search holds its own result.
            searches.push_back(std::make_shared<PathSearch>(start, goal, known, true));
            tasks.push_back(PathSearch::start_on(*pool, searches.back()));
        }
        for (size_t i = 0; i < tasks.size(); i++) {
            // The results may be read only after the wait; before it a worker thread may still be
            // writing them.
            pool->wait(tasks[i]);
            EXPECT_EQ(searches[i]->status, Status::OK);
            EXPECT_EQ(searches[i]->path, reference->path);
        }
    }
}

TEST(PathSearchTest, ACancelledSearchAnswersNoWay) {
    auto s = std::make_shared<PathSearch>(Position(1, 1, 7), Position(2, 1, 7),
                                          floor_of({"..."}, 0, 0), true);
    // The cancel comes before run, and the goal is the neighbouring tile, so NO_WAY can come only
    // from the cancel.
    s->cancel();
    s->run();
    EXPECT_EQ(s->status, Status::NO_WAY);
    EXPECT_TRUE(s->is_cancelled());
}

// The search written plainly from its rules (a node for every known tile made up front, costs
// worked out at each step, nodes found through a std::map), to check the fast one against.
std::vector<Creature::Direction> plain_search(Position start, Position goal,
                                              const std::vector<PathSearch::Known>& known) {
    // total is the cost of the best way found so far and prev the node it came from, or -1. unseen
    // is 0 for a known tile, otherwise the tile's place in the current run of unseen tiles.
    struct Node {
        float cost, total;
        int prev, unseen, x, y;
    };
    // Rounds to single precision after each operation. Leaving one out can shift a total slightly
    // and so change which of two near-equal ways wins.
    const auto f32 = [](double v) { return float(v); };
    const auto dist = [](int ax, int ay, int bx, int by) {
        const int64_t dx = bx - ax, dy = by - ay;
        return std::sqrt(double(dx * dx + dy * dy));
    };
    std::vector<Node> nodes;
    std::map<std::pair<int, int>, int> at;
    for (const PathSearch::Known& k : known) {
        at[{k.x, k.y}] = int(nodes.size());
        // 1e7 stands for not reached yet. A blocked tile gets 0 instead: no way can cost less, so
        // the comparison further down never lets the search enter it. The start's total of 0
        // protects it in the same way.
        nodes.push_back({k.ground_speed, k.blocked ? 0.0f : 1e7f, -1, 0, k.x, k.y});
    }
    at[{start.x, start.y}] = int(nodes.size());
    nodes.push_back({1.0f, 0.0f, -1, 0, start.x, start.y});
    std::vector<int> heap;
    // The heap holds node indexes and compares their current totals. A node that improves is
    // pushed again while its older entry stays and reads the new total as well, so the order of
    // taking depends on the exact moves below. Replacing them with another heap could change the
    // paths.
    const auto less = [&](int a, int b) { return nodes[size_t(a)].total < nodes[size_t(b)].total; };
    const auto sift_up = [&](size_t hole, int node) {
        while (hole > 0 && less(node, heap[(hole - 1) / 2])) {
            heap[hole] = heap[(hole - 1) / 2];
            hole = (hole - 1) / 2;
        }
        heap[hole] = node;
    };
    const auto push = [&](int node) {
        heap.push_back(node);
        sift_up(heap.size() - 1, node);
    };
    // Moves the hole from the root down to the bottom, pulling up the smaller child each time,
    // then lets the former last entry rise from there. On equal totals the right child moves up.
    const auto pop = [&] {
        const int root = heap[0], last = heap.back();
        heap.pop_back();
        const size_t n = heap.size();
        if (n == 0) return root;
        size_t hole = 0;
        while (hole < (n - 1) / 2) {
            size_t child = 2 * hole + 2;
            if (less(heap[child - 1], heap[child])) child--;
            heap[hole] = heap[child];
            hole = child;
        }
        // With an even count the last parent has a left child only, which the loop above doesn't
        // handle. For n = 4 that is hole 1, whose single child is entry 3.
        if (n % 2 == 0 && hole == (n - 2) / 2) {
            heap[hole] = heap[2 * hole + 1];
            hole = 2 * hole + 1;
        }
        sift_up(hole, last);
        return root;
    };
    push(int(nodes.size()) - 1);
    const float d = f32(dist(start.x, start.y, goal.x, goal.y));
    int limit = 50000, found = -1;
    while (!heap.empty()) {
        if (--limit == 0) break;
        const int cur = pop();
        const int cx = nodes[size_t(cur)].x, cy = nodes[size_t(cur)].y;
        // Tested when a node is taken, not when it is first reached, so cheaper ways still in the
        // heap get their turn first.
        if (cx == goal.x && cy == goal.y) {
            found = cur;
            break;
        }
        // Tiles more than 10000 further from the goal than the start are taken but not expanded.
        if (dist(cx, cy, goal.x, goal.y) > f32(double(d) + 10000.0)) continue;
        // The order of the neighbours decides between ways of equal cost, so it is part of the
        // result.
        const int offsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                   {0, 1},   {1, -1}, {1, 0},  {1, 1}};
        for (const auto& o : offsets) {
            const int nx = cx + o[0], ny = cy + o[1];
            if (nx < 0 || ny < 0) continue;
            auto it = at.find({nx, ny});
            if (it == at.end()) {
                // An unseen tile becomes a node when first touched, at a cost of 2000. Adding it
                // may move the vector's storage, which is why nodes are reached by index and not
                // by reference.
                it = at.emplace(std::make_pair(nx, ny), int(nodes.size())).first;
                nodes.push_back({2000.0f, 1e7f, cur, 1, nx, ny});
            }
            const int next = it->second;
            // Looks at the count the tile already has. A tile made just now has 1 and passes; one
            // already reached with more than 50 is not improved again.
            if (nodes[size_t(next)].unseen > 50) continue;
            const double factor = o[0] != 0 && o[1] != 0 ? 3.0 : 1.0;
            float step = f32(double(nodes[size_t(next)].cost) * factor);
            // The distance to the goal goes into the cost of each step and stays in the total. A
            // straight step onto a tile of speed 150 that is 10 from the goal costs 150 + 50 * 10
            // = 650, a diagonal one three times that, 1950. Below a distance of 5 the share stays
            // at 250.
            const float h = f32(50.0 * std::max(5.0, double(f32(dist(nx, ny, goal.x, goal.y)))));
            step = f32(double(step) + double(f32(factor * double(h))));
            const float total = f32(double(nodes[size_t(cur)].total) + double(step));
            // A new way must be better by more than 50: a total of 1000 replaces 1051 but not
            // 1050.
            if (f32(double(total) + 50.0) < nodes[size_t(next)].total) {
                nodes[size_t(next)].total = total;
                nodes[size_t(next)].prev = cur;
                if (nodes[size_t(next)].unseen != 0)
                    nodes[size_t(next)].unseen = nodes[size_t(cur)].unseen + 1;
                push(next);
            }
        }
    }
    std::vector<Creature::Direction> path;
    // Walks back from the goal, so each unseen tile throws away the steps collected beyond it.
    // What is left ends before the first unseen tile. If nothing was found the loop doesn't run
    // and the path is empty.
    for (int n = found; n >= 0 && nodes[size_t(n)].prev >= 0; n = nodes[size_t(n)].prev) {
        const Node& node = nodes[size_t(n)];
        const Node& prev = nodes[size_t(node.prev)];
        if (node.unseen != 0) {
            path.clear();
        } else {
            path.push_back(Creature::direction_of(Position(node.x - prev.x, node.y - prev.y, 0)));
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

TEST(PathSearchTest, GivesThePathsOfThePlainRules) {
    // A fixed seed and wrapping 32-bit arithmetic give the same number sequence on every run, so a
    // failing round can be repeated.
    uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int walked = 0;
    for (int round = 0; round < 12; round++) {
        // Random floors of mixed ground speeds and walls, with holes of unknown tiles.
        std::vector<PathSearch::Known> known;
        for (int y = 0; y < 30; y++) {
            for (int x = 0; x < 30; x++) {
                if (next() % 10 == 0) continue;
                // Speeds are 100, 150, 200 or 250, and about a quarter of the tiles are blocked.
                known.push_back({50 + x, 50 + y, float(100 + next() % 4 * 50), next() % 4 == 0});
            }
        }
        const Position start(50 + int(next() % 30), 50 + int(next() % 30), 7);
        // Goals range from 40 to 89 while the floor covers 50 to 79, so some of them lie on unseen
        // ground.
        const Position goal(40 + int(next() % 50), 40 + int(next() % 50), 7);
        // plain_search adds a node of its own for the start, so the start is taken out of the
        // known tiles.
        std::erase_if(
            known, [&](const PathSearch::Known& k) { return (k.x == start.x && k.y == start.y); });
        // search is told that the goal can be walked on, so the goal must not be listed as
        // blocked.
        for (PathSearch::Known& k : known) {
            if (k.x == goal.x && k.y == goal.y) k.blocked = false;
        }
        const auto fast = search(start, goal, known);
        if (start == goal) continue;
        EXPECT_EQ(fast->path, plain_search(start, goal, known)) << "round " << round;
        walked += fast->path.size() > 5 ? 1 : 0;
    }
    EXPECT_GE(walked, 6);  // the floors are not so blocked that the comparison says little
}

// An 11 by 11 floor around the start, with a thicket, a wall and a creature in the start's row at
// x = 101, 103 and 104, and a single ground tile one floor up.
class PathFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int x = 95; x <= 105; x++) {
            for (int y = 95; y <= 105; y++)
                state.add_thing(Position(x, y, 7), item_of(types.ground));
        }
        state.add_thing(Position(101, 100, 7), item_of(types.thicket));
        state.add_thing(Position(103, 100, 7), item_of(types.wall));
        state.add_thing(Position(104, 100, 7), creature_of(9));
        state.add_thing(Position(100, 100, 6), item_of(types.ground));
        state.player.server_position = start;
    }
    Status status_to(Position goal) {
        // prepare picks the known tiles out of the state and settles whether the goal can be
        // walked on; the search then runs without being handed the state.
        auto s = PathFinder::prepare(state, start, goal);
        s->run();
        return s->status;
    }
    WorldTypes types;
    GameState state;
    const Position start{100, 100, 7};
};

TEST_F(PathFinderTest, GoalsThatCannotBeStoodOn) {
    EXPECT_EQ(status_to(Position(103, 100, 7)), Status::NO_WAY);  // a wall
    EXPECT_EQ(status_to(Position(104, 100, 7)), Status::NO_WAY);  // a creature
    EXPECT_EQ(status_to(Position(101, 100, 7)), Status::OK);      // not pathable, yet the goal
    EXPECT_EQ(status_to(Position(102, 100, 7)), Status::OK);
    EXPECT_EQ(status_to(Position(130, 100, 7)), Status::OK);  // outside the aware area
}

// The thicket lies right between start and goal. As a goal it is accepted, but on the way to
// another tile it has to be walked around.
TEST_F(PathFinderTest, SnapshotAvoidsUnpathableTilesAndOtherFloors) {
    auto s = PathFinder::prepare(state, start, Position(102, 100, 7));
    s->run();
    ASSERT_EQ(s->status, Status::OK);
    for (const Position& p : walk_of(*s)) EXPECT_NE(p, Position(101, 100, 7));
}

}  // namespace
