// The spell table: loading with its problems, the choice of spells by vocation, wand and group,
// and the icons cut from their strips.

#include "presentation/ui/tabs/spells_art.h"

#include <gtest/gtest.h>

#include "../../../engine/temp_dir.h"
#include "content/item_type.h"
#include "engine/json.h"
#include "engine/png.h"

namespace {

using engine::Json;

// Gives each test its own directory with two icon strips and builds spells.json from text. A test
// makes entries with spell, file wraps them in a complete table, and load writes that table and
// reads it back through the real loader.
class SpellTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(engine::Files::make_dirs(dir.file("data/ui")), "");
        strip(330, 32, "icons.png", {200, 40, 40, 255});
        strip(330, 32, "off.png", {60, 60, 60, 255});
    }
    // Paints a strip in one colour and marks the top left pixel of each 32 px square with the
    // square's index as its red value. A cut icon thus tells which square it came from and, by its
    // fill, which strip.
    void strip(int w, int h, const std::string& name, engine::Color colour) {
        engine::Image picture = engine::Image::make(w, h, engine::PixelFormat::RGBA8, colour);
        // At 330 px the loop marks eleven squares, 0 to 10, but the last begins at 320 and has 10
        // px left, so it is no whole icon.
        for (int i = 0; i * 32 < w; ++i) picture.set_pixel(i * 32, 0, {uint8_t(i), 0, 0, 255});
        ASSERT_TRUE(engine::Png::save(picture, dir.file(name)));
    }
    // Takes the JSON text of the spells value, not necessarily a list, so a test can also pass an
    // object there. The rest of the table is valid and can be changed before loading.
    Json file(const std::string& spells) {
        std::string problem;
        auto parsed = Json::parse(
            R"({"pixels": 32, "shown_pixels": 32, "icons": "icons.png", "icons_off": "off.png",
                "wand": {"vocations": ["sorcerer", "druid"], "bare": "earth",
                         "elements": {"915": "fire", "916": "ice"}},
                "spells": )" + spells + "}",
            &problem);
        EXPECT_TRUE(parsed) << problem;
        return parsed ? *parsed : Json::object();
    }
    // Each call replaces the file of the one before, so one test can load several tables in turn.
    SpellsArt load(const Json& table) {
        EXPECT_EQ(engine::Files::write_atomic(dir.file("data/ui/spells.json"), table.dump()), "");
        return SpellsArt::load_from(engine::Paths(dir.path(), dir.path()));
    }
    SpellsArt load(const std::string& spells) { return load(file(spells)); }

    TempDir dir;
};

// Builds one entry with icon 1 and the exhaust group "attack". The vocations are passed as a JSON
// list, and extra is put before the closing brace, so it has to begin with its own comma.
std::string spell(const std::string& name, const std::string& group, int mana, int level,
                  const std::string& vocations, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "group": ")" + group + R"(", "exhaust": "attack",
              "mana": )" + std::to_string(mana) + R"(, "magic_level": )" + std::to_string(level) +
           R"(, "vocations": )" + vocations + R"(, "icon": 1)" + extra + "}";
}

// Reads the real table and needs no temporary directory. It has a suite name of its own because
// gtest does not allow TEST and TEST_F in one suite.
TEST(SpellTableShipped, LoadsEverySpellWithItsIcons) {
    const SpellsArt art = SpellsArt::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_EQ(art.problem, "");
    EXPECT_GE(art.spells.size(), 29u);
    for (const Spell& spell : art.spells) {
        // The icons are cut at the size the table itself states, so a mismatch between a shipped
        // strip and its table shows here by the spell's name.
        EXPECT_EQ(spell.icon().width(), art.pixels) << spell.name;
        EXPECT_EQ(spell.icon_off().height(), art.pixels) << spell.name;
    }
    ASSERT_TRUE(art.named("Heal Self"));
    // The table need not list "elite knight" itself: a promoted vocation also gets the spells of
    // the plain one it contains, as "elder druid" does further down.
    EXPECT_FALSE(art.of_vocation("elite knight", art.bare_element).empty());
}

