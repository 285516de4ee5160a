/*
 * Writes small JSON tables, loads them and checks both the lookups by position and the exact
 * handling of bad input. The loaders fail in two ways: ProtectionZones logs an error and returns
 * null, while MinimumLight and WeatherAreas return an object whose problem text is empty on
 * success and which keeps what was read before the problem. Weather strength follows from the
 * time, cut into cycles, and a hash of cycle number and seed, so the tests work out the expected
 * weather with that same hash. The last test loads the tables of the default world instead.
 */
#include "content/world_spots.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content_fixture.h"
#include "engine/log.h"

namespace {

using Kind = WeatherAreas::Kind;

// Adds nothing to ContentFixture; it names the suite and serves as the base of WeatherCycles.
class WorldSpots : public ContentFixture {};

TEST_F(WorldSpots, ProtectionRunsCoverTheirTilesAndBadFilesProtectNothing) {
    // A run is [floor, y, first x, last x] with both ends included, whereas covers() takes x, y,
    // floor. The end 53.9 counts as tile 53, so 54 stays open.
    write("data/protection_zones.json",
          R"({"format": 1, "runs": [[7, 100, 50, 52], [7, 100, 53, 53.9], [7, 100, 60, 61],
                                     [6, 5, -3, -1]]})");
    // Captures from here on, so it has to exist before the bad files are loaded.
    engine::LogCapture log;
    const auto zones = ProtectionZones::load_from(paths);
    ASSERT_TRUE(zones);
    for (int x : {50, 51, 52, 53, 60, 61}) EXPECT_TRUE(zones->covers({x, 100, 7})) << x;
    for (int x : {49, 54, 59, 62}) EXPECT_FALSE(zones->covers({x, 100, 7})) << x;
    EXPECT_FALSE(zones->covers({51, 100, 6}));
    EXPECT_FALSE(zones->covers({51, 101, 7}));
    // Negative coordinates work as well: x -2 lies in the run from -3 to -1.
    EXPECT_TRUE(zones->covers({-2, 5, 6}));
    // Four runs were written. Three remain: 50 to 53, 60 to 61 and -3 to -1.
    EXPECT_EQ(zones->run_count(), 3u);  // the touching runs 50-52 and 53 joined

    // logged is only a part of the expected message, so the shorter entries match whatever text
    // surrounds them.
    const struct {
        const char* file;
        const char* logged;
    } bad[] = {
        {R"({"format": 1, "runs": [[7, 100, 53, 52]]})",
         "Protection zones: bad run [7,100,53,52] in data/protection_zones.json"},
        {R"({"format": 1, "runs": [[7, 100, 53]]})", "bad run [7,100,53] in"},
        {R"({"format": 1, "runs": [[7, 100, "a", 52]]})", "bad run"},
        {R"({"format": 2, "runs": []})",
         "Protection zones: data/protection_zones.json is not protection zones format 1"},
        {R"({"format": 1, "runs": {}})", "is not protection zones format 1"},
        {"[1]", "is not protection zones format 1"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.file);
        write("data/protection_zones.json", c.file);
        // Without clearing, the message of an earlier case could satisfy the check of a later one.
        log.clear();
        // One bad run refuses the whole file; there are no partly loaded zones.
        EXPECT_FALSE(ProtectionZones::load_from(paths));
        EXPECT_TRUE(log.has_error_containing(c.logged));
    }
}

