// The readers of the rampart, taunt, roll, roll shot, roots, sprouts, shapeshift and soul thread
// art: their layouts of frame runs and ways, their choices by direction, distance and pace, and
// the first problem each refuses with.
#include <gtest/gtest.h>

#include "content/druid_art.h"
#include "content/rampart_art.h"
#include "content/roll_art.h"
#include "engine/log.h"
#include "flipbook_fixture.h"
#include "model/kinds.h"

namespace {

using engine::Json;
using Dir = Creature::Direction;

// Each test builds one good entry, checks what the reader makes of it, then changes one part at a
// time and expects the matching refusal.
class KnightDruidArtTest : public FlipbookFixture {
protected:
    void SetUp() override {
        // The frame counts are those the tests pass to book, written anew before each test. A new
        // count used with book must be added here.
        for (int n : {1, 2, 4, 12, 18, 48, 7}) frames_model("f" + std::to_string(n), n);
    }
    // A flipbook of n frames (a model of that many frames must exist) at 10 fps.
    static Json book(int n, const std::string& aim = "\"south\"") {
        Json e = entry("f" + std::to_string(n), 10, n);
        // Replaces the aim that entry has already written. The aim is JSON text, so a string needs
        // its own quotes, as in "\"east\"".
        e.set("aim", json(aim));
        return e;
    }
    // Takes the entry by value and changes that one, so the caller's good entry can serve the next
    // case.
    static Json with(Json e, const std::string& key, const Json& value) {
        e.set(key, value);
        return e;
    }
    // Expects the reader to give nothing and its last logged error to be exactly this line. Only
    // the last is compared, so a part's own reader may log before it.
    template <class Art>
    void refused(const Json& e, const std::string& line) {
        engine::LogCapture log;
        EXPECT_FALSE(Art::from_entry(e, files)) << e.dump();
        // Stops here when nothing was logged, since back() on an empty list is undefined.
        ASSERT_FALSE(log.errors().empty()) << e.dump();
        EXPECT_EQ(log.errors().back(), line) << e.dump();
    }

    // Builds a blow whose parts have exactly the frames its reach and each call for. One quarter
    // of the tiles around the caster is reach * (reach + 1) places: for reach 2 that is 6, and
    // four quarter turns cover the 24 tiles around the middle.
    Json blow(int reach, int each) {
        Json e = Json::object();
        const int placed = reach * (reach + 1) * each;
        const int ways = int(RampartBlowArt::ways_of(reach).size());
        // The models are named by their frame counts, so blows of other sizes get files of their
        // own.
        frames_model("p" + std::to_string(placed), placed);
        frames_model("w" + std::to_string(ways * each), ways * each);
        for (const char* k : {"block", "block_arrow", "back"}) e.set(k, entry("p" + std::to_string(placed), 10, placed));
        e.set("burst", entry("w" + std::to_string(ways * each), 10, ways * each));
        e.set("reach", Json::integer(reach));
        e.set("each", Json::integer(each));
        // The capitals are deliberate input: the kind must be found whatever the case of its name.
        e.set("arrows", json(R"(["arrow", "BOLT"])"));
        return e;
    }
};

TEST_F(KnightDruidArtTest, ARampartBlowLaysItsRunsByOffsetAndWay) {
    engine::LogCapture log;
    const Json good = blow(2, 3);  // 18 frames placed, 16 ways x 3 = 48 of burst
    const auto art = RampartBlowArt::from_entry(good, files);
    // The captured log is here so that a good entry refused by mistake prints its first problem.
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->ways.size(), 16u);
    EXPECT_EQ(RampartBlowArt::ways_of(1).size(), 8u);
    EXPECT_TRUE(art->answers(Missile::kind_named("arrow")));
    EXPECT_TRUE(art->answers(Missile::kind_named("bolt")));
    EXPECT_FALSE(art->answers(Missile::kind_named("fire")));
    using O = RampartBlowArt::Offset;
    // Each pair is the run and the number of quarter turns. The offset is turned until it points
    // east, its parts are capped at the reach, and the run is (east - 1) * 3 + south: (2, 2) gives
    // 5, and (5, 1) becomes (2, 1), which gives 4.
    const std::pair<O, std::pair<int, int>> variants[] = {
        {{1, 0}, {0, 0}}, {{2, 2}, {5, 0}}, {{0, 1}, {0, 1}}, {{-1, 0}, {0, 2}},
        {{0, -1}, {0, 3}}, {{5, 1}, {4, 0}}, {{0, 0}, {0, 0}}};  // (0, 0) has no way to turn into
    for (const auto& [offset, want] : variants) {
        EXPECT_EQ(art->variant_of(offset), want) << offset.east << ", " << offset.south;
    }
    // Finds a way by its value, so the checks do not depend on the order in which the ways are
    // listed.
    const auto index_of = [&](O o) {
        for (size_t i = 0; i < art->ways.size(); i++) {
            if (art->ways[i] == o) return int(i);
        }
        return -1;
    };
    // Only the direction counts, so (4, 2) is the way (2, 1). The offset (3, 1) points about 18
    // degrees off east, nearer to the 27 degrees of (2, 1) than to the 0 of (1, 0).
    EXPECT_EQ(art->way_of({4, 2}), index_of({2, 1}));
    EXPECT_EQ(art->way_of({3, 1}), index_of({2, 1}));
    EXPECT_EQ(art->way_of({0, 0}), 0);

