// The painter on the shipped world art: ground materials from their tiling pictures with the
// fringes of higher materials grown over lower ones (edges, turns, hard joints), plates that
// replace the ground they lie on, flattened pieces drawn as triangles with their shadows, the
// lights of flickering art, corpses that wait while a fall is shown, and item pictures that
// stand in for ground without art.

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <vector>

#include "content/art_catalog.h"
#include "content/item_catalog.h"
#include "content/item_pictures.h"
#include "content/world_cover.h"
#include "content/world_ground.h"
#include "content/world_motion.h"
#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/world/world_canvas.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/world_painter.h"
#include "../../engine/temp_dir.h"

namespace {

constexpr int STRIDE = WorldPainter::STRIDE;
constexpr int GRASS = 100, MEADOW = 101, EARTH = 102, LAVA = 113, CAVE = 111;
constexpr int WALL = 300, LAMP_POST = 805, TORCH = 800, PLAYER_CORPSE = 850;

// The shipped item table and world art, loaded once for the whole file.
struct Shipped {
    TempDir user;
    engine::Paths paths{GAME_SOURCE_DIR, user.path()};
    std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(paths);
    std::unique_ptr<ArtCatalog> art =
        items ? ArtCatalog::load_world(*items, paths, {}) : nullptr;
    static Shipped& get() {
        static Shipped shipped;
        return shipped;
    }
    const ItemType& type(int id) const { return *items->get_type(id); }
};

// A patch of one ground on floor 7 around (100, 100), the character out of the way.
struct Patch {
    Shipped& shipped = Shipped::get();
    GameState state;

