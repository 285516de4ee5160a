/*
 * Tests the map's tile storage, its lists of changes and the signals for creatures coming and
 * going. Tiles enter singly, in runs or as a laid-out area, and leave by cleaning; the map
 * remembers what a cleaned area held so that the new description can be compared with it. Simple
 * cases come first, then cases at chunk edges. Two random tests follow, one against a plain
 * reference map and one between two real maps. They apply equal operations to both sides and
 * compare after each step, so equal order of calls and separate ownership of mutable objects
 * matter throughout.
 */
#include "model/world_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/random.h"
#include "world_fixture.h"

namespace {

class WorldMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies id, flag and position at the moment of the signal, because the creature itself
        // keeps changing afterwards.
        moves = map.creature_moved.connect([this](const CreaturePtr& c) {
            moved.push_back({c->id, c->is_on_map, c->position});
        });
    }
    struct Move {
        uint32_t id;
        bool on_map;
        Position at;
        // Lets whole lists of moves be compared, which checks their order and number along with
        // their values.
        bool operator==(const Move&) const = default;
    };
    // Describes the 19 x 15 area around (100, 100) on floor 7 anew, with `things` on each tile.
    void describe(const std::function<std::vector<Thing>(Position)>& things) {
        // Cleared first so that afterwards it holds just the tiles taken by this cleaning, at most
        // 19 x 15 = 285.
        removed.clear();
        map.clean_area(91, 93, 19, 15, {7}, {0}, removed);
        for (int x = 91; x < 110; x++) {
            for (int y = 93; y < 108; y++) {
                map.put_tile(tile_of(Position(x, y, 7), things(Position(x, y, 7))));
            }
        }
    }

    // Declared before the map, so the types outlive the items stored in it.
    WorldTypes types;
    WorldMap map;
    std::vector<Move> moved;
    std::vector<TilePtr> removed;
    // The last member and so the first destroyed: the listener is disconnected before the list it
    // writes to and the map go away.
    engine::ScopedConnection moves;
};

TEST_F(WorldMapTest, AwarenessRangeAcrossFloors) {
    struct Case {
        Position center, position;
        bool aware;
    };
    // Same-floor reach goes up to 9 in x and 7 in y here, and each floor up shifts the compared
    // position by one: (107, 107, 0) seen from floor 7 is compared as (100, 100). From floor 7 the
    // floor below is out of reach, while from floor 8 two floors either way are in and three are
    // out.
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
    // Position b changes twice but is listed once, in the place of its first change, ahead of a.
    map.add_thing(b, item_of(types.ground));
    map.add_thing(a, item_of(types.ground));
    map.add_thing(b, item_of(types.common));
    EXPECT_EQ(map.take_changes(), (std::vector<Position>{b, a}));
    EXPECT_TRUE(map.take_changes().empty());
    // A tile put whole is not a change in this list, though it is stored and counted like the
    // others.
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
    // The creature is still on a, so adding it to b takes it off a first. The signals follow that
    // order: on at a, off at a, on at b, with the old position still set when it leaves.
    map.add_thing(b, c);
    EXPECT_FALSE(map.get_tile(a));  // left empty, so removed
    EXPECT_EQ(map.get_tile(b)->index_of(c.get()), 1);
    EXPECT_EQ(moved, (std::vector<Move>{{9, true, a}, {9, false, a}, {9, true, b}}));

    moved.clear();
    // Cleaning a tile also releases the creatures on it, once each. Removing the same creature
    // afterwards finds it already gone and answers false.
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
    // The stack holds one thing, so index 1 is past its end: refused, with the tile left in place.
    EXPECT_FALSE(map.remove_at(p, 1));
    EXPECT_TRUE(map.remove_at(p, 0));
    EXPECT_FALSE(map.get_tile(p));
    // The first field keeps the 1 written along with the ground and gains 4; the other two are the
    // same as for a position that was cleaned without ever having a tile.
    EXPECT_EQ(map.minimap.get_tile(p), (Minimap::Entry{1 | 4, 255, 10}));
}

TEST_F(WorldMapTest, CreatureThoughtOnTheMapButMissingFromItsTile) {
    CreaturePtr c = creature_of(3);
    // Sets the flag and position by hand so that the creature claims a place where no tile exists.
    // Removal answers false, but must still clear the flag and announce it once, or the creature
    // would stay marked as on the map.
    c->is_on_map = true;
    c->position = Position(1, 2, 7);
    EXPECT_FALSE(map.remove_creature(c));
    EXPECT_FALSE(c->is_on_map);
    EXPECT_EQ(moved.size(), 1u);
}

TEST_F(WorldMapTest, DescribedChangesListOnlyChangedStacks) {
    describe([&](Position) { return std::vector<Thing>{item_of(types.ground)}; });
    // The first description turns 285 empty positions into ground; its changes are taken and
    // dropped so that the next list starts from there.
    map.take_described_changes();
    EXPECT_EQ(removed.size(), 0u);

    const Position gained(100, 100, 7);
    describe([&](Position p) {
        std::vector<Thing> things{item_of(types.ground)};
        if (p == gained) things.push_back(item_of(types.common));
        return things;
    });
    EXPECT_EQ(removed.size(), size_t(19 * 15));
    // All 285 tiles were replaced by new objects with new items, yet only one is listed: stacks
    // are compared by what they hold, not by pointer.
    EXPECT_EQ(map.take_described_changes(), (std::vector<Position>{gained}));

    // Losing the extra item is a change just as gaining it was, and taking the list empties it.
    describe([&](Position) { return std::vector<Thing>{item_of(types.ground)}; });
    EXPECT_EQ(map.take_described_changes(), (std::vector<Position>{gained}));
    EXPECT_TRUE(map.take_described_changes().empty());
}

TEST_F(WorldMapTest, CleanAreaTakesTheSameTilesWhicheverWayItWalks) {
    // Offsets shift the area per floor; a few tiles lie outside it.
    const std::vector<int> floors{7, 6}, offsets{0, 1};
    // For floor 7 the area covers x 10 to 12 and y 10 to 11. For floor 6 the offset moves it to x
    // 11 to 13 and y 11 to 12, which takes in (13, 12) but leaves out (10, 10).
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
        // The area has 3 x 2 x 2 = 12 positions. Seven stored tiles are fewer than that, 47 are
        // more, so the two rounds fall on either side of the comparison that
        // ReferenceMap::clean_area spells out.
        m.clean_area(10, 10, 3, 2, floors, offsets, taken);
        std::vector<Position> positions;
        for (const TilePtr& t : taken) positions.push_back(t->position);
        // The two walks take tiles in different orders, so both lists are sorted; this test is
        // about which tiles are taken.
        std::sort(positions.begin(), positions.end());
        std::vector<Position> expect = inside;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(positions, expect) << "filler " << filler;
        for (Position p : outside) EXPECT_TRUE(m.get_tile(p));
    }
}

