// Creatures in the world painter, drawn from the shipped outfit sheets through the sprite
// atlas: a standing creature at its tile's corner, a walking one on its walking tile short of
// its new tile by the rest of its step, and the grey figure for a look without a sheet.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/character_look.h"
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
    std::unique_ptr<CorpseLooks> corpses =
        CorpseLooks::load_from(std::string(GAME_SOURCE_DIR) + "/data/corpses.json");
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
        painter.corpses = corpses.get();
    }
    std::shared_ptr<Item> put(const Position& at, const ItemType& type) {
        auto item = std::make_shared<Item>(type, 1);
        state.map.add_thing(at, Thing(item));
        return item;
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
    // The cell stands round the tile as the sheet's anchor says.
    const OutfitSheet::Point anchor = s.outfits->sheet_of(RAT)->picture_for(1.0).anchor();
    EXPECT_EQ(cell.target.x, float(at.x * 32 - anchor.x));
    EXPECT_EQ(cell.target.y, float(at.y * 32 - anchor.y));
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
    const OutfitSheet::Point anchor = s.outfits->sheet_of(RAT)->picture_for(1.0).anchor();
    EXPECT_EQ(record->sheets.front().target.x, float(to.x * 32 - 32 - anchor.x));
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

// Corpses without art of their own. A player's corpse lies as the last frame of its look's dying
// sheet; a corpse of the corpse table darkened by its decay stage is, for a look with a 3D model
// (whose sheets are filmed from it), the last frame of its dying sheet, and for any other look its
// standing frame laid on its side; a fallen look without a sheet leaves the corpse to be drawn as
// an item.
TEST(WorldCorpses, CorpsesAreDrawnFromTheirLooksSheets) {
    Scene s;
    ASSERT_TRUE(s.corpses && s.corpses->problem.empty());
    ItemType corpse;
    corpse.id = 850;  // the corpse table's citizen corpse
    corpse.flags = ItemType::LYING_CORPSE | ItemType::PLAYER_CORPSE | ItemType::CONTAINER;
    ItemType plain;
    plain.id = 860;  // listed nowhere
    plain.flags = ItemType::LYING_CORPSE | ItemType::PLAYER_CORPSE | ItemType::CONTAINER;

    const Position fallen_at = {101, 100, 7};
    auto fallen = s.put(fallen_at, plain);
    fallen->fallen = Outfit();
    fallen->fallen->look_type = 128;
    fallen->fallen_direction = Creature::Direction::EAST;
    const Position listed_at = {99, 100, 7};
    s.put(listed_at, corpse);
    ItemType wolf_corpse;
    wolf_corpse.id = 852;  // the corpse table's wolf, a look without a 3D model
    wolf_corpse.flags = ItemType::LYING_CORPSE | ItemType::CONTAINER;
    const Position wolf_at = {99, 101, 7};
    s.put(wolf_at, wolf_corpse);
    const Position lookless_at = {100, 101, 7};
    auto lookless = s.put(lookless_at, plain);
    lookless->fallen = Outfit();
    lookless->fallen->look_type = 9999;
    s.painter.begin(CAMERA, 5000);

    // The player's corpse: the dying sheet's last frame, facing the way it fell.
    OutfitSheet* sheet = s.outfits->sheet_of(128);
    ASSERT_TRUE(sheet && sheet->dying());
    OutfitSheet& dead = sheet->dead_sheet();
    const engine::Vec2 p = s.painter.origin_of(fallen_at);
    const std::vector<OutfitSheet::Cell> last =
        dead.died_cells(dead.picture_for(1.0), *fallen->fallen, Creature::Direction::EAST,
                        {double(p.x), double(p.y)}, 0, dead.death_msec());
    const std::vector<OutfitSheet::Cell> first =
        dead.died_cells(dead.picture_for(1.0), *fallen->fallen, Creature::Direction::EAST,
                        {double(p.x), double(p.y)}, 0, 0);
    ASSERT_FALSE(last.empty());
    EXPECT_NE(last.front().region, first.front().region);  // the clip has moved on
    std::optional<TileDraw> record = s.painter.paint_tile(fallen_at);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->sheets.size(), last.size());
    for (size_t i = 0; i < last.size(); i++) {
        EXPECT_EQ(record->sheets[i].target.x, float(last[i].dest.x));
        EXPECT_EQ(record->sheets[i].target.y, float(last[i].dest.y));
        EXPECT_EQ(record->sheets[i].modulate, last[i].tint);
        EXPECT_FALSE(record->sheets[i].transposed);
    }
    EXPECT_TRUE(record->rest.empty());  // no neutral box under it

    // The listed corpse: lying as its kind's death ends (the dying sheet's last frame, facing
    // south), each band darkened by its stage's shade.
    const CorpseLooks::Look look = s.corpses->look_of(850);
    ASSERT_EQ(look.look_type, 128);
    const engine::Vec2 q = s.painter.origin_of(listed_at);
    Outfit listed;
    listed.look_type = 128;
    const std::vector<OutfitSheet::Cell> lying =
        dead.died_cells(dead.picture_for(1.0), listed, Creature::Direction::SOUTH,
                        {double(q.x), double(q.y)}, 0, dead.death_msec());
    record = s.painter.paint_tile(listed_at);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->sheets.size(), lying.size());
    const double shade = CorpseLooks::shade_of(look.stage);
    for (size_t i = 0; i < lying.size(); i++) {
        EXPECT_FALSE(record->sheets[i].transposed);
        EXPECT_EQ(record->sheets[i].target.x, float(lying[i].dest.x));
        EXPECT_EQ(record->sheets[i].target.y, float(lying[i].dest.y));
        EXPECT_EQ(record->sheets[i].modulate.r, uint8_t(std::lround(lying[i].tint.r * shade)));
        EXPECT_LT(record->sheets[i].modulate.r + record->sheets[i].modulate.g,
                  std::max(1, lying[i].tint.r + lying[i].tint.g));
    }
    EXPECT_TRUE(record->rest.empty());

    // The wolf's: its standing frame facing south, laid on its side and darkened.
    const CorpseLooks::Look wolf = s.corpses->look_of(852);
    ASSERT_GT(wolf.look_type, 0);
    ASSERT_FALSE(s.outfits->model_of(wolf.look_type));
    OutfitSheet* wolf_sheet = s.outfits->sheet_of(wolf.look_type);
    ASSERT_TRUE(wolf_sheet);
    Outfit wolf_look;
    wolf_look.look_type = wolf.look_type;
    const engine::Vec2 w = s.painter.origin_of(wolf_at);
    const std::vector<OutfitSheet::Cell> standing = wolf_sheet->cells(
        wolf_sheet->picture_for(1.0), wolf_look, CreatureMotion(), {double(w.x), double(w.y)}, 0);
    record = s.painter.paint_tile(wolf_at);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->sheets.size(), standing.size());
    for (size_t i = 0; i < standing.size(); i++) {
        EXPECT_TRUE(record->sheets[i].transposed);
        EXPECT_EQ(record->sheets[i].modulate.r,
                  uint8_t(std::lround(standing[i].tint.r * CorpseLooks::shade_of(wolf.stage))));
    }

    // A fallen look without a sheet: an ordinary item.
    record = s.painter.paint_tile(lookless_at);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->sheets.empty());
    EXPECT_FALSE(record->rest.empty());
}

}  // namespace
