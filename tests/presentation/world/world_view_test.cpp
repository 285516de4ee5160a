// The world view's rules without a display: the geometry every part draws by, the view's
// layout for a size and zoom, which floors are drawn and how they fade, the light map's
// results, and the retained canvas's invalidation (a repaint that changes nothing emits nothing).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/effect_catalog.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/texture.h"
#include "fake_looks.h"
#include "model/game_state.h"
#include "presentation/world/figure_stage.h"
#include "presentation/bitmap_font.h"
#include "presentation/frame_theme.h"
#include "presentation/world/light_map.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/visible_floors.h"
#include "presentation/world/world_canvas.h"
#include "presentation/world/world_overlays.h"
#include "presentation/world/world_painter.h"
#include "presentation/creature_marks.h"
#include "presentation/world/world_view.h"

namespace {

ItemType type_of(int id, uint64_t flags) {
    ItemType t;
    t.id = id;
    t.flags = flags;
    return t;
}

// A small world: grass around the camera tile on floor 7, the player standing in the middle.
struct World {
    static constexpr Position CAMERA = {100, 100, 7};
    ItemType grass = type_of(100, ItemType::GROUND);
    ItemType roof = type_of(101, ItemType::GROUND | ItemType::FULL_GROUND);
    ItemType barrel = type_of(140, 0);
    GameState state;

    World() {
        for (int y = CAMERA.y - 8; y <= CAMERA.y + 9; y++) {
            for (int x = CAMERA.x - 9; x <= CAMERA.x + 10; x++) {
                state.map.add_thing({x, y, CAMERA.z}, Thing(std::make_shared<Item>(grass, 0)));
            }
        }
        state.map.take_changes();
        state.player.id = 7;
        state.player.server_position = CAMERA;
        state.player.has_position = true;
    }
    void put(const Position& p, const ItemType& type) {
        state.map.add_thing(p, Thing(std::make_shared<Item>(type, 0)));
    }
};

TEST(WorldGeometry, TilesRiseByFloorAndThingsByHeight) {
    World w;
    WorldPainter painter(w.state, nullptr);
    painter.begin(World::CAMERA, 0);
    const struct {
        Position tile;
        engine::Vec2 origin;
    } cases[] = {
        {{100, 100, 7}, {3200, 3200}},
        {{101, 99, 7}, {3232, 3168}},
        {{100, 100, 6}, {3200, 3200 - 46}},  // one floor up: round(64 * 0.726543)
        {{100, 100, 5}, {3200, 3200 - 93}},  // two floors: round(128 * 0.726543)
        {{100, 100, 8}, {3200, 3200 + 46}},
    };
    for (const auto& c : cases) {
        const engine::Vec2 o = painter.origin_of(c.tile);
        EXPECT_EQ(o.x, c.origin.x);
        EXPECT_EQ(o.y, c.origin.y);
    }
    EXPECT_EQ(painter.view_origin().x, float((100 - 9) * 32));
    EXPECT_EQ(painter.view_origin().y, float((100 - 7) * 32));
    EXPECT_EQ(WorldPainter::lifted_by(10).y, -7.0f);  // round(7.265)
    EXPECT_EQ(WorldPainter::lifted_by(0).y, 0.0f);
    EXPECT_EQ(WorldPainter::floor_rows(1), 1);
    EXPECT_EQ(WorldPainter::floor_rows(2), 3);
}

TEST(WorldLayout, TheViewFillsItsRectangleAndCropsTheVisibleArea) {
    const struct {
        engine::Vec2 size;
        double zoom;
        engine::Vec2 shown;
        int render_scale;
    } cases[] = {
        {{1280, 720}, 1.0, {544, 378}, 2},   // wide: every column, fewer rows
        {{800, 600}, 1.0, {449, 416}, 2},    // 4:3: every row, fewer columns
        {{1280, 720}, 2.0, {272, 189}, 4},   // zoomed in: half of each, drawn denser
        {{3840, 2160}, 1.0, {544, 378}, 4},  // at most 4 picture px a world px
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " zoom " << c.zoom);
        const WorldView::Layout l = WorldView::layout_for(c.size, c.zoom);
        EXPECT_EQ(l.shown.x, c.shown.x);
        EXPECT_EQ(l.shown.y, c.shown.y);
        EXPECT_EQ(l.render_scale, c.render_scale);
        // The crop is centred in the 17 x 13 visible area and lies inside the picture.
        EXPECT_EQ(l.crop_corner.x, std::floor((544 - l.shown.x) / 2));
        EXPECT_EQ(l.crop_corner.y, std::floor((416 - l.shown.y) / 2));
        EXPECT_LE(l.shown_rect.x + l.shown_rect.w, l.picture_size.x);
        EXPECT_LE(l.shown_rect.y + l.shown_rect.h, l.picture_size.y + 1e-3f);
        // Screen px per world px; rows are squashed by the depth scale.
        EXPECT_NEAR(l.view_scale.x * l.shown.x, c.size.x, 1e-3);
        EXPECT_NEAR(l.view_scale.y * l.shown.y, c.size.y, 1e-3);
    }
}

