/*
 * Checks how named map regions are loaded from data/map_regions.json and how a position is turned
 * into a region. Loading is all or nothing: one bad entry gives null and a logged error. After
 * that, city_near picks a city by distance on its own floor, place_at picks a box by x and y
 * alone, and place_after also takes the region held so far, so that a name does not flicker at a
 * border. Boxes are written [x from, x to, y from, y to].
 */
#include "content/map_regions.h"

#include <gtest/gtest.h>

#include "content_fixture.h"
#include "engine/log.h"

namespace {

// Takes the null that the look-ups return for no region, so that "nothing found" can be compared
// as text.
std::string name(const MapRegions::Region* r) { return r ? r->name : "(none)"; }

class MapRegionsTest : public ContentFixture {
protected:
    // Wraps the entries in a format 2 file and loads it, replacing the file of the call before.
    // The result is null when an entry is refused.
    std::unique_ptr<MapRegions> load(const std::string& regions) {
        write("data/map_regions.json", R"({"format": 2, "regions": [)" + regions + "]}");
        return MapRegions::load_from(paths);
    }
};

TEST_F(MapRegionsTest, BoxesIncludeBothEndsAndBadEntriesFailTheLoad) {
    engine::LogCapture log;
    auto regions = load(R"({"name": "Post", "kind": "area", "at": [100, 200, 7],
                             "box": [100, 100, 200, 200]})");
    ASSERT_TRUE(regions);
    const MapRegions::Region& post = regions->regions[0];
    EXPECT_TRUE(post.covers({100, 200, 7}));
    EXPECT_TRUE(post.covers({100, 200, 3}));  // the floor is not looked at
    EXPECT_FALSE(post.covers({101, 200, 7}));
    EXPECT_FALSE(post.covers({100, 201, 7}));
    // Both ends count, so a box from 100 to 100 and 200 to 200 has an area of 1, not 0.
    EXPECT_EQ(post.area(), 1);

    // The first box runs from x 101 back to 100 and so is empty; the second is sound, but its name
    // stands at x 99, just outside. The others have an unknown kind, a name that is no text, or a
    // list that is too short.
    const struct {
        const char* region;
        const char* logged;
    } bad[] = {
        {R"({"name": "Post", "kind": "area", "at": [100, 200, 7], "box": [101, 100, 200, 200]})",
         "Map regions: the box of Post in data/map_regions.json is empty or leaves out its name"},
        {R"({"name": "Post", "kind": "area", "at": [99, 200, 7], "box": [100, 100, 200, 200]})",
         "the box of Post in data/map_regions.json is empty or leaves out its name"},
        {R"({"name": "Post", "kind": "town", "at": [100, 200, 7], "box": [100, 100, 200, 200]})",
         "Map regions: bad region "},
        {R"({"name": 5, "kind": "area", "at": [100, 200, 7], "box": [100, 100, 200, 200]})",
         "bad region"},
        {R"({"name": "Post", "kind": "area", "at": [100, 200], "box": [100, 100, 200, 200]})",
         "bad region"},
        {R"({"name": "Post", "kind": "area", "at": [100, 200, 7], "box": [100, 100, 200]})",
         "bad region"},
        {R"([1])", "Map regions: bad region [1] in data/map_regions.json"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.region);
        // Without this, the error of the case before could satisfy the check.
        log.clear();
        EXPECT_FALSE(load(c.region));
        EXPECT_TRUE(log.has_error_containing(c.logged));
    }
    // The format is checked even when there are no regions that could be misread.
    write("data/map_regions.json", R"({"format": 1, "regions": []})");
    log.clear();
    EXPECT_FALSE(MapRegions::load_from(paths));
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "Map regions: data/map_regions.json is not map regions format 2"});
}

