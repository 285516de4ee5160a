/*
 * Checks how JSON entries for a nova, a meteor rain, a sky rain and a storm become art, and which
 * entries are refused. The fixture's builders make an entry, a test changes a member or two and
 * passes it with the fixture's files to from_entry. An accepted entry gives an art whose fields
 * and lookups are compared. A refused one gives an empty result and a logged line, so a LogCapture
 * has to stand before the read. The refusal texts are matched word for word, so a reworded message
 * has to be changed here too.
 */
#include <gtest/gtest.h>

#include "content/area_art.h"
#include "engine/log.h"
#include "flipbook_fixture.h"

namespace {

using engine::Json;
using Dir = Creature::Direction;

class AreaArtTest : public FlipbookFixture {
protected:
    void SetUp() override { frames_model("six", 6); }

    // The 6 frames are those SetUp gave the model six, and 6 / 15 fps = 0.4 s.
    Json book() const { return entry("six", 15, 6); }  // 400 ms
    // Puts one value under all four ways, in the order way_of numbers them, north 0 to west 3. A
    // test that needs one way to differ sets that way again afterwards.
    Json ways_of(const Json& value) const {
        Json e = Json::object();
        for (const char* way : {"north", "east", "south", "west"}) e.set(way, value);
        return e;
    }
    Json nova(const std::string& extra = {}) const {
        Json e = json("{" + extra + "}");
        return e;
    }
    Json cells(const std::string& tiles, int variants = 1, const std::string& extra = {}) const {
        // The comma goes in only with extra members, as one right before the closing brace would
        // not be JSON.
        Json c = json("{\"tiles\": " + tiles + (extra.empty() ? "" : ", " + extra) + "}");
        Json list = Json::array();
        // Every variant is the same book, so the valid variant numbers in tiles run from 0 to
        // variants - 1.
        for (int i = 0; i < variants; i++) list.push(book());
        c.set("variants", list);
        return c;
    }
    // The default sits on a limit: the earliest landing is at 1500 - 800 = 700 ms and the longest
    // fall takes 700, so such a meteor starts just as the effect comes. A change is the text of
    // JSON members without their braces.
    static Json meteor(const std::string& change = {}) {
        Json e = json(R"({"land_msec": 1500, "landing_window_msec": 800, "meteors": 5,
            "fall_msec": [400, 700], "radius_tiles": 2, "height_tiles": 6, "drift": 0.5,
            "rock_px": [6, 10], "big_rock_px": 20, "crater_msec": 2000, "trail": 8,
            "trail_smoke": 4, "embers": 6, "debris": 5, "puffs": 3,
            "light": {"intensity": 6, "color": 198},
            "colors": {"crust": "402010", "lava": "c04010", "lava_hot": "ffa030", "fire": "ff6010",
                       "fire_hot": "ffe080", "smoke": "40383080", "ring": "ffc080", "glow": "ff8020",
                       "scorch": "20100880", "mark": "ff402060"}})");
        if (!change.empty()) {
            const Json c = json("{" + change + "}");
            // Replaces whole members and merges nothing: a change of colors to crust alone leaves
            // no lava.
            for (const auto& [k, v] : c.members()) e.set(k, v);
        }
        return e;
    }
    // The last particle is born at 50 ms and lives up to 150, so the shortest length used here,
    // 200 ms, still holds it.
    static Json spray(int msec) {
        return json(R"({"msec": )" + std::to_string(msec) + R"(, "sprays": [{"kind": "arc",
            "layer": "air", "count": 4, "birth_msec": [0, 50], "life_msec": [100, 150],
            "height_tiles": [0, 0.5], "spread_tiles": [0, 0.2], "out_tiles": [0, 0.5],
            "up_tiles": [0, 0.5], "size_tiles": [0.1, 0.05], "colors": ["a0c0ff", "ffffff"]}]})");
    }
    // Every part ends within the 1000 ms: bolts by 200 + 300 = 500, the tile spray by 600 + 300 =
    // 900, the after spray by 700 + 200 = 900. The refused cases push one of these sums over.
    static Json storm(const std::string& change = {}, int tile_msec = 300) {
        Json e = json(R"({"msec": 1000, "bolts": 6, "bolt_msec": [0, 200], "bolt_life_msec": [100, 300],
            "bolt_tiles": 0.1, "bolt_reach": 0.9, "bolt_jag": 0.2, "reach_msec": [0, 600],
            "after_msec": [500, 700], "after_share": 0.3, "colors": {"bolt": "c0e0ff"}})");
        e.set("middle", spray(300));
        e.set("tile", spray(tile_msec));
        e.set("after", spray(200));
        if (!change.empty()) {
            const Json c = json("{" + change + "}");
            for (const auto& [k, v] : c.members()) e.set(k, v);
        }
        return e;
    }
};