    // An empty list of arrows is accepted, but a bare string in its place is not.
    EXPECT_TRUE(RampartBlowArt::from_entry(with(good, "arrows", Json::array()), files));
    refused<RampartBlowArt>(json("1"), "Rampart blow art: not a table");
    refused<RampartBlowArt>(with(good, "back", json("2")), "Rampart blow art: the part back is no flipbook");
    // -1 is no count at all, while a reach of 0 is a count that fails the later check, hence the
    // two different lines.
    refused<RampartBlowArt>(with(good, "each", json("-1")), "Rampart blow art: no count each");
    refused<RampartBlowArt>(with(good, "reach", json("0")), "Rampart blow art: no reach or no frames a place");
    refused<RampartBlowArt>(with(good, "arrows", json("\"arrow\"")), "Rampart blow art: no arrows");
    refused<RampartBlowArt>(with(good, "arrows", json(R"(["arrow", "pebble"])")),
                            "Rampart blow art: the arrow pebble is no missile");
    // The placed parts need 18 frames and the burst 48. The models used here exist, so the frame
    // count is the only thing wrong.
    refused<RampartBlowArt>(with(good, "block_arrow", entry("f12", 10, 12)),
                            "Rampart blow art: the part block_arrow has no run for each tile");
    refused<RampartBlowArt>(with(good, "burst", entry("f18", 10, 18)),
                            "Rampart blow art: the part burst has no run for each way");
}

TEST_F(KnightDruidArtTest, AWallFlashesARunForEachPlateFrameAndShoutsReadTheirBooks) {
    Json wall = Json::object();
    wall.set("plate", book(12));
    wall.set("ring", book(4));
    // The flash has one run of flash_frames for each frame of the plate: 12 * 4 = 48. With 3 it
    // would need 36, so the 48 frames no longer fit.
    wall.set("flash", book(48));
    wall.set("flash_frames", Json::integer(4));
    engine::LogCapture log;
    const auto art = RampartWallArt::from_entry(wall, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->flash_frames, 4);
    refused<RampartWallArt>(with(wall, "flash_frames", Json::integer(0)),
                            "Rampart wall art: no flash of 0 frames for each of the plate's");
    refused<RampartWallArt>(with(wall, "flash_frames", Json::integer(3)),
                            "Rampart wall art: no flash of 3 frames for each of the plate's");
    refused<RampartWallArt>(with(wall, "ring", Json()), "Rampart wall art: the part ring is no flipbook");

    Json shout = Json::object();
    shout.set("shout", book(4));
    shout.set("dust", book(2));
    EXPECT_TRUE(RampartArt::from_entry(shout, files));
    refused<RampartArt>(with(shout, "dust", json("[]")), "Rampart art: the part dust is no flipbook");
    // The taunt reads the same table and needs only its shout, so the extra dust does no harm.
    EXPECT_TRUE(TauntArt::from_entry(shout, files));
    refused<TauntArt>(json("[]"), "Taunt art: not a table");
    refused<TauntArt>(json("{}"), "Taunt art: its shout is no flipbook");
}