TEST(VisibleFloors, ARoofOverTheCharacterHidesTheFloorsAbove) {
    World w;
    const Position camera = World::CAMERA;
    EXPECT_EQ(VisibleFloors::first(w.state.map, camera, true), 0);  // open sky
    EXPECT_EQ(VisibleFloors::last(camera), 7);
    w.put({camera.x, camera.y, 5}, w.roof);  // a ground two floors up, right above
    EXPECT_EQ(VisibleFloors::first(w.state.map, camera, true), 6);
    EXPECT_TRUE(VisibleFloors::roofed(6, camera) == false);
    EXPECT_EQ(VisibleFloors::first(w.state.map, camera, false), 0);  // limits not checked
    w.put({camera.x, camera.y, 6}, w.roof);
    EXPECT_EQ(VisibleFloors::first(w.state.map, camera, true), 7);
    EXPECT_TRUE(VisibleFloors::roofed(7, camera));
    // Underground, the floors within the aware range are drawn and nothing above floor 8.
    const Position deep = {100, 100, 10};
    EXPECT_EQ(VisibleFloors::first(w.state.map, deep, true), 8);
    EXPECT_EQ(VisibleFloors::last(deep), 12);
}

TEST(FloorFade, ARoofFadesTheFloorsAboveAndAJumpShowsAtOnce) {
    FloorFade fade;
    const Position camera = World::CAMERA;
    fade.on_camera(camera, 0, 7, 0, 1000);  // first sight: everything at once
    EXPECT_EQ(fade.level(5, 1000), 1.0);
    fade.on_camera({101, 100, 7}, 7, 7, 0, 2000);  // stepped under a roof
    EXPECT_DOUBLE_EQ(fade.level(5, 2000), 1.0);
    EXPECT_DOUBLE_EQ(fade.level(5, 2250), 0.5);
    EXPECT_DOUBLE_EQ(fade.level(5, 2500), 0.0);
    EXPECT_DOUBLE_EQ(fade.level(7, 2250), 1.0);     // the camera floor stays
    fade.on_camera({101, 100, 7}, 0, 7, 0, 2600);  // out again: fades back in
    EXPECT_DOUBLE_EQ(fade.level(5, 2850), 0.5);
    fade.on_camera({150, 100, 7}, 7, 7, 0, 3000);  // far away: no fade
    EXPECT_DOUBLE_EQ(fade.level(5, 3000), 0.0);
}

TEST(LightMap, AnAmbientColourOutsideThePaletteIsTakenAsWhite) {
    LightMap light({20, 16}, 32);
    light.set_indoor_light(255);
    for (int64_t colour : {int64_t(0), int64_t(216), int64_t(-3), int64_t(1000)}) {
        SCOPED_TRACE(colour);
        light.set_global_light(120, colour);
        LightMap white({20, 16}, 32);
        white.set_indoor_light(255);
        white.set_global_light(120, LightMap::WHITE);
        EXPECT_EQ(light.global_color(), white.global_color());
        EXPECT_GT(light.global_color().r, 0);
    }
    light.set_global_light(255, 0);  // full daylight, even with colour 0: nothing to draw
    EXPECT_FALSE(light.drawn());
}

TEST(LightMap, LightsFadeByTileAndTheBrightestWins) {
    LightMap light({20, 16}, 32);
    light.set_indoor_light(255);
    light.set_global_light(0, LightMap::WHITE);  // night
    ASSERT_TRUE(light.drawn());
    light.clear();
    light.add_light({5 * 32 + 16, 5 * 32 + 16}, 3, LightMap::WHITE);
    engine::Image image = engine::Image::make(20, 16, engine::PixelFormat::RGBA8, {0, 0, 0, 255});
    ASSERT_TRUE(light.update(image));
    const auto at = [&](int x, int y) { return int(light.cell(y * 20 + x).r); };
    EXPECT_GT(at(5, 5), at(6, 5));
    EXPECT_GT(at(6, 5), at(7, 5));
    EXPECT_EQ(at(15, 12), at(19, 0));  // far cells keep the world light
    const int lone = at(7, 5);
    light.clear();
    light.add_light({5 * 32 + 16, 5 * 32 + 16}, 3, LightMap::WHITE);
    light.add_light({7 * 32 + 16, 5 * 32 + 16}, 1, LightMap::WHITE);
    light.update(image);
    EXPECT_GE(at(7, 5), lone);  // lights do not add up: the brighter one is kept
}