    explicit Patch(int ground) {
        for (int y = 95; y <= 105; y++) {
            for (int x = 95; x <= 105; x++) lay({x, y, 7}, ground);
        }
        state.player.id = 7;
        state.player.server_position = {90, 90, 7};
        state.player.has_position = true;
    }
    void lay(const Position& p, int ground) {
        state.map.clean_tile(p);
        put(p, ground);
    }
    ItemPtr put(const Position& p, int id) {
        ItemPtr item = std::make_shared<Item>(shipped.type(id), 0);
        state.map.add_thing(p, Thing(item));
        return item;
    }
};

std::vector<int> pages_of(const std::vector<float>& quads) {
    std::vector<int> pages;
    for (size_t q = 0; q < quads.size() / STRIDE; q++) pages.push_back(int(quads[q * STRIDE + 12]));
    return pages;
}

TEST(WorldArtPainting, HigherGroundsGrowOverLowerOnesAsFringes) {
    ASSERT_TRUE(Shipped::get().art);
    Patch w(GRASS);
    const ArtCatalog& art = *w.shipped.art;
    const ArtCatalog::ItemArt& grass = *art.art_of(GRASS);
    const ArtCatalog::ItemArt& earth = *art.art_of(EARTH);
    ASSERT_GT(grass.ground_rank, earth.ground_rank);
    // An earth path running north to south through the grass.
    for (int y = 98; y <= 102; y++) w.lay({100, y, 7}, EARTH);
    WorldPainter painter(w.state, &art);
    painter.begin({100, 100, 7}, 0);

    // The earth tile takes its ground from the earth's tiling picture ...
    const TileDraw path = *painter.paint_tile({100, 100, 7});
    ASSERT_EQ(path.ground.size(), size_t(STRIDE));
    EXPECT_EQ(int(path.ground[12]), earth.ground_page);
    const engine::RectF cell = earth.ground_at({100, 100, 7});
    EXPECT_EQ(path.ground[4], cell.x);
    EXPECT_EQ(path.ground[5], cell.y);
    // ... and the grass on both sides grows over its west and east edges (and nothing over
    // its north and south, which are earth), lowest rank first, west before east.
    ASSERT_EQ(path.border.size(), size_t(2 * STRIDE));
    EXPECT_EQ(pages_of(path.border), (std::vector<int>{grass.fringe_page, grass.fringe_page}));
    const int reach = grass.fringe_reach;
    EXPECT_EQ(path.border[0], 100.0f * 32);                       // west: at the left edge
    EXPECT_EQ(path.border[2], float(reach));                      // reach px wide
    EXPECT_EQ(path.border[STRIDE + 0], 100.0f * 32 + 32 - reach);  // east: at the right edge
    const engine::Rect west = grass.fringe_at({100, 100, 7}, 2);
    EXPECT_EQ(path.border[4], float(west.x));
    EXPECT_EQ(path.border[5], float(west.y));
    // The grass next to it gets no fringe of the lower earth.
    EXPECT_TRUE(painter.paint_tile({99, 100, 7})->border.empty());

    // The path's north end has grass on three sides: the north edge and both turn pieces,
    // the west and east edges shortened by the reach at their northern ends.
    const TileDraw end = *painter.paint_tile({100, 98, 7});
    const std::vector<float>& b = end.border;
    ASSERT_EQ(b.size(), size_t(5 * STRIDE));  // north, west, east, north-west and north-east turns
    EXPECT_EQ(b[0 * STRIDE + 3], float(reach));  // the north edge, between the turns
    EXPECT_EQ(b[0 * STRIDE + 0], 100.0f * 32 + float(reach));
    EXPECT_EQ(b[0 * STRIDE + 2], 32.0f - 2 * float(reach));
    EXPECT_EQ(b[1 * STRIDE + 1], 98.0f * 32 + float(reach));  // the west edge starts lower
    EXPECT_EQ(b[1 * STRIDE + 3], 32.0f - float(reach));
    EXPECT_EQ(b[3 * STRIDE + 2], float(reach));  // a turn piece: reach by reach
    EXPECT_EQ(b[3 * STRIDE + 3], float(reach));
}

TEST(WorldArtPainting, AHardPairMeetsAtAJointInsteadOfAFringe) {
    ASSERT_TRUE(Shipped::get().art);
    Patch w(CAVE);
    const ArtCatalog& art = *w.shipped.art;
    ASSERT_NE(art.art_of(LAVA)->hard_ranks & (1u << unsigned(art.art_of(CAVE)->ground_rank)), 0u);
    w.lay({100, 100, 7}, LAVA);  // lava ranks below cave
    WorldPainter painter(w.state, &art);
    painter.begin({100, 100, 7}, 0);
    const TileDraw lava = *painter.paint_tile({100, 100, 7});
    // Four joints along the edges, no corner pieces and no fringe of the cave.
    ASSERT_EQ(lava.border.size(), size_t(4 * STRIDE));
    for (int q = 0; q < 4; q++) {
        EXPECT_EQ(int(lava.border[q * STRIDE + 12]), ArtCatalog::WHITE_PAGE);
        EXPECT_EQ(std::min(lava.border[q * STRIDE + 2], lava.border[q * STRIDE + 3]),
                  float(WorldPainter::JOINT_PX));
    }
    EXPECT_TRUE(painter.paint_tile({101, 100, 7})->border.empty());
}

TEST(WorldArtPainting, APlateReplacesTheGroundAndDrawsItsPieces) {
    ASSERT_TRUE(Shipped::get().art);
    const ArtCatalog& art = *Shipped::get().art;
    ASSERT_FALSE(art.plates.empty());
    const WorldPlates::Plate& plate = *art.plates.front();
    // Grass over the whole plate, with meadow west of it, which would grow over grass.
    Patch g(GRASS);
    for (int y = plate.tiles.y - 1; y <= plate.tiles.y + plate.tiles.h; y++) {
        for (int x = plate.tiles.x - 1; x <= plate.tiles.x + plate.tiles.w; x++) {
            g.lay({x, y, plate.z}, x == plate.tiles.x - 1 ? MEADOW : GRASS);
        }
    }
    WorldPainter painter(g.state, &art);
    painter.begin({plate.tiles.x, plate.tiles.y, plate.z}, 0);
    ASSERT_FALSE(plate.pieces.empty());
    const Position middle = plate.pieces.begin()->first;
    const TileDraw on = *painter.paint_tile(middle);
    // The plate's own picture is the ground: the grass under it is the plate's to draw.
    ASSERT_EQ(on.ground.size(), size_t(STRIDE));
    EXPECT_EQ(int(on.ground[12]), plate.page);
    EXPECT_TRUE(on.border.empty());
    EXPECT_TRUE(on.tufts.empty());
    // Its standing piece, feet on the tile's middle.
    ASSERT_EQ(on.rest.size(), size_t(STRIDE));
    const WorldPlates::Piece& piece = plate.pieces.begin()->second.front();
    EXPECT_EQ(int(on.rest[12]), piece.page);
    EXPECT_EQ(on.rest[0] + piece.foot.x, float(middle.x * 32 + 16));
    // The plate's edge tile beside the meadow gets no fringe either, unlike the grass beside.
    EXPECT_FALSE(painter.paint_tile({plate.tiles.x, plate.tiles.y - 1, plate.z})->border.empty());
    EXPECT_TRUE(painter.paint_tile({plate.tiles.x, plate.tiles.y + 1, plate.z})->border.empty());
}

// The items under a canvas item drawn through a material, depth first.
void find_with(const engine::CanvasItem& item, const engine::Material* material,
               std::vector<const engine::CanvasItem*>& out) {
    if (item.material() == material) out.push_back(&item);
    for (size_t i = 0; i < item.child_count(); i++) find_with(item.child(i), material, out);
}

// A swaying piece (the hedge) is drawn as its own part of its tile through the sway material,
// its vertices carrying the wind's data: its height share, its place's phase and its sway.
TEST(WorldArtPainting, SwayingPiecesCarryTheWindInTheirOwnPart) {
    ASSERT_TRUE(Shipped::get().art);
    Patch w(GRASS);
    const ArtCatalog& art = *w.shipped.art;
    constexpr int HEDGE = 405;
    w.put({100, 100, 7}, HEDGE);
    w.put({101, 100, 7}, WALL);
    const WorldPiece* hedge = art.art_of(HEDGE)->model_at({100, 100, 7});
    ASSERT_TRUE(hedge);
    ASSERT_GT(hedge->sway_px, 0);
    ASSERT_EQ(hedge->heights.size(), hedge->points.size());

    const std::vector<engine::Color> wind = WorldSway::colours_of(*hedge, {64, 96});
    ASSERT_EQ(wind.size(), hedge->points.size());
    const double wave = std::fmod((64 + hedge->foot.x) * 0.045 + (96 + hedge->foot.y) * 0.028,
                                  2 * M_PI) / (2 * M_PI);
    for (size_t i = 0; i < wind.size(); i++) {
        EXPECT_EQ(wind[i].r, uint8_t(std::lround(hedge->heights[i] * 255)));
        EXPECT_EQ(wind[i].g, uint8_t(std::lround(wave * 255)));
        EXPECT_EQ(wind[i].b, uint8_t(std::lround(hedge->sway_px / 8 * 255)));
    }

    WorldPainter painter(w.state, &art);
    painter.begin({100, 100, 7}, 0);
    engine::Canvas canvas(64, 64);
    WorldCanvas world(painter, w.state.map, art.page_rids(), canvas.root());
    world.set_view(7, 7);
    world.invalidate({100, 100, 7});
    world.invalidate({101, 100, 7});
    world.flush();
    std::vector<const engine::CanvasItem*> swaying;
    find_with(canvas.root(), &world.sway().material(), swaying);
    ASSERT_EQ(swaying.size(), 1u);  // the hedge's, not the wall's
    const std::vector<engine::Vertex2D>& v = swaying[0]->local_vertices();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].color.b, uint8_t(std::lround(hedge->sway_px / 8 * 255)));
}