// ---------------------------------------------------------------------------------------------
// Chunked storage

struct ItemTileEntry {
    // The shape that put_item_tiles and lay_out work on: a position that is valid even when the
    // tile is null. put_item_tiles writes the previously stored tile back into the entry.
    Position position;
    TilePtr tile;
};

// A missing tile shows as (-9, -9, -9).
std::vector<Position> positions_of(const std::vector<TilePtr>& tiles) {
    std::vector<Position> positions;
    for (const TilePtr& t : tiles) positions.push_back(t ? t->position : Position(-9, -9, -9));
    return positions;
}

// Adds `count` item tiles on floor 3, far from every area the tests clean, so that clean_area
// walks the area's positions instead of every stored tile.
void add_filler(WorldMap& m, const WorldTypes& types, int count) {
    for (int i = 0; i < count; i++)
        m.put_tile(tile_of(Position(500 + i, 500, 3), {item_of(types.ground)}));
}

TEST_F(WorldMapTest, CreaturesOnCleanedTilesAreReleasedHoweverTheyCameThere) {
    // A 4 x 4 area across the chunk corner (16, 16) of item tiles, one of which gains a creature.
    enum class Way { PUT_WITH_TILE, ADDED_TO_ITEM_TILE, PUT_INTO_CREATED_TILE, REPLACED_TILE };
    // Lies just east of the chunk edge at x 16 and just north of the one at y 16, so the cleaned
    // area spans four chunks.
    const Position at(16, 15, 7);
    for (Way way : {Way::PUT_WITH_TILE, Way::ADDED_TO_ITEM_TILE, Way::PUT_INTO_CREATED_TILE,
                    Way::REPLACED_TILE}) {
        for (int filler : {0, 40}) {
            WorldMap m;
            std::vector<Move> moves;
            engine::ScopedConnection listen = m.creature_moved.connect([&](const CreaturePtr& c) {
                moves.push_back({c->id, c->is_on_map, c->position});
            });
            add_filler(m, types, filler);
            std::vector<ItemTileEntry> entries;
            for (int y = 14; y < 18; y++)
                for (int x = 14; x < 18; x++)
                    entries.push_back({{x, y, 7}, tile_of({x, y, 7}, {item_of(types.ground)})});
            // All sixteen tiles enter as items only. The switch below then brings in a creature,
            // which the cleaning has to notice by whichever route it came.
            m.put_item_tiles(entries.begin(), entries.end());
            CreaturePtr c = creature_of(5);
            switch (way) {
                case Way::PUT_WITH_TILE:
                    m.put_tile(tile_of(at, {item_of(types.ground), c}));
                    break;
                case Way::ADDED_TO_ITEM_TILE:
                    m.add_thing(at, c);
                    break;
                case Way::PUT_INTO_CREATED_TILE:
                    // The creature is pushed straight into the tile's stack after the map has
                    // handed the tile out, so no map call tells of it. A tile obtained this way
                    // can therefore gain creatures unseen.
                    m.get_or_create_tile(Position(17, 17, 7))->things.push_back(c);
                    break;
                case Way::REPLACED_TILE:  // an item tile put over the creature's tile, then back
                    // Replacing the tile with one of items only must not make the map forget for
                    // good that this place may hold a creature: the third tile holds one again.
                    m.put_tile(tile_of(at, {item_of(types.ground), c}));
                    m.put_tile(tile_of(at, {item_of(types.ground)}));
                    m.put_tile(tile_of(at, {c}));
                    break;
            }
            // Some of the routes announce the creature while it is brought in; dropping that
            // leaves just what the cleaning announces.
            moves.clear();
            std::vector<TilePtr> taken;
            m.clean_area(14, 14, 4, 4, {7}, {0}, taken);
            const std::string label =
                "way " + std::to_string(int(way)) + " filler " + std::to_string(filler);
            // 4 x 4 positions give 16 tiles. The set shows that none is taken twice, and the
            // single move shows that the creature is released exactly once.
            EXPECT_EQ(taken.size(), 16u) << label;
            EXPECT_EQ(std::set<TilePtr>(taken.begin(), taken.end()).size(), 16u) << label;
            EXPECT_EQ(moves.size(), 1u) << label;
            EXPECT_FALSE(c->is_on_map) << label;
            EXPECT_EQ(m.tile_count(), size_t(filler)) << label;
            EXPECT_EQ(m.get_tiles().size(), size_t(filler)) << label;
            EXPECT_FALSE(m.get_tile(at)) << label;
        }
    }
}