// A flickering light paints the picture again at each flicker step only when a cell's colour
// moved: in full daylight the world light outshines the torch and nothing is painted anew.
TEST(LightMap, AFlickerThatMovesNoColourPaintsNothing) {
    const struct {
        const char* when;
        int64_t server_intensity;
        bool painted_again;
    } cases[] = {{"night", 0, true}, {"day", 255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        LightMap light({20, 16}, 32);
        light.flicker_hz = 10.0;
        light.flicker_reach = 1.5;
        light.set_indoor_light(255);
        light.minimum_intensity = int(c.server_intensity);
        light.set_global_light(c.server_intensity, LightMap::WHITE);
        engine::Image image;
        const auto paint_at = [&](int64_t msec) {
            light.set_time(msec);
            light.clear();
            light.add_light({5 * 32 + 16, 5 * 32 + 16}, 4, LightMap::WHITE, true);
            return light.update(image);
        };
        EXPECT_TRUE(paint_at(0));    // the first painting
        EXPECT_FALSE(paint_at(50));  // the same flicker step
        bool again = false;
        for (int64_t msec = 100; msec <= 2000; msec += 100) again = paint_at(msec) || again;
        EXPECT_EQ(again, c.painted_again);
        EXPECT_EQ(image.width(), 20);
    }
}

TEST(WorldCanvas, ARepaintThatChangesNothingEmitsNothing) {
    World w;
    engine::Canvas canvas(640, 512);
    auto white = engine::Texture::from_image(
        engine::Image::make(4, 4, engine::PixelFormat::RGBA8, {255, 255, 255, 255}));
    WorldPainter painter(w.state, nullptr);
    painter.begin(World::CAMERA, 0);
    WorldCanvas world(painter, w.state.map, {white.get()}, canvas.root());
    EXPECT_TRUE(world.set_view(0, 7));
    EXPECT_GT(world.cached(), 0u);

    world.invalidate({100, 100, 7});
    world.flush();
    EXPECT_EQ(world.counts().repainted, 1);
    EXPECT_EQ(world.counts().diagonals_emitted, 0);
    EXPECT_EQ(world.counts().rests_emitted, 0);

    w.put({100, 100, 7}, w.barrel);  // a thing on the tile: only its own rest item
    world.invalidate({100, 100, 7});
    world.flush();
    EXPECT_EQ(world.counts().rests_emitted, 1);
    EXPECT_EQ(world.counts().diagonals_emitted, 0);
    EXPECT_FALSE(world.drawing_of({100, 100, 7})->rest.empty());

    // The same view again rebuilds nothing; a new floor range rebuilds everything.
    EXPECT_FALSE(world.set_view(0, 7));
    EXPECT_TRUE(world.set_view(6, 7));
}

TEST(WorldCanvas, NoRoofShadowBelowTheDeepestFloor) {
    World w;
    engine::Canvas canvas(640, 512);
    auto white = engine::Texture::from_image(
        engine::Image::make(4, 4, engine::PixelFormat::RGBA8, {255, 255, 255, 255}));
    WorldPainter painter(w.state, nullptr);
    painter.begin({100, 100, WorldMap::MAX_Z}, 0);
    WorldCanvas world(painter, w.state.map, {white.get()}, canvas.root());
    world.set_view(WorldMap::MAX_Z, WorldMap::MAX_Z);
    world.place_shadow(true);  // would go to floor 16, which does not exist
    EXPECT_EQ(world.level_of(WorldMap::MAX_Z + 1), 0.0);  // no group was made for it
}

}  // namespace

