// The stage tells the world view's charge runs how a charge look times its run: the shipped
// charge's set-off and tile times; nothing for a charge's blow or any other look.

#include <gtest/gtest.h>

#include "content/charge_art.h"
#include "content/effect_catalog.h"
#include "presentation/effects3d/world_look_stage.h"

TEST(WorldLookStage, GivesTheChargeLooksTimesToTheRuns) {
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(paths);
    ASSERT_TRUE(catalog);
    WorldLookStage stage(nullptr);
    stage.set_up(paths, *catalog, [](const Position&) { return Sight::Mask{}; });
    const ChargeArt* art = stage.looks().art_as<ChargeArt>("charge");
    ASSERT_TRUE(art);
    const std::optional<LookStage::RunTimes> times = stage.charge_times("charge");
    ASSERT_TRUE(times);
    EXPECT_EQ(times->set_off_msec, art->set_off_msec);
    EXPECT_EQ(times->tile_msec, art->tile_msec);
    EXPECT_FALSE(stage.charge_times("charge.hit"));
    EXPECT_FALSE(stage.charge_times("fire"));
    EXPECT_FALSE(stage.charge_times("no such look"));
}
