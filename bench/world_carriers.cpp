// The carriers on the CPU: planning a charge's way over open ground and round a wall, and the
// painter's motion records of 20 creatures in a frame, standing, rolling, leaping and running
// charges (the drivers' begin included). No display: only the records are made.

#include <benchmark/benchmark.h>

#include <memory>

#include "model/game_state.h"
#include "presentation/world/charge_runs.h"
#include "presentation/world/rolls_leaps.h"
#include "presentation/world/world_painter.h"

namespace {

// Times two pieces of work on one small map: planning a charge's path, and the painter's per-frame
// motion records. Each benchmark builds its own Field before its timed loop, so the map setup is
// not measured. The path benchmarks only read that map, while the motion benchmark first fills one
// kind of carrier, hands it to the painter, then steps a clock.
constexpr Position C = {100, 100, 7};
constexpr int CREATURES = 20;

struct Field {
    ItemType grass, wall;
    GameState state;
    // Built from state, so state has to stay declared above it.
    WorldPainter painter{state, nullptr};
    Field() {
        grass.id = 100;
        grass.flags = ItemType::GROUND;
        wall.id = 200;
        wall.flags = ItemType::NOT_WALKABLE;
        // Ground covers 21 x 21 tiles, x and y from 90 to 110.
        for (int y = C.y - 10; y <= C.y + 10; y++)
            for (int x = C.x - 10; x <= C.x + 10; x++)
                state.map.add_thing({x, y, C.z}, Thing(std::make_shared<Item>(grass, 0)));
        state.player.id = 1;
        state.player.server_position = C;
        state.player.has_position = true;
        put(1, C);
        // Five columns and four rows, 4 tiles apart: x runs 92 to 108, y 92 to 104. Creature 112
        // lands on C, the player's own tile.
        for (int i = 0; i < CREATURES; i++)
            put(uint32_t(100 + i), {C.x - 8 + (i % 5) * 4, C.y - 8 + (i / 5) * 4, C.z});
    }
    void put(uint32_t id, Position at) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->position = at;
        c->is_on_map = true;
        c->outfit.look_type = 21;
        state.map.add_thing(at, Thing(c));
    }
};

std::vector<double> shares() {
    std::vector<double> g;
    // Sixteen values, with both 0 and 1 included.
    for (int i = 0; i <= 15; i++) g.push_back(i / 15.0);
    return g;
}

}  // namespace

static void BM_ChargePathOpenGround(benchmark::State& state) {
    Field f;
    for (auto _ : state)
        benchmark::DoNotOptimize(ChargePath::of(f.state.map, C, {C.x + 5, C.y, C.z}, 4));
}
BENCHMARK(BM_ChargePathOpenGround)->Unit(benchmark::kMicrosecond);

static void BM_ChargePathRoundAWall(benchmark::State& state) {
    Field f;
    // The wall covers y 99 to 101 at x 101, across the straight line from C to the goal at x 104.
    for (int y = C.y - 1; y <= C.y + 1; y++)
        f.state.map.add_thing({C.x + 1, y, C.z}, Thing(std::make_shared<Item>(f.wall, 0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ChargePath::of(f.state.map, C, {C.x + 4, C.y, C.z}, 4));
}
BENCHMARK(BM_ChargePathRoundAWall)->Unit(benchmark::kMicrosecond);

// 0: standing, 1: rolling, 2: leaping, 3: running a charge.
static void BM_MotionRecordsOf20Creatures(benchmark::State& state) {
    Field f;
    std::map<uint32_t, CreatureRoll> rolls;
    std::map<uint32_t, CreatureLeap> leaps;
    WorldRuns runs(f.state, {});
    const int kind = int(state.range(0));
    for (const auto& [id, c] : f.state.creatures) {
        // The player stays without a carrier, leaving the 20 others.
        if (id == 1) continue;
        // The easternmost creatures end at x 110, the last column with ground.
        const Position to = c->position + Position(2, 0, 0);
        if (kind == 1) rolls.emplace(id, CreatureRoll(id, 0, c->position, to, shares()));
        if (kind == 2)
            leaps.emplace(id,
                          CreatureLeap(id, 0, c->position, to, 600, {0, 10, 20, 30, 20, 10, 0}));
        if (kind == 3) {
            CreatureRun run(id, 0, c->position, 100, 120);
            // Must come before the emplace, which stores a copy of run.
            run.foresee({c->position + Position(1, 0, 0), to});
            runs.runs.emplace(id, run);
        }
    }
    // The painter gets plain pointers to these locals, and kinds that were not chosen stay empty
    // maps.
    f.painter.rolls = &rolls;
    f.painter.leaps = &leaps;
    f.painter.runs = &runs.runs;
    int64_t now = 0;
    for (auto _ : state) {
        // The clock stays within 0 to 499 and jumps back: after 496 comes 12.
        now = (now + 16) % 500;
        if (kind == 3) runs.begin(now);
        f.painter.begin(C, now);
        benchmark::DoNotOptimize(f.painter.motion_of(*f.state.get_creature(100)));
    }
}
BENCHMARK(BM_MotionRecordsOf20Creatures)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);