namespace {

// The light plan: a floor's shading tiles cut off the lights of the floors below them.
TEST(LightPlan, AHigherFloorsGroundHidesTheLightsBelowIt) {
    World w;
    ItemType torch = type_of(800, ItemType::LIGHT);
    torch.light_intensity = 4;
    torch.light_color = LightMap::WHITE;
    w.put({100, 100, 7}, torch);
    for (int y = 99; y <= 102; y++) {
        for (int x = 102; x <= 105; x++) w.put({x, y, 6}, w.roof);  // a floor above, east
    }
    engine::Canvas canvas(640, 512);
    auto white = engine::Texture::from_image(
        engine::Image::make(4, 4, engine::PixelFormat::RGBA8, {255, 255, 255, 255}));
    WorldPainter painter(w.state, nullptr);
    painter.begin(World::CAMERA, 0);
    WorldCanvas world(painter, w.state.map, {white.get()}, canvas.root());
    world.set_view(0, 7);
    engine::Image image = engine::Image::make(20, 16, engine::PixelFormat::RGBA8, {});
    const auto lit = [&](const std::vector<int>& floors, int cx, int cy) {
        LightMap light({20, 16}, 32);
        light.set_indoor_light(255);
        light.set_global_light(0, LightMap::WHITE);
        light.clear();
        world.add_lights(light, floors, nullptr);
        light.update(image);
        return int(light.cell(cy * 20 + cx).r);
    };
    // The torch's own cell (9, 7); two tiles east, under floor 6's ground one row up.
    const int cell_x = 11;
    const int cell_y = 7 - WorldPainter::floor_rows(1);
    EXPECT_GT(lit({7}, 9, 7), 0);
    EXPECT_GT(lit({7}, cell_x, cell_y), 0);      // floor 7 alone: the light reaches it
    EXPECT_EQ(lit({7, 6}, cell_x, cell_y), 0);   // floor 6's ground shades it
    EXPECT_GT(lit({7, 6}, 9, 7), 0);             // the torch's own cell stays lit
}

}  // namespace