TEST_F(WorldSpots, LeastLightReadsWholePercentsAndKeepsWhatCameBeforeAProblem) {
    // 10.0 is accepted as a whole number, while 50.5 below is not.
    write("data/minimum_light.json",
          R"({"format": 1, "surface": 40, "underground": 10.0, "indoor": 25})");
    MinimumLight light = MinimumLight::load_from(paths);
    EXPECT_EQ(light.problem, "");
    EXPECT_EQ(light.percent_at(7), 40);
    // Floor 7 is the last one on the surface. Lower numbers lie above it, so floor 0 also gets the
    // surface light, and floor 8 is the first underground.
    EXPECT_EQ(light.percent_at(8), 10);
    EXPECT_EQ(light.percent_at(0), 40);
    EXPECT_EQ(light.indoor, 25);

    const struct {
        const char* file;
        const char* problem;
        // The fields are read in the order surface, underground, indoor. A bad underground
        // therefore leaves the surface at 30, while a bad surface leaves it at 0.
        int surface;
    } bad[] = {
        {R"({"format": 1, "surface": 50.5, "underground": 1, "indoor": 1})",
         "data/minimum_light.json: surface is not a whole percent from 0 to 100", 0},
        {R"({"format": 1, "surface": 30, "underground": 101, "indoor": 1})",
         "data/minimum_light.json: underground is not a whole percent from 0 to 100", 30},
        {R"({"format": 1, "surface": 30, "underground": 1})",
         "data/minimum_light.json: indoor is not a whole percent from 0 to 100", 30},
        {R"({"format": 1, "surface": -1, "underground": 1, "indoor": 1})",
         "data/minimum_light.json: surface is not a whole percent from 0 to 100", 0},
        {R"({"format": "1"})", "data/minimum_light.json is not a minimum light table of format 1",
         0},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.file);
        write("data/minimum_light.json", c.file);
        light = MinimumLight::load_from(paths);
        EXPECT_EQ(light.problem, c.problem);
        EXPECT_EQ(light.surface, c.surface);
    }
    light = MinimumLight::everywhere(55);
    // Floors 9 and 3 and the indoor value should each be 55, which adds up to 165.
    EXPECT_EQ(light.percent_at(9) + light.percent_at(3) + light.indoor, 165);
}

TEST_F(WorldSpots, HashMatchesItsWorkedValues) {
    // The hash is a 32-bit number divided by 2 to the 32nd, so it lies from 0 up to but not
    // including 1. These fixed values guard it: another hash would move the weather to other
    // cycles.
    EXPECT_NEAR(WeatherAreas::hash01(0, 0), 1421339475.0 / 4294967296.0, 1e-12);
    EXPECT_NEAR(WeatherAreas::hash01(0, 0), 0.3309313848, 1e-9);
    EXPECT_NEAR(WeatherAreas::hash01(1, 1), 2460750781.0 / 4294967296.0, 1e-12);
    // A negative cycle counts as its 32 bits.
    EXPECT_EQ(WeatherAreas::hash01(-1, 3), WeatherAreas::hash01(4294967295LL, 3));
}

// A weather table whose one area comes exactly in the cycles the hash picks, found by search.
class WeatherCycles : public WorldSpots {
protected:
    void SetUp() override {
        // Rain, at chance 0.5, is the area with hits and misses to search for. Snow always comes
        // and fog never does. Cycles last 600 seconds with a fade of 60 at each end.
        write("data/weather.json", R"({"format": 1, "cycle_sec": 600, "fade_sec": 60,
            "default": {"kind": "none"},
            "areas": [{"kind": "rain", "chance": 0.5, "rect": [0, 0, 9, 9]},
                      {"kind": "snow", "chance": 1, "rect": [20, 0, 29, 9], "floors": [0, 7]},
                      {"kind": "fog", "chance": 0, "rect": [40, 0, 49, 9]}],
            "looks": {"rain": {}, "snow": {}, "fog": {}}})");
        weather = WeatherAreas::load_from(paths);
        // A fatal failure in SetUp keeps the test body from running on a half-read table.
        ASSERT_EQ(weather.problem, "");
    }
    // The seed is 1 because rain is the first area; the default weather has seed 0. The comparison
    // is strict, so chance 0 never hits and chance 1 always does.
    bool comes(int64_t n) const { return WeatherAreas::hash01(n, 1) < 0.5; }
    WeatherAreas weather;
};

