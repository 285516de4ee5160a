// Reading look texts into descriptions, and hostile texts of 64 KiB.

#include <gtest/gtest.h>

#include "protocol/reference/look_text.h"

namespace {

using Category = LookDescription::Category;
// Marks a number the text does not mention, as distinct from one given as zero.
constexpr int U = LookDescription::UNSAID;

LookSubject item_subject() {
    ItemType type;
    type.id = 100;
    // The item is built on this static copy, which outlives the subjects, and not on the local
    // that ends with the call.
    static const ItemType TYPE = type;
    return LookSubject::of_item(std::make_shared<Item>(TYPE), LookSubject::Place::GROUND);
}

LookSubject creature_subject() {
    auto creature = std::make_shared<Creature>(0x10000001);
    // The name a description falls back on when the text gives none; the player cases expect it.
    creature->name = "Moss Ward";
    return LookSubject::of_creature(creature);
}

// Every field as one line, so that a table can state a whole description.
std::string text_of(const LookDescription& d) {
    char weight[32];
    // Two decimals make the weight comparable as text; an unsaid weight of -1 prints as -1.00.
    snprintf(weight, sizeof weight, "%.2f", d.weight);
    return "name=" + d.name + " cat=" + std::to_string(int(d.category)) +
           " atk=" + std::to_string(d.attack) + " def=" + std::to_string(d.defense) +
           " arm=" + std::to_string(d.armor) + " bonus=" + std::to_string(d.magic_bonus) +
           " charges=" + std::to_string(d.charges) + " vol=" + std::to_string(d.volume) +
           " lvl=" + std::to_string(d.level) + " ml=" + std::to_string(d.magic_level) +
           " vocs=" + d.vocations + " voc=" + d.vocation + " w=" + weight + " lore=" + d.lore;
}

// Sets the fields explicitly, so a row names only what its text says and the rest must come out
// unsaid. The magic bonus differs: its default is 0, not U. Arguments are positional, so U fills
// the gaps before a later one.
std::string expected(std::string name, Category cat = Category::NONE, int atk = U, int def = U,
                     int arm = U, int bonus = 0, int charges = U, int vol = U, int lvl = U,
                     int ml = U, std::string vocs = "", std::string voc = "", double weight = -1.0,
                     std::string lore = "") {
    LookDescription d;
    d.name = std::move(name);
    d.category = cat;
    d.attack = atk;
    d.defense = def;
    d.armor = arm;
    d.magic_bonus = bonus;
    d.charges = charges;
    d.volume = vol;
    d.level = lvl;
    d.magic_level = ml;
    d.vocations = std::move(vocs);
    d.vocation = std::move(voc);
    d.weight = weight;
    d.lore = std::move(lore);
    return text_of(d);
}

}  // namespace

TEST(LookText, Items) {
    const ReferenceLookText reader;
    // Attributes decide the category: Atk makes a weapon, Def alone a shield, Arm an armor, Vol a
    // container and a spell sentence a rune. The article or count before the name is dropped. A
    // weight needs its two decimals: "35.00 oz" is read as 35, while "35 oz" stays in the lore.
    // Lore lines are joined with a space and blank ones skipped. An attack of 99999999999 does not
    // fit, so the lever keeps its name but gets neither attack nor category.
    const struct {
        const char* text;
        std::string description;
    } cases[] = {
        {"a sword (Atk:14, Def:12).", expected("sword", Category::WEAPON, 14, 12)},
        {"a wooden shield (Def:15).", expected("wooden shield", Category::SHIELD, U, 15)},
        {"a plate armor (Arm:10).", expected("plate armor", Category::ARMOR, U, U, 10)},
        {"a backpack (Vol:20).", expected("backpack", Category::CONTAINER, U, U, U, 0, U, 20)},
        {"5 gold coins.", expected("gold coins")},
        {"an axe, Atk+7 Def:-2.", expected("axe", Category::WEAPON, 7, -2)},
        {"a wand of inferno (magic level +2).",
         expected("wand of inferno", Category::NONE, U, U, U, 2)},
        {"a ring that has 5 charges left.", expected("ring", Category::NONE, U, U, U, 0, 5)},
        {"a rune for level 45 and for magic level 15. It's an \"frost bolt\"-spell (3x).",
         expected("rune", Category::RUNE, U, U, U, 0, 3, U, 45, 15)},
        {"a rune. It's an \"mend\"-spell (1x).", expected("rune", Category::RUNE, U, U, U, 0, 1)},
        {"a club (Atk:8).\nIt can only be wielded properly by premium knights of level 20 or "
         "higher.",
         expected("club", Category::WEAPON, 8, U, U, 0, U, U, 20, U, "knights")},
        {"a staff.\nIt can only be wielded properly by sorcerers and druids of level 30 or higher "
         "and magic "
         "level 5 or higher.",
         expected("staff", Category::NONE, U, U, U, 0, U, U, 30, 5, "sorcerers and druids")},
        {"a rune for level 9. It's an \"x\"-spell (2x).\nIt can only be wielded properly by "
         "players.",
         expected("rune", Category::RUNE, U, U, U, 0, 2, U, U, U)},
        {"a stone.\nIt weighs 35.00 oz.\nOld and worn.\n  \nVery old.",
         expected("stone", Category::NONE, U, U, U, 0, U, U, U, U, "", "", 35.0,
                  "Old and worn. Very old.")},
        {"a stone.\nIt weighs 35 oz.", expected("stone", Category::NONE, U, U, U, 0, U, U, U, U, "",
                                                "", -1.0, "It weighs 35 oz.")},
        {"a lever (Atk:99999999999).", expected("lever")},  // a number that does not fit
    };
    for (const auto& c : cases) {
        const auto d = reader.read(std::string("You see ") + c.text, item_subject());
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(text_of(*d), c.description) << c.text;
    }
    // Without the "You see " opening there is no description at all, not an empty one.
    EXPECT_FALSE(reader.read("You hear a sword.", item_subject()));
}