namespace {

// The world view at night: a dark world light from the server turns the light map on, and a lit
// torch lying two tiles from the character brightens its own cell above the world light that a
// far cell keeps; in full daylight no light map is drawn at all.
TEST(WorldViewLight, ALitTorchOutshinesTheNightFarFromIt) {
    World w;
    ItemType torch = type_of(800, ItemType::LIGHT);  // the tallow torch of the item tables
    torch.light_intensity = 4;
    torch.light_color = 199;
    const Position torch_at = {102, 100, 7};
    w.put(torch_at, torch);
    const Position far_at = {92, 107, 7};  // ten tiles west and seven south of the torch
    engine::Canvas canvas(800, 600);
    WorldView view;
    view.set_rect({0, 0, 800, 600});
    view.setup(w.state, nullptr, canvas, canvas.root());

    w.state.world_light_intensity = 255;
    w.state.world_light_color = LightMap::WHITE;
    view.update(1000);
    EXPECT_FALSE(view.lights_on());

    w.state.world_light_intensity = 40;  // night
    w.state.world_light_color = LightMap::WHITE;
    w.state.revision++;
    view.update(1100);
    ASSERT_TRUE(view.lights_on());
    const LightMap& light = view.light_map();
    const auto cell = [&](const Position& p) {
        const Position c = view.painter()->cell_of(p);
        EXPECT_TRUE(c.x >= 0 && c.x < light.size().x && c.y >= 0 && c.y < light.size().y);
        return light.cell(c.y * light.size().x + c.x);
    };
    const engine::Color lit = cell(torch_at);
    const engine::Color dark = cell(far_at);
    EXPECT_EQ(dark.r, light.global_color().r);  // the far cell keeps the night's light
    EXPECT_LT(int(dark.r), 100);
    EXPECT_GT(int(lit.r) + int(lit.g) + int(lit.b), int(dark.r) + int(dark.g) + int(dark.b) + 150);
    EXPECT_GT(lit.r, dark.r);
    EXPECT_GT(lit.g, dark.g);
}

// The least light holds the night back to its percent; --ambient-light puts one percent on
// every floor instead of the table's.
TEST(WorldGeometry, FigureShadowsLieDownAndAreCutBelowTheFeet) {
    EXPECT_EQ(WorldPainter::laid_at(0), 0.0);
    EXPECT_EQ(WorldPainter::laid_at(600), 0.0);
    EXPECT_DOUBLE_EQ(WorldPainter::laid_at(775), 0.5);
    EXPECT_EQ(WorldPainter::laid_at(950), 1.0);
    EXPECT_EQ(WorldPainter::laid_at(5000), 1.0);
    // About 3.8 px below the feet are kept at render scale 1, 1.9 at scale 2.
    const engine::RectF figure = {0, 0, 32, 64};
    const engine::Vec2 stands = {16, 40};
    EXPECT_NEAR(WorldPainter::shade_rect(figure, stands, 1).h, 43.815, 0.01);
    EXPECT_NEAR(WorldPainter::shade_rect(figure, stands, 2).h, 41.907, 0.01);
    EXPECT_EQ(WorldPainter::shade_rect(figure, {16, 100}, 1).h, 64.0f);  // kept whole
    // What stands above the feet falls below them, slanting right.
    const auto laid = WorldPainter::shade_corners({0, 0, 32, 40}, {16, 40});
    EXPECT_NEAR(laid[0].x, 1.134242 * 40, 0.01);
    EXPECT_NEAR(laid[0].y, 40 + 0.972 * 40, 0.01);
    EXPECT_NEAR(laid[3].x, 0, 1e-4);  // the bottom row stays where it is
    EXPECT_NEAR(laid[3].y, 40, 1e-4);
}

TEST(WorldPainterCreatures, FeetComeNearestTheCameraFirst) {
    World w;
    for (const auto& [id, at] : {std::pair<uint32_t, Position>{7, World::CAMERA},
                                 {20, {103, 100, 7}},
                                 {21, {101, 101, 7}}}) {
        CreaturePtr c = w.state.get_or_add_creature(id);
        c->position = at;
        c->is_on_map = true;
        c->health_percent = 100;
        w.state.map.add_thing(at, Thing(c));
    }
    WorldPainter painter(w.state, nullptr);
    painter.begin(World::CAMERA, 0);
    const std::vector<engine::Vec2> feet = painter.feet();
    ASSERT_EQ(feet.size(), 3u);
    EXPECT_EQ(feet[0].x, 100.0f * 32 + 16);
    EXPECT_EQ(feet[1].x, 101.0f * 32 + 16);
    EXPECT_EQ(feet[1].y, 101.0f * 32 + 16);
    EXPECT_EQ(feet[2].x, 103.0f * 32 + 16);
}

TEST(WorldViewLight, TheLeastLightComesFromTheTableOrTheAmbientOption) {
    const struct {
        int ambient;
        int least;  // of 255
    } cases[] = {{-1, 76}, {50, 127}, {0, 0}};
    for (const auto& c : cases) {
        World w;
        engine::Canvas canvas(800, 600);
        WorldView view;
        view.set_rect({0, 0, 800, 600});
        view.least_light = {"", 30, 12, 24};
        view.ambient_light = c.ambient;
        view.setup(w.state, nullptr, canvas, canvas.root());
        w.state.world_light_intensity = 0;  // the darkest night
        w.state.world_light_color = LightMap::WHITE;
        view.update(1000);
        EXPECT_EQ(view.light_map().minimum_intensity, c.least) << c.ambient;
        EXPECT_TRUE(view.lights_on());
    }
}

// A forced weather shows at full strength outdoors and never under a roof.
TEST(WorldViewWeather, AForcedKindShowsOnlyOutdoors) {
    for (const bool roofed : {false, true}) {
        World w;
        if (roofed) w.put({World::CAMERA.x, World::CAMERA.y, 6}, w.roof);
        engine::Canvas canvas(800, 600);
        WorldView view;
        view.set_rect({0, 0, 800, 600});
        view.forced_weather = int(WeatherAreas::Kind::SNOW);
        view.setup(w.state, nullptr, canvas, canvas.root());
        view.update(1000);
        EXPECT_EQ(view.weather_kind(), roofed ? WeatherAreas::Kind::NONE : WeatherAreas::Kind::SNOW);
        EXPECT_EQ(view.weather_strength(), roofed ? 0.0 : 1.0);
    }
    // Forced to none, nothing shows even where the table would rain.
    World w;
    engine::Canvas canvas(800, 600);
    WorldView view;
    view.set_rect({0, 0, 800, 600});
    view.forced_weather = int(WeatherAreas::Kind::NONE);
    view.setup(w.state, nullptr, canvas, canvas.root());
    view.update(1000);
    EXPECT_EQ(view.weather_kind(), WeatherAreas::Kind::NONE);
}

// The squares round the attacked, followed and hovered creatures are the marks' (the battle
// list's) colours: one under the pointer is lightened, attacked or followed as well.
TEST(WorldViewSquares, TheSquaresAreTheMarksOfTheTargetsAndTheHoveredCreature) {
    World w;
    engine::Canvas canvas(800, 600);
    WorldView view;
    view.set_rect({0, 0, 800, 600});
    view.setup(w.state, nullptr, canvas, canvas.root());
    struct Case {
        const char* what;
        uint32_t attacking, following, hovered;
    };
    const Case cases[] = {
        {"none", 0, 0, 0},
        {"attacked", 21, 0, 0},
        {"attacked under the pointer", 21, 0, 21},
        {"followed under the pointer, another attacked", 22, 21, 21},
        {"hovered alone", 0, 0, 23},
    };
    int64_t now = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.state.targets.attacking = c.attacking;
        w.state.targets.following = c.following;
        view.hovered_creature = c.hovered;
        view.update(now += 16);
        EXPECT_EQ(view.painter()->marks, CreatureMarks::squares(w.state.targets, c.hovered));
    }
    // An attacked creature under the pointer is lightened, not the plain attack colour.
    EXPECT_EQ(view.painter()->marks.size(), 1u);
    w.state.targets.attacking = 21;
    view.hovered_creature = 21;
    view.update(now += 16);
    EXPECT_NE(view.painter()->marks.at(21), CreatureMarks::colour_of(21, w.state.targets, 0));
}

