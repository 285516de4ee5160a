// Looks that start at a caster's hand or staff tip start where the posed figure holds them: the
// world view's cueing hands a look the live points of the shipped adventurer's figure (holding
// its wand), and a hand missile cued so leaves the figure's right fist, not its tile.

#include <gtest/gtest.h>

#include <cmath>

#include "../../engine/temp_dir.h"
#include "../world/fake_looks.h"
#include "content/outfit_catalog.h"
#include "presentation/effects3d/missile_looks.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/world_overlays.h"

namespace {

using engine::Vec3;

std::shared_ptr<const FlipbookArt> one_frame_book() {
    auto mesh = std::make_shared<engine::Mesh>();
    engine::MeshArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->add_surface(a);
    auto art = std::make_shared<FlipbookArt>();
    art->fps = 20;
    art->frames = 20;
    art->msec = 1000;
    for (int f = 0; f < art->frames; f++) art->pieces.push_back({{mesh, {}, "luz", false}});
    art->most_pieces = 1;
    return art;
}

}  // namespace

TEST(LookPointsOffscreen, LooksStartAtTheCastersLiveStaffTipAndRightFist) {
    const engine::Paths shipped(GAME_SOURCE_DIR, ::testing::TempDir());
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(shipped);
    ASSERT_TRUE(outfits);
    ASSERT_EQ(outfits->equipment_of(915), "varinha");
    OutfitFigures pieces(shipped);
    FigureStage stage([&pieces](const OutfitModel& m) { return pieces.figure(m); }, nullptr);
    stage.use_pieces(&pieces);
    int look = -1;
    const OutfitModel* model = nullptr;
    for (const auto& [look_type, m] : outfits->models()) {
        if (m->name == "adventurer_male") look = look_type, model = m;
    }
    ASSERT_TRUE(model);
    stage.accept_measured(look, *model);

    // The mage stands at (10, 10), wand in hand; the target three tiles east.
    GameState state;
    auto mage = std::make_shared<Creature>(5u);
    mage->position = {10, 10, 7};
    mage->is_on_map = true;
    mage->outfit.look_type = look;
    mage->direction = Creature::Direction::EAST;
    state.creatures[5u] = mage;
    // The adventurer's rig kites: its facing turns at a limited rate, at once only after a
    // while without a pose, so each new facing is posed later than the last one.
    const auto pose = [&](Creature::Direction facing, int64_t at = 1000) {
        CreatureMotion motion;
        motion.position = mage->position;
        motion.direction = facing;
        FigureStage::Doing doing;
        doing.held = {{"varinha", outfits->equipment_palette_of(915)}};
        doing.bearing = FigureStage::Bearing::BATTLE;
        return stage.figure_of(5u, look, *model, motion, at, doing).shown;
    };
    ASSERT_TRUE(pose(Creature::Direction::EAST));
    const std::optional<Vec3> tip = stage.tip_3d_of(5u, *model), fist = stage.hand_3d_of(5u, *model);
    ASSERT_TRUE(tip);
    ASSERT_TRUE(fist);

    TempDir dir;
    const std::unique_ptr<EffectCatalog> catalog =
        catalog_with(engine::Paths(dir.path(), dir.path()), {{0, R"({"look": "fire", "cast_by": "Fire Lance"})"}}, {});
    ASSERT_TRUE(catalog);
    FakeLooks looks;
    WorldOverlays::Content content;
    content.effects = catalog.get();
    content.looks = &looks;
    content.outfits = outfits.get();
    content.figures = &stage;
    int64_t now = 1000;
    WorldOverlays overlays(state, content, [&now] { return now; });

    // The spell's effect three tiles east is told its caster and the caster's live staff tip.
    GameMessage said(GameMessage::Kind::SPELL, "Tessaly", "Fire Lance");
    said.position = mage->position;
    state.message_added.emit(said);
    state.effect_shown.emit({13, 10, 7}, MagicEffect::Kind(0));
    overlays.start_looks(now);
    ASSERT_EQ(looks.played.size(), 1u);
    const EffectCue fire = looks.played[0].cue;
    EXPECT_EQ(fire.caster, (engine::Vec2{-96, 0}));
    ASSERT_TRUE(fire.staff_tip);
    std::vector<Vec3> at = fire.staff_tip();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_LT((at[0] - *tip).length(), 1e-5);
    EXPECT_GT(at[0].y, 0.5f);  // up at the hand, not on the ground of the caster's tile

    // The missile looks know the shooter's right fist.
    state.missile_shot.emit(mage->position, {13, 10, 7}, Missile::Kind(0));
    ASSERT_EQ(looks.played.size(), 2u);
    const EffectCue bolt = looks.played[1].cue;
    ASSERT_TRUE(bolt.hand);
    at = bolt.hand();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_LT((at[0] - *fist).length(), 1e-5);

    // The points are live: turned north, the figure's tip moves and the cue follows it.
    ASSERT_TRUE(pose(Creature::Direction::NORTH, 1000 + FigureRun::STALE_MS + 1));
    const std::optional<Vec3> north_tip = stage.tip_3d_of(5u, *model);
    ASSERT_TRUE(north_tip);
    EXPECT_GT((*north_tip - *tip).length(), 0.05f);
    EXPECT_LT((fire.staff_tip()[0] - *north_tip).length(), 1e-5);
    ASSERT_TRUE(pose(Creature::Direction::EAST, 1000 + 2 * (FigureRun::STALE_MS + 1)));

    // A hand missile played with that cue leaves the fist: its flight runs from the caster's
    // place plus the fist to the target's chest.
    auto art = std::make_shared<HandMissileArt>();
    art->flight = one_frame_book();
    art->chest_tiles = 1;
    art->tiles_per_s = 10;
    HandMissile missile(art, bolt);
    const int from_chest = missile.flight_msec();
    missile.pose(0);
    const float tile = float(FlipbookFrames::TILE);
    const Vec3 start = EffectLook::units_of(bolt.caster) + *fist * tile, end = {0, tile, 0};
    EXPECT_EQ(missile.flight_msec(), int(std::lround((end - start).length() / (10 * tile) * 1000.0)));
    EXPECT_NE(missile.flight_msec(), from_chest);
}