TEST_F(WorldMapTest, TilesAtChunkEdgesAndFarPositions) {
    struct Case {
        Position p;
        int offset;
    };
    // Diagonal neighbours stand on different floors so that each 3 x 3 area holds one tile.
    const Case cases[] = {
        {{15, 15, 7}, 0},        {{16, 16, 6}, 0},   {{31, 32, 7}, 1},   {{32, 31, 6}, -1},
        {{0, 0, 7}, 0},          {{-1, -1, 6}, 0},   {{-16, -17, 7}, 2}, {{65535, 65535, 7}, 0},
        {{65520, 65535, 6}, -1}, {{65535, 0, 0}, 0}, {{16, 31, 15}, 0},
    };
    for (int filler : {0, 40}) {
        WorldMap m;
        add_filler(m, types, filler);
        // Entered in reverse so that the entry order differs from any position order.
        std::vector<TilePtr> entered;
        // Filler tiles are already stored at this point, so in get_tiles they come first and the
        // cases follow in reverse.
        for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
            entered.push_back(tile_of(it->p, {item_of(types.ground)}));
            m.put_tile(entered.back());
        }
        // The four side neighbours and the floor below must all be empty, which catches a position
        // near a chunk edge or below zero being mapped to the wrong place.
        for (const Case& c : cases) {
            ASSERT_TRUE(m.find_tile(c.p)) << c.p.x << "," << c.p.y << "," << c.p.z;
            EXPECT_EQ(m.get_tile(c.p)->position, c.p);
            for (Position d : {Position(1, 0, 0), Position(0, 1, 0), Position(-1, 0, 0),
                               Position(0, -1, 0), Position(0, 0, 1)})
                EXPECT_FALSE(m.get_tile(c.p + d)) << c.p.x << "," << c.p.y << "," << c.p.z;
        }
        std::vector<TilePtr> all = m.get_tiles();
        // Drops the filler from the front, leaving the case tiles in the order they were entered.
        all.erase(all.begin(), all.begin() + filler);
        EXPECT_EQ(all, entered);

        // Each tile is taken by an area around it, shifted by the case's offset, and put back.
        // Described twice before the changes are taken, the first stack is what counts.
        for (const Case& c : cases) {
            const TilePtr old = m.get_tile(c.p);
            std::vector<TilePtr> taken;
            auto describe_here = [&](std::vector<Thing> things) {
                // Subtracting the offset here cancels the shift that clean_area adds, so the 3 x 3
                // area always has the case's tile in its middle. For (31, 32) with offset 1 the
                // corner is (29, 30), and the area covers x 30 to 32 and y 31 to 33.
                m.clean_area(c.p.x - 1 - c.offset, c.p.y - 1 - c.offset, 3, 3, {c.p.z}, {c.offset},
                             taken);
                m.put_tile(tile_of(c.p, std::move(things)));
            };
            describe_here({item_of(types.ground), item_of(types.common)});
            EXPECT_EQ(taken, (std::vector<TilePtr>{old})) << c.p.x << "," << c.p.y;
            // This stack equals the one before the first cleaning. The one in between differed but
            // does not count, so no change is reported.
            describe_here({item_of(types.ground)});
            // Cleaning appends to the list it is given, so the old tile is still there beside the
            // one from the first description.
            EXPECT_EQ(taken.size(), 2u);
            EXPECT_TRUE(m.take_described_changes().empty()) << c.p.x << "," << c.p.y;
            m.clean_area(c.p.x - 1 - c.offset, c.p.y - 1 - c.offset, 3, 3, {c.p.z}, {c.offset},
                         taken);
            EXPECT_FALSE(m.get_tile(c.p));
            // Now the stack differs from the one remembered when the tile was taken, so its
            // position is the only one listed.
            m.put_tile(tile_of(c.p, {item_of(types.ground), item_of(types.common)}));
            EXPECT_EQ(m.take_described_changes(), (std::vector<Position>{c.p}));
            // A tile that was taken and put again counts as newly entered and goes to the end of
            // the order.
            EXPECT_EQ(m.get_tiles().back()->position, c.p);
        }
        // Every case was taken and put back in table order by the loop above, so the entry order
        // has turned from reversed to the table's own.
        std::vector<Position> order = positions_of(m.get_tiles());
        order.erase(order.begin(), order.begin() + filler);
        std::vector<Position> expect;
        for (const Case& c : cases) expect.push_back(c.p);
        EXPECT_EQ(order, expect) << "filler " << filler;
        EXPECT_EQ(m.tile_count(), std::size(cases) + size_t(filler));
    }
}

TEST_F(WorldMapTest, FloorListedTwiceTakesEachTileAndCountsRight) {
    // Items only, so nothing but the repeated floor keeps the area from the quiet path.
    struct Case {
        std::vector<int> floors, offsets;
    };
    // The same shift twice, two different shifts of floor 7, and floor 6 on both sides of floor 7.
    // In the first case floor 6 is not listed at all.
    const Case cases[] = {{{7, 7}, {0, 0}}, {{7, 6, 7}, {0, 0, 1}}, {{6, 7, 6}, {0, 0, 0}}};
    for (const Case& c : cases) {
        // The areas have 98 or 147 positions, so 200 extra tiles exceed both, while without filler
        // the seven tiles stay far below.
        for (int filler : {0, 200}) {
            WorldMap m;
            add_filler(m, types, filler);
            // Inside both shifts of floor 7 (x, y from 11 to 16) and the area on floor 6, or
            // outside every one.
            std::set<TilePtr> inside;
            for (Position p : {Position(11, 11, 7), Position(13, 12, 7), Position(16, 16, 7),
                               Position(10, 10, 6), Position(16, 13, 6)}) {
                const TilePtr t = tile_of(p, {item_of(types.ground)});
                m.put_tile(t);
                // Only tiles on a listed floor are expected to be taken; the floor 6 positions
                // stay when the case lists just floor 7.
                if (std::count(c.floors.begin(), c.floors.end(), p.z)) inside.insert(t);
            }
            // x 18 is past both shifts of floor 7, which reach 16 and 17. The tile put next, at
            // (9, 9), is one short of the area on floor 6.
            const TilePtr outside = tile_of(Position(18, 10, 7), {item_of(types.ground)});
            m.put_tile(outside);
            m.put_tile(tile_of(Position(9, 9, 6), {item_of(types.ground)}));
            // Worked out before the cleaning, while the inside tiles are still counted.
            const size_t kept = m.tile_count() - inside.size();
            std::vector<TilePtr> taken;
            m.clean_area(10, 10, 7, 7, c.floors, c.offsets, taken);
            for (const TilePtr& t : taken) ASSERT_TRUE(t);
            EXPECT_EQ(std::set<TilePtr>(taken.begin(), taken.end()), inside);
            // Shows that a tile met through both listings of its floor is subtracted once;
            // counting it twice would leave this number too low.
            EXPECT_EQ(m.tile_count(), kept);
            EXPECT_EQ(m.get_tiles().size(), kept);
            EXPECT_EQ(m.get_tile(outside->position), outside);
            // The new stacks hold a different type, so each inside position has to turn up among
            // the described changes. The set below counts positions, however often one is listed.
            for (const TilePtr& t : inside) m.put_tile(tile_of(t->position, {item_of(types.top)}));
            EXPECT_EQ(m.tile_count(), kept + inside.size());
            const std::vector<Position> changes = m.take_described_changes();
            EXPECT_EQ(std::set<Position>(changes.begin(), changes.end()).size(), inside.size());
        }
    }
}