// A view of the world with the overlays of `content` on a canvas of its own, at the clock `now`.
struct Viewed {
    int64_t now;
    WorldOverlays overlays;
    engine::Canvas canvas{800, 600};
    WorldView view;
    Viewed(World& w, const WorldOverlays::Content& content, int64_t at)
        : now(at), overlays(w.state, content, [this] { return now; }) {
        view.set_rect({0, 0, 800, 600});
        view.overlays = &overlays;
        view.setup(w.state, nullptr, canvas, canvas.root());
    }
};

// The overlays reach into the painter: a creature wearing a lifting aura rises and turns while
// the aura lasts and stands on its tile again after it, and the painter's corpses wait for the
// falls of the overlays' own effects, whose modelled sinks it poses.
TEST(WorldViewOverlays, ALiftingAuraRaisesAndTurnsItsCreature) {
    World w;
    std::unique_ptr<EffectCatalog> effects = EffectCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    ASSERT_TRUE(effects);
    const int lift = effects->aura_art(int(CreatureAura::Kind::AIRBORNE)).lift;
    ASSERT_GT(lift, 0);
    CreaturePtr rat = w.state.get_or_add_creature(40);
    rat->kind = Creature::Kind::MONSTER;
    rat->direction = Creature::Direction::SOUTH;
    rat->is_on_map = true;
    rat->position = {101, 100, 7};
    w.state.map.add_thing(rat->position, Thing(rat));
    WorldOverlays::Content content;
    content.effects = effects.get();
    Viewed v(w, content, 0);
    int64_t& now = v.now;
    WorldOverlays& overlays = v.overlays;
    WorldView& view = v.view;
    EXPECT_EQ(view.painter()->falling, &overlays.effects().falling);
    EXPECT_EQ(view.painter()->sinking, &overlays.effects().sinks);

    view.update(now);
    overlays.effects().add_aura(rat, CreatureAura::Kind::AIRBORNE, 1000, now);
    const auto lifted_at = [&](int64_t at) {
        now = at;
        view.update(now);
        const CreatureMotion* motion = view.painter()->motion_of(*rat);
        EXPECT_NE(motion, nullptr);
        return motion ? *motion : CreatureMotion{};
    };
    EXPECT_EQ(lifted_at(0).lift, (CreatureMotion::Px{0, 0}));
    const CreatureMotion high = lifted_at(500);
    EXPECT_EQ(high.lift, (CreatureMotion::Px{0, -WorldPainter::rise_of(lift)}));
    EXPECT_TRUE(high.carried);
    EXPECT_NEAR(high.yaw, 180.0, 1e-6);  // facing south (0) and half way round
    EXPECT_EQ(lifted_at(1500).lift, (CreatureMotion::Px{0, 0}));  // the aura is over
    EXPECT_FALSE(lifted_at(1600).carried);
}

// The looks' depth bodies near a playing look: a creature shown as a 3D figure hides the looks
// behind its own posed body, placed as its figure stands, risen by the crates it stands on; one
// drawn from a sheet hides nothing. A look that follows the creature stands as high.
class BodyLooks : public FakeLooks {
public:
    std::vector<Body> bodies;
    bool near_a_look(const Position&) const override { return true; }
    void set_bodies(const std::vector<Body>& b) override { bodies = b; }
};

