/*
 * Checks how the blood splash table is read from its two JSON files and what its lookups answer.
 * The fixture writes a small sound pair of files into the test's data folder, with one key swapped
 * where a case asks for it; the test then loads them and compares lookups or the text in problem.
 * Loading reports a fault through that text, which is empty for a sound table. The last two tests
 * need no fixture: one feeds colour texts straight to the parser, the other loads the shipped
 * data.
 */
#include "content/blood_splashes.h"

#include <gtest/gtest.h>

#include "content_fixture.h"
#include "engine/json.h"

namespace {

using engine::Json;
using Draw = BloodSplashTable::Draw;

// A small sound table; each case below spoils one part of it.
const char* const MAIN = R"({
  "format": 2,
  "bleeds": {"blood": {"outline": "#200", "core": "8c1418", "edge": "#b8262aff", "shine": "e86a"}},
  "profiles": {
    "cut": {"draw": "SLASH", "msec": 600.9, "count": 12.7, "spread": 0.5, "across": 0.3,
            "stains": 0.4, "sweep": 1, "stretch": 1.5, "slash_half": 0.3, "slash_fall": 0.2,
            "slash_width": 0.1, "speed": [1, 2], "rise": [0.1, 0.5], "radius": [0.5, 1],
            "to_middle": false},
    "chop": {"draw": "slash", "msec": 700, "count": 18, "spread": 0.5, "across": 0.3,
             "stains": 0.4, "sweep": 1, "stretch": 1.5, "slash_half": 0.3, "slash_fall": 0.2,
             "slash_width": 0.1, "speed": [1, 2], "rise": [0.1, 0.5], "radius": [0.5, 1],
             "to_middle": true},
    "drip": {"draw": "drip", "msec": 400, "count": 6, "spread": 0.5, "across": 0, "stains": 0,
             "sweep": 0, "stretch": 1, "speed": [1, 2], "rise": [0, 1], "radius": [0, 1],
             "to_middle": true},
    "pool": {"draw": "pool", "msec": 900, "count": 16, "spread": 0.5, "across": 0, "stains": 1,
             "sweep": 0, "stretch": 1, "speed": [1, 2], "rise": [0, 1], "radius": [0, 1],
             "pool": [0.2, 0.3], "to_middle": true}
  },
  "missiles": {"arrow": "drip"},
  "families": {"sword": {"one_hand": "cut", "two_hands": "chop"}, "club": "pool"},
  "items": {"908": "pool"},
  "creatures": {"wolf": "cut"},
  "unarmed": {"player": "drip", "creature": "chop"},
  "wounds": {"parts": {"chest": "spine_upper", "flank": "spine_lower"},
             "models": {"default": "chest", "rat": "flank"}},
  "no_blow": "pool"
})";
// Nested as sheet, row, point: four rows for the rat, each a list of [x, y]. Row 1 holds two
// points, so a lookup that returned just one point of a row would show.
const char* const WOUNDS =
    R"({"format": 1, "sheets": {"rat": [[[16, 20]], [[18, 21], [15, 22]], [[16, 21]], [[14, 21]]]}})";

class BloodSplashes : public ContentFixture {
protected:
    // Writes the table with `key` (a top-level key, or "profiles.<name>") replaced by `value`.
    void write_table(const std::string& key = "", const std::string& value = "",
                     const std::string& wounds = WOUNDS) {
        // Both parses are dereferenced without a look at problem, so value must be valid JSON
        // text; a plain string is passed with its quotes, as in "none".
        std::string problem;
        Json root = *Json::parse(MAIN, &problem);
        if (!key.empty()) {
            const Json parsed = *Json::parse(value, &problem);
            // rfind from position 0 matches at the start of the key alone, and 9 is the length of
            // "profiles.", so "profiles.x" sets the profile x. The profiles already there stay,
            // because the missiles, families and creatures name them.
            if (key.rfind("profiles.", 0) == 0) {
                Json profiles = root["profiles"];
                profiles.set(key.substr(9), parsed);
                root.set("profiles", profiles);
            } else {
                root.set(key, parsed);
            }
        }
        // Both files are written on every call, so nothing that a former case spoiled is left for
        // the next load.
        write("data/blood_splashes.json", root.dump());
        write("data/blood_wounds.json", wounds);
    }
};