TEST_F(KnightDruidArtTest, ARollPlaysItsNearestCardAndAShotNeedsEveryPart) {
    // The 40.7 is there to show that the fraction of a msec is dropped.
    Json roll = json(R"({"head_points": 6, "head_step_msec": 40.7, "tumble_msec": [100, 300]})");
    Json cards = Json::array();
    cards.push(book(4, "\"east\""));
    cards.push(book(4, "\"south\""));
    roll.set("cards", cards);
    engine::LogCapture log;
    const auto art = RollArt::from_entry(roll, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->head_step_msec, 40);
    // (1, 1) lies equally near east and south, and the first card listed wins. The card comes back
    // as a reference, so addresses are compared; an entry without cards is refused, which leaves
    // at least one to return.
    EXPECT_EQ(&art->card_for({1, 1}), art->cards[0].get());
    EXPECT_EQ(&art->card_for({-0.2f, 1}), art->cards[1].get());
    refused<RollArt>(with(roll, "head_points", json("\"six\"")), "Roll art: no count head_points");
    // The smallest must come first; a reversed pair is refused, not swapped.
    refused<RollArt>(with(roll, "tumble_msec", json("[300, 100]")), "Roll art: no tumble_msec [smallest, biggest]");
    refused<RollArt>(with(roll, "cards", json("[]")), "Roll art: no cards");
    refused<RollArt>(with(roll, "cards", json("[3]")), "Roll art: a card that is no flipbook");

    Json shot = Json::object();
    shot.set("missile", book(7));
    shot.set("mouth", book(2));
    shot.set("hit", book(4));
    shot.set("mouth_south", json("[0.5, 1, 0.3]"));
    shot.set("progress_per_frame", Json::real(0.25));
    shot.set("final_progress", Json::real(1.5));
    Json shafts = Json::object();
    // Crossbow goes in before bow so that a reader sorting the names would be caught.
    shafts.set("crossbow", shot);
    shafts.set("bow", shot);
    Json e = json(R"({"speed_tiles": 8, "chest_tiles": 0.6})");
    e.set("shafts", shafts);
    const auto shots = RollShotArt::from_entry(e, files);
    ASSERT_TRUE(shots) << log.errors().at(0);
    ASSERT_EQ(shots->shafts.size(), 2u);
    EXPECT_EQ(shots->shafts[0].first, "crossbow");  // the entry's order
    EXPECT_TRUE(shots->shot_of("bow"));
    EXPECT_FALSE(shots->shot_of("sword"));
    refused<RollShotArt>(with(e, "speed_tiles", Json::integer(0)), "Roll shot art: a shot that never flies");
    refused<RollShotArt>(with(e, "chest_tiles", Json::integer(-1)), "Roll shot art: no length chest_tiles");
    refused<RollShotArt>(with(e, "shafts", json("{}")), "Roll shot art: no shafts");
    // Each of these spoils one part of the shot, and all give the same line, which names the shaft
    // but not the part. A final_progress of exactly 1 is already too small.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"final_progress", "1"}, {"progress_per_frame", "0"}, {"mouth_south", "[1, 2]"}, {"hit", "0"}}) {
        Json bad = Json::object();
        bad.set("bow", with(shot, key, json(value)));
        refused<RollShotArt>(with(e, "shafts", bad), "Roll shot art: the shot of bow is malformed");
    }
}