TEST(WorldViewOverlays, ALooksDepthBodiesAreThePosedFiguresWhereThereAreAny) {
    World w;
    const engine::Paths paths(GAME_SOURCE_DIR, ::testing::TempDir());
    std::unique_ptr<EffectCatalog> effects = EffectCatalog::load_from(paths);
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    ASSERT_TRUE(effects && outfits);
    OutfitFigures models{paths};
    FigureStage stage([&models](const OutfitModel& m) { return models.figure(m); }, nullptr);
    const OutfitModel* rat_model = outfits->model_of(21);
    ASSERT_TRUE(rat_model);
    stage.accept_measured(21, *rat_model);
    const auto add = [&](uint32_t id, const Position& at, int look) {
        CreaturePtr c = w.state.get_or_add_creature(id);
        c->kind = Creature::Kind::MONSTER;
        c->outfit.look_type = look;
        c->is_on_map = true;
        c->position = at;
        w.state.map.add_thing(at, Thing(c));
        return c;
    };
    ItemType crates = type_of(141, 0);
    crates.elevation = 8;
    w.put({101, 100, 7}, crates);
    w.put({101, 100, 7}, crates);  // 16 px of crates: the figure stands round(16 x 0.726543) = 12 px higher
    const CreaturePtr rat = add(40, {101, 100, 7}, 21);  // a rat, shown as its figure
    add(41, {99, 100, 7}, 27);                           // a wolf, drawn from its sheet
    BodyLooks looks;
    looks.played.push_back({});  // a look plays
    WorldOverlays::Content content;
    content.effects = effects.get();
    content.looks = &looks;
    content.outfits = outfits.get();
    content.figures = &stage;
    Viewed v(w, content, 1000);
    CreatureMotion still;
    still.position = {101, 100, 7};
    ASSERT_TRUE(stage.figure_of(40, 21, *rat_model, still, v.now).shown);
    v.view.update(v.now);
    ASSERT_EQ(looks.bodies.size(), 1u);
    const LookStage::Body& b = looks.bodies.front();
    EXPECT_EQ(b.creature_id, 40u);
    const std::optional<FigureStage::Body> posed = stage.body_of(40);
    ASSERT_TRUE(posed);
    EXPECT_EQ(b.root, posed->root);
    EXPECT_EQ(b.placement, posed->placement);
    EXPECT_EQ(b.offset, (engine::Vec2{0, -12}));
    EXPECT_FALSE(stage.body_of(41));
    // A look started on the rat that follows it (a stun on its tile) is placed as high.
    w.state.aura_shown.emit(rat, CreatureAura::Kind::STUNNED, 3000);
    ASSERT_FALSE(looks.played.empty());
    ASSERT_TRUE(looks.played.back().follow);
    const std::optional<LookPlace> place = looks.played.back().follow();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->tile, (Position{101, 100, 7}));
    EXPECT_EQ(place->offset, (engine::Vec2{0, -12}));
}

// A busy street: an NPC stands still while 300 passers-by of different names come into sight
// and go again. Its plate is never redrawn, so its name picture must outlive the name cache's
// turnover (the canvas reads every drawn texture whenever it rebuilds the plates).
TEST(WorldViewOverlays, AStillPlateKeepsItsNameWhileManyNamesComeAndGo) {
    World w;
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    const std::unique_ptr<Theme> theme = FrameTheme::load_from(paths);
    ASSERT_TRUE(theme);
    const BitmapFont font = BitmapFont::load_from(paths.data("data/ui/font.json"));
    ASSERT_EQ(font.problem, "");
    const auto stand = [&](uint32_t id, Creature::Kind kind, const std::string& name,
                           const Position& at) {
        CreaturePtr c = w.state.get_or_add_creature(id);
        c->kind = kind;
        c->name = name;
        c->health_percent = 100;
        c->is_on_map = true;
        c->position = at;
        w.state.map.add_thing(at, Thing(c));
    };
    stand(40, Creature::Kind::NPC, "Warden Hollis", {99, 99, 7});
    WorldOverlays::Content content;
    content.theme = theme.get();
    content.font = &font;
    content.paths = &paths;
    Viewed o(w, content, 0);
    const WorldOverlays& overlays = o.overlays;
    const auto frame = [&] {
        o.now += 16;
        o.view.update(o.now);
        o.canvas.prepare_all();
    };
    frame();
    ASSERT_EQ(overlays.plates().size(), 1u);
    const CreatureInformation::Plate warden = overlays.plates()[0];
    const size_t passers = CreatureName::KEPT_PICTURES + 44;
    for (uint32_t i = 0; i < passers; i++) {
        stand(1000 + i, Creature::Kind::MONSTER, "Passer " + std::to_string(i), {102, 101, 7});
        frame();
        ASSERT_EQ(overlays.plates().size(), 2u);
        w.state.forget_creature(1000 + i);
        frame();
    }
    ASSERT_EQ(overlays.plates().size(), 1u);
    EXPECT_TRUE(overlays.plates()[0].same_as(warden));  // never redrawn meanwhile
    // The warden's plate is drawn again: the rebuild reads its name picture.
    o.canvas.root().touch();
    frame();
}