TEST(WorldArtPainting, PiecesAreTrianglesWithShadowsUnderTheSky) {
    ASSERT_TRUE(Shipped::get().art);
    Patch w(GRASS);
    const ArtCatalog& art = *w.shipped.art;
    w.put({100, 100, 7}, WALL);
    w.put({102, 100, 7}, WALL);
    w.put({102, 100, 6}, GRASS);  // a roof over the second wall
    WorldPainter painter(w.state, &art);
    painter.begin({100, 100, 7}, 0);
    const TileDraw wall = *painter.paint_tile({100, 100, 7});
    ASSERT_EQ(wall.rest.size(), size_t(STRIDE));
    const WorldPiece* piece = art.art_of(WALL)->model_at({100, 100, 7});
    ASSERT_TRUE(piece);
    EXPECT_EQ(int(wall.rest[12]), WorldPainter::model_page(piece->index));
    EXPECT_EQ(WorldPainter::model_page(WorldPainter::model_page(piece->index)), piece->index);
    // The piece's rectangle hangs from the bottom-right corner of its tile.
    EXPECT_EQ(wall.rest[0], 101.0f * 32 + piece->rect.x);
    EXPECT_EQ(wall.rest[1], 101.0f * 32 + piece->rect.y);

    // On the canvas: the rest item draws the triangles; the floor's sun layer holds one
    // shadow, of the wall under the sky (the roofed one casts none).
    engine::Canvas canvas(64, 64);
    WorldCanvas world(painter, w.state.map, art.page_rids(), canvas.root());
    world.set_view(6, 7);
    const engine::CanvasItem& group = canvas.root().child(0);  // floor 7, the deepest
    ASSERT_GE(group.child_count(), 5u);
    const engine::CanvasItem& sun = group.child(4);
    EXPECT_TRUE(sun.is_group());
    EXPECT_FLOAT_EQ(sun.opacity(), WorldCanvas::SUN_SHADE);
    EXPECT_EQ(sun.child_count(), 1u);
    // ModelRun batches two pieces of one texture into one list of both their triangles.
    WorldCanvas::ModelRun run;
    run.add(*piece, {0, 0}, false);
    run.add(*piece, {32, 0}, false);
    EXPECT_EQ(run.indices.size(), 2 * piece->indices.size());
    EXPECT_EQ(run.vertices.size(), 2 * piece->points.size());
    EXPECT_EQ(run.indices[piece->indices.size()], uint32_t(piece->indices[0]) + piece->points.size());
}