TEST_F(WorldMapTest, ItemTileRunsActAsTilesPutOneByOne) {
    // Rows 14 to 18 from x 10 to 40: the run crosses chunk edges at x 16 and 32 and y 16. Some
    // entries are empty, some replace stored tiles.
    WorldMap one_by_one;
    std::vector<ItemTileEntry> entries;
    std::vector<TilePtr> replaced;
    // The first two lie within the run and get replaced; (50, 50) lies outside and has to stay.
    // Both maps hold the very same tile objects.
    for (Position p : {Position(33, 17, 7), Position(12, 14, 7), Position(50, 50, 7)}) {
        replaced.push_back(tile_of(p, {item_of(types.ground)}));
        map.put_tile(replaced.back());
        one_by_one.put_tile(replaced.back());
    }
    for (int y = 14; y < 19; y++) {
        for (int x = 10; x < 41; x++) {
            const Position p(x, y, 7);
            // Leaves out about one position in five, for instance (10, 15) as 70 + 15 = 85. Both
            // positions that already hold a tile get a new one.
            const bool empty = (x * 7 + y) % 5 == 0 && !(p == Position(33, 17, 7));
            entries.push_back({p, empty ? nullptr : tile_of(p, {item_of(types.ground)})});
        }
    }
    // Has to come before put_item_tiles, which swaps the stored tiles into the entries. Entries
    // without a tile are passed on as null and must store nothing.
    for (const ItemTileEntry& e : entries) one_by_one.put_tile(e.tile);
    map.put_item_tiles(entries.begin(), entries.end());
    // Compares pointers and order at once: both maps share the tiles, and a replaced tile keeps
    // the place in the order that its position already had.
    EXPECT_EQ(map.get_tiles(), one_by_one.get_tiles());
    EXPECT_EQ(map.tile_count(), one_by_one.tile_count());
    for (const ItemTileEntry& e : entries) {
        // The caller gets back what was stored before, and nothing where the position was free.
        if (e.position == replaced[0]->position)
            EXPECT_EQ(e.tile, replaced[0]);
        else if (e.position == replaced[1]->position)
            EXPECT_EQ(e.tile, replaced[1]);
        else
            EXPECT_FALSE(e.tile) << e.position.x << "," << e.position.y;
    }
    EXPECT_TRUE(map.take_changes().empty());

    // The same area described again through either way, one stack changed.
    for (WorldMap* m : {&map, &one_by_one}) {
        std::vector<TilePtr> taken;
        // Covers x 9 to 32 and y 13 to 16 only, so part of the earlier run stays stored and the
        // order of old and new tiles is put to the test as well.
        m->clean_area(9, 13, 24, 4, {7}, {0}, taken);
        std::vector<ItemTileEntry> again;
        for (int y = 13; y < 17; y++)
            for (int x = 9; x < 33; x++) {
                // Built anew for each map. The second description leaves out column 9 and (21,
                // 15), and gives (31, 16) one item more.
                std::vector<Thing> things{item_of(types.ground)};
                if (x == 31 && y == 16) things.push_back(item_of(types.common));
                if (x != 9 && !(x == 21 && y == 15))
                    again.push_back({{x, y, 7}, tile_of({x, y, 7}, things)});
            }
        if (m == &map) {
            map.put_item_tiles(again.begin(), again.end());
        } else {
            for (ItemTileEntry& e : again) m->put_tile(e.tile);
        }
    }
    // The maps no longer share these tiles, so positions are compared instead of pointers.
    EXPECT_EQ(positions_of(map.get_tiles()), positions_of(one_by_one.get_tiles()));
    const std::vector<Position> described = map.take_described_changes();
    EXPECT_EQ(described, one_by_one.take_described_changes());
    // One of each kind of change: row 13 was empty and gained a tile, (21, 15) lost its tile, and
    // (31, 16) holds a different stack. Of the two checked next, (9, 14) was empty and stays so,
    // and (22, 15) has the same stack as before.
    for (Position p : {Position(10, 13, 7), Position(21, 15, 7), Position(31, 16, 7)})
        EXPECT_TRUE(std::count(described.begin(), described.end(), p)) << p.x << "," << p.y;
    EXPECT_FALSE(std::count(described.begin(), described.end(), Position(9, 14, 7)));
    EXPECT_FALSE(std::count(described.begin(), described.end(), Position(22, 15, 7)));
    EXPECT_TRUE(map.take_changes().empty());
}

TEST_F(WorldMapTest, EmptiedChunksComeBackWithoutStaleTiles) {
    // Tiles in 40 chunks are emptied one way or another, then other chunks are filled.
    enum class Way { CLEAN_TILE, REMOVE_LAST_THING, CLEAN_AREA };
    for (Way way : {Way::CLEAN_TILE, Way::REMOVE_LAST_THING, Way::CLEAN_AREA}) {
        WorldMap m;
        std::vector<Position> first;
        // One tile per chunk: stepping x by 16 keeps the same place within the chunk, 3 and 5,
        // forty times over.
        for (int i = 0; i < 40; i++) first.push_back(Position(16 * i + 3, 5, 7));
        for (Position p : first) m.add_thing(p, item_of(types.ground));
        std::vector<TilePtr> taken;
        for (Position p : first) {
            if (way == Way::CLEAN_TILE) m.clean_tile(p);
            if (way == Way::REMOVE_LAST_THING) m.remove_at(p, 0);
        }
        // The area is 640 wide and 16 high, so it covers all forty chunks in one call.
        if (way == Way::CLEAN_AREA) m.clean_area(0, 0, 16 * 40, 16, {7}, {0}, taken);
        // Drops what the cleaning remembered, so that the list taken further below speaks of the
        // second cleaning alone.
        m.take_described_changes();
        ASSERT_EQ(m.tile_count(), 0u);
        // The same slots of other chunks, and the emptied chunks themselves, start empty.
        for (int i = 0; i < 40; i++) {
            // y 37 is two chunks further south at the same place within its chunk. A chunk reused
            // without being cleared would show its old tile here.
            EXPECT_FALSE(m.get_tile(Position(16 * i + 3, 5 + 32, 7)));
            m.add_thing(Position(16 * i + 4, 5 + 32, 7), item_of(types.common));
        }
        for (Position p : first) EXPECT_FALSE(m.get_tile(p));
        // Goes back into chunk 7 of the first row while the second row is filled: 40 + 1 = 41
        // tiles, with this one entered last and its counterpart at y 37 still empty.
        m.add_thing(first[7], item_of(types.ground));
        EXPECT_EQ(m.tile_count(), 41u);
        EXPECT_FALSE(m.get_tile(Position(16 * 7 + 3, 5 + 32, 7)));
        EXPECT_EQ(m.get_tiles().back()->position, first[7]);

        // A reused chunk's cleaned area lists only its own positions that changed.
        m.clean_area(0, 32, 16 * 40, 16, {7}, {0}, taken);
        // Fills a place that was empty before the cleaning, one column west of the tile that chunk
        // lost.
        m.put_tile(tile_of(Position(16 * 7 + 3, 5 + 32, 7), {item_of(types.ground)}));
        std::vector<Position> expect;
        // Each chunk lists the tile it lost at x 16i + 4. Chunk 7 also gained one at x 115, which
        // precedes its lost 116 because positions are listed west to east.
        for (int i = 0; i < 40; i++) {
            if (i == 7) expect.push_back(Position(16 * i + 3, 5 + 32, 7));
            expect.push_back(Position(16 * i + 4, 5 + 32, 7));
        }
        EXPECT_EQ(m.take_described_changes(), expect) << "way " << int(way);
        // What remains is the tile added to the first row and the one just put.
        EXPECT_EQ(m.tile_count(), 2u);
    }
}

