/*
 * Checks the stack of things on a tile: where a new thing goes, which one falls out when the stack
 * is full, and which one answers to a look, use or move. Most tests write the stack directly into
 * things, bottom first, and so bypass the ordering that add_thing applies. The rest read values
 * derived from the whole stack, such as walkability, elevation and minimap terrain.
 */
#include "model/tile.h"

#include <gtest/gtest.h>

#include "model/minimap.h"
#include "world_fixture.h"

namespace {

class TileTest : public ::testing::Test {
protected:
    WorldTypes types;
    Tile tile{Position(10, 10, 7)};
};

TEST_F(TileTest, AddThingStacksByPriorityNewestFirstInItsClass) {
    ItemPtr ground = item_of(types.ground), a = item_of(types.common), b = item_of(types.common);
    ItemPtr border = item_of(types.border);
    CreaturePtr c = creature_of(1), d = creature_of(2);
    tile.things = {ground, a};
    struct Step {
        Thing add;
        std::vector<Thing> expect;
    };
    // Each step builds on the stack the previous one left, so their order matters. Borders go
    // above the ground, creatures above borders and common items last; a new creature or common
    // item goes in front of its own kind.
    const std::vector<Step> steps = {
        {b, {ground, b, a}},
        {border, {ground, border, b, a}},
        {c, {ground, border, c, b, a}},
        {d, {ground, border, d, c, b, a}},
    };
    for (const Step& s : steps) {
        // An empty result means that nothing was pushed out.
        EXPECT_FALSE(tile.add_thing(s.add));
        EXPECT_EQ(tile.things, s.expect);
    }
}

TEST_F(TileTest, AddThingPlacesGroundsSplashesAndExplicitPositions) {
    ItemPtr g1 = item_of(types.ground), g2 = item_of(types.ground);
    CreaturePtr c = creature_of(1);
    tile.things = {g1, c};
    tile.add_thing(g2);
    // A second ground goes above the first one, yet still below the creature.
    EXPECT_EQ(tile.things, (std::vector<Thing>{g1, g2, c}));

    Tile other(Position(1, 1, 7));
    ItemPtr top = item_of(types.top), splash = item_of(types.splash);
    other.things = {g1, top};
    other.add_thing(splash);
    EXPECT_EQ(other.things, (std::vector<Thing>{g1, splash, top}));

    ItemPtr appended = item_of(types.common);
    // A position past the end is taken as the end: the stack held three things, so the item lands
    // at index 3.
    other.add_thing(appended, 99);
    EXPECT_EQ(other.index_of(appended), 3);
}

TEST_F(TileTest, FullStackDropsTheThingAboveTheLimit) {
    ItemPtr ground = item_of(types.ground);
    tile.things = {ground};
    // One ground, eight top items and one common item make ten, a full stack. The fresh item goes
    // in at index 9 and moves the old one to 10, which is over the limit.
    for (int i = 0; i < 8; i++) tile.things.push_back(item_of(types.top));
    ItemPtr old_common = item_of(types.common);
    tile.things.push_back(old_common);
    ItemPtr fresh = item_of(types.common);
    EXPECT_EQ(tile.add_thing(fresh), Thing(old_common));
    EXPECT_EQ(tile.things.size(), size_t(Tile::MAX_THINGS));
    EXPECT_EQ(tile.index_of(fresh), 9);

    Tile tops(Position(0, 0, 7));
    for (int i = 0; i < Tile::MAX_THINGS; i++) tops.things.push_back(item_of(types.top));
    CreaturePtr c = creature_of(3);
    EXPECT_EQ(tops.add_thing(c), Thing(c));  // it went to the end and is pushed out again
    EXPECT_EQ(tops.index_of(c.get()), -1);
}

TEST_F(TileTest, TopThingRules) {
    ItemPtr ground = item_of(types.ground), splash = item_of(types.splash);
    ItemPtr fixed = item_of(types.fixed), common = item_of(types.common);
    CreaturePtr own = creature_of(5), other = creature_of(7);

    // A thing that can't be moved gives way to the one below it, but is still the answer when it
    // lies alone.
    tile.things = {ground, other, fixed};
    EXPECT_EQ(tile.top_move_thing(), Thing(other));  // the thing below a not-moveable item
    tile.things = {fixed};
    EXPECT_EQ(tile.top_move_thing(), Thing(fixed));
    tile.things = {ground, splash};
    // The splash is passed over in favour of the ground beneath it.
    EXPECT_EQ(tile.top_use_thing(), Thing(ground));
    tile.things = {ground};
    EXPECT_EQ(tile.top_use_thing(), Thing(ground));
    EXPECT_EQ(tile.top_look_thing(), Thing(ground));
    tile.things = {ground, own};
    // The argument is the id of one's own creature. It is returned only when no other creature is
    // on the tile, as the next stack shows.
    EXPECT_EQ(tile.top_creature(5), Thing(own));
    tile.things = {ground, other, own, common};
    EXPECT_EQ(tile.top_creature(5), Thing(other));
    EXPECT_EQ(tile.top_multi_use_thing(5), Thing(other));
    EXPECT_EQ(tile.top_look_thing(), Thing(other));
    tile.things = {ground, splash, common};
    EXPECT_EQ(tile.top_multi_use_thing(0), Thing(ground));  // a splash counts as common here
    EXPECT_EQ(tile.top_use_thing(), Thing(common));
    Tile empty(Position(0, 0, 0));
    EXPECT_FALSE(empty.top_look_thing());
    EXPECT_FALSE(empty.top_move_thing());
}

TEST_F(TileTest, WalkingPredicatesAndCreatures) {
    ItemPtr ground = item_of(types.ground);
    CreaturePtr hidden_monster = creature_of(1);
    hidden_monster->invisible = true;
    CreaturePtr hidden_player = creature_of(2, Creature::Kind::PLAYER);
    hidden_player->invisible = true;

    // An invisible monster doesn't block the tile, but an invisible player does. Passing true
    // leaves creatures out of the question, while a missing ground or a wall still blocks.
    tile.things = {ground, hidden_monster};
    EXPECT_TRUE(tile.is_walkable());
    tile.things = {ground, hidden_player};
    EXPECT_FALSE(tile.is_walkable());
    EXPECT_TRUE(tile.is_walkable(true));
    tile.things = {item_of(types.common)};
    EXPECT_FALSE(tile.is_walkable(true));  // no ground
    tile.things = {ground, item_of(types.wall)};
    EXPECT_FALSE(tile.is_walkable(true));
    EXPECT_FALSE(tile.is_pathable());
    EXPECT_FALSE(tile.is_look_possible());
}

TEST_F(TileTest, ElevationAndFloorView) {
    ItemType lift = WorldTypes::make(200, ItemType::ON_TOP | ItemType::ELEVATION);
    lift.elevation = 8;
    ItemType high = WorldTypes::make(201, ItemType::ON_TOP);
    high.elevation = 16;
    // The heights add up to 8 + 8 + 16 = 32, but the drawn elevation is 24, so it is not the plain
    // sum. elevation counts the things with the ELEVATION flag, and the last item lacks it.
    tile.things = {item_of(lift), item_of(lift), item_of(high)};
    EXPECT_EQ(tile.draw_elevation(), 24);
    EXPECT_EQ(tile.elevation(), 2);

    // The bottom thing decides: ground limits the view only when it lies first. A bottom item does
    // so only when the argument is true.
    tile.things = {item_of(types.common), item_of(types.ground)};
    EXPECT_FALSE(tile.limits_floors_view(false));
    tile.things = {item_of(types.ground)};
    EXPECT_TRUE(tile.limits_floors_view(false));
    tile.things = {item_of(types.bottom)};
    EXPECT_FALSE(tile.limits_floors_view(false));
    EXPECT_TRUE(tile.limits_floors_view(true));
}

TEST_F(TileTest, MinimapTerrainIsTheTopmostClass) {
    EXPECT_EQ(tile.minimap_terrain_byte(), Minimap::NULL_TERRAIN);
    // The ground alone would give 1. The wall above it gives 2, and the common item on top has no
    // terrain of its own to replace that.
    tile.things = {item_of(types.ground), item_of(types.wall), item_of(types.common)};
    EXPECT_EQ(tile.minimap_terrain_byte(), 2);
}

TEST_F(TileTest, SameThingsComparesItemsByValueAndCreaturesByIdentity) {
    ItemPtr a = item_of(types.common, 3);
    CreaturePtr c = creature_of(1);
    tile.things = {a, c};
    Tile other(tile.position);
    other.things = {item_of(types.common, 3), c};
    EXPECT_TRUE(tile.same_things(other));
    other.things = {item_of(types.common, 4), c};
    EXPECT_FALSE(tile.same_things(other));
    // The new creature has the same id but is another object, so the tiles differ.
    other.things = {item_of(types.common, 3), creature_of(1)};
    EXPECT_FALSE(tile.same_things(other));
    ItemPtr corpse = item_of(types.common, 3);
    // Same type and count as before; having fallen set, even to a default outfit, is enough to
    // make the items differ.
    corpse->fallen = Outfit();
    other.things = {corpse, c};
    EXPECT_FALSE(tile.same_things(other));
}

}  // namespace