TEST_F(SpellTable, ProblemsStopLoadingAndKeepWhatWasRead) {
    struct Case {
        const char* why;
        std::string spells;
        std::string problem;
    };
    // The case with two spells must stay at index 4, because the end of the test loads it again by
    // that number.
    const Case cases[] = {
        {"no mana", R"([{"name": "A", "group": "attack", "exhaust": "attack", "magic_level": 0,
                        "vocations": ["druid"], "icon": 0}])",
         "lacks its name, group, exhaust group, magic level, mana or vocations"},
        {"unknown cooldown group",
         R"([{"name": "A", "group": "attack", "exhaust": "rest", "magic_level": 0, "mana": 1,
              "vocations": ["druid"], "icon": 0}])",
         "lacks its name"},
        {"aim of 1", "[" + spell("A", "attack", 1, 0, R"(["druid"])", R"(, "aim": 1)") + "]",
         "the spell A has an aim that is neither true, false nor \"player\""},
        {"aim of a text", "[" + spell("A", "attack", 1, 0, R"(["druid"])", R"(, "aim": "tile")") + "]",
         "neither true, false nor"},
        {"icon past the strip",
         "[" + spell("A", "attack", 1, 0, R"(["druid"])") + R"(, {"name": "B", "group": "attack",
            "exhaust": "attack", "magic_level": 0, "mana": 1, "vocations": ["druid"], "icon": 10}])",
         "the spell B has no icon 10 in its strip of 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SpellsArt art = load(c.spells);
        // Compares a part of the message, so a case can check just the wording that matters to it.
        EXPECT_NE(art.problem.find(c.problem), std::string::npos) << art.problem;
    }
    const SpellsArt partial = load(cases[4].spells);
    // B asks for icon 10 where a strip of ten has 0 to 9. A was read before it and stays in the
    // table beside the problem.
    ASSERT_EQ(partial.spells.size(), 1u);
    EXPECT_EQ(partial.spells[0].name, "A");
}

TEST_F(SpellTable, FileProblems) {
    Json no_shown = file("[]");
    // A shown size of 0 is treated like a missing one.
    no_shown.set("shown_pixels", Json::integer(0));
    EXPECT_EQ(load(no_shown).problem, "data/ui/spells.json has no shown_pixels");
    Json tall = file("[]");
    // The strips are 32 px high, so they cannot be strips of 16 px icons. The message gives the
    // size asked for, not the one found.
    tall.set("pixels", Json::integer(16));
    EXPECT_EQ(load(tall).problem, "no strip of 16 px icons icons.png");
    Json outside = file("[]");
    outside.set("icons", Json::string("../icons.png"));
    EXPECT_EQ(load(outside).problem, "no strip of 32 px icons ../icons.png");
    Json no_bare = file("[]");
    // The inner object is taken out, changed and then set back into the table, because load writes
    // out the table as a whole.
    Json wand = no_bare["wand"];
    wand.set("bare", Json::string(""));
    no_bare.set("wand", wand);
    EXPECT_EQ(load(no_bare).problem,
              "data/ui/spells.json has no wand with its vocations, bare element and elements");
    // The file is still valid JSON; it is refused because its spells are an object and not a list.
    Json not_list = file("{}");
    EXPECT_EQ(load(not_list).problem, "data/ui/spells.json is not a JSON object with its spells");
}

// The aim "player" sets both flags, true sets just the first, and no aim sets neither.
TEST_F(SpellTable, AimsAndNames) {
    const SpellsArt art = load("[" + spell("Mark", "attack", 1, 0, R"(["druid"])", R"(, "aim": "player")") +
                               "," + spell("Rain", "attack", 1, 0, R"(["druid"])", R"(, "aim": true)") +
                               "," + spell("Mark", "support", 2, 0, R"(["knight"])") + "]");
    ASSERT_EQ(art.problem, "");
    EXPECT_TRUE(art.spells[0].aimed && art.spells[0].aimed_at_player);
    EXPECT_TRUE(art.spells[1].aimed && !art.spells[1].aimed_at_player);
    EXPECT_FALSE(art.spells[2].aimed);
    // Two spells may share a name without a problem. The lookup returns the first in file order
    // and minds upper and lower case.
    EXPECT_EQ(art.named("Mark"), &art.spells[0]);
    EXPECT_EQ(art.named("mark"), nullptr);
}

