// Charge runs: the planned way to the foe, the timing of each tile, the server's tiles taken as
// they come, the blow timed to the arrival, and runs that end however their creature moves.

#include "presentation/world/charge_runs.h"

#include <gtest/gtest.h>

#include "model/game_state.h"

namespace {

constexpr uint32_t OWN = 1, FOE = 50, RUNNER = 60;
const Position C(100, 100, 7);
constexpr int SET_OFF = 100, TILE_MS = 150;

struct World {
    ItemType grass, wall;
    GameState state;
    World() {
        grass.id = 100;
        grass.flags = ItemType::GROUND;
        wall.id = 200;
        wall.flags = ItemType::NOT_WALKABLE;
        for (int y = C.y - 8; y <= C.y + 8; y++) {
            for (int x = C.x - 8; x <= C.x + 8; x++) {
                state.map.add_thing({x, y, C.z}, Thing(std::make_shared<Item>(grass, 0)));
            }
        }
        state.player.id = OWN;
        state.player.server_position = C;
        state.player.has_position = true;
        put(OWN, C);
    }
    CreaturePtr put(uint32_t id, Position at) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->position = at;
        c->is_on_map = true;
        c->outfit.look_type = 21;
        state.map.add_thing(at, Thing(c));
        return c;
    }
    void block(Position at) { state.map.add_thing(at, Thing(std::make_shared<Item>(wall, 0))); }
    WorldRuns runs(WorldRuns::Release release = {}) {
        return WorldRuns(
            state,
            [this](const Position& p) -> const Creature* {
                for (const auto& [id, c] : state.creatures) {
                    if (c->position == p && id != OWN) return c.get();
                }
                return nullptr;
            },
            std::move(release));
    }
};

Position east(int n) {
    return {C.x + n, C.y, C.z};
}

TEST(ChargePath, PlansTheShortestWayToATileNextToTheFoe) {
    const struct {
        int foe_east;
        size_t tiles;
    } cases[] = {{3, 2}, {5, 4}, {6, 0}, {1, 0}};
    for (const auto& c : cases) {
        World w;
        const std::vector<Position> plan = ChargePath::of(w.state.map, C, east(c.foe_east), 4);
        ASSERT_EQ(plan.size(), c.tiles) << "foe " << c.foe_east << " east";
        for (size_t i = 0; i < plan.size(); i++) EXPECT_EQ(plan[i], east(int(i) + 1));
    }
}

TEST(ChargePath, GoesRoundWhatBlocksByTheOrderOfSteps) {
    for (bool by_creature : {false, true}) {
        World w;
        if (by_creature) {
            w.put(70, east(1));
        } else {
            w.block(east(1));
        }
        const std::vector<Position> plan = ChargePath::of(w.state.map, C, east(3), 4);
        // North-east comes before south-east among equal ways.
        ASSERT_EQ(plan.size(), 2u);
        EXPECT_EQ(plan[0], Position(C.x + 1, C.y - 1, C.z));
        EXPECT_TRUE(ChargePath::next_to(plan[1], east(3)));
    }
}

TEST(WorldRuns, TheOwnRunAwaitsItsBlowAtTheArrival) {
    const struct {
        int foe_east;
        int64_t arrival;  // after the start
    } cases[] = {{3, SET_OFF + 2 * TILE_MS}, {6, SET_OFF}, {1, SET_OFF}};
    for (const auto& c : cases) {
        World w;
        w.put(FOE, east(c.foe_east));
        w.state.targets.attacking = FOE;
        WorldRuns runs = w.runs();
        const std::optional<CreatureStrike> blow = runs.run(C, SET_OFF, TILE_MS, 1000);
        ASSERT_TRUE(blow);
        EXPECT_TRUE(blow->awaited);
        EXPECT_EQ(blow->clip, "attack");
        EXPECT_EQ(blow->target, east(c.foe_east));
        EXPECT_EQ(blow->msec, 1000 + c.arrival) << "foe " << c.foe_east << " east";
        ASSERT_EQ(runs.runs.count(OWN), 1u);
    }
}

