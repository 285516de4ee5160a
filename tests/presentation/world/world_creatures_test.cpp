// Creatures in the world painter, drawn from the shipped outfit sheets through the sprite
// atlas: a standing creature at its tile's corner, a walking one on its walking tile short of
// its new tile by the rest of its step, and the grey figure for a look without a sheet.

#include <gtest/gtest.h>

#include <memory>

#include "content/outfit_catalog.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/world/world_painter.h"

namespace {

constexpr Position CAMERA = {100, 100, 7};
constexpr int RAT = 21;  // a look type of data/outfits.json

struct Scene {
    ItemType grass;
    GameState state;
    std::unique_ptr<OutfitCatalog> outfits =
        OutfitCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, ::testing::TempDir()));
    Atlas atlas;
    WorldPainter painter{state, nullptr};

    Scene() {
        grass.id = 100;
        grass.flags = ItemType::GROUND;
        for (int y = CAMERA.y - 3; y <= CAMERA.y + 3; y++) {
            for (int x = CAMERA.x - 3; x <= CAMERA.x + 3; x++) {
                state.map.add_thing({x, y, CAMERA.z}, Thing(std::make_shared<Item>(grass, 0)));
            }
        }
        state.player.id = 7;
        state.player.server_position = CAMERA;
        state.player.has_position = true;
        painter.outfits = outfits.get();
        painter.atlas = &atlas;
    }
    CreaturePtr add(uint32_t id, const Position& at, int look) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->kind = Creature::Kind::MONSTER;
        c->outfit.look_type = look;
        c->speed = 220;
        c->position = at;
        c->is_on_map = true;
        state.map.add_thing(at, Thing(c));
        return c;
    }
};

TEST(WorldCreatures, AStandingCreatureIsDrawnFromItsSheetAtItsTile) {
    Scene s;
    ASSERT_TRUE(s.outfits && s.outfits->problem.empty());
    const Position at = {101, 100, 7};
    s.add(40, at, RAT);
    s.painter.begin(CAMERA, 5000);
    const std::optional<TileDraw> record = s.painter.paint_tile(at);
    ASSERT_TRUE(record);
    ASSERT_FALSE(record->sheets.empty());
    EXPECT_EQ(record->pieces.size(), record->sheets.size());  // each cell's piece is held
    const TileDraw::Sheet& cell = record->sheets.front();
    EXPECT_TRUE(cell.texture != nullptr);
    EXPECT_EQ(cell.target.x, float(at.x * 32));
    EXPECT_EQ(cell.target.y, float(at.y * 32));
    // Painting the same frame again gives an equal record (the canvas then emits nothing).
    const std::optional<TileDraw> again = s.painter.paint_tile(at);
    EXPECT_EQ(again->sheets, record->sheets);
}

TEST(WorldCreatures, AWalkingCreatureIsDrawnShortOfItsNewTile) {
    Scene s;
    const Position from = {100, 101, 7};
    const Position to = {101, 101, 7};
    CreaturePtr rat = s.add(41, to, RAT);
    rat->step_from = from;
    rat->step_to = to;
    rat->step_started_msec = 5000;
    s.painter.begin(CAMERA, 5000);  // the step just began: a whole tile still to go
    const CreatureMotion* motion = s.painter.motion_of(*rat);
    ASSERT_TRUE(motion);
    EXPECT_TRUE(motion->walking);
    EXPECT_EQ(motion->walk_offset.x, -32);
    EXPECT_EQ(s.painter.walking_creature_on(motion->walking_tile), rat.get());
    const std::optional<TileDraw> record = s.painter.paint_tile(motion->walking_tile);
    ASSERT_TRUE(record && !record->sheets.empty());
    EXPECT_EQ(record->sheets.front().target.x, float(to.x * 32 - 32));
    EXPECT_GT(record->phase_ms, 0);  // redrawn while it moves
}

TEST(WorldCreatures, ALookWithoutASheetIsTheGreyFigure) {
    Scene s;
    const Position at = {99, 100, 7};
    s.add(42, at, 9999);
    s.painter.begin(CAMERA, 5000);
    const std::optional<TileDraw> record = s.painter.paint_tile(at);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->sheets.empty());
    EXPECT_GT(record->rest.size(), size_t(WorldPainter::STRIDE));  // body and facing mark
}

}  // namespace