TEST_F(KnightDruidArtTest, RootsCrackByTheFoesDistanceAndHoldByTheirTime) {
    Json e = Json::object();
    e.set("leaves", book(4));
    Json cracks = Json::object();
    // A crack's key is the two tile distances with the bigger first, so one entry serves all the
    // directions with those distances.
    cracks.set("2_1", book(4));
    cracks.set("2_0", book(2));
    cracks.set("3_0", book(2));
    e.set("cracks", cracks);
    Json held = Json::object();
    held.set("2000", book(12));
    e.set("held", held);
    engine::LogCapture log;
    const auto art = RootsArt::from_entry(e, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // (-1, 2) loses its signs and is ordered into 2_1. Distances without a crack, such as (1, 1),
    // give null, so callers must check for it.
    EXPECT_EQ(art->crack_for(-1, 2), art->cracks.at("2_1").get());
    EXPECT_EQ(art->crack_for(0, -3), art->cracks.at("3_0").get());
    EXPECT_EQ(art->crack_for(1, 1), nullptr);
    EXPECT_EQ(art->held.count(2000), 1u);
    // Replaces the whole table of cracks by one with a single key. Its book is good, so only the
    // key can be refused.
    const auto crack = [&](const std::string& key) {
        Json c = Json::object();
        c.set(key, book(2));
        return with(e, "cracks", c);
    };
    // The keys fail for being in the wrong order, for naming the caster's own tile and for a
    // negative distance.
    refused<RootsArt>(crack("1_2"), "Roots art: the crack 1_2 is no two tiles away");
    refused<RootsArt>(crack("0_0"), "Roots art: the crack 0_0 is no two tiles away");
    refused<RootsArt>(crack("2_-1"), "Roots art: the crack 2_-1 is no two tiles away");
    refused<RootsArt>(with(e, "held", json(R"({"0": 1})")), "Roots art: the hold 0 is no msec and flipbook");
    refused<RootsArt>(with(e, "held", json("{}")), "Roots art: no cracks or held roots");
    refused<RootsArt>(with(e, "leaves", json("1")), "Roots art: the leaving is no flipbook");
}

TEST_F(KnightDruidArtTest, SproutsKeepTheirThornsOnTheirTilesAndWitherInOrder) {
    // The times sit right at a limit: 3 tiles * 200 + 300 of growth = 900, the earliest withering.
    // The latest withering and the sinking, 1400 + 300 = 1700, must fit within ends_msec.
    const Json good = json(R"({"tiles": 3, "tile_msec": 200, "sway_msec": 900, "sink_msec": 300,
        "ends_msec": 2000, "dust": 4, "clods": 3, "chips": 2, "motes": 2, "sprouts": [1, 12],
        "length_tiles": [0.3, 0.6], "tilt_degrees": [10, 89.9], "grow_msec": [100, 300],
        "recede_msec": [900, 1400], "spread_tiles": 0.4, "colors": {"bark": "5a3a1c", "tip": "c8e070",
        "venom": "70ff40", "dry": "8a7040", "dust": "a09070", "clod": "604830", "crack": "302010"}})");
    engine::LogCapture log;
    const auto art = SproutArt::from_entry(good, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->colors.size(), 7u);
    const std::string span = "Sprout art: not between 1 and 12 sprouts a tile, or not between 1 and 8 tiles";
    const std::string flat = "Sprout art: feet off their tile, sprouts lying flat or of no length";
    const std::string early = "Sprout art: withering before the last is grown, or past the end";
    // Several faults share a line, so the cases below lean on values just past each limit: 9
    // tiles, a tilt of 90 where 89.9 passes, and a spread of 0.41 where 0.4 passes.
    refused<SproutArt>(with(good, "tiles", Json::integer(9)), span);
    refused<SproutArt>(with(good, "tiles", Json::integer(8)), early);  // 8 tiles pass the count
    refused<SproutArt>(with(good, "sprouts", json("[0, 4]")), span);
    refused<SproutArt>(with(good, "tilt_degrees", json("[10, 90]")), flat);
    refused<SproutArt>(with(good, "spread_tiles", Json::real(0.41)), flat);
    refused<SproutArt>(with(good, "length_tiles", json("[0, 1]")), flat);
    // One msec under the 900 at which the last sprout is grown.
    refused<SproutArt>(with(good, "recede_msec", json("[899, 1400]")), early);
    // One msec under the 1700 at which the last sprout has sunk.
    refused<SproutArt>(with(good, "ends_msec", Json::integer(1699)), early);
    refused<SproutArt>(with(good, "motes", json("null")), "Sprout art: no count motes");
    refused<SproutArt>(with(good, "grow_msec", json("[3]")), "Sprout art: no grow_msec [smallest, biggest]");
    // The colours are looked up in a fixed order and the first one missing is named: bark is
    // there, so tip is reported.
    refused<SproutArt>(with(good, "colors", json(R"({"bark": "5a3a1c"})")), "Sprout art: no colour tip");
}

