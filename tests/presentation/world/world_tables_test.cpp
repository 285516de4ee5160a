#include "presentation/world/world_tables.h"

#include <gtest/gtest.h>

#include "../../engine/temp_dir.h"
#include "engine/log.h"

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
