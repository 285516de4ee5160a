#include "presentation/world/world_tables.h"

#include <gtest/gtest.h>

#include "../../engine/temp_dir.h"
#include "content/map_regions.h"
#include "engine/json.h"
#include "engine/log.h"
#include "game_server.h"

namespace {

TEST(WorldTables, TheDefaultTablesLoadBesideTheWorldArt) {
    WorldTables tables;
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    engine::LogCapture log;
    EXPECT_EQ(tables.load(paths, ContentPart::Stage::HUD), "");
    EXPECT_FALSE(tables.zones);  // nothing read at another stage
    EXPECT_EQ(tables.load(paths, ContentPart::Stage::WORLD), "");
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(tables.protects({1014, 1005, 7}));
    EXPECT_GT(tables.least_light.percent_at(7), tables.least_light.percent_at(8));
    EXPECT_EQ(tables.least_light_with(-1).surface, tables.least_light.surface);
    EXPECT_EQ(tables.least_light_with(80).percent_at(8), 80);
    EXPECT_EQ(tables.least_light_with(0).indoor, 0);
    EXPECT_EQ(tables.weather.problem, "");
    EXPECT_EQ(tables.blood.problem, "");
}

TEST(WorldTables, MissingTablesAreLoggedAndNeverStopTheGame) {
    TempDir empty;
    WorldTables tables;
    engine::LogCapture log;
    EXPECT_EQ(tables.load(engine::Paths(empty.path(), empty.path()), ContentPart::Stage::WORLD),
              "");
    EXPECT_FALSE(tables.protects({1014, 1005, 7}));
    EXPECT_EQ(tables.least_light.surface, 0);
    EXPECT_EQ(tables.weather.kind_at({1, 1, 7}), WeatherAreas::Kind::NONE);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "Protection zones: data/protection_zones.json is not protection zones format 1",
                  "WorldView: data/minimum_light.json is not a minimum light table of format 1",
                  "WorldView: data/weather.json is not a weather table of format 1",
                  "WorldView: data/blood_splashes.json is not a blood splash table of format 2"}));
}

}  // namespace

namespace {

// The shipped tables name real places of the default world the test server serves.
TEST(WorldTables, TheShippedTablesCoverTheDefaultWorld) {
    GameWorld world;
    std::string problem;
    ASSERT_TRUE(world.load(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH, &problem))
        << problem;
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    WorldTables tables;
    tables.load(paths, ContentPart::Stage::WORLD);
    const auto has = [&](const Position& p, int id) {
        const auto tile = world.tiles.find(p);
        if (tile == world.tiles.end()) return false;
        for (const GameWorld::Item& item : tile->second)
            if (item.id == id) return true;
        return false;
    };
    constexpr int PLANKS = 105;
    const auto walled = [&](const Position& p) {
        return has(p, 300) || has(p, 301) || has(p, 302);  // walls along x, along y, corners
    };
    // Every tile of the house's plank floor, on both floors, is protected, and nothing else.
    int protected_tiles = 0;
    for (const auto& [p, items] : world.tiles) {
        const bool floor = has(p, PLANKS) && !walled(p);
        EXPECT_EQ(tables.protects(p), floor) << p.x << "," << p.y << "," << p.z;
        protected_tiles += floor;
    }
    EXPECT_GT(protected_tiles, 20);
    // No rain falls in the house; it does on the meadow around the start.
    for (const auto& [p, items] : world.tiles) {
        if (p.z == 7 && has(p, PLANKS)) {
            EXPECT_EQ(tables.weather.kind_at(p), WeatherAreas::Kind::NONE) << p.x << "," << p.y;
        }
    }
    EXPECT_NE(tables.weather.kind_at(world.start), WeatherAreas::Kind::NONE);

    // Every region writes its name on a tile of its floor, and the start lies in a city.
    const auto regions = MapRegions::load_from(paths);
    ASSERT_TRUE(regions);
    for (const MapRegions::Region& r : regions->regions)
        EXPECT_TRUE(world.tiles.count(r.at)) << r.name;
    ASSERT_TRUE(regions->city_near(world.start));

    // Every creature of the world bleeds from its own sheet's wounds and throws a splash.
    const auto outfits = engine::Json::load_file(paths.data("data/outfits.json"), &problem);
    ASSERT_TRUE(outfits) << problem;
    for (const GameWorld::Creature& c : world.creatures) {
        const std::string outfit =
            (*outfits)["look_types"][std::to_string(c.look_type)].as_string();
        ASSERT_FALSE(outfit.empty()) << c.name;
        for (int row = 0; row < BloodSplashTable::ROWS; ++row)
            EXPECT_FALSE(tables.blood.wound_points(outfit, row).empty()) << c.name;
        EXPECT_NE(tables.blood.profile_of_bare(false, outfit).name, "") << c.name;
    }
}

}  // namespace