// The map's rules written plainly: tiles by position with an entry counter, each kept as a copy
// of the stored stack, so that the map's results can be checked step by step.
struct ReferenceMap {
    struct Stored {
        TilePtr tile;
        // Numbered when a position enters the map. Replacing the tile keeps the number; removing
        // and adding it again gives a new one.
        uint64_t order = 0;
    };
    struct Area {
        int x, y, width, height;
        std::vector<int> floors, offsets;
    };
    // Keeps its own notion of where each creature is. The creature objects are shared with the map
    // under test, which changes their flags itself, so reading those would compare the map with
    // itself.
    struct Place {
        bool on_map = false;
        Position at;
    };
    std::map<Position, Stored> tiles;
    uint64_t next_order = 0;
    std::vector<Position> changed;
    // The stack each position held when it was first cleaned since the changes were last taken.
    std::map<Position, TilePtr> before;
    std::vector<Area> areas;
    std::map<uint32_t, Place> creatures;
    std::vector<std::tuple<uint32_t, bool, Position>> moves;

    void mark(Position p) {
        // A position keeps the place of its first change until the list is taken.
        if (!std::count(changed.begin(), changed.end(), p)) changed.push_back(p);
    }
    void put(const TilePtr& tile) {  // a copy, so that the map's changes to it do not show here
        auto [it, inserted] = tiles.try_emplace(tile->position);
        if (inserted) it->second.order = next_order++;
        it->second.tile = std::make_shared<Tile>(*tile);
    }
    TilePtr get_or_create(Position p) {
        // Asking for a tile counts as a change even when it already exists, because the caller may
        // alter it.
        mark(p);
        if (!tiles.count(p)) put(std::make_shared<Tile>(p));
        return tiles[p].tile;
    }
    void release(const CreaturePtr& c) {
        Place& place = creatures[c->id];
        place.on_map = false;
        // The old position is kept and reported, as the map does for a creature that leaves.
        moves.emplace_back(c->id, false, place.at);
    }
    void add_thing(Position p, Thing thing) {
        // Copied out first because the thing itself is moved into the tile below.
        const CreaturePtr c = thing.creature;
        // Leaves the old tile before the new one is touched, so the leaving comes first in the
        // list of moves.
        if (c && creatures[c->id].on_map) remove_creature(c);
        const TilePtr tile = get_or_create(p);
        // The tile may push out another thing to make room. If that is a creature, it is released
        // after the arrival of the new one has been recorded.
        const Thing dropped = tile->add_thing(std::move(thing));
        if (c) {
            creatures[c->id] = {true, p};
            moves.emplace_back(c->id, true, p);
        }
        if (dropped.creature) release(dropped.creature);
    }
    void remove_creature(const CreaturePtr& c) {
        Place& place = creatures[c->id];
        place.on_map = false;
        auto it = tiles.find(place.at);
        const int index = it == tiles.end() ? -1 : it->second.tile->index_of(c.get());
        // The creature is not where it was thought to be: it is still recorded as gone, but no
        // position is marked as changed.
        if (index < 0) {
            moves.emplace_back(c->id, false, place.at);
            return;
        }
        mark(place.at);
        // Holds its own reference, so the tile stays valid when its entry is erased after the last
        // thing has left.
        const TilePtr tile = it->second.tile;
        const Thing removed = tile->remove_at(index);
        if (tile->things.empty()) tiles.erase(it);
        if (removed.creature) release(removed.creature);
    }
    std::vector<Position> clean_area(const Area& a) {
        // Recorded even when nothing is taken below, because tiles put into an empty area later
        // are changes too.
        areas.push_back(a);
        // Floors and offsets are paired by index, and whatever is surplus in the longer list is
        // ignored.
        const size_t n = std::min(a.floors.size(), a.offsets.size());
        std::vector<Position> taken;
        if (tiles.empty() || n == 0 || a.width <= 0 || a.height <= 0) return taken;
        // With no more stored tiles than positions in the area, the tiles are gone through and
        // taken in entry order; otherwise the positions are, floor by floor and column by column.
        // An area of 3 x 2 on two floors has 12 positions, so 12 tiles still go by entry and 13 by
        // position. The choice decides the order of the result.
        if (tiles.size() <= size_t(a.width) * size_t(a.height) * n) {
            std::vector<std::pair<uint64_t, Position>> inside;
            for (const auto& [p, s] : tiles) {
                const auto floor = std::find(a.floors.begin(), a.floors.begin() + long(n), p.z);
                if (floor == a.floors.begin() + long(n)) continue;
                const int offset = a.offsets[size_t(floor - a.floors.begin())];
                const int nx = p.x - a.x - offset, ny = p.y - a.y - offset;
                if (nx >= 0 && nx < a.width && ny >= 0 && ny < a.height)
                    inside.emplace_back(s.order, p);
            }
            std::sort(inside.begin(), inside.end());
            for (const auto& [order, p] : inside) taken.push_back(p);
        } else {
            for (size_t i = 0; i < n; i++)
                for (int nx = 0; nx < a.width; nx++)
                    for (int ny = 0; ny < a.height; ny++) {
                        const Position p(a.x + nx + a.offsets[i], a.y + ny + a.offsets[i],
                                         a.floors[i]);
                        if (tiles.count(p)) taken.push_back(p);
                    }
        }
        for (Position p : taken) {
            const TilePtr tile = tiles[p].tile;
            // Does nothing if the position is already remembered, so of several cleanings the
            // first stack is what later counts.
            before.try_emplace(p, tile);
            // Erased before its creatures are released; the local pointer keeps the stack readable
            // meanwhile.
            tiles.erase(p);
            for (const Thing& t : tile->things)
                if (t.creature) release(t.creature);
        }
        return taken;
    }
    std::vector<Position> take_described_changes() {
        std::vector<Position> changes;
        for (const Area& a : areas)
            for (size_t i = 0; i < std::min(a.floors.size(), a.offsets.size()); i++)
                for (int nx = 0; nx < a.width; nx++)
                    for (int ny = 0; ny < a.height; ny++) {
                        const Position p(a.x + nx + a.offsets[i], a.y + ny + a.offsets[i],
                                         a.floors[i]);
                        const Tile* now = tiles.count(p) ? tiles[p].tile.get() : nullptr;
                        const Tile* was = before.count(p) ? before[p].get() : nullptr;
                        // Equal pointers include the case of no tile before and none now.
                        // Otherwise a position is listed when one side is missing or the stacks
                        // differ. A position inside two areas is listed once for each of them.
                        if (now != was && (!now || !was || !now->same_things(*was)))
                            changes.push_back(p);
                    }
        // Both go together: the next list starts with no areas and nothing remembered.
        areas.clear();
        before.clear();
        return changes;
    }
};