TEST(CreatureRun, TimesTheTilesAndCarriesTheFigureAlong) {
    CreatureRun run(OWN, 1000, C, SET_OFF, TILE_MS);
    run.foresee({east(1), east(2)});
    ASSERT_EQ(run.ends, (std::vector<double>{250, 400}));
    EXPECT_EQ(run.tiles_at(50), 0.0);  // setting off
    EXPECT_DOUBLE_EQ(run.tiles_at(175), 0.5);
    EXPECT_EQ(run.way_px(175), (CreatureMotion::Px{16, 0}));
    EXPECT_DOUBLE_EQ(run.yaw_at(175), 90.0);  // east
    EXPECT_FALSE(run.arrived(399));
    EXPECT_TRUE(run.arrived(400));
    EXPECT_EQ(run.way_px(900), (CreatureMotion::Px{64, 0}));
    EXPECT_EQ(run.arrival_msec(), 1400);
    // It lasts its set-off and five tiles' time even when it arrived earlier.
    EXPECT_FALSE(run.over(1000 + 849));
    EXPECT_TRUE(run.over(1000 + 850));

    // The painter carries it: running along while under way, turned by its heading.
    CreatureMotion motion;
    motion.position = east(1);  // the server already moved the creature on
    WorldRuns::carry(run, motion.position, 1175, motion);
    EXPECT_TRUE(motion.carried && motion.running);
    EXPECT_EQ(motion.walk_offset, (CreatureMotion::Px{-16, 0}));
    EXPECT_DOUBLE_EQ(motion.stride, 0.5);
    CreatureMotion arrived;
    arrived.position = east(2);
    WorldRuns::carry(run, arrived.position, 1500, arrived);
    EXPECT_TRUE(arrived.carried);
    EXPECT_FALSE(arrived.walking);
    EXPECT_EQ(arrived.walk_offset, (CreatureMotion::Px{0, 0}));
}

TEST(CreatureRun, TakesTheServersTilesAsTheyCome) {
    CreatureRun run(OWN, 0, C, SET_OFF, TILE_MS);
    run.foresee({east(1), east(2)});
    run.note(east(1), 200);  // the plan agreed
    EXPECT_EQ(run.confirmed, 1u);
    EXPECT_EQ(run.path.size(), 3u);
    const Position south_east(C.x + 2, C.y + 1, C.z);
    run.note(south_east, 300);  // elsewhere: the plan after the confirmed tile is dropped
    ASSERT_EQ(run.path, (std::vector<Position>{C, east(1), south_east}));
    EXPECT_EQ(run.ends.back(), 450.0);
    run.note({C.x + 3, C.y, C.z + 1}, 400);  // another floor: ignored
    EXPECT_EQ(run.path.size(), 3u);
    run.settle(south_east, 500);
    EXPECT_EQ(run.path.size(), 3u);
}

TEST(CreatureRun, ACreatureThatKeepsMovingEndsItsRun) {
    World w;
    CreaturePtr runner = w.put(RUNNER, C + Position(0, 2, 0));
    WorldRuns runs = w.runs();
    EXPECT_FALSE(runs.run(runner->position, SET_OFF, TILE_MS, 0));  // another's run: no blow
    ASSERT_EQ(runs.runs.count(RUNNER), 1u);
    EXPECT_DOUBLE_EQ(runs.runs.at(RUNNER).yaw_at(0), 0.0);  // faces south until moved
    std::vector<uint32_t> ended;
    int64_t now = 0;
    for (int step = 1; step <= 12 && ended.empty(); step++) {
        now = step * 100;
        runner->position = runner->position + Position(1, 0, 0);
        ended = runs.begin(now);
        if (ended.empty()) {
            EXPECT_LE(runs.runs.at(RUNNER).path.size(), size_t(CreatureRun::MOST_TILES + 1));
        }
    }
    EXPECT_EQ(ended, std::vector<uint32_t>{RUNNER});
    EXPECT_LT(now, SET_OFF + CreatureRun::LONGEST_TILES * TILE_MS);
    // However slowly the server moves it, a run ends a few tiles' time after its start.
    CreatureRun slow(RUNNER, 0, C, SET_OFF, TILE_MS);
    slow.note(east(1), 2000);
    EXPECT_TRUE(slow.over(SET_OFF + CreatureRun::LONGEST_TILES * TILE_MS));
}

TEST(WorldRuns, ABlowOfARunnerReleasesOnTheArrival) {
    World w;
    CreaturePtr runner = w.put(RUNNER, C + Position(0, 2, 0));
    // The runner's entry releases 250 ms after its strike starts.
    WorldRuns runs = w.runs([](const Creature&, const CreatureStrike& s) -> std::optional<int64_t> {
        return s.msec + 250;
    });
    runs.run(runner->position, SET_OFF, TILE_MS, 0);
    runner->position = runner->position + Position(1, 0, 0);
    runs.begin(100);  // one tile: arrives at set-off + one tile
    ASSERT_EQ(runs.runs.at(RUNNER).arrival_msec(), 250);
    CreatureStrike blow(50, "attack", runner->position + Position(1, 0, 0));  // 200 ms before it
    runs.time_blow(*runner, blow);
    EXPECT_EQ(blow.msec + 250, 250);
    EXPECT_EQ(blow.hit_msec, 250);
    // A creature without a run keeps its blow.
    CreaturePtr other = w.put(71, east(-3));
    CreatureStrike kept(50, "attack", C);
    runs.time_blow(*other, kept);
    EXPECT_EQ(kept.msec, 50);
}

}  // namespace