TEST(LookText, Players) {
    const ReferenceLookText reader;
    // "yourself" and a bare "He is" take the name from the subject. A name in the text counts only
    // with a level: "Some Player. He is a druid." goes whole into the lore. With two levels in the
    // text the last one is taken, so "Odd (Level 3) Name" is the name and 7 the level.
    const struct {
        const char* text;
        const char* name;
        int level;
        const char* vocation;
        const char* lore;
    } cases[] = {
        {"yourself. You are a knight.", "Moss Ward", U, "knight", ""},
        {"Some Player (Level 80). He is an elite knight.", "Some Player", 80, "elite knight", ""},
        {"Some Player (Level 80). She has no vocation.", "Some Player", 80, "", ""},
        {"Some Player. He is a druid.", "Moss Ward", U, "", "Some Player. He is a druid."},
        {"He is a druid.", "Moss Ward", U, "druid", ""},
        {"Odd (Level 3) Name (Level 7). He is a scout. Guild head.\nSecond line.",
         "Odd (Level 3) Name", 7, "scout", "Guild head. Second line."},
    };
    for (const auto& c : cases) {
        const auto d = reader.read(std::string("You see ") + c.text, creature_subject());
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->name, c.name) << c.text;
        EXPECT_EQ(d->level, c.level) << c.text;
        EXPECT_EQ(d->vocation, c.vocation) << c.text;
        EXPECT_EQ(d->lore, c.lore) << c.text;
        // text_of leaves the subject out, so it is checked here: the description still carries the
        // creature it was read for.
        EXPECT_TRUE(d->subject.creature) << c.text;
    }
}

TEST(LookText, HostileTextsOf64KiBEndQuickly) {
    // Each text repeats a near-match of one pattern; a backtracking matcher would take
    // quadratic time or more, or overflow its stack, on them.
    const std::string pieces[] = {
        " (Level 1",
        ". It's an \"",
        "\"-spell (",
        " for level 1",
        " and",
        "(Atk:",
        ", Atk+",
        "Def:",
        "that has 1",
        "magic level +",
        " of level 1 or higher",
        ". ",
        "1111111111",
    };
    const ReferenceLookText reader;
    for (const std::string& piece : pieces) {
        // The 64 spare bytes leave room for the sentence around the body. A ten-byte piece stops
        // at 65480 bytes, and the 47 bytes of the longer sentence below bring that to 65527, under
        // 65536.
        std::string body;
        while (body.size() < 65536 - 64) body += piece;
        // Both subjects are tried because items and creatures are read by different patterns.
        for (const LookSubject& subject : {item_subject(), creature_subject()}) {
            const auto head = reader.read("You see " + body, subject);
            ASSERT_TRUE(head) << piece;
            // The same body again, now inside the wield clause, whose list of vocations and levels
            // is matched separately from the opening sentence.
            const auto wield = reader.read(
                "You see a.\nIt can only be wielded properly by " + body + ".", subject);
            ASSERT_TRUE(wield) << piece;
        }
    }
}