TEST_F(AreaArtTest, ANovaHasCellsOrAnAreaAndItsTargetStrikesNearAndEarly) {
    Json e = nova();
    // Variant 1 is named by the cells starting at 300 and 50 ms, variant 0 by the one at 100, so
    // the reader has to sort each variant's cells itself.
    e.set("cells", cells("[[1, 0, 1, 300], [0, 1, 0, 100], [-1, 0, 1, 50]]", 2));
    e.set("target", json(R"({"reach_tiles": 2, "until_msec": 600})"));
    Json target = json(R"({"reach_tiles": 2, "until_msec": 600})");
    target.set("flipbook", book());
    e.set("target", target);
    engine::LogCapture log;
    const auto art = NovaArt::from_entry(e, files);
    // The message is evaluated only when the check fails, so at(0) does not run on the empty log
    // of a clean read.
    ASSERT_TRUE(art) << log.errors().at(0);
    // A logged error is not always a refusal: unpacked variants are reported, yet the art is made.
    EXPECT_EQ(log.errors(), std::vector<std::string>{
        "Nova art: its cells' variants came in unpacked: a frame of a variant a mesh"});
    EXPECT_FALSE(art->windowed);
    ASSERT_EQ(art->cells_of.size(), 2u);
    EXPECT_EQ(art->cells_of[1].size(), 2u);
    EXPECT_DOUBLE_EQ(art->cells_of[1][0].start_msec, 50);  // earliest first
    // Reach counts per axis and both limits are inclusive: (2, -2) is about 2.8 tiles off in a
    // straight line but 2 on each axis, and 600 ms is the last moment.
    EXPECT_TRUE(art->strikes({2, -2}, 600));
    EXPECT_FALSE(art->strikes({3, 0}, 100));
    EXPECT_FALSE(art->strikes({1, 1}, 601));
    EXPECT_FALSE(art->strikes({0, 0}, -1));
    EXPECT_EQ(art->charge_of(Dir::NORTH), nullptr);  // no charge

    Json charged = nova();
    charged.set("charge", ways_of(book()));
    charged.set("area", book());
    const auto with_charge = NovaArt::from_entry(charged, files);
    ASSERT_TRUE(with_charge);
    // Only four ways have a charge, so a diagonal takes one of them, index 2. The four books are
    // equal, hence the comparison of pointers.
    EXPECT_EQ(with_charge->charge_of(Dir::NORTHEAST), with_charge->charges[2].get());
    // No tips were given, and the lookup then answers with zero.
    EXPECT_EQ(with_charge->tip_of(Dir::EAST), (engine::Vec3{0, 0, 0}));

    Json only_charge = nova();
    only_charge.set("charge", ways_of(book()));
    only_charge.set("tips", ways_of(json("[0, 1, 0]")));
    Json five = nova();
    Json five_ways = ways_of(book());
    // The four right ways are all there, so it is the extra key alone that spoils the charge.
    five_ways.set("up", book());
    five.set("charge", five_ways);
    five.set("area", book());
    Json bad_cell = nova();
    // Three variants are numbered 0 to 2, so variant 3 is the first one outside.
    bad_cell.set("cells", cells("[[1, 0, 3, 300]]", 3));
    Json bad_target = nova();
    bad_target.set("area", book());
    bad_target.set("target", json(R"({"reach_tiles": 2})"));
    Json no_reach = nova();
    no_reach.set("area", book());
    // Has every member a target needs, so it passes the check of its form and falls at that of its
    // values, unlike bad_target above.
    Json near_target = json(R"({"reach_tiles": 0.5, "until_msec": 600})");
    near_target.set("flipbook", book());
    no_reach.set("target", near_target);
    const struct {
        Json entry;
        std::string line;
    } cases[] = {
        {only_charge, "no area and no cells"},
        {five, "a charge not of the 4 ways [north, east, south, west]"},
        {bad_cell, "a cell [1,0,3,300] not [x, z, variant, start msec]"},
        {bad_target, "a target not {flipbook, reach_tiles, until_msec}"},
        {no_reach, "a target with no flipbook, reach or time"},
        {json("1"), "not a table"},
    };
    for (const auto& c : cases) {
        engine::LogCapture lines;
        EXPECT_FALSE(NovaArt::from_entry(c.entry, files)) << c.entry.dump();
        ASSERT_FALSE(lines.errors().empty());
        // Only the last line has to be the refusal, since a read may log other lines before it,
        // such as the one on unpacked variants.
        EXPECT_EQ(lines.errors().back(), "Nova art: " + c.line);
    }
}