TEST_F(WorldMapTest, RandomChangesMatchThePlainRules) {
    const ItemType* kinds[] = {&types.ground, &types.border, &types.bottom,
                               &types.top,    &types.common, &types.splash};
    // Near the chunk edges at 16 and 32, and spread over some hundred chunks (more than the
    // map's chunk cache holds apart, so that chunks are looked up past it and dropped from it).
    struct Case {
        uint64_t seed;
        int span;
    };
    // With span 32 the positions run from 8 to 40, crossing both edges; with span 160 they reach
    // 168.
    for (const Case run : {Case{1u, 32}, Case{2u, 32}, Case{77u, 32}, Case{4096u, 32},
                           Case{5u, 160}, Case{6u, 160}}) {
        const uint64_t seed = run.seed;
        engine::SeededRandom random(seed);
        WorldMap m;
        ReferenceMap ref;
        std::vector<std::tuple<uint32_t, bool, Position>> moves;
        engine::ScopedConnection listen = m.creature_moved.connect(
            [&](const CreaturePtr& c) { moves.emplace_back(c->id, c->is_on_map, c->position); });
        std::vector<CreaturePtr> creatures;
        for (uint32_t id = 1; id <= 4; id++) creatures.push_back(creature_of(id));
        // On two floors.
        auto position = [&] {
            return Position(random.next_int(8, 8 + run.span), random.next_int(8, 8 + run.span),
                            random.next_int(6, 7));
        };
        auto stack = [&](Position p, bool with_creature) {
            std::vector<Thing> things;
            // One to three items, with the creature last on top. The stack goes into tile_of as
            // drawn, without the tile's own ordering.
            for (int i = random.next_int(1, 3); i > 0; i--)
                things.push_back(item_of(*kinds[random.next_int(0, 5)]));
            if (with_creature) things.push_back(creatures[size_t(random.next_int(0, 3))]);
            return tile_of(p, things);
        };
        for (int step = 0; step < 600; step++) {
            const std::string label =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // Of ten numbers, two put a tile, one asks for a tile, two add a thing, two clean an
            // area and one puts a run; the last two compare and empty the lists of changes.
            const int op = random.next_int(0, 9);
            if (op <= 1) {
                const TilePtr tile = stack(position(), random.next_int(0, 5) == 0);
                // The reference goes first, since it copies the stack before the map can change
                // the tile. A creature inside a put tile is neither announced nor marked as on the
                // map by the reference.
                ref.put(tile);
                m.put_tile(tile);
            } else if (op == 2) {
                const Position p = position();
                ref.get_or_create(p);
                m.get_or_create_tile(p);
            } else if (op <= 4) {
                const Position p = position();
                Thing thing = random.next_int(0, 3) == 0
                                  ? Thing(creatures[size_t(random.next_int(0, 3))])
                                  : Thing(item_of(*kinds[random.next_int(0, 5)]));
                ref.add_thing(p, thing);
                m.add_thing(p, thing);
            } else if (op <= 6) {
                ReferenceMap::Area a{
                    random.next_int(6, 4 + run.span),
                    random.next_int(6, 4 + run.span),
                    random.next_int(0, 3) == 0 ? random.next_int(1, 3) : random.next_int(1, 20),
                    random.next_int(1, 12),
                    {},
                    {}};
                // Each floor is listed two times out of three, so now and then the area has no
                // floor at all. Floor 5 never holds a tile.
                for (int z : {7, 6, 5})
                    if (random.next_int(0, 2) > 0) {
                        a.floors.push_back(z);
                        a.offsets.push_back(random.next_int(-1, 1));
                    }
                // Only the floors are turned round. The offsets keep their drawn order and are
                // paired anew, equally for both maps.
                if (random.next_int(0, 1)) std::reverse(a.floors.begin(), a.floors.end());
                std::vector<TilePtr> taken;
                const std::vector<Position> expect = ref.clean_area(a);
                m.clean_area(a.x, a.y, a.width, a.height, a.floors, a.offsets, taken);
                // Compares the order as well as the positions, which differs between the two ways
                // of walking an area.
                ASSERT_EQ(positions_of(taken), expect) << label;
            } else if (op == 7) {
                // A run of item tiles row by row or column by column, with gaps.
                const Position corner = position();
                const int width = random.next_int(1, 20), height = random.next_int(1, 6);
                const bool by_rows = random.next_int(0, 1);
                std::vector<ItemTileEntry> entries;
                for (int a = 0; a < (by_rows ? height : width); a++)
                    for (int b = 0; b < (by_rows ? width : height); b++) {
                        const Position p =
                            corner + (by_rows ? Position(b, a, 0) : Position(a, b, 0));
                        if (random.next_int(0, 4) == 0) continue;
                        entries.push_back({p, stack(p, false)});
                        // Copied while the entry still holds its new tile; the call after the
                        // loops swaps the previously stored tiles in.
                        ref.put(entries.back().tile);
                    }
                m.put_item_tiles(entries.begin(), entries.end());
            } else if (op == 8) {
                ASSERT_EQ(m.take_described_changes(), ref.take_described_changes()) << label;
            } else {
                ASSERT_EQ(m.take_changes(), ref.changed) << label;
                ref.changed.clear();
            }
            ASSERT_EQ(m.tile_count(), ref.tiles.size()) << label;
            // The whole list since the start is compared, so a wrong, missing or swapped
            // announcement shows at the very step that caused it.
            ASSERT_EQ(moves, ref.moves) << label;
            // Comparing each stack costs more than the checks above, so it runs at steps 24, 49
            // and so on up to 599.
            if (step % 25 == 24) {
                std::vector<std::pair<uint64_t, Position>> order;
                for (const auto& [p, s] : ref.tiles) order.emplace_back(s.order, p);
                std::sort(order.begin(), order.end());
                const std::vector<TilePtr> tiles = m.get_tiles();
                ASSERT_EQ(tiles.size(), order.size()) << label;
                for (size_t i = 0; i < tiles.size(); i++) {
                    ASSERT_EQ(tiles[i]->position, order[i].second) << label;
                    ASSERT_TRUE(tiles[i]->same_things(*ref.tiles[order[i].second].tile)) << label;
                }
            }
        }
        for (const CreaturePtr& c : creatures) EXPECT_EQ(c->is_on_map, ref.creatures[c->id].on_map);
    }
}

// ---------------------------------------------------------------------------------------------
// Described areas laid out by chunk

// One entry of a described area: items only (ready) or with a creature (applied one by one).
struct AreaEntry {
    // Either the tile is set and the things are empty, or the tile is null and the things say what
    // to apply.
    Position position;
    TilePtr tile;  // null: the things below are applied in order
    std::vector<Thing> things;
};

// A stack as item type ids and creature ids (negated), bottom first.
std::vector<int64_t> stack_of(const Tile& tile) {
    // Compares by id because the two maps own separate items and creatures. Negating creature ids
    // keeps a creature from passing as an item with the same number.
    std::vector<int64_t> out;
    for (const Thing& t : tile.things)
        out.push_back(t.item ? int64_t(t.item->type->id) : -int64_t(t.creature->id));
    return out;
}