TEST(WorldArtPainting, TuftsStandBehindOrAheadOfTheirTilesThings) {
    ASSERT_TRUE(Shipped::get().art);
    Patch w(GRASS);
    WorldCover cover = WorldCover::load_from(w.shipped.paths);
    ASSERT_TRUE(cover.problem.empty()) << cover.problem;
    WorldPainter painter(w.state, w.shipped.art.get());
    painter.cover = &cover;
    painter.begin({100, 100, 7}, 0);
    // Over the patch: each tile's tufts in drawing order, those up to the tile's diagonal
    // behind its things and the rest ahead of them.
    size_t all = 0;
    for (int x = 96; x <= 104; x++) {
        const TileDraw tile = *painter.paint_tile({x, 100, 7});
        const size_t count = tile.tufts.size() / WorldCover::TUFT_STRIDE;
        all += count;
        const float diagonal = float(x * 32 + 100 * 32 + 32);
        for (size_t i = 0; i < count; i++) {
            const float sum = tile.tufts[i * 4] + tile.tufts[i * 4 + 1];
            EXPECT_EQ(sum > diagonal, int(i) >= tile.tufts_ahead) << x << " " << i;
            if (i > 0) {
                EXPECT_GE(sum, tile.tufts[i * 4 - 4] + tile.tufts[i * 4 - 3]);
            }
        }
    }
    EXPECT_GT(all, 0u);
    // A wall on the tile leaves it none; the plate's picture too (tested with the plate).
    w.put({100, 100, 7}, WALL);
    EXPECT_TRUE(painter.paint_tile({100, 100, 7})->tufts.empty());

    // The canvas hands every diagonal's tufts to its drawer, behind and ahead apart.
    engine::Canvas canvas(64, 64);
    WorldCanvas world(painter, w.state.map, w.shipped.art->page_rids(), canvas.root());
    size_t drawn = 0;
    world.draw_tufts = [&](engine::CanvasItem& item, const std::vector<float>& tufts) {
        EXPECT_TRUE(item.draw_index() == WorldCanvas::TUFTS_BEHIND_INDEX ||
                    item.draw_index() == WorldCanvas::TUFTS_AHEAD_INDEX);
        drawn += tufts.size() / WorldCover::TUFT_STRIDE;
    };
    world.set_view(7, 7);
    size_t kept = 0;
    for (int y = 95; y <= 105; y++) {
        for (int x = 95; x <= 105; x++) {
            if (const TileDraw* d = world.drawing_of({x, y, 7})) kept += d->tufts.size() / 4;
        }
    }
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(drawn, kept);
}

TEST(WorldArtPainting, FlickeringArtGivesFlickeringLights) {
    ASSERT_TRUE(Shipped::get().art);
    Patch w(GRASS);
    const ArtCatalog& art = *w.shipped.art;
    WorldMotion motion = WorldMotion::load_from(w.shipped.paths);
    ASSERT_TRUE(motion.problem.empty()) << motion.problem;
    w.put({100, 100, 7}, LAMP_POST);
    w.put({101, 100, 7}, TORCH);
    WorldPainter painter(w.state, &art);
    painter.flickering = motion.flickering_art(art.all_art());
    painter.begin({100, 100, 7}, 0);
    const TileDraw post = *painter.paint_tile({100, 100, 7});
    const TileDraw torch = *painter.paint_tile({101, 100, 7});
    ASSERT_EQ(post.lights.size(), 1u);
    ASSERT_EQ(torch.lights.size(), 1u);
    EXPECT_TRUE(post.lights[0].flickers);
    EXPECT_FALSE(torch.lights[0].flickers);
}

