#include "model/world_map.h"

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

class WorldMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        moves = map.creature_moved.connect([this](const CreaturePtr& c) {
            moved.push_back({c->id, c->is_on_map, c->position});
        });
    }
    struct Move {
        uint32_t id;
        bool on_map;
        Position at;
        bool operator==(const Move&) const = default;
    };
    // Describes the 19 x 15 area around (100, 100) on floor 7 anew, with `things` on each tile.
    void describe(const std::function<std::vector<Thing>(Position)>& things) {
        removed.clear();
        map.clean_area(91, 93, 19, 15, {7}, {0}, removed);
        for (int x = 91; x < 110; x++) {
            for (int y = 93; y < 108; y++) {
                map.put_tile(tile_of(Position(x, y, 7), things(Position(x, y, 7))));
            }
        }
    }

    WorldTypes types;
    WorldMap map;
    std::vector<Move> moved;
    std::vector<TilePtr> removed;
    engine::ScopedConnection moves;
};

TEST_F(WorldMapTest, AwarenessRangeAcrossFloors) {
    struct Case {
        Position center, position;
        bool aware;
    };
    const Case cases[] = {
        {{100, 100, 7}, {109, 107, 7}, true},   {{100, 100, 7}, {110, 100, 7}, false},
        {{100, 100, 7}, {110, 100, 6}, true},  // one floor up: compared as (109, 99)
        {{100, 100, 7}, {91, 100, 6}, false},  // compared as (90, 99)
        {{100, 100, 7}, {100, 100, 8}, false},  {{100, 100, 7}, {107, 107, 0}, true},
        {{100, 100, 8}, {100, 100, 6}, true},   {{100, 100, 8}, {100, 100, 10}, true},
        {{100, 100, 8}, {100, 100, 11}, false}, {{100, 100, 8}, {100, 100, 5}, false},
        {{100, 100, 14}, {100, 100, 15}, true}, {{100, 100, 14}, {100, 100, 12}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorldMap::is_aware_of(c.center, c.position), c.aware)
            << c.position.x << "," << c.position.y << "," << c.position.z << " from floor "
            << c.center.z;
    }
}

TEST_F(WorldMapTest, ChangesAreListedOnceInOrder) {
    const Position a(1, 1, 7), b(2, 1, 7);
    map.add_thing(b, item_of(types.ground));
    map.add_thing(a, item_of(types.ground));
    map.add_thing(b, item_of(types.common));
    EXPECT_EQ(map.take_changes(), (std::vector<Position>{b, a}));
    EXPECT_TRUE(map.take_changes().empty());
    map.put_tile(tile_of(Position(3, 1, 7), {item_of(types.ground)}));
    EXPECT_TRUE(map.take_changes().empty());
    EXPECT_EQ(map.get_tiles().size(), 3u);
    EXPECT_EQ(map.get_tiles()[0]->position, b);  // the order positions entered the map
}

TEST_F(WorldMapTest, CreaturesMoveBetweenTilesAndLeaveWithCleanedTiles) {
    const Position a(5, 5, 7), b(6, 5, 7);
    CreaturePtr c = creature_of(9);
    map.add_thing(a, c);
    map.add_thing(b, item_of(types.ground));
    map.add_thing(b, c);
    EXPECT_FALSE(map.get_tile(a));  // left empty, so removed
    EXPECT_EQ(map.get_tile(b)->index_of(c.get()), 1);
    EXPECT_EQ(moved, (std::vector<Move>{{9, true, a}, {9, false, a}, {9, true, b}}));

    moved.clear();
    map.clean_tile(b);
    EXPECT_FALSE(map.get_tile(b));
    EXPECT_FALSE(c->is_on_map);
    EXPECT_EQ(moved, (std::vector<Move>{{9, false, b}}));
    EXPECT_FALSE(map.remove_creature(c));

    map.clean_tile(Position(40, 40, 7));  // no tile: the minimap learns it is empty
    EXPECT_EQ(map.minimap.get_tile(Position(40, 40, 7)), (Minimap::Entry{6, 255, 10}));
}

TEST_F(WorldMapTest, RemovingTheLastThingRemovesTheTileAndRewritesTheMinimap) {
    const Position p(7, 7, 7);
    map.add_thing(p, item_of(types.ground));
    EXPECT_EQ(map.minimap.get_tile(p), (Minimap::Entry{1, 1, 15}));
    EXPECT_FALSE(map.remove_at(p, 1));
    EXPECT_TRUE(map.remove_at(p, 0));
    EXPECT_FALSE(map.get_tile(p));
    EXPECT_EQ(map.minimap.get_tile(p), (Minimap::Entry{1 | 4, 255, 10}));
}

TEST_F(WorldMapTest, CreatureThoughtOnTheMapButMissingFromItsTile) {
    CreaturePtr c = creature_of(3);
    c->is_on_map = true;
    c->position = Position(1, 2, 7);
    EXPECT_FALSE(map.remove_creature(c));
    EXPECT_FALSE(c->is_on_map);
    EXPECT_EQ(moved.size(), 1u);
}

TEST_F(WorldMapTest, DescribedChangesListOnlyChangedStacks) {
    describe([&](Position) { return std::vector<Thing>{item_of(types.ground)}; });
    map.take_described_changes();
    EXPECT_EQ(removed.size(), 0u);

    const Position gained(100, 100, 7);
    describe([&](Position p) {
        std::vector<Thing> things{item_of(types.ground)};
        if (p == gained) things.push_back(item_of(types.common));
        return things;
    });
    EXPECT_EQ(removed.size(), size_t(19 * 15));
    EXPECT_EQ(map.take_described_changes(), (std::vector<Position>{gained}));

    describe([&](Position) { return std::vector<Thing>{item_of(types.ground)}; });
    EXPECT_EQ(map.take_described_changes(), (std::vector<Position>{gained}));
    EXPECT_TRUE(map.take_described_changes().empty());
}

TEST_F(WorldMapTest, CleanAreaTakesTheSameTilesWhicheverWayItWalks) {
    // Offsets shift the area per floor; a few tiles lie outside it.
    const std::vector<int> floors{7, 6}, offsets{0, 1};
    const std::vector<Position> inside{{10, 10, 7}, {12, 11, 7}, {11, 11, 6}, {13, 12, 6}};
    const std::vector<Position> outside{{10, 10, 6}, {13, 10, 7}, {10, 10, 5}};
    for (int filler : {0, 40}) {
        WorldMap m;
        for (Position p : inside) m.add_thing(p, item_of(types.ground));
        for (Position p : outside) m.add_thing(p, item_of(types.ground));
        // Many tiles elsewhere make the area walk the cheaper one.
        for (int i = 0; i < filler; i++)
            m.add_thing(Position(200 + i, 0, 7), item_of(types.ground));
        std::vector<TilePtr> taken;
        m.clean_area(10, 10, 3, 2, floors, offsets, taken);
        std::vector<Position> positions;
        for (const TilePtr& t : taken) positions.push_back(t->position);
        std::sort(positions.begin(), positions.end());
        std::vector<Position> expect = inside;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(positions, expect) << "filler " << filler;
        for (Position p : outside) EXPECT_TRUE(m.get_tile(p));
    }
}

}  // namespace
