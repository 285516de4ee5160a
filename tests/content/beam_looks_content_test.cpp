#include <gtest/gtest.h>

#include "content/beam_art.h"
#include "content/charge_art.h"
#include "engine/log.h"

// The shipped look file gives the beams, the blessing, the fire orb, the charge and the crystal
// arrow entries that their readers take without a word.

namespace {

using engine::Json;

TEST(BeamLooksContentTest, ShippedEntriesReadWithoutAWord) {
    std::string problem;
    const auto file = Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/effect_looks.json", &problem);
    ASSERT_TRUE(file) << problem;
    const Json& looks = (*file)["looks"];
    LookFiles files(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
    engine::LogCapture log;
    for (const char* name : {"energy_beam", "energy_wave", "great_energy_beam"}) {
        const auto beam = BeamArt::from_entry(looks[name], files);
        ASSERT_TRUE(beam) << name;
        EXPECT_TRUE(beam->tile) << name;
        EXPECT_GT(beam->thin_msec.biggest, beam->thin_msec.smallest) << name;
    }
    const auto blessing = BlessingArt::from_entry(looks["blessing"], files);
    ASSERT_TRUE(blessing);
    EXPECT_GT(blessing->mark_msec, blessing->bloom_msec.biggest);
    ASSERT_TRUE(FireOrbArt::from_entry(looks["fire_orb"], files));
    const auto charge = ChargeArt::from_entry(looks["charge"], files);
    ASSERT_TRUE(charge);
    // A longer run's body moves farther, and each run's blow lands after its body arrives.
    for (int tiles = 1; tiles <= ChargeArt::MOST_TILES; tiles++) {
        const FlipbookArt& body = charge->part_of(tiles, "body");
        EXPECT_NEAR(charge->body_tiles(tiles, body.frames - 1), tiles, 1e-9) << tiles;
        EXPECT_GT(charge->part_of(tiles, "blow").ends_msec(), charge->blow_msec()) << tiles;
    }
    const auto arrow = CrystalArrowArt::from_entry(looks["crystal_arrow"], files);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->cards.size(), 1u);
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

}  // namespace
