/*
 * Reads data/effect_looks.json from the source tree and hands each listed look to the reader class
 * of its group. A group pairs a list of names with a function that builds the art; for flipbooks
 * and ways that function also asks whether the books have pieces to draw at half time. One
 * LookFiles serves all the readers, while the log capture and the reason text are fresh for each
 * name, so a failure is pinned to the look that caused it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/flipbook_art.h"
#include "content/particle_look_art.h"
#include "content/ways_art.h"
#include "engine/log.h"

// The shipped look file gives every look of the flipbook, ways, crown, aura and particle
// readers an entry that its reader takes without a word, and every book draws in its middle.

namespace {

using engine::Json;

// The five lists together must add up to the total checked at the end of the test, so adding or
// removing a name means changing that number too.
const char* const FLIPBOOKS[] = {
    "arrow_fan", "arrow_fan_crossbow", "chain_hit_death", "chain_hit_energy", "chain_hit_fire",
    "chain_hit_ice", "cleanse", "conjure_blast_arrows", "conjure_forge_arrows",
    "conjure_forge_bolts", "conjure_storm_bolts", "conjure_venom_arrows", "druid_barkskin",
    "druid_bone_host", "druid_call_beast", "druid_green_rings", "druid_mimic", "druid_ration",
    "druid_shackle", "druid_tame", "druid_thicket", "earthquake", "field_energy", "field_poison",
    "fire_bomb_burst", "mend", "mend_greater", "rod_earth_hit", "rod_holy_hit", "rod_nature_hit",
    "rod_wind_hit", "sorc_burst_hit", "sorc_cinder_hit", "sorc_crumble", "sorc_doom_hit",
    "sorc_heavy_dart_hit", "sorc_imbue", "sorc_light_dart_hit", "sorc_quench", "sorc_reveal",
    "sorc_soulburn_hit", "sorc_static_hit", "sorc_vanish", "soul_leech_heal", "soul_mark",
    "soul_mark_burst", "steady_aim_aura", "ultimate_pulse_death", "util_bright_glow",
    "util_daybreak", "util_float", "util_gale_step", "util_glow", "util_seek", "util_skyrope",
    "util_swift_step", "whirlwind"};
const char* const WAYS[] = {
    "smite_death", "smite_energy", "smite_fire", "smite_ice", "fan_death", "fan_energy",
    "fan_fire", "fan_ice", "flash_gesture_female", "flash_gesture_male", "flash_in_female",
    "flash_in_male", "flash_out_female", "flash_out_male", "flash_tear_1", "flash_tear_2",
    "flash_tear_3", "great_fan_death", "great_fan_energy", "great_fan_fire", "great_fan_ice",
    "great_lance_death", "great_lance_energy", "great_lance_fire", "great_lance_ice",
    "lance_death", "lance_energy", "lance_fire", "lance_ice", "manashield_break",
    "wand_aura_death", "wand_aura_earth", "wand_aura_energy", "wand_aura_fire", "wand_aura_holy",
    "wand_aura_ice", "wand_aura_nature", "wand_aura_wind"};
const char* const PARTICLES[] = {
    "blast", "blast_area", "blessing_tick", "block", "blood", "death_area", "energy",
    "energy_impact", "energy_strike", "fire", "fire_area", "fire_impact", "frost_impact",
    "hit_area", "level_up", "life_potion", "magic_level_up", "mana_loss", "mana_potion", "poison",
    "poison_area", "poison_impact", "puff", "rings_yellow", "shield_sparks", "skill_up",
    "sound_blue", "sound_green", "sound_purple", "sound_red", "sound_white", "sound_yellow",
    "sparkle_blue", "sparkle_green", "sparkle_red", "teleport"};
const char* const CROWNS[] = {"poison_storm_target", "poison_storm_tick", "rampart_target",
                              "taunt_target"};
const char* const AURAS[] = {"druid_vital_leaves"};

// Whether a book shows pieces halfway through.
bool draws_midway(const FlipbookArt& book) {
    // A packed book keeps one list of pieces per window of frames, so a frame number is no index
    // into it and the first window stands for the book. Otherwise 10 frames at 20 a second end at
    // 500 ms, and half of that gives frame 5. The clamp is needed because frame_at answers -1
    // before the phase has passed and the frame count once the book is over.
    const int frame = book.pack > 0 ? 0 : std::clamp(book.frame_at(book.ends_msec() / 2), 0, book.frames - 1);
    // The empty test must come first: with no lists, the size minus one would give the index -1.
    return !book.pieces.empty() && !book.pieces[size_t(std::min<int>(frame, int(book.pieces.size()) - 1))].empty();
}

TEST(EffectLooksContentTest, EveryLookOfTheseReadersReadsWithoutAWord) {
    std::string problem;
    const auto file = Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/effect_looks.json", &problem);
    ASSERT_TRUE(file) << problem;
    ASSERT_EQ((*file)["format"], Json::integer(1));
    const Json& looks = (*file)["looks"];
    LookFiles files(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));

    struct Group {
        std::vector<std::string> names;
        std::function<bool(const Json&, std::string&)> reads;
    };
    // Success is read from why being empty, so the caller must pass a string that nothing has
    // written to yet.
    const auto book_check = [](const FlipbookArt& b, std::string& why) {
        if (!draws_midway(b)) why = "draws nothing midway";
        return why.empty();
    };
    const Group groups[] = {
        {{std::begin(FLIPBOOKS), std::end(FLIPBOOKS)},
         [&](const Json& e, std::string& why) {
             const auto art = FlipbookArt::from_entry(e, files);
             return art && book_check(*art, why);
         }},
        {{std::begin(WAYS), std::end(WAYS)},
         [&](const Json& e, std::string& why) {
             const auto art = WaysFlipbookArt::from_entry(e, files);
             if (!art) return false;
             // One book that draws nothing fails the whole look, and the loop stops there with the
             // reason set.
             for (const auto& way : art->ways) {
                 if (!book_check(*way, why)) return false;
             }
             return true;
         }},
        {{std::begin(PARTICLES), std::end(PARTICLES)},
         [&](const Json& e, std::string&) { return ParticleLookArt::from_entry(e, files) != nullptr; }},
        {{std::begin(CROWNS), std::end(CROWNS)},
         [&](const Json& e, std::string&) { return CrownArt::from_entry(e, files) != nullptr; }},
        {{std::begin(AURAS), std::end(AURAS)},
         [&](const Json& e, std::string&) { return AuraFlipbookArt::from_entry(e, files) != nullptr; }},
    };
    size_t read = 0;
    for (const Group& g : groups) {
        for (const std::string& name : g.names) {
            // Made before the reader runs and dropped after each name, so errors() holds the lines
            // of this look alone.
            engine::LogCapture log;
            std::string why;
            ASSERT_TRUE(looks.has(name)) << name << " has no entry";
            EXPECT_TRUE(g.reads(looks[name], why)) << name << " " << why;
            EXPECT_EQ(log.errors(), std::vector<std::string>{}) << name;
            read++;
        }
    }
    // 57 flipbooks, 38 ways, 36 particles, 4 crowns and 1 aura. A look that fails its EXPECT lines
    // is still counted, so this number guards the lists and not the readers.
    EXPECT_EQ(read, 136u);

    // The long books are shipped packed, the others as frame models.
    for (const char* name : {"earthquake", "whirlwind", "util_daybreak"}) {
        const auto art = FlipbookArt::from_entry(looks[name], files);
        ASSERT_TRUE(art) << name;
        EXPECT_EQ(art->pack, 4) << name;
        EXPECT_EQ(art->pivots.size(), 1u) << name;
    }
    EXPECT_EQ(FlipbookArt::from_entry(looks["fire_bomb_burst"], files)->pack, 0);
}

}  // namespace