TEST_F(AreaArtTest, AMeteorRainLandsItsMeteorsAfterTheEffectCame) {
    engine::LogCapture log;
    const auto art = MeteorRainArt::from_entry(meteor(), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->fall_msec, (std::pair<int, int>{400, 700}));
    EXPECT_EQ(art->colors.size(), 10u);
    // One meteor is the fewest allowed; the cases below refuse 0.
    EXPECT_TRUE(MeteorRainArt::from_entry(meteor(R"("meteors": 1)"), files));
    // Each change breaks one rule of the default entry. A longest fall of 800 ms would start a
    // meteor landing at 700 ms 100 ms before the effect, and a light of colour 216 is refused
    // where 198 passes.
    const struct {
        std::string change;
        std::string line;
    } cases[] = {
        {R"("fall_msec": [0, 300])", "no fall_msec [shortest, longest]"},
        {R"("rock_px": [10, 40], "big_rock_px": 30)", "no rock_px [smallest, biggest], none over big_rock_px"},
        {R"("fall_msec": [400, 800])", "no meteor, or one launched before the effect came"},
        {R"("meteors": 0)", "no meteor, or one launched before the effect came"},
        {R"("puffs": -1)", "no count puffs"},
        {R"("drift": "far")", "no length drift"},
        {R"("light": {"intensity": 2, "color": 216})", "no light"},
        {R"("colors": {"crust": "402010"})", "no colour lava"},
    };
    for (const auto& c : cases) {
        engine::LogCapture lines;
        EXPECT_FALSE(MeteorRainArt::from_entry(meteor(c.change), files)) << c.change;
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Meteor rain art: " + c.line});
    }
}