TEST_F(BloodSplashes, LooksUpBlowsMissilesAndWounds) {
    write_table();
    const BloodSplashTable table = BloodSplashTable::load_from(paths);
    ASSERT_EQ(table.problem, "");
    const BloodSplashTable::Bleed* blood = table.bleed_of(MagicEffect::Kind::BLOOD);
    ASSERT_TRUE(blood);
    // Short colours double each digit: #200 becomes 22 00 00, with ff for the absent alpha, and
    // e86a becomes ee 88 66 aa.
    EXPECT_EQ(blood->outline, engine::Color::hex(0x220000ff));
    EXPECT_EQ(blood->core, engine::Color::hex(0x8c1418ff));
    EXPECT_EQ(blood->shine, engine::Color::hex(0xee8866aa));
    EXPECT_FALSE(table.bleed_of(MagicEffect::Kind::PUFF));

    const BloodSplashTable::Profile* cut = table.profile("cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->draw, Draw::SLASH);
    EXPECT_EQ(cut->msec, 600);  // whole numbers, the fraction dropped
    EXPECT_EQ(cut->count, 12);
    EXPECT_FALSE(cut->to_middle);
    EXPECT_EQ(cut->rise, (BloodSplashTable::Range{0.1, 0.5}));
    EXPECT_DOUBLE_EQ(cut->slash_half, 0.3);
    EXPECT_EQ(table.profile("pool")->pool, (BloodSplashTable::Range{0.2, 0.3}));

    EXPECT_EQ(table.profile_of_missile(Missile::Kind::ARROW)->name, "drip");
    EXPECT_FALSE(table.profile_of_missile(Missile::Kind::FIRE));
    // 907 is not among the items, so the family decides, and the last argument picks one_hand or
    // two_hands.
    EXPECT_EQ(table.profile_of_piece(907, "sword", false)->name, "cut");
    EXPECT_EQ(table.profile_of_piece(907, "sword", true)->name, "chop");
    EXPECT_EQ(table.profile_of_piece(1, "club", false)->name, "pool");  // one name, both hands
    EXPECT_EQ(table.profile_of_piece(1, "club", true)->name, "pool");
    EXPECT_EQ(table.profile_of_piece(908, "sword", true)->name, "pool");  // the item wins
    EXPECT_EQ(table.profile_of_piece(908, "", false)->name, "pool");
    EXPECT_FALSE(table.profile_of_piece(1, "bow", false));
    // Bare blows give a profile rather than a pointer, so a creature without an entry of its own
    // falls back to the unarmed one. The player flag is looked at before the name, which is why
    // "wolf" gives drip here and cut below.
    EXPECT_EQ(table.profile_of_bare(true, "wolf").name, "drip");   // a player throws its own
    EXPECT_EQ(table.profile_of_bare(false, "wolf").name, "cut");
    EXPECT_EQ(table.profile_of_bare(false, "rat").name, "chop");  // the creatures' unarmed
    EXPECT_EQ(table.no_blow().name, "pool");

    // Two steps: the model rat names the part flank, and flank names the bone spine_lower.
    EXPECT_EQ(table.wound_bone("rat"), "spine_lower");
    EXPECT_EQ(table.wound_bone("troll"), "spine_upper");  // the default part
    EXPECT_EQ(table.wound_points("rat", 1),
              (std::vector<BloodSplashTable::Point>{{18, 21}, {15, 22}}));
    // Rows count from 0, so 4 is one past the last; it gives an empty list, as does a model
    // without a sheet.
    EXPECT_TRUE(table.wound_points("rat", 4).empty());
    EXPECT_TRUE(table.wound_points("wolf", 0).empty());
}

TEST_F(BloodSplashes, TheFirstFaultIsTheProblem) {
    const std::string p = "data/blood_splashes.json: ";
    // Left open after a comma so that a case can add msec and count and close the brace. A case
    // that leaves one out has that as its sole fault.
    const std::string drip_head =
        R"({"draw": "drip", "spread": 0, "across": 0, "stains": 0, "sweep": 0, "stretch": 1,
            "speed": [1, 2], "rise": [0, 1], "radius": [0, 1], "to_middle": true, )";
    // Each case replaces one key of the sound table, and the problem must match to the letter.
    // Some faults appear once a number is read: msec 0.5 loses its fraction and becomes 0, which
    // lasts no time, and a count of 1 is below the two drops needed. The to_middle case cuts
    // drip_head before that key and writes 1 instead, since a number does not stand in for true or
    // false.
    const struct {
        std::string key, value;
        std::string problem;
    } cases[] = {
        {"format", "3", "data/blood_splashes.json is not a blood splash table of format 2"},
        {"items", "[]", R"(data/blood_splashes.json has no "items" table)"},
        {"bleeds", R"({"bleeding": {}})",
         p + "bleed bleeding is not {outline, core, edge, shine} of an effect"},
        {"bleeds", R"({"blood": {"outline": "#12", "core": "#000", "edge": "#000", "shine": "#000"}})",
         p + "bleed blood has no outline colour"},
        {"profiles.x", "[]", p + "profile x is no table"},
        {"profiles.x", R"({"draw": "spray"})", p + "profile x draws no spray"},
        {"profiles.x", drip_head + R"("count": 4})", p + "profile x has no msec"},
        {"profiles.x", drip_head + R"("msec": 100, "count": -4})", p + "profile x has no count"},
        {"profiles.x", drip_head + R"("msec": 100, "count": 1})",
         p + "profile x lasts no time or has fewer than two drops"},
        {"profiles.x", drip_head + R"("msec": 0.5, "count": 4})",
         p + "profile x lasts no time or has fewer than two drops"},
        {"profiles.x",
         R"({"draw": "pool", "msec": 100, "count": 4, "spread": 0, "across": 0, "stains": 0,
             "sweep": 0, "stretch": 1, "speed": [1, 2], "rise": [0, 1], "radius": [0, 1],
             "to_middle": true})",
         p + "profile x has no pool [from, to]"},
        {"profiles.x",
         R"({"draw": "jet", "msec": 100, "count": 4, "spread": 0, "across": 0, "stains": 0,
             "sweep": 0, "stretch": 1, "jet_length": 1, "speed": [1, 2], "rise": [0, 1],
             "radius": [0, 1], "to_middle": true})",
         p + "profile x has no jet_width"},
        {"profiles.x",
         R"({"draw": "drip", "msec": 100, "count": 4, "spread": 0, "across": 0, "stains": 0,
             "sweep": 0, "stretch": 1, "speed": [1], "rise": [0, 1], "radius": [0, 1],
             "to_middle": true})",
         p + "profile x has no speed [from, to]"},
        {"profiles.x", drip_head.substr(0, drip_head.find(R"("to_middle")")) +
                           R"("to_middle": 1, "msec": 100, "count": 4})",
         p + "profile x does not say whether it falls to the tile's middle"},
        {"missiles", R"({"arrow": "none"})", p + "missile arrow is not a missile with a splash"},
        {"missiles", R"({"pebble": "drip"})", p + "missile pebble is not a missile with a splash"},
        {"families", R"({"axe": {"one_hand": "cut"}})",
         p + R"(family axe throws no splash {"one_hand":"cut"})"},
        {"items", R"({"9x": "cut"})", p + "item 9x throws no splash cut"},
        {"creatures", R"({"wolf": "bite"})", p + "wolf throws no splash bite"},
        {"unarmed", R"({"player": "drip"})", p + "unarmed is not {player, creature} splashes"},
        {"no_blow", R"("none")", p + "no_blow is no splash"},
        {"wounds", R"({"parts": {}})", p + "wounds have no parts or models"},
        {"wounds", R"({"parts": {"chest": 1}, "models": {}})",
         p + "wound part chest is on no bone of the rig"},
        {"wounds", R"({"parts": {"chest": "spine"}, "models": {"rat": "tail"}})",
         p + "a model is struck on the part tail, which has no bone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + c.value);
        write_table(c.key, c.value);
        EXPECT_EQ(BloodSplashTable::load_from(paths).problem, c.problem);
    }
    // A sound table read before the fault stays.
    write_table("no_blow", R"("none")");
    // The fault is in no_blow, and families must be read before it for the lookup below to
    // succeed, so a change in the order of reading can fail this test.
    const BloodSplashTable partial = BloodSplashTable::load_from(paths);
    EXPECT_EQ(partial.profile_of_piece(907, "sword", true)->name, "chop");
    EXPECT_EQ(partial.no_blow().name, "");  // no profile: an empty one, never a crash
}

