// Thing stacking on a full tile, and the described-changes list over a full 19 x 15 x 8 area that
// the server described again without a change.

#include <benchmark/benchmark.h>

#include <vector>

#include "model/world_map.h"

namespace {

ItemType type_of(int id, uint64_t flags) {
    ItemType t;
    t.id = id;
    t.flags = flags;
    t.ground_speed = 150;
    return t;
}

const ItemType GROUND = type_of(100, ItemType::GROUND);
const ItemType BORDER = type_of(101, ItemType::GROUND_BORDER);
const ItemType TOP = type_of(102, ItemType::ON_TOP);
const ItemType COMMON = type_of(103, 0);

// ground, border, two on-top items, two creatures, four common items: ten things.
std::vector<Thing> full_stack() {
    std::vector<Thing> things = {std::make_shared<Item>(GROUND), std::make_shared<Item>(BORDER),
                                 std::make_shared<Item>(TOP),    std::make_shared<Item>(TOP),
                                 std::make_shared<Creature>(1),  std::make_shared<Creature>(2)};
    for (int i = 0; i < 4; i++) things.push_back(std::make_shared<Item>(COMMON, i));
    return things;
}

void BM_TileAddAndRemoveCommonOnFullStack(benchmark::State& state) {
    Tile tile(Position(100, 100, 7));
    tile.things = full_stack();
    const Thing item = std::make_shared<Item>(COMMON, 9);
    for (auto _ : state) {
        Thing dropped = tile.add_thing(item);  // goes above the creatures; the top one drops
        benchmark::DoNotOptimize(dropped);
        tile.remove_at(tile.index_of(item));
        tile.add_thing(dropped, Tile::MAX_THINGS);
    }
}

void BM_TileAddAndRemoveCreatureOnFullStack(benchmark::State& state) {
    Tile tile(Position(100, 100, 7));
    tile.things = full_stack();
    const Thing creature = std::make_shared<Creature>(3);
    for (auto _ : state) {
        Thing dropped = tile.add_thing(creature);
        benchmark::DoNotOptimize(dropped);
        tile.remove_at(tile.index_of(creature));
        tile.add_thing(dropped, Tile::MAX_THINGS);
    }
}

// The same through the map, with the change list and the minimap entries it writes (two adds
// and a removal on a full stack).
void BM_MapAddAndRemoveItemOnFullStack(benchmark::State& state) {
    WorldMap map;
    const Position p(100, 100, 7);
    for (const Thing& t : full_stack()) map.add_thing(p, t, Tile::MAX_THINGS);
    const Thing item = std::make_shared<Item>(COMMON, 9);
    for (auto _ : state) {
        map.add_thing(p, item);  // goes above the creatures; the top one drops
        const Thing dropped = map.remove_at(p, 6);
        benchmark::DoNotOptimize(dropped);
        map.add_thing(p, std::make_shared<Item>(COMMON, 3), Tile::MAX_THINGS);
        map.take_changes();
    }
}

constexpr int CX = 1000, CY = 1000;
const std::vector<int> FLOORS = {7, 6, 5, 4, 3, 2, 1, 0};
const std::vector<int> OFFSETS = {0, 1, 2, 3, 4, 5, 6, 7};

std::vector<TilePtr> describe_area() {
    std::vector<TilePtr> tiles;
    for (size_t f = 0; f < FLOORS.size(); f++) {
        for (int nx = 0; nx < 19; nx++) {
            for (int ny = 0; ny < 15; ny++) {
                auto tile = std::make_shared<Tile>(
                    Position(CX - 9 + nx + OFFSETS[f], CY - 7 + ny + OFFSETS[f], FLOORS[f]));
                tile->things = {std::make_shared<Item>(GROUND), std::make_shared<Item>(BORDER),
                                std::make_shared<Item>(COMMON, nx)};
                tiles.push_back(std::move(tile));
            }
        }
    }
    return tiles;
}

void put_all(WorldMap& map, const std::vector<TilePtr>& tiles) {
    for (const TilePtr& t : tiles) map.put_tile(t);
}

// The server describes the whole area again with equal contents: new tile objects whose stacks
// equal the old ones, so every position is compared and none is listed.
void BM_DescribedChangesOfAnEqualArea(benchmark::State& state) {
    WorldMap map;
    put_all(map, describe_area());
    std::vector<TilePtr> removed;
    for (auto _ : state) {
        state.PauseTiming();
        removed.clear();
        map.clean_area(CX - 9, CY - 7, 19, 15, FLOORS, OFFSETS, removed);
        put_all(map, describe_area());
        state.ResumeTiming();
        std::vector<Position> changes = map.take_described_changes();
        benchmark::DoNotOptimize(changes.data());
        if (!changes.empty()) state.SkipWithError("an equal area listed changes");
    }
    state.counters["positions"] = 19 * 15 * 8;
}

// The area was cleaned and the very same tile objects put back: nothing to compare at all.
void BM_DescribedChangesOfTheSameTiles(benchmark::State& state) {
    WorldMap map;
    put_all(map, describe_area());
    std::vector<TilePtr> removed;
    for (auto _ : state) {
        state.PauseTiming();
        removed.clear();
        map.clean_area(CX - 9, CY - 7, 19, 15, FLOORS, OFFSETS, removed);
        put_all(map, removed);
        state.ResumeTiming();
        std::vector<Position> changes = map.take_described_changes();
        benchmark::DoNotOptimize(changes.data());
    }
}

// Nothing was described since the last call.
void BM_DescribedChangesWithNothingDescribed(benchmark::State& state) {
    WorldMap map;
    put_all(map, describe_area());
    for (auto _ : state) {
        std::vector<Position> changes = map.take_described_changes();
        benchmark::DoNotOptimize(changes.data());
    }
}

// Cleaning and describing the full area, for scale.
void BM_CleanAndDescribeFullArea(benchmark::State& state) {
    WorldMap map;
    put_all(map, describe_area());
    std::vector<TilePtr> removed;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TilePtr> fresh = describe_area();
        removed.clear();
        state.ResumeTiming();
        map.clean_area(CX - 9, CY - 7, 19, 15, FLOORS, OFFSETS, removed);
        put_all(map, fresh);
        benchmark::DoNotOptimize(map.take_described_changes().data());
    }
}

}  // namespace

BENCHMARK(BM_TileAddAndRemoveCommonOnFullStack);
BENCHMARK(BM_TileAddAndRemoveCreatureOnFullStack);
BENCHMARK(BM_MapAddAndRemoveItemOnFullStack);
BENCHMARK(BM_DescribedChangesOfAnEqualArea)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescribedChangesOfTheSameTiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DescribedChangesWithNothingDescribed);
BENCHMARK(BM_CleanAndDescribeFullArea)->Unit(benchmark::kMicrosecond);