TEST_F(SpellTable, VocationsWandsAndGroups) {
    const SpellsArt art = load(
        "[" + spell("Burn", "attack", 20, 5, R"(["sorcerer"])", R"(, "element": "fire")") + "," +
        spell("Freeze", "attack", 20, 5, R"(["sorcerer", "knight"])", R"(, "element": "ice")") +
        "," + spell("Zap", "attack", 10, 9, R"(["sorcerer"])") + "," +
        spell("Spark", "attack", 20, 5, R"(["sorcerer"])") + "," +
        spell("Mend", "healing", 5, 0, R"(["druid"])") + "]");
    ASSERT_EQ(art.problem, "");
    // Puts a space after each name, the last one too, which is why the expected texts end in one.
    auto names = [](const std::vector<const Spell*>& list) {
        std::string out;
        for (const Spell* s : list) out += s->name + " ";
        return out;
    };
    EXPECT_EQ(names(art.of_vocation("", "fire")), "");
    EXPECT_EQ(names(art.of_vocation("Master Sorcerer", "fire")), "");  // case-sensitive
    // Zap comes first for its lower mana, 10 against 20, although it needs the higher magic level,
    // 9 against 5. Freeze drops out because its element is ice and the wand's is fire.
    EXPECT_EQ(names(art.of_group("attack", "master sorcerer", "fire")), "Zap Burn Spark ");
    // With earth both Burn and Freeze drop out. Zap and Spark name no element, so no wand hides
    // them.
    EXPECT_EQ(names(art.of_group("attack", "sorcerer", "earth")), "Zap Spark ");
    // The element is compared just for the vocations listed under "wand". Knight is not among
    // them, so the ice spell stays in spite of earth.
    EXPECT_EQ(names(art.of_group("attack", "knight", "earth")), "Freeze ");  // no wand vocation
    EXPECT_EQ(names(art.of_vocation("elder druid", "earth")), "Mend ");

    engine::Json no_flags;
    ItemType fire_wand, ice_wand;
    // The ids match keys in the fixture's wand elements, where 915 is fire and 916 is ice.
    fire_wand.id = 915;
    ice_wand.id = 916;
    LocalPlayer player;
    // Empty hands give the table's bare element.
    EXPECT_EQ(art.wand_of(player), "earth");
    player.inventory[LocalPlayer::Slot::LEFT_HAND] = std::make_shared<Item>(ice_wand);
    EXPECT_EQ(art.wand_of(player), "ice");
    player.inventory[LocalPlayer::Slot::RIGHT_HAND] = std::make_shared<Item>(fire_wand);
    // The ice wand is still in the left hand, so with a wand in each hand the right one decides.
    EXPECT_EQ(art.wand_of(player), "fire");

    // Level 8 lies between the two needs: Zap asks for 9, Burn for 5.
    player.stats.magic_level = 8;
    EXPECT_FALSE(SpellsArt::reached(*art.named("Zap"), player));
    EXPECT_TRUE(SpellsArt::reached(*art.named("Burn"), player));
}

TEST_F(SpellTable, IconsAreCutFromTheirStrips) {
    const SpellsArt art = load("[" + spell("Zap", "attack", 1, 0, R"(["druid"])") + "]");
    ASSERT_EQ(art.problem, "");
    EXPECT_EQ(art.icon_count(), 10u);  // 330 px of 32 px icons, whole division
    // Held by reference so that the address comparison at the end tests the stored picture and not
    // a copy.
    const engine::Image& icon = art.spells[0].icon();
    ASSERT_EQ(icon.width(), 32);
    EXPECT_EQ(icon.pixel(0, 0).r, 1);  // the square of icon 1
    // A point away from the marker shows the strip's fill, which tells the normal icon from the
    // off one.
    EXPECT_EQ(icon.pixel(5, 5), (engine::Color{200, 40, 40, 255}));
    EXPECT_EQ(art.spells[0].icon_off().pixel(5, 5), (engine::Color{60, 60, 60, 255}));
    EXPECT_EQ(&art.spells[0].icon(), &icon);  // cut once
}

}  // namespace