TEST_F(BloodSplashes, WoundSheetsNeedFourRowsOfPoints) {
    // A fault in the rows or points is reported under the splash table's path, while a wrong
    // format or a sheets value that is no object names the wounds file itself.
    const std::string p = "data/blood_splashes.json: ";
    const struct {
        const char* wounds;
        std::string problem;
    } cases[] = {
        {R"({"format": 1, "sheets": {"rat": [[[1, 2]], [[1, 2]], [[1, 2]]]}})",
         p + "the wounds of rat are not 4 rows"},
        {R"({"format": 1, "sheets": {"rat": [[[1, 2]], [[1]], [[1, 2]], [[1, 2]]]}})",
         p + "a wound of rat is no [x, y]"},
        {R"({"format": 1, "sheets": {"rat": [[[1, 2]], [], [[1, 2]], [[1, 2]]]}})",
         p + "a row of the wounds of rat has no point"},
        {R"({"format": 2, "sheets": {}})",
         "data/blood_wounds.json is not the wounds' points of format 1"},
        {R"({"format": 1, "sheets": []})",
         "data/blood_wounds.json is not the wounds' points of format 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wounds);
        // The empty key leaves the main table sound, so a problem can come from the wounds file
        // alone.
        write_table("", "", c.wounds);
        EXPECT_EQ(BloodSplashTable::load_from(paths).problem, c.problem);
    }
}

// Three, four, six or eight hex digits are read, with at most one # before them. After one #,
// "##abc" still has four characters left, but the second # is no digit.
TEST(BloodSplashColour, HtmlColourForms) {
    const struct {
        const char* text;
        bool ok;
        uint32_t rgba;
    } cases[] = {
        {"#abc", true, 0xaabbccff},  {"abcd", true, 0xaabbccdd},  {"#a0b1c2", true, 0xa0b1c2ff},
        {"A0B1C2D3", true, 0xa0b1c2d3}, {"#ab", false, 0},         {"#abcde", false, 0},
        {"#gg0000", false, 0},       {"", false, 0},              {"##abc", false, 0},
    };
    for (const auto& c : cases) {
        engine::Color colour;
        EXPECT_EQ(BloodSplashTable::parse_colour(c.text, colour), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(colour, engine::Color::hex(c.rgba)) << c.text;
        }
    }
}

TEST(BloodSplashShipped, TheDefaultTableCoversTheWorldsFiguresAndWeapons) {
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    const BloodSplashTable table = BloodSplashTable::load_from(paths);
    ASSERT_EQ(table.problem, "");
    EXPECT_TRUE(table.bleed_of(MagicEffect::Kind::BLOOD));
    for (const char* outfit : {"rat", "cave_spider", "wolf", "pony"}) {
        // profile_of_bare has no null to return, so an empty name is the sign of a missing
        // profile.
        EXPECT_NE(table.profile_of_bare(false, outfit).name, "") << outfit;
        for (int row = 0; row < BloodSplashTable::ROWS; ++row)
            EXPECT_FALSE(table.wound_points(outfit, row).empty()) << outfit;
    }
    for (const char* sheet : {"citizen_male", "citizen_female", "peddler_female"})
        EXPECT_FALSE(table.wound_points(sheet, 2).empty()) << sheet;
    // An entry for the item 908 would outrank the axe family, so a change to either shipped table
    // may move this result.
    EXPECT_EQ(table.profile_of_piece(908, "axe", true)->name, "axe_chop");
    EXPECT_TRUE(table.profile_of_missile(Missile::Kind::ARROW));
    EXPECT_NE(table.wound_bone("citizen_male"), "");
}

}  // namespace
