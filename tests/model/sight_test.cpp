/*
 * Checks the two ways of asking what can be seen from a tile: around fills a mask for the square
 * of 7 tiles to each side, and is_clear tests a single pair of positions. Where both apply they
 * must agree, so the wall test asks both about the same offsets.
 */
#include "model/sight.h"

#include <gtest/gtest.h>

#include "model/world_map.h"
#include "world_fixture.h"

namespace {

class SightTest : public ::testing::Test {
protected:
    void wall_at(int dx, int dy) {
        map.add_thing(centre + Position(dx, dy, 0), item_of(types.ground));
        map.add_thing(centre + Position(dx, dy, 0), item_of(types.wall));
    }
    WorldTypes types;
    WorldMap map;
    const Position centre{100, 100, 7};
};

TEST_F(SightTest, OpenGroundIsAllInSight) {
    for (int x = 95; x < 105; x++) map.add_thing(Position(x, 100, 7), item_of(types.ground));
    const Sight::Mask mask = Sight::around(map, centre);
    // The square has 15 * 15 = 225 bits, which fill seven words of 32 and one bit more. -1 is a
    // word with all bits set.
    for (int w = 0; w < 7; w++) EXPECT_EQ(mask[size_t(w)], -1) << w;
    EXPECT_EQ(mask[7], 1);  // bit 224 is bit 0 of word 7; bits beyond stay 0
}

TEST_F(SightTest, AWallHidesWhatLiesBehindIt) {
    wall_at(1, 0);
    const Sight::Mask mask = Sight::around(map, centre);
    struct Case {
        int dx, dy;
        bool seen;
    };
    // The wall itself is seen; only tiles behind it in its row are hidden.
    const Case cases[] = {{1, 0, true}, {2, 0, false}, {3, 0, false},  {7, 0, false},
                          {2, 1, true}, {0, 1, true},  {-7, -7, true}, {7, 7, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Sight::is_set(mask, c.dx, c.dy), c.seen) << c.dx << "," << c.dy;
        EXPECT_EQ(Sight::is_clear(map, centre, centre + Position(c.dx, c.dy, 0)), c.seen)
            << c.dx << "," << c.dy;
    }
}

TEST_F(SightTest, TheCentreSeesItselfEvenOnABlockingTile) {
    wall_at(0, 0);
    EXPECT_TRUE(Sight::is_set(Sight::around(map, centre), 0, 0));
    EXPECT_TRUE(Sight::is_set(Sight::around(map, centre), 3, 2));  // the centre is never looked at
}

TEST_F(SightTest, FloorsNeverSeeEachOther) {
    EXPECT_FALSE(Sight::is_clear(map, centre, Position(100, 100, 6)));
    EXPECT_TRUE(Sight::is_clear(map, centre, Position(140, 90, 7)));  // no tiles: nothing blocks
}

}  // namespace
