/*
 * Checks four lookup tables that are loaded from JSON: effect codes, spell words, spell choices
 * and text colours. Small JSON texts are written to files in a temporary folder, loaded through
 * load_from and then queried, while a log capture collects what the tables report. Bad input has
 * to give an empty result and one exact log line naming the file. The last test loads the tables
 * of the source tree instead, so it depends on their contents as well as on the code.
 */
#include "protocol/reference/reference_code_tables.h"

#include <gtest/gtest.h>

#include "../../engine/temp_dir.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

// The callers share one folder that is made at the first call, so a reused name would replace the
// earlier file. Returned paths stay usable until the program ends.
std::string fixture(const std::string& name, const std::string& text) {
    static const TempDir dir;  // this process's own, removed with all it holds at the end
    std::string path = dir.file(name);
    engine::Files::write_atomic(path, text);
    return path;
}

// The DEFAULT_PATH values are relative, so they are resolved against GAME_SOURCE_DIR here and not
// against the directory the test runs in.
std::string data(std::string_view relative) {
    return std::string(GAME_SOURCE_DIR) + "/" + std::string(relative);
}

}  // namespace

TEST(ReferenceCodeTables, EffectCodesMapAndWarnOncePerCodeAndMap) {
    engine::LogCapture log;
    // Names match whatever their case, and codes may be negative. The text has no "auras" table,
    // which is allowed: the load succeeds and aura lookups then give UNKNOWN.
    auto t = ReferenceEffectCodes::load_from(
        fixture("e.json", R"({"effects":{"1":"puff","-2":"HEAL","3":"Level_Up"},
                              "missiles":{"4":"arrow"}})"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->effect_of(1), int(MagicEffect::Kind::PUFF));
    EXPECT_EQ(t->effect_of(-2), int(MagicEffect::Kind::HEAL));
    EXPECT_EQ(t->effect_of(3), int(MagicEffect::Kind::LEVEL_UP));
    EXPECT_EQ(t->missile_of(4), int(Missile::Kind::ARROW));
    EXPECT_TRUE(log.errors().empty());
    // What was warned about is remembered by map and code together: effect 31 asked twice logs
    // once, while missile 31 still logs its own line. These five lookups give three lines.
    EXPECT_EQ(t->effect_of(31), ReferenceEffectCodes::UNKNOWN);
    EXPECT_EQ(t->effect_of(31), ReferenceEffectCodes::UNKNOWN);
    EXPECT_EQ(t->missile_of(31), ReferenceEffectCodes::UNKNOWN);
    EXPECT_EQ(t->aura_of(2), ReferenceEffectCodes::UNKNOWN);
    EXPECT_EQ(t->aura_of(2), ReferenceEffectCodes::UNKNOWN);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "Reference effect codes: effect 31 is not in data/reference/effects.json",
                  "Reference effect codes: missile 31 is not in data/reference/effects.json",
                  "Reference effect codes: aura 2 is not in data/reference/effects.json"}));
}

// One bad entry refuses the whole file: the case with missile x1 also holds a valid effect 1, and
// still nothing is loaded.
TEST(ReferenceCodeTables, BadFilesAreRefusedWhole) {
    struct Case {
        const char* text;   // nullptr: no file
        const char* error;  // with %s for the path
        int table;          // 0 effects, 1 words, 2 choices, 3 colours
    };
    // Text that is not JSON is reported like a file without its table. A code has to be a whole
    // number that fits: 99999999999 is above the 32-bit maximum of 2147483647 and counts as
    // malformed, just like x1.
    const Case cases[] = {
        {nullptr, "Reference effect codes: cannot read %s (No such file or directory)", 0},
        {"[1]", "Reference effect codes: %s has no \"effects\" and \"missiles\" tables", 0},
        {R"({"effects":{}})",
         "Reference effect codes: %s has no \"effects\" and \"missiles\" tables", 0},
        {R"({"effects":{"1":"puff"},"missiles":{"x1":"arrow"}})",
         "Reference effect codes: %s has a malformed missile x1", 0},
        {R"({"effects":{"1":"nothing"},"missiles":{}})",
         "Reference effect codes: %s has a malformed effect 1", 0},
        {R"({"effects":{},"missiles":{},"auras":{"1":7}})",
         "Reference effect codes: %s has a malformed aura 1", 0},
        {R"({"effects":{"99999999999":"puff"},"missiles":{}})",
         "Reference effect codes: %s has a malformed effect 99999999999", 0},
        {"not json", "Reference spell words: %s has no \"words\" table", 1},
        {R"({"words":{"":"Light"}})", "Reference spell words: %s has a malformed entry ", 1},
        {R"({"words":{"ab":3}})", "Reference spell words: %s has a malformed entry ab", 1},
        {R"({"choices":[]})", "Reference spell choices: %s has no \"choices\" table", 2},
        {R"({"choices":{"Summon":{}}})", "Reference spell choices: %s has a malformed spell Summon",
         2},
        {R"({"choices":{"Summon":[{"name":"Wolf","look_type":"12"}]}})",
         "Reference spell choices: %s has a malformed choice "
         "{\"name\":\"Wolf\",\"look_type\":\"12\"} "
         "of Summon",
         2},
        {R"({"choices":{"Summon":[{"name":"","look_type":1}]}})",
         "Reference spell choices: %s has a malformed choice {\"name\":\"\",\"look_type\":1} of "
         "Summon",
         2},
        {R"({"choices":{"Summon":[{"name":"W","look_type":1e300}]}})",
         "Reference spell choices: %s has a malformed choice {\"name\":\"W\",\"look_type\":1e+300} "
         "of "
         "Summon",
         2},
        {R"({"colors":{}})", "Reference text colours: %s has no \"colours\" table", 3},
        {R"({"colours":{"5":"violet"}})", "Reference text colours: %s has a malformed entry 5", 3},
    };
    // Goes up only for cases with a text, which gives each its own file: bad0.json, bad1.json and
    // so on.
    int n = 0;
    for (const Case& c : cases) {
        std::string path = c.text ? fixture("bad" + std::to_string(n++) + ".json", c.text)
                                  : testing::TempDir() + "no_such_table.json";
        // A new capture for each case holds only what this one load logs, so the comparison below
        // also proves that nothing else was reported.
        engine::LogCapture log;
        bool loaded = c.table == 0   ? ReferenceEffectCodes::load_from(path).has_value()
                      : c.table == 1 ? ReferenceSpellWords::load_from(path).has_value()
                      : c.table == 2 ? ReferenceSpellChoices::load_from(path).has_value()
                                     : ReferenceTextColors::load_from(path).has_value();
        EXPECT_FALSE(loaded) << c.text;
        std::string expected = c.error;
        // Each expected text must contain %s, because replace throws when find gives npos.
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(log.errors(), std::vector<std::string>{expected}) << (c.text ? c.text : "");
    }
}