// Two maps fed the same changes, one describing areas the plain way (clean_area, runs of ready
// tiles, the other entries applied in between) and one through a layout.
struct TwinMaps {
    struct Side {
        WorldMap map;
        std::vector<std::tuple<uint32_t, bool, Position>> moves;
        std::vector<CreaturePtr> creatures;
        std::vector<TilePtr> removed;
        // Declared last, so it is disconnected before the list of moves and the map it refers to
        // are destroyed.
        engine::ScopedConnection listen;
    };
    Side plain, laid;
    TwinMaps() {
        for (Side* side : {&plain, &laid}) {
            // The listener holds a pointer to its side, so a TwinMaps must stay at one address:
            // copying or moving it would leave the listeners writing to the old one.
            side->listen = side->map.creature_moved.connect([side](const CreaturePtr& c) {
                side->moves.emplace_back(c->id, c->is_on_map, c->position);
            });
            // The same ids on both sides but separate objects, because a creature carries its own
            // flag and position and can be on one map only.
            for (uint32_t id = 1; id <= 4; id++) side->creatures.push_back(creature_of(id));
        }
    }
    static void apply_entry(Side& side, AreaEntry& entry) {
        // Clears the position first, so the entry replaces what was there. Items are then pushed
        // straight into the stack, while a creature goes through add_thing with its index, which
        // takes it off its former tile and announces it.
        side.map.clean_tile(entry.position);
        for (size_t i = 0; i < entry.things.size(); i++) {
            Thing& t = entry.things[i];
            if (t.item) {
                side.map.get_or_create_tile(entry.position)->things.push_back(t);
            } else {
                side.map.add_thing(entry.position, t, int(i));
            }
        }
    }
    // `make(side)` gives the side's own entries; a side's tiles and creatures are its own.
    void describe(int x, int y, int width, int height, const std::vector<int>& floors,
                  const std::vector<int>& offsets,
                  const std::function<std::vector<AreaEntry>(Side&)>& make) {
        std::vector<AreaEntry> entries = make(plain);
        plain.map.clean_area(x, y, width, height, floors, offsets, plain.removed);
        for (auto it = entries.begin(); it != entries.end();) {
            // Finds the next entry without a ready tile. The ready ones before it go in as one
            // run, possibly an empty one, and that entry is applied before the search goes on, so
            // the listed order is kept.
            auto end = std::find_if(it, entries.end(), [](const AreaEntry& e) { return !e.tile; });
            plain.map.put_item_tiles(it, end);
            if (end == entries.end()) break;
            apply_entry(plain, *end);
            it = end + 1;
        }
        // Built anew: the first entries gave their tiles to the plain map and name the plain
        // side's creatures.
        entries = make(laid);
        WorldMap::AreaLayout layout =
            WorldMap::lay_out(x, y, width, height, floors, offsets, entries.begin(), entries.end());
        // Ends only this function when it fails, so callers that carry on have to check for a
        // fatal failure themselves.
        ASSERT_TRUE(layout.ready);
        // The callback gets a running number among the entries that were left out of the layout;
        // layout.left turns it into an index of the entry list, which therefore has to stay alive
        // and unchanged during the call.
        laid.map.describe_area(layout, laid.removed,
                               [&](size_t k) { apply_entry(laid, entries[layout.left[k]]); });
    }
};

TEST(DescribedArea, ALaidOutAreaChangesTheMapAsCleaningAndPuttingItDoes) {
    WorldTypes types;
    const ItemType* kinds[] = {&types.ground, &types.border, &types.common, &types.splash};
    // Across the chunk edges at 16 and 32, and over more chunks than the map keeps at hand.
    // Without gaps, every row of an area is laid whole: a view moving over known ground.
    struct Case {
        uint64_t seed;
        int span;
        bool gaps = true;
    };
    for (const Case run : {Case{3u, 26}, Case{11u, 26}, Case{2024u, 26}, Case{9u, 150},
                           Case{5u, 26, false}, Case{17u, 150, false}}) {
        const uint64_t seed = run.seed;
        engine::SeededRandom random(seed);
        TwinMaps twins;
        using Side = TwinMaps::Side;
        for (int step = 0; step < 300; step++) {
            const std::string label =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const int op = random.next_int(0, 9);
            if (op <= 4) {
                // On up to three floors in either order.
                const int x = random.next_int(4, 4 + run.span),
                          y = random.next_int(4, 4 + run.span);
                const int width = random.next_int(1, 20), height = random.next_int(1, 15);
                std::vector<int> floors, offsets;
                for (int z : {7, 6, 5}) {
                    if (random.next_int(0, 2) == 0) continue;
                    floors.push_back(z);
                    offsets.push_back(random.next_int(-1, 2));
                }
                // Both lists are set by the one condition, as the comma joins them into a single
                // statement; an area needs at least one floor to be laid out.
                if (floors.empty()) floors = {7}, offsets = {0};
                if (random.next_int(0, 1)) std::reverse(floors.begin(), floors.end());
                // What each position holds, drawn once for both sides.
                struct Plan {
                    Position p;
                    std::vector<int> kinds;
                    int creature;  // -1: none
                };
                // Filled floor by floor, then west to east and north to south. Every row is thus
                // listed in rising x, which lay_out needs.
                std::vector<Plan> plans;
                for (size_t f = 0; f < floors.size(); f++)
                    for (int nx = 0; nx < width; nx++)
                        for (int ny = 0; ny < height; ny++) {
                            // Positions skipped here end up without a tile, so anything known
                            // there is taken away.
                            if (run.gaps && random.next_int(0, 3) == 0) continue;  // empty
                            Plan plan{
                                {x + nx + offsets[f], y + ny + offsets[f], floors[f]}, {}, -1};
                            for (int i = random.next_int(1, 3); i > 0; i--)
                                plan.kinds.push_back(random.next_int(0, 3));
                            // About one position in twelve gets a creature. The same one may be
                            // drawn several times for an area, in which case each later entry
                            // moves it on.
                            if (random.next_int(0, 11) == 0) plan.creature = random.next_int(0, 3);
                            plans.push_back(plan);
                        }
                twins.describe(x, y, width, height, floors, offsets, [&](Side& side) {
                    std::vector<AreaEntry> entries;
                    for (const Plan& plan : plans) {
                        // Starts without a tile. Entries with a creature stay that way and keep
                        // their things; the others become a ready tile and drop the separate list.
                        AreaEntry e{plan.p, nullptr, {}};
                        for (int k : plan.kinds) e.things.push_back(item_of(*kinds[k]));
                        if (plan.creature >= 0) {
                            e.things.push_back(side.creatures[size_t(plan.creature)]);
                        } else {
                            e.tile = tile_of(plan.p, e.things);
                            e.things.clear();
                        }
                        entries.push_back(std::move(e));
                    }
                    return entries;
                });
                // A failed check inside describe has only left that function; going on would
                // compare two maps that already differ.
                if (::testing::Test::HasFatalFailure()) return;
            } else if (op <= 6) {
                // A creature steps onto a known or new position.
                const Position p(random.next_int(4, 14 + run.span),
                                 random.next_int(4, 14 + run.span), random.next_int(5, 7));
                const size_t c = size_t(random.next_int(0, 3));
                for (Side* side : {&twins.plain, &twins.laid})
                    side->map.add_thing(p, side->creatures[c]);
            } else if (op == 7) {
                ASSERT_EQ(twins.laid.map.take_described_changes(),
                          twins.plain.map.take_described_changes())
                    << label;
            } else if (op == 8) {
                ASSERT_EQ(twins.laid.map.take_changes(), twins.plain.map.take_changes()) << label;
            } else {
                // These lists are emptied now and then but not compared: the laid side may hand
                // out a tile one description later than the plain side does.
                twins.plain.removed.clear();
                twins.laid.removed.clear();
            }
            ASSERT_EQ(twins.laid.moves, twins.plain.moves) << label;
            ASSERT_EQ(twins.laid.map.tile_count(), twins.plain.map.tile_count()) << label;
            const std::vector<TilePtr> a = twins.laid.map.get_tiles(),
                                       b = twins.plain.map.get_tiles();
            // Order and positions first, which also ensures that both lists have equal length
            // before the loop reads them by index.
            ASSERT_EQ(positions_of(a), positions_of(b)) << label;
            for (size_t i = 0; i < a.size(); i++)
                ASSERT_EQ(stack_of(*a[i]), stack_of(*b[i])) << label;
        }
        // The moves have shown the announcements; this checks what the creatures themselves were
        // left with.
        for (size_t c = 0; c < 4; c++) {
            EXPECT_EQ(twins.laid.creatures[c]->is_on_map, twins.plain.creatures[c]->is_on_map);
            EXPECT_EQ(twins.laid.creatures[c]->position, twins.plain.creatures[c]->position);
        }
    }
}