TEST_F(MapRegionsTest, CitiesWithinReachOnTheirFloorTheLaterWinningATie) {
    // Lake and Deep share a box and lie nearest to x 200, but one is no city and the other is on
    // floor 8, so neither may answer for a city on floor 7.
    const auto regions = load(R"(
        {"name": "West", "kind": "city", "at": [0, 0, 7], "box": [-5, 5, -5, 5]},
        {"name": "East", "kind": "city", "at": [400, 0, 7], "box": [395, 405, -5, 5]},
        {"name": "Lake", "kind": "water", "at": [200, 0, 7], "box": [190, 210, -5, 5]},
        {"name": "Deep", "kind": "city", "at": [200, 0, 8], "box": [190, 210, -5, 5]})");
    ASSERT_TRUE(regions);
    EXPECT_EQ(name(regions->city_near({200, 0, 7})), "East");  // both 200 away: the later
    EXPECT_EQ(name(regions->city_near({-200, 0, 7})), "West");  // exactly 200 away
    // The distance runs to the city's "at" point, not to its box, whose edge is only 195 away. One
    // step in y is enough to pass 200, so it is not the larger of the x and y distances either.
    EXPECT_EQ(name(regions->city_near({-200, 1, 7})), "(none)");  // a little beyond
    EXPECT_EQ(name(regions->city_near({190, 0, 7})), "West");
    EXPECT_EQ(name(regions->city_near({200, 0, 8})), "Deep");
    // All kinds are listed here, water included, unlike in city_near.
    EXPECT_EQ(regions->on_floor(7).size(), 3u);
    ASSERT_EQ(regions->on_floor(8).size(), 1u);
    EXPECT_EQ(regions->on_floor(8)[0]->name, "Deep");
    // place_at looks at x and y on every floor.
    EXPECT_EQ(name(regions->place_at({200, 0, 3})), "Lake");  // same area: the earlier
}

TEST_F(MapRegionsTest, APlaceIsKeptUntilTheMarginUnlessARegionInsideIsEntered) {
    const auto regions = load(R"(
        {"name": "Town", "kind": "city", "at": [50, 50, 7], "box": [0, 100, 0, 100]},
        {"name": "Market", "kind": "area", "at": [50, 50, 7], "box": [40, 60, 40, 60]},
        {"name": "Fields", "kind": "area", "at": [150, 50, 7], "box": [105, 200, 0, 100]},
        {"name": "Ford", "kind": "water", "at": [102, 50, 7], "box": [95, 108, 45, 55]})");
    ASSERT_TRUE(regions);
    const MapRegions::Region* town = regions->place_at({10, 10, 7});
    ASSERT_EQ(name(town), "Town");
    const MapRegions::Region* market = regions->place_after(town, {45, 45, 7});
    EXPECT_EQ(name(market), "Market");  // inside the town: switched at once
    // The market begins at x 40 and the margin is 10 tiles: 30 is still kept, while 29 is 11 away
    // and lets go.
    EXPECT_EQ(name(regions->place_after(market, {29, 45, 7})), "Town");  // beyond the margin
    EXPECT_EQ(name(regions->place_after(market, {30, 45, 7})), "Market");  // 10 beyond: kept
    // The town ends at x 100, so 110 is still within its margin. Fields covers this spot too, but
    // it reaches beyond the town and so has to wait until the margin is passed at 111.
    EXPECT_EQ(name(regions->place_after(town, {110, 10, 7})), "Town");  // Fields is not inside
    EXPECT_EQ(name(regions->place_after(town, {111, 10, 7})), "Fields");
    EXPECT_EQ(name(regions->place_after(town, {-10, 50, 7})), "Town");
    EXPECT_EQ(name(regions->place_after(town, {-11, 50, 7})), "(none)");
    EXPECT_EQ(name(regions->place_after(nullptr, {-11, 50, 7})), "(none)");
    // The ford is smaller but reaches out of the town: entering it keeps the town's name.
    EXPECT_EQ(name(regions->place_after(town, {99, 50, 7})), "Town");
    // With no place held, the smallest box that covers the spot wins: the ford has 14 x 11 = 154
    // tiles, the town 101 x 101 = 10201.
    EXPECT_EQ(name(regions->place_after(nullptr, {99, 50, 7})), "Ford");
}

// Reads the shipped data file, so moving or renaming these places there means changing the names
// or positions here.
TEST(MapRegionsShipped, TheDefaultWorldsPlacesAreNamed) {
    const auto regions = MapRegions::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_TRUE(regions);
    EXPECT_EQ(name(regions->city_near({1010, 1010, 7})), "Fernhollow");
    EXPECT_EQ(name(regions->place_at({1010, 1010, 7})), "Fernhollow");
    EXPECT_EQ(name(regions->place_at({1014, 1005, 7})), "The Miller's House");
    // place_at ignores the floor, so the cellar is found by its box and not by the 8.
    EXPECT_EQ(name(regions->place_at({1002, 1002, 8})), "Fernhollow Cellar");
    EXPECT_FALSE(regions->on_floor(8).empty());
}

}  // namespace