// Two rare items lie apart on the ground: their rings widen every frame, and what a frame draws
// again lies around each ring, never over the grass between them.
TEST(WorldViewOverlays, TheRingsOfRareItemsApartAreDrawnAgainEachAroundItself) {
    World w;
    const ItemType cap = type_of(150, ItemType::RARITY);
    for (const Position& p : {Position{96, 98, 7}, Position{104, 102, 7}}) {
        auto item = std::make_shared<Item>(cap, 0);
        item->rarity = Item::Rarity::RARE;
        w.state.map.add_thing(p, Thing(item));
    }
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    const std::unique_ptr<Theme> theme = FrameTheme::load_from(paths);
    ASSERT_TRUE(theme);
    const BitmapFont font = BitmapFont::load_from(paths.data("data/ui/font.json"));
    ASSERT_EQ(font.problem, "");
    WorldOverlays::Content content;
    content.theme = theme.get();
    content.font = &font;
    content.paths = &paths;
    Viewed o(w, content, 0);
    engine::CanvasTree& screen = o.canvas.tree();
    for (int f = 0; f < 6; ++f) {
        o.now += 16;
        o.view.update(o.now);
        o.canvas.prepare_all();
        if (f < 4) {  // the first frames lay everything, and the way the picture is shown
            screen.take_damage();
            continue;
        }
        SCOPED_TRACE(f);
        ASSERT_FALSE(screen.damaged_whole());
        // The two marks lie eight tiles apart across (at least 256 px): each place drawn again
        // is a ring's own, a tile or two wide.
        ASSERT_GE(screen.damage().size(), 2u);
        for (const engine::Rect& r : screen.damage()) {
            EXPECT_LT(r.w, 128) << r.x << "," << r.y;
            EXPECT_LT(r.h, 128) << r.x << "," << r.y;
        }
        screen.take_damage();
    }
}

// A hostile neighbour with a 60 kB name says one unbroken word of 60 kB: its plate is no wider
// than the widest name, the frame goes on, and the speech painter lays out no more of the
// bubble than the rows asked for (the view asks for what its map can show).
TEST(WorldViewOverlays, AHugeNameAndSpeechStayBound) {
    World w;
    const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    const std::unique_ptr<Theme> theme = FrameTheme::load_from(paths);
    ASSERT_TRUE(theme);
    const BitmapFont font = BitmapFont::load_from(paths.data("data/ui/font.json"));
    ASSERT_EQ(font.problem, "");
    CreaturePtr c = w.state.get_or_add_creature(40);
    c->kind = Creature::Kind::PLAYER;
    c->name = std::string(60000, 'N');
    c->health_percent = 100;
    c->is_on_map = true;
    c->position = {101, 100, 7};
    w.state.map.add_thing(c->position, Thing(c));
    WorldOverlays::Content content;
    content.theme = theme.get();
    content.font = &font;
    content.paths = &paths;
    Viewed o(w, content, 0);
    GameMessage said(GameMessage::Kind::SAY, c->name, std::string(60000, 'w'));
    said.position = c->position;
    w.state.add_message(said);
    for (int i = 0; i < 3; ++i) {
        o.now += 16;
        o.view.update(o.now);
        o.canvas.prepare_all();
    }
    ASSERT_EQ(o.overlays.plates().size(), 1u);
    EXPECT_LE(o.overlays.plates()[0].name_rect.w, float(CreatureName::MAX_WIDTH + 2));
    ASSERT_EQ(o.overlays.speech().speeches.size(), 1u);
    const SpeechPainter painter(*theme);
    const std::vector<std::string> rows = painter.rows_of(o.overlays.speech().speeches[0], 30);
    ASSERT_EQ(rows.size(), 30u);
    for (const std::string& row : rows) {  // all of them the start of the title's name
        EXPECT_FALSE(row.empty());
        EXPECT_EQ(row, std::string(row.size(), 'N'));
    }
}

}  // namespace