TEST_F(AreaArtTest, ASkyRainTakesItsRibbonOnlyWhenGiven) {
    Json e = Json::object();
    e.set("area", book());
    e.set("charge", ways_of(book()));
    e.set("tips", ways_of(json("[0.3, 1.2, 0]")));
    e.set("ribbon_ends", json("3"));  // ignored without a ribbon
    engine::LogCapture log;
    const auto art = SkyRainArt::from_entry(e, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_FALSE(art->has_ribbon());
    // Index 3 is the west.
    EXPECT_FLOAT_EQ(art->tips[3].y, 1.2f);

    Json ribbon = e;
    ribbon.set("ribbon", ways_of(book()));
    // Replaces the malformed 3 from above, which would matter now that there is a ribbon.
    ribbon.set("ribbon_ends", ways_of(json("[1, 0.5, 0]")));
    {
        engine::LogCapture lines;
        EXPECT_FALSE(SkyRainArt::from_entry(ribbon, files));
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Sky rain art: a ribbon without its ends"});
    }
    // A ribbon needs this end as well as the four of its ways; with only those it was refused
    // above.
    ribbon.set("ribbon_end_over_aim", json("[0, 0.5, 0]"));
    const auto ribboned = SkyRainArt::from_entry(ribbon, files);
    ASSERT_TRUE(ribboned);
    EXPECT_TRUE(ribboned->has_ribbon());
    Json no_west = e;
    Json tips = ways_of(json("[0, 1, 0]"));
    // Two numbers instead of three in one way, so that the message has to name that way.
    tips.set("west", json("[0, 1]"));
    no_west.set("tips", tips);
    engine::LogCapture lines;
    EXPECT_FALSE(SkyRainArt::from_entry(no_west, files));
    EXPECT_EQ(lines.errors(), std::vector<std::string>{"Sky rain art: the west's charge or tip is wrong"});
}

// Here y grows southward: 0 is -y, 1 is +x, 2 is +y and 3 is -x. On an exact diagonal the lower
// number wins, so (32, -32) goes to 0 and (-1, 1) to 2. A zero direction goes to 1, not to 0 as a
// tie of all four would.
TEST_F(AreaArtTest, WaysGoToTheNearestStepTheFirstOfEquals) {
    const struct {
        engine::Vec2 direction;
        int way;
    } cases[] = {{{64, -32}, 1}, {{32, -32}, 0}, {{-1, 1}, 2}, {{1, 1}, 1},
                 {{-1, -1}, 0},  {{0, 0}, 1},    {{-5, 0}, 3}, {{0, 3}, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(SkyRainArt::way_of(c.direction), c.way) << c.direction.x << ", " << c.direction.y;
    }
}

TEST_F(AreaArtTest, AStormKeepsItsBoltsPartsAndLightWithinItsLength) {
    engine::LogCapture log;
    const auto art = StormArt::from_entry(storm(R"("hot": "ffffff")"), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    ASSERT_TRUE(art->after);
    EXPECT_EQ(art->tile->hot, (LookColor{1, 1, 1, 1}));  // written into each part
    Json no_after = storm();
    Json copy = Json::object();
    // Leaves the part out by copying every other member. The after part may be missing, while the
    // same done to tile below is a refusal.
    for (const auto& [k, v] : no_after.members()) {
        if (k != "after") copy.set(k, v);
    }
    const auto without = StormArt::from_entry(copy, files);
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->after);
    Json no_tile = Json::object();
    for (const auto& [k, v] : no_after.members()) {
        if (k != "tile") no_tile.set(k, v);
    }
    {
        engine::LogCapture lines;
        EXPECT_FALSE(StormArt::from_entry(no_tile, files));
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Storm art: no tile part"});
    }
    // The sums that run over 1000 ms are the tile's 700 + 400 and the bolts' 200 + 900. The light
    // is refused here because it comes without light_msec.
    const struct {
        Json entry;
        std::string line;
    } cases[] = {
        {storm(R"("light": {"intensity": 3, "color": 10})"), "no good light"},
        {storm(R"("reach_msec": [0, 700])", 400), "its tile past its end"},
        {storm(R"("after_share": 1.5)"), "after on more than every tile"},
        {storm(R"("bolts": 0)"), "no bolts, or of no width or life"},
        {storm(R"("bolt_reach": 1.2)"), "bolts past the area"},
        {storm(R"("bolt_life_msec": [100, 900])"), "its bolts or light past its end"},
        {storm(R"("hot": "zz")"), "no colour hot"},
        {storm(R"("after_msec": [700, 500])"), "no after_msec [smallest, biggest]"},
    };
    for (const auto& c : cases) {
        engine::LogCapture lines;
        EXPECT_FALSE(StormArt::from_entry(c.entry, files)) << c.entry.dump();
        EXPECT_EQ(lines.errors(), std::vector<std::string>{"Storm art: " + c.line});
    }
    // The same light with its span, which ends at 900 of the 1000 ms, is accepted.
    EXPECT_TRUE(StormArt::from_entry(
        storm(R"("light": {"intensity": 3, "color": 10}, "light_msec": [0, 900])"), files));
}

}  // namespace