TEST_F(WeatherCycles, StrengthFadesAtTheEdgesOfALoneCycle) {
    int64_t lone = -1;
    // Starts at 1 so that n - 1 is a real cycle. Both neighbours must be without rain, otherwise
    // the strength would not fade on that side.
    for (int64_t n = 1; n < 1000 && lone < 0; ++n)
        if (comes(n) && !comes(n - 1) && !comes(n + 1)) lone = n;
    ASSERT_GE(lone, 0);
    const Position rain(5, 5, 7);
    const double start = double(lone) * 600;
    EXPECT_EQ(weather.kind_at(rain), Kind::RAIN);
    // 30 seconds into a fade of 60 gives 0.5. At 570 there are 30 seconds left of 600, which gives
    // 0.5 again.
    EXPECT_NEAR(weather.strength_at(rain, start + 30), 0.5, 1e-12);
    EXPECT_NEAR(weather.strength_at(rain, start + 570), 0.5, 1e-12);
    // The fades end exactly at 60 and 540, so full strength is expected there without tolerance.
    for (double t : {60.0, 300.0, 540.0}) EXPECT_EQ(weather.strength_at(rain, start + t), 1.0) << t;
    EXPECT_EQ(weather.strength_at(rain, start), 0.0);

    // A run of two cycles does not fade where they meet.
    int64_t pair = -1;
    for (int64_t n = 1; n < 1000 && pair < 0; ++n)
        if (comes(n) && comes(n + 1)) pair = n;
    ASSERT_GE(pair, 0);
    // With a fade, one second before the edge would give about 1/60 instead of 1.
    EXPECT_EQ(weather.strength_at(rain, double(pair + 1) * 600 - 1), 1.0);
    EXPECT_EQ(weather.strength_at(rain, double(pair + 1) * 600 + 1), 1.0);
    // A cycle without the weather is calm throughout.
    int64_t calm = -1;
    for (int64_t n = 1; n < 1000 && calm < 0; ++n)
        if (!comes(n)) calm = n;
    // The middle of the cycle is tested, where weather that does come would be at full strength.
    EXPECT_EQ(weather.strength_at(rain, double(calm) * 600 + 300), 0.0);
}

TEST_F(WeatherCycles, ChancesOfOneAndZeroAndTheAreasFloors) {
    const Position snow(25, 5, 7);
    // At time 0 the strength is already 1, so the cycle before it counts as snowy too. With chance
    // 1 every cycle meets another and no edge fades.
    for (double t : {0.0, 1.0, 599.0, 1e9 + 0.5}) EXPECT_EQ(weather.strength_at(snow, t), 1.0);
    EXPECT_EQ(weather.kind_at(Position(25, 5, 8)), Kind::NONE);  // below the area's floors
    EXPECT_EQ(weather.kind_at(Position(5, 5, 8)), Kind::NONE);   // 0 to 7 unless given
    // kind_at tells which weather belongs to a place, not whether it is there now. It says fog
    // here although the chance is 0 and the strength stays 0.
    EXPECT_EQ(weather.kind_at(Position(45, 5, 7)), Kind::FOG);
    for (double t : {0.0, 1234.5, 9e8}) EXPECT_EQ(weather.strength_at({45, 5, 7}, t), 0.0);
    // x 15 lies between the rain and snow areas, so the default applies.
    EXPECT_EQ(weather.kind_at(Position(15, 5, 7)), Kind::NONE);
    // A time that is not a number, or whose cycle number is too large for 64 bits, gives calm even
    // where the chance is 1. Converting such a value to an integer would be undefined.
    EXPECT_EQ(weather.strength_at(snow, std::nan("")), 0.0);
    EXPECT_EQ(weather.strength_at(snow, 1e300), 0.0);
    // The file gives neither seed nor name. The seed is the area's index plus one, which keeps 0
    // for the default, and the name uses the plain index.
    EXPECT_EQ(weather.areas[1].seed, 2u);
    EXPECT_EQ(weather.areas[1].name, "area 1");
}

TEST_F(WorldSpots, WithoutAFadeTheWeatherSwitchesAtTheCycleEdges) {
    write("data/weather.json", R"({"format": 1, "cycle_sec": 100.7, "fade_sec": 0,
        "default": {"kind": "rain", "chance": 0.5}, "areas": [], "looks": {"rain": 1}})");
    const WeatherAreas weather = WeatherAreas::load_from(paths);
    ASSERT_EQ(weather.problem, "");
    // Fractions of a second are cut off, so cycles start at multiples of 100, not 100.7.
    EXPECT_EQ(weather.cycle_sec, 100);
    for (int64_t n = 0; n < 50; ++n) {
        // No areas are listed, so the default decides, and its seed is 0.
        const double expected = WeatherAreas::hash01(n, 0) < 0.5 ? 1.0 : 0.0;
        EXPECT_EQ(weather.strength_at({1, 2, 3}, double(n) * 100), expected);
        // The strength just before the cycle ends equals that at its start, so a fade of 0 is a
        // clean switch and not a division by zero.
        EXPECT_EQ(weather.strength_at({1, 2, 3}, double(n) * 100 + 99.9), expected);
    }
}