TEST(WorldArtPainting, ACorpseWaitsWhileAFallIsShownOnItsTile) {
    ASSERT_TRUE(Shipped::get().art);
    Patch w(GRASS);
    ItemPtr corpse = w.put({100, 100, 7}, PLAYER_CORPSE);
    corpse->fallen = Outfit{};
    corpse->fallen->look_type = 128;
    const std::map<Position, int64_t> falls = {{{100, 100, 7}, 1000}};
    WorldPainter painter(w.state, w.shipped.art.get());
    painter.falling = &falls;
    painter.begin({100, 100, 7}, 500);
    EXPECT_TRUE(painter.paint_tile({100, 100, 7})->rest.empty());
    painter.begin({100, 100, 7}, 1000);
    EXPECT_FALSE(painter.paint_tile({100, 100, 7})->rest.empty());
}

TEST(WorldArtPainting, ItemPicturesStandInForGroundWithoutArt) {
    Shipped& shipped = Shipped::get();
    ASSERT_TRUE(shipped.items);
    std::unique_ptr<ItemPictures> pictures = ItemPictures::load_from(*shipped.items, shipped.paths);
    ASSERT_TRUE(pictures);
    Atlas atlas;
    GameState state;
    state.player.id = 7;
    state.player.server_position = {90, 90, 7};
    state.player.has_position = true;
    state.map.add_thing({100, 100, 7}, Thing(std::make_shared<Item>(shipped.type(GRASS), 0)));
    WorldPainter painter(state, nullptr);  // no art at all
    painter.pictures = pictures.get();
    painter.atlas = &atlas;
    painter.begin({100, 100, 7}, 0);
    const TileDraw tile = *painter.paint_tile({100, 100, 7});
    ASSERT_EQ(tile.ground.size(), size_t(STRIDE));
    const int page = int(tile.ground[12]);
    EXPECT_GE(page, 1);  // past the white page
    EXPECT_TRUE(painter.page_texture(page));
    EXPECT_FALSE(painter.page_texture(page + 1));
    EXPECT_TRUE(tile.sheets.empty());
    EXPECT_EQ(tile.pieces.size(), 1u);
}

// Other items without art show their picture fitted into the tile, from the floor pictures: a
// 32 px picture keeps its size in the world at a higher density.
TEST(WorldArtPainting, FloorPicturesFitAnItemIntoItsTile) {
    Shipped& shipped = Shipped::get();
    ASSERT_TRUE(shipped.items);
    std::unique_ptr<ItemPictures> pictures = ItemPictures::load_from(*shipped.items, shipped.paths);
    ASSERT_TRUE(pictures);
    FloorPictures floor(*pictures);
    Atlas atlas;
    GameState state;
    state.player.id = 7;
    state.player.server_position = {90, 90, 7};
    state.player.has_position = true;
    const ItemType& potion = shipped.type(781);
    auto two = std::make_shared<Item>(potion, 2);
    state.map.add_thing({100, 100, 7}, Thing(two));
    WorldPainter painter(state, nullptr);
    painter.pictures = pictures.get();
    painter.atlas = &atlas;
    painter.floor_pictures = &floor;
    painter.density = 2;
    painter.begin({100, 100, 7}, 0);
    const TileDraw tile = *painter.paint_tile({100, 100, 7});
    ASSERT_EQ(tile.sheets.size(), 1u);
    const TileDraw::Sheet& sheet = tile.sheets[0];
    const engine::Image* picture = pictures->picture_of(potion.id, 2, 0);
    ASSERT_TRUE(picture && sheet.texture);
    EXPECT_EQ(sheet.texture->width(), picture->width());
    const engine::Vec2 corner = painter.origin_of({100, 100, 7});
    const auto [px, rect] = FloorPictures::fit(picture->width(), picture->height(), 2);
    EXPECT_EQ(sheet.target, (engine::RectF{corner.x - float(potion.displacement.x) + rect.x,
                                           corner.y - float(potion.displacement.y) + rect.y, rect.w, rect.h}));
    EXPECT_EQ(sheet.region, (engine::RectF{0, 0, px.x, px.y}));
    EXPECT_TRUE(tile.pieces.empty());  // not cut into the atlas
}

}  // namespace
