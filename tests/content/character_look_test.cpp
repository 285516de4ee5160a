/*
 * Checks character looks and corpse looks, built from JSON text in memory except in the last test,
 * which loads the shipped corpse table. A look is read from a look entry or from an outfit's
 * numbers and can be written back as either; its own numbers point into the shared options. Corpse
 * tables carry their fault in problem and keep what was read before it.
 */
#include <gtest/gtest.h>

#include "../engine/json_text.h"
#include "content/character_look.h"

namespace {

using engine::Json;

using json_text::parse;

// Five hairs (the first standing for none), no beards for women, three colours, three tones.
std::shared_ptr<const Json> options() {
    // A position in these lists is the number a look holds, so hair 2 is "braid" for a man but
    // "plait" for a woman.
    return std::make_shared<Json>(parse(R"({
        "hair_male": ["", "crop", "braid", "mane", "tuft"],
        "beard_male": ["", "goatee", "full"],
        "hair_female": ["", "bun", "plait"],
        "hair_colours": [[0.1, 0.1, 0.1], [0.5, 0.3, 0.1], [0.9, 0.8, 0.5]],
        "skin": {"tones": [[0.9, 0.7, 0.6], [0.7, 0.5, 0.3], [0.4, 0.3, 0.2]]}})"));
}

TEST(CharacterLook, ReadsAndWritesLookEntries) {
    const auto opts = options();
    CharacterLook own = CharacterLook::of(parse(R"({"body": "x_male", "own_skin": true, "skin": 2,
        "hair": "braid", "hair_colour": 1})"),
                                          opts);
    EXPECT_EQ(own.skin, CharacterLook::OWN_SKIN);
    EXPECT_EQ(own.beard_colour, 1);  // no beard colour: the hair's
    EXPECT_EQ(own.as_look()["skin"].as_real(), 0);
    EXPECT_TRUE(own.as_look()["own_skin"].as_bool());
    // The braid is hair 2, both colours are 1, and the zeros are no beard and own skin, which won
    // over the tone 2 in the entry.
    EXPECT_EQ(own.key(), "x_male:2:0:1:1:0");

    CharacterLook toned = CharacterLook::of(parse(R"({"body": "x_male", "skin": 2, "beard": "full",
        "hair_colour": 2})"),
                                            opts);
    // Tones are held one higher than written, which leaves the number below them for own skin: 2
    // becomes 3 here and goes back to 2 in as_look.
    EXPECT_EQ(toned.skin, 3);
    EXPECT_EQ(toned.as_look()["skin"].as_real(), 2);
    EXPECT_EQ(toned.beard_colour, 2);
    EXPECT_EQ(toned.beard_piece(), "full");

    // A hair piece not in the kind's list reads as none.
    CharacterLook odd = CharacterLook::of(parse(R"({"body": "x_male", "hair": "mohawk"})"), opts);
    EXPECT_EQ(odd.hair, CharacterLook::NONE);
    EXPECT_EQ(odd.kind(), "male");
}

TEST(CharacterLook, OutfitsCarryLooksAndTurnsWrapAround) {
    const auto opts = options();
    Outfit bare;
    bare.skin = 1;
    auto none = CharacterLook::of_outfit(bare, "x_male", opts);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->hair, 0);
    EXPECT_EQ(none->beard, 0);
    Outfit bearded = bare;
    // An outfit's head carries the hair and its body the beard, so body 1 asks for the goatee.
    bearded.body = 1;
    EXPECT_FALSE(CharacterLook::of_outfit(bearded, "x_female", opts));  // women have no beards
    EXPECT_TRUE(CharacterLook::of_outfit(bearded, "x_male", opts));
    Outfit emblem = bare;
    emblem.emblem = 3;
    EXPECT_FALSE(CharacterLook::of_outfit(emblem, "x_male", opts));
    Outfit far_hair = bare;
    // The five hairs are numbered 0 to 4, so 5 is one past the end and the outfit is refused.
    far_hair.head = 5;
    EXPECT_FALSE(CharacterLook::of_outfit(far_hair, "x_male", opts));

    CharacterLook look = *none;
    look.turn_hair(-1);
    EXPECT_EQ(look.hair, 4);
    look.turn_hair(+1);
    EXPECT_EQ(look.hair, 0);
    const Outfit back = look.as_outfit(128);
    EXPECT_EQ(back.look_type, 128);
    EXPECT_EQ(back.skin, 1);
}

TEST(CorpseLooks, ListedCorpsesAndTheirShades) {
    auto table = CorpseLooks::from_json(
        parse(R"({"format": 1, "corpses": {"300": [45, 5], "301": [21, 0]}})"),
        "data/corpses.json");
    EXPECT_EQ(table->problem, "");
    EXPECT_EQ(table->look_of(300), (CorpseLooks::Look{45, 5}));
    EXPECT_DOUBLE_EQ(CorpseLooks::shade_of(table->look_of(300).stage), 0.4);
    EXPECT_DOUBLE_EQ(CorpseLooks::shade_of(0), 0.85);
    EXPECT_EQ(table->look_of(302), (CorpseLooks::Look{0, 0}));

    auto wrong =
        CorpseLooks::from_json(parse(R"({"format": 2, "corpses": {}})"), "data/corpses.json");
    EXPECT_EQ(wrong->problem, "data/corpses.json is not a corpse table of format 1");
    // Corpses are taken in the order written: 300 is kept, 12a is no whole number and ends the
    // reading, so 302 is not added and the size stays 1.
    auto bad_key = CorpseLooks::from_json(
        parse(R"({"format": 1, "corpses": {"300": [45, 1], "12a": [21, 0], "302": [21, 1]}})"),
        "data/corpses.json");
    EXPECT_EQ(bad_key->problem, "data/corpses.json: corpse 12a is not [look type, stage]");
    EXPECT_EQ(bad_key->size(), 1u);  // what came before stays
}

TEST(CorpseLooks, TheShippedTableLoadsWhole) {
    auto table = CorpseLooks::load_from(std::string(GAME_SOURCE_DIR) + "/data/corpses.json");
    EXPECT_EQ(table->problem, "");
    EXPECT_GT(table->size(), 0u);
}

}  // namespace