TEST_F(KnightDruidArtTest, AShapeshiftPicksItsGaitByPaceAndReadsItsRows) {
    Json good = json(R"({"swap_msec": 450, "gaits": [[2, 1.5], [4, 2.5]],
        "wisps": [[0, 0.4, 0.6, 1], [3.1, 0.3, 0.2, 1.2]],
        "leaves": [[0.1, 0.2, 1, 0.5, 0.3, 0.7, 0.2]],
        "colors": {"glow": [1, 0.9, 0.5], "white": [1, 1, 1], "green": [0.3, 0.9, 0.3],
                   "gold": [1, 0.8, 0.2], "lion_light": [1, 0.7, 0.3]}})");
    good.set("swap", book(12));
    engine::LogCapture log;
    const auto art = ShapeshiftArt::from_entry(good, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->gait_for(3).y, 1.5f);  // equally near: the first
    // 3.1 is 0.9 from the gait at 4 and 1.1 from the one at 2, so the second is taken.
    EXPECT_EQ(art->gait_for(3.1).y, 2.5f);
    ASSERT_EQ(art->leaf_colors.size(), 1u);
    // A leaf row has seven numbers: the first four go to leaves, the last three to leaf_colors at
    // the same index. The two lists must stay the same length.
    EXPECT_FLOAT_EQ(art->leaf_colors[0].g, 0.7f);
    EXPECT_FLOAT_EQ(art->leaves[0].w, 0.5f);
    // The entry gives three numbers for a colour and the reader fills in an alpha of 1.
    EXPECT_EQ(art->colors.at("gold").a, 1.0f);
    refused<ShapeshiftArt>(with(good, "swap", json("{}")), "Shapeshift art: no swap flipbook");
    refused<ShapeshiftArt>(with(good, "swap_msec", json("-2")), "Shapeshift art: no length swap_msec");
    refused<ShapeshiftArt>(with(good, "gaits", json("[[0, 2]]")), "Shapeshift art: a gait that never walks");
    refused<ShapeshiftArt>(with(good, "gaits", json("[[2, 1, 1]]")), "Shapeshift art: no gait");
    // One short row refuses the whole entry, even after a good row.
    refused<ShapeshiftArt>(with(good, "wisps", json("[[0, 0.4, 0.6, 1], [0, 0.4, 0.6]]")),
                           "Shapeshift art: no wisps or no leaves of their numbers");
    refused<ShapeshiftArt>(with(good, "leaves", json("[]")), "Shapeshift art: no wisps or no leaves of their numbers");
    // These colours are number triples, unlike the hex strings of the sprouts, so a hex string is
    // refused.
    Json colors = good["colors"];
    colors.set("glow", json("\"ffcc88\""));
    refused<ShapeshiftArt>(with(good, "colors", colors), "Shapeshift art: no colour glow [r, g, b]");
}

TEST_F(KnightDruidArtTest, ASoulThreadLeavesByTheWayItsCasterFaces) {
    Json good = json(R"({"tips": {"north": [0.2, 1, -0.2], "east": [0.3, 1, 0], "south": [-0.2, 1, 0.3],
                                  "west": [-0.3, 1, 0]}})");
    good.set("thread", book(4));
    engine::LogCapture log;
    const auto art = SoulThreadArt::from_entry(good, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // The entry leaves chest_tiles out, so 0.8 is the default; the 1.1 further down shows that a
    // given value replaces it.
    EXPECT_DOUBLE_EQ(art->chest_tiles, 0.8);
    // There are four tips for more directions than that, so a diagonal borrows one: southwest
    // takes the south's, whose z is 0.3 where the west's is 0.
    EXPECT_FLOAT_EQ(art->tip_of(Dir::SOUTHWEST).z, 0.3f);
    EXPECT_FLOAT_EQ(art->tip_of(Dir::EAST).x, 0.3f);
    EXPECT_DOUBLE_EQ(SoulThreadArt::from_entry(with(good, "chest_tiles", Json::real(1.1)), files)->chest_tiles, 1.1);
    Json tips = good["tips"];
    // Copies the tips except the west's, so the entry still has a table of tips and the line must
    // name the side that is missing.
    Json three = Json::object();
    for (const auto& [k, v] : tips.members()) {
        if (k != "west") three.set(k, v);
    }
    refused<SoulThreadArt>(with(good, "tips", three), "Soul thread art: the west's tip is not [x, y, z]");
    refused<SoulThreadArt>(with(good, "tips", json("[]")), "Soul thread art: no tips");
    refused<SoulThreadArt>(with(good, "thread", json("[]")), "Soul thread art: a thread that is no flipbook");
}

}  // namespace