TEST(DescribedArea, CreaturesLeaveInTheOrderAPlainCleaningTakesTheirTiles) {
    // The later-entered position lies west: entry order and column order differ. Many tiles
    // elsewhere make a plain cleaning walk the area column by column instead of by entry.
    WorldTypes types;
    for (int filler : {0, 40}) {
        TwinMaps twins;
        for (TwinMaps::Side* side : {&twins.plain, &twins.laid}) {
            for (int i = 0; i < filler; i++)
                side->map.add_thing(Position(200 + i, 0, 7), item_of(types.ground));
            // Entered as ids 2, 3, 4, 1. Floor by floor and west to east they stand as 4, 3, 1, 2,
            // so the two orders cannot be mistaken for each other.
            side->map.add_thing(Position(33, 17, 7), side->creatures[1]);
            side->map.add_thing(Position(14, 18, 7), side->creatures[2]);
            side->map.add_thing(Position(14, 18, 6), side->creatures[3]);
            side->map.add_thing(Position(15, 16, 7), side->creatures[0]);
            // Drops the arrivals, so that only the four departures are compared.
            side->moves.clear();
        }
        // No entries at all: the area is simply emptied, and a layout without entries still has to
        // be ready.
        twins.describe(12, 15, 24, 4, {6, 7}, {0, 0},
                       [](TwinMaps::Side&) { return std::vector<AreaEntry>{}; });
        EXPECT_EQ(twins.plain.moves.size(), 4u) << "filler " << filler;
        EXPECT_EQ(twins.laid.moves, twins.plain.moves) << "filler " << filler;
        EXPECT_EQ(twins.laid.map.tile_count(), size_t(filler)) << "filler " << filler;
    }
}

TEST_F(WorldMapTest, ADescribedAreaKeepsWhatItTookAsTheRecordsOwnUntilTheNextOne) {
    WorldMap m;
    const Position p(20, 20, 7);
    auto describe = [&](std::vector<TilePtr>& removed) {
        std::vector<ItemTileEntry> entries{{p, tile_of(p, {item_of(types.ground)})}};
        WorldMap::AreaLayout layout =
            WorldMap::lay_out(19, 19, 3, 3, {7}, {0}, entries.begin(), entries.end());
        ASSERT_TRUE(layout.ready);
        entries.clear();  // the layout holds the only reference now
        m.describe_area(layout, removed, [](size_t) {});
    };
    std::vector<TilePtr> removed;
    describe(removed);
    // Watches the first tile without owning it, so its use count shows who else still does.
    const std::weak_ptr<Tile> first = m.get_tile(p);
    // Takes the first tile off the map. It is not handed out yet: it stays in the map's record of
    // what was there before.
    describe(removed);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(first.use_count(), 1);  // the described-before record's alone
    EXPECT_EQ(m.take_described_changes(), std::vector<Position>{});  // the same stack
    EXPECT_EQ(first.use_count(), 1);                                 // kept to be let go elsewhere
    // The record now takes over the second tile and gives the first one out, so the caller decides
    // when it is destroyed.
    describe(removed);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], first.lock());
    // Drops the last reference, after which the watched tile is gone.
    removed.clear();
    EXPECT_TRUE(first.expired());
    // Areas that cannot be laid out: a floor listed twice, nothing to cover, an entry outside.
    std::vector<ItemTileEntry> none;
    EXPECT_FALSE(WorldMap::lay_out(0, 0, 3, 3, {7, 7}, {0, 1}, none.begin(), none.end()).ready);
    EXPECT_FALSE(WorldMap::lay_out(0, 0, 0, 3, {7}, {0}, none.begin(), none.end()).ready);
    // The area covers x 0 to 2, so x 5 is outside it.
    std::vector<ItemTileEntry> out{{Position(5, 0, 7), tile_of(Position(5, 0, 7), {})}};
    EXPECT_FALSE(WorldMap::lay_out(0, 0, 3, 3, {7}, {0}, out.begin(), out.end()).ready);
    // A row listed east to west, or a position twice, is not laid out either.
    const Position a(0, 1, 7), b(1, 1, 7);
    std::vector<ItemTileEntry> west{{b, tile_of(b, {})}, {a, tile_of(a, {})}};
    EXPECT_FALSE(WorldMap::lay_out(0, 0, 3, 3, {7}, {0}, west.begin(), west.end()).ready);
    std::vector<ItemTileEntry> twice{{a, tile_of(a, {})}, {a, tile_of(a, {})}};
    EXPECT_FALSE(WorldMap::lay_out(0, 0, 3, 3, {7}, {0}, twice.begin(), twice.end()).ready);
    // With the same two positions now listed west to east, the layout is ready, so the order was
    // what stood in the way.
    std::reverse(west.begin(), west.end());
    EXPECT_TRUE(WorldMap::lay_out(0, 0, 3, 3, {7}, {0}, west.begin(), west.end()).ready);
}
}  // namespace
