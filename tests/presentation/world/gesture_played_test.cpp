// Which blows play on the shipped figures: a gesture only on a shown 3D figure whose rig strikes
// with it (the character's rune gesture among them), every other blow always.

#include <gtest/gtest.h>

#include <memory>

#include "content/outfit_catalog.h"
#include "engine/files.h"
#include "model/creature.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/world_overlays.h"

namespace {

struct PlayedCase {
    const char* name;
    int look_type;
    bool shown;  // the stage shows the look type
    const char* clip;
    bool played;
};

class GesturePlayed : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(GesturePlayed, OnTheShippedFigures) {
    const PlayedCase& c = GetParam();
    std::unique_ptr<OutfitCatalog> outfits =
        OutfitCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, ::testing::TempDir()));
    ASSERT_TRUE(outfits && outfits->problem.empty());
    FigureStage stage([](const OutfitModel&) { return std::unique_ptr<engine::Node3D>(); },
                      nullptr);
    if (const OutfitModel* m = outfits->model_of(c.look_type); m && c.shown) {
        stage.accept_measured(c.look_type, *m);
    }
    Creature striker(7u);
    striker.outfit.look_type = c.look_type;
    EXPECT_EQ(WorldOverlays::played(outfits.get(), &stage, striker, c.clip), c.played);
}

INSTANTIATE_TEST_SUITE_P(
    Blows, GesturePlayed,
    ::testing::Values(PlayedCase{"AdventurerRune", 302, true, "cast_rune", true},
                      PlayedCase{"AdventurerRuneUnmeasured", 302, false, "cast_rune", false},
                      PlayedCase{"RatRune", 21, true, "cast_rune", false},
                      PlayedCase{"RatRoll", 21, true, "roll", true},
                      PlayedCase{"SheetWolfRune", 27, true, "cast_rune", false},
                      PlayedCase{"SheetWolfAttack", 27, false, "attack", true},
                      PlayedCase{"UnmeasuredCast", 302, false, "cast", true}),
    [](const ::testing::TestParamInfo<PlayedCase>& p) { return std::string(p.param.name); });

}  // namespace