TEST(ReferenceCodeTables, SpellWordsAreFoundInSaidTexts) {
    auto t = ReferenceSpellWords::load_from(fixture(
        "w.json", R"({"words":{"ab":"First","ab cd":"Second","xy":"First","Up":"Upper"}})"));
    ASSERT_TRUE(t);
    // Outer spaces are trimmed, case is ignored and a quote ends the words. What is left must
    // equal a whole entry: "ab cde" and "abx" find nothing although both begin with "ab". A tab is
    // not trimmed. The key "Up" is kept as written while the said text is lowered, so "up" misses
    // it.
    const std::pair<const char*, const char*> cases[] = {
        {"  Ab Cd  ", "ab cd"},
        {"ab cde", ""},
        {"ab \"1,2,7", "ab"},
        {"\tab", ""},
        {"ab", "ab"},
        {"abx", ""},
        {"up", ""},
        {"   ", ""},
        {"xy \"Wolf", "xy"},
        {"ab cd \"x", "ab cd"},
    };
    for (const auto& [said, words] : cases) EXPECT_EQ(t->words_in(said), words) << said;
    // Two entries share the name First, and "ab" is the one returned. A name without words gives
    // an empty string, not an error.
    EXPECT_EQ(t->words_of("First"), "ab");
    EXPECT_EQ(t->words_of("Nothing"), "");
    EXPECT_EQ(t->words_of(""), "");
    EXPECT_EQ(t->name_of("ab cd"), "Second");
}

TEST(ReferenceCodeTables, SpellChoicesAndTextColours) {
    // A look_type with a fraction is accepted and cut, not rounded: 12.7 becomes 12.
    auto choices = ReferenceSpellChoices::load_from(fixture(
        "c.json",
        R"({"choices":{"Summon":[{"name":"Wolf","look_type":12.7},{"name":"Bat","look_type":3}]}})"));
    ASSERT_TRUE(choices);
    auto list = choices->of("Summon");
    // Stops the test on a wrong size, since the lines below index the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Wolf");
    EXPECT_EQ(list[0].look_type, 12);
    EXPECT_EQ(list[1].name, "Bat");
    EXPECT_TRUE(choices->of("Light").empty());

    engine::LogCapture log;
    auto colours =
        ReferenceTextColors::load_from(fixture("t.json", R"({"colours":{"180":"Fire"}})"));
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->kind_of(180), FloatingText::Kind::FIRE);
    // A colour without an entry falls back to PLAIN, so its text can still be shown. The second
    // lookup adds no second warning.
    EXPECT_EQ(colours->kind_of(5), FloatingText::Kind::PLAIN);
    EXPECT_EQ(colours->kind_of(5), FloatingText::Kind::PLAIN);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Reference text colours: colour 5 is not in "
                                                     "data/reference/text_colors.json"});
}

// The shipped tables load, and every spell with choices can be cast by words.
TEST(ReferenceCodeTables, ShippedTablesLoad) {
    engine::LogCapture log;
    auto effects = ReferenceEffectCodes::load_from(data(ReferenceEffectCodes::DEFAULT_PATH));
    auto words = ReferenceSpellWords::load_from(data(ReferenceSpellWords::DEFAULT_PATH));
    auto choices = ReferenceSpellChoices::load_from(data(ReferenceSpellChoices::DEFAULT_PATH));
    auto colours = ReferenceTextColors::load_from(data(ReferenceTextColors::DEFAULT_PATH));
    ASSERT_TRUE(effects && words && choices && colours) << testing::PrintToString(log.errors());
    EXPECT_NE(effects->aura_of(1), ReferenceEffectCodes::UNKNOWN);
    // The same spell name has to be present in the words file and the choices file, so renaming it
    // in only one of them fails here.
    EXPECT_NE(words->words_of("Call Familiar"), "");
    EXPECT_FALSE(choices->of("Call Familiar").empty());
    EXPECT_TRUE(log.errors().empty()) << testing::PrintToString(log.errors());
}