TEST_F(WorldSpots, WeatherProblemsStopAtTheFirstAndKeepWhatWasRead) {
    // The object is left open: each case adds its default and areas and closes it. Only rain has a
    // look, which is what trips the snow area.
    const char* head = R"({"format": 1, "cycle_sec": 600, "fade_sec": 60, "looks": {"rain": {}},)";
    const struct {
        std::string file;
        const char* problem;
        // Counts the areas kept. In the snow case the first area, rain, was already complete, so 1
        // remains. That snow area has no rect either, but the look is checked first.
        size_t areas;  // read before the problem
    } cases[] = {
        {R"({"format": 1, "areas": [], "default": {}})",
         "data/weather.json is not a weather table of format 1", 0},
        {R"({"format": 1, "cycle_sec": 0, "fade_sec": 0, "areas": [], "default": {}, "looks": {}})",
         "data/weather.json: cycle_sec must be at least 1 and twice fade_sec", 0},
        {R"({"format": 1, "cycle_sec": 100, "fade_sec": 51, "areas": [], "default": {},
             "looks": {}})",
         "data/weather.json: cycle_sec must be at least 1 and twice fade_sec", 0},
        {R"({"format": 1, "cycle_sec": 100, "areas": [], "default": {}, "looks": {}})",
         "data/weather.json: cycle_sec must be at least 1 and twice fade_sec", 0},
        {std::string(head) + R"("default": {"kind": "hail"}, "areas": []})",
         R"(data/weather.json: default has no kind of ["none", "rain", "snow", "fog"])", 0},
        {std::string(head) + R"("default": {"kind": "rain"}, "areas": []})",
         "data/weather.json: default's chance is not from 0 to 1", 0},
        {std::string(head) + R"("default": {"kind": "none"}, "areas": [
            {"kind": "rain", "chance": 1, "rect": [0, 0, 1, 1]}, {"kind": "snow", "chance": 1}]})",
         "data/weather.json: no look for snow", 1},
        {std::string(head) + R"("default": {"kind": "none"}, "areas": [
            {"kind": "rain", "chance": 1.5, "rect": [0, 0, 1, 1]}]})",
         "data/weather.json: area 0's chance is not from 0 to 1", 0},
        {std::string(head) + R"("default": {"kind": "none"}, "areas": [
            {"kind": "rain", "chance": 1, "rect": [5, 0, 1, 1]}]})",
         "data/weather.json: area 0's rect is not [x0, y0, x1, y1]", 0},
        {std::string(head) + R"("default": {"kind": "none"}, "areas": [
            {"kind": "none", "rect": [0, 0, 1]}]})",
         "data/weather.json: area 0's rect is not [x0, y0, x1, y1]", 0},
        {std::string(head) + R"("default": {"kind": "none"}, "areas": [
            {"kind": "none", "rect": [0, 0, 1, 1], "floors": [7, 0]}]})",
         "data/weather.json: area 0's floors are not [first, last]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write("data/weather.json", c.file);
        const WeatherAreas weather = WeatherAreas::load_from(paths);
        EXPECT_EQ(weather.problem, c.problem);
        EXPECT_EQ(weather.areas.size(), c.areas);
        EXPECT_GE(weather.cycle_sec, 1);  // never a cycle a lookup would divide by
        // A table with a problem must still answer lookups. The comparison also fails if the
        // strength is not a number.
        EXPECT_EQ(weather.strength_at({0, 0, 7}, 12345.0) >= 0, true);
    }
}

// Needs no fixture, since it writes no tables. The positions are places in the default world, so
// moving them or changing its zones or weather means updating this test.
TEST(WorldSpotsShipped, TheDefaultWorldsTablesLoadAndCoverItsPlaces) {
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    engine::LogCapture log;
    const auto zones = ProtectionZones::load_from(paths);
    ASSERT_TRUE(zones);
    EXPECT_TRUE(zones->covers({1014, 1005, 7}));  // inside the miller's house
    EXPECT_TRUE(zones->covers({1014, 1005, 6}));  // and its upper floor
    EXPECT_FALSE(zones->covers({1010, 1010, 7}));  // the start, on the open meadow
    EXPECT_EQ(MinimumLight::load_from(paths).problem, "");
    const WeatherAreas weather = WeatherAreas::load_from(paths);
    EXPECT_EQ(weather.problem, "");
    // The house is kept free of weather, while the meadow around the start has rain.
    EXPECT_EQ(weather.kind_at({1014, 1005, 7}), Kind::NONE);
    EXPECT_EQ(weather.kind_at({1010, 1010, 7}), Kind::RAIN);
    EXPECT_EQ(weather.kind_at({1000, 1015, 7}), Kind::FOG);
    // Covers all three loads above, so an error that is logged without failing a load is noticed
    // too.
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
