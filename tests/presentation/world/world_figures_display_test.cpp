// Live figures in the world painter, off screen on the software GL: a creature whose look has a
// 3D model is drawn from its sheet until the model is measured, then as the region of the
// figures picture with its feet on its tile's middle, its shadow's cast and its pointer box; a
// creature whose look has no model keeps its sheet; a creature that leaves gives its slot back.
// Whoever stands still on a seat and can sit is seated facing the seat's way; a ridden pony is a
// figure while its rider keeps its sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "../../engine/display_fixture.h"
#include "content/outfit_catalog.h"
#include "content/world_spots.h"
#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/render3d.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/world/blood_splashes.h"
#include "presentation/world/effect_painter.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/world_canvas.h"
#include "presentation/world/world_effects.h"
#include "presentation/world/world_painter.h"
#include "presentation/world/world_view.h"

namespace {

constexpr Position CAMERA = {100, 100, 7};
constexpr int RAT = 21;     // a look type of data/outfits.json with a 3D model
constexpr int TROLL = 15;   // a big one, in an eight-tile slot
constexpr int CAVE_SPIDER = 38;
constexpr int WOLF = 27;    // one with only a sheet
constexpr int PONY = 371;   // the mount, with a 3D model
constexpr int CITIZEN = 136;  // one whose rig sits
constexpr int ADVENTURER = 302;
constexpr int BENCH = 551;  // seats of data/outfits.json: the bench faces south, the chair east
constexpr int CHAIR = 558;

std::unique_ptr<engine::VideoDisplay> open_offscreen() {
    return test_display::open_offscreen(64, 64);
}

struct Scene {
    engine::Paths paths{GAME_SOURCE_DIR, ::testing::TempDir()};
    std::unique_ptr<engine::VideoDisplay> display = open_offscreen();
    ItemType grass;
    GameState state;
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures models{paths};
    Atlas atlas;
    WorldPainter painter{state, nullptr};
    std::unique_ptr<FigureStage> stage;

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
        if (display) {
            stage = std::make_unique<FigureStage>(
                [this](const OutfitModel& m) { return models.figure(m); }, &display->canvas(), 1, 1);
            painter.figures = stage.get();
        }
    }
    void put(const Position& at, ItemType& type) {
        state.map.add_thing(at, Thing(std::make_shared<Item>(type, 0)));
    }
    void measure(engine::Renderer3D* renderer) {
        for (int f = 0; f < 2 * FigureStage::MEASURE_FRAMES + 2 && stage->measuring(); ++f) stage->frame(renderer);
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
    std::optional<TileDraw> paint(const Position& at, int64_t now) {
        painter.begin(CAMERA, now);
        return painter.paint_tile(at);
    }
};

}  // namespace

TEST(WorldFiguresOffscreen, AModelledCreatureIsDrawnFromTheFiguresPictureOnceMeasured) {
    Scene s;
    ASSERT_TRUE(s.display && s.outfits && s.outfits->problem.empty());
    engine::Renderer3D* renderer = s.display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    const Position rat_at = {101, 100, 7};
    const Position wolf_at = {99, 100, 7};
    s.add(40, rat_at, RAT);
    s.add(41, wolf_at, WOLF);

    // Not measured yet: the rat is queued and drawn from its sheet.
    std::optional<TileDraw> rat = s.paint(rat_at, 5000);
    ASSERT_TRUE(rat && !rat->sheets.empty());
    EXPECT_NE(rat->sheets.front().texture, s.stage->texture());
    EXPECT_TRUE(rat->casts.empty());
    EXPECT_TRUE(s.stage->measuring());
    for (int f = 0; f < 2 * FigureStage::MEASURE_FRAMES + 2 && s.stage->measuring(); ++f) s.stage->frame(renderer);
    ASSERT_TRUE(s.stage->shows(RAT));

    // Measured: one region of the figures picture, its feet on the tile's middle.
    rat = s.paint(rat_at, 5016);
    ASSERT_TRUE(rat);
    ASSERT_EQ(rat->sheets.size(), 1u);
    ASSERT_EQ(rat->casts.size(), 1u);
    const TileDraw::Sheet& drawn = rat->sheets.front();
    const TileDraw::Cast& cast = rat->casts.front();
    EXPECT_EQ(drawn.texture, s.stage->texture());
    EXPECT_EQ(cast.target, drawn.target);
    EXPECT_EQ(cast.region, drawn.region);
    EXPECT_NEAR(cast.stands.x, float(rat_at.x * 32 + 16), 1.0);
    EXPECT_NEAR(cast.stands.y, float(rat_at.y * 32 + 16), 1.0);
    EXPECT_EQ(drawn.target.w, 128.0f);  // a small slot: four tiles a side
    EXPECT_EQ(s.stage->shown_look(40), RAT);
    EXPECT_GT(rat->phase_ms, 0);  // its stand clip keeps it live
    EXPECT_TRUE(s.stage->body_of(40));
    renderer->render(*s.stage->view());
    const engine::Image part = renderer->read_back(*s.stage->view(), s.stage->region_of(s.stage->slot_index(40)));
    int opaque = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) opaque += part.pixel(x, y).a > 0;
    EXPECT_GT(opaque, 40);

    // The pointer finds the rat in its tile's column up to its figure's top.
    EXPECT_EQ(s.painter.creature_under({float(rat_at.x * 32 + 16), float(rat_at.y * 32 + 20)}),
              s.state.get_creature(40).get());

    // The wolf has no model: it keeps its sheet and casts nothing.
    const std::optional<TileDraw> wolf = s.paint(wolf_at, 5032);
    ASSERT_TRUE(wolf && !wolf->sheets.empty());
    EXPECT_NE(wolf->sheets.front().texture, s.stage->texture());
    EXPECT_TRUE(wolf->casts.empty());
    EXPECT_EQ(s.stage->slot_index(41), -1);

    // A creature that leaves the game gives its slot back at the next frame.
    s.state.forget_creature(40);
    s.painter.begin(CAMERA, 5048);
    EXPECT_EQ(s.stage->slot_index(40), -1);
}

TEST(WorldFiguresOffscreen, WhoStandsStillOnASeatSitsFacingTheSeatsWay) {
    Scene s;
    ASSERT_TRUE(s.display && s.outfits && s.outfits->problem.empty());
    ItemType bench, chair;
    bench.id = BENCH;
    chair.id = CHAIR;
    bench.flags = chair.flags = ItemType::ON_BOTTOM;
    struct Case {
        const char* what;
        uint32_t id;
        int look;
        Position at;
        ItemType* seat;
        bool seated;
        Creature::Direction faces;
    };
    const Case cases[] = {
        {"a citizen on the chair turns east", 50, CITIZEN, {101, 99, 7}, &chair, true, Creature::Direction::EAST},
        {"a citizen on the bench turns south", 51, CITIZEN, {102, 99, 7}, &bench, true, Creature::Direction::SOUTH},
        {"the character sits too", 7, ADVENTURER, CAMERA, &chair, true, Creature::Direction::EAST},
        {"a citizen beside the seats stands", 52, CITIZEN, {103, 99, 7}, nullptr, false, Creature::Direction::NORTH},
        {"a rat's rig cannot sit", 53, RAT, {101, 101, 7}, &chair, false, Creature::Direction::NORTH},
        {"a wolf has no figure to sit", 54, WOLF, {102, 101, 7}, &chair, false, Creature::Direction::NORTH},
        {"a citizen stepping onto a chair walks", 55, CITIZEN, {103, 101, 7}, &chair, false,
         Creature::Direction::WEST},
        {"a rider on a chair rides", 56, CITIZEN, {99, 99, 7}, &chair, false, Creature::Direction::NORTH},
        {"its pony carries it", 57, PONY, {99, 99, 7}, nullptr, false, Creature::Direction::NORTH},
    };
    for (const Case& c : cases) {
        if (c.seat) s.put(c.at, *c.seat);
        s.add(c.id, c.at, c.look)->direction = Creature::Direction::NORTH;
    }
    CreaturePtr stepping = s.state.get_creature(55);
    stepping->step_from = {104, 101, 7};
    stepping->step_to = stepping->position;
    stepping->step_started_msec = 5000;
    s.state.riders[57] = 56;

    s.painter.begin(CAMERA, 5100);
    for (const Case& c : cases) {
        const CreatureMotion* m = s.painter.motion_of(*s.state.get_creature(c.id));
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(m->seated, c.seated) << c.what;
        EXPECT_EQ(m->direction, c.faces) << c.what;
    }
    EXPECT_EQ(s.painter.motion_of(*s.state.get_creature(56)), s.painter.motion_of(*s.state.get_creature(57)));
    EXPECT_FALSE(s.painter.motion_of(*s.state.get_creature(55))->seated);
    EXPECT_TRUE(s.painter.motion_of(*s.state.get_creature(55))->walking);

    // Drawn, the seated citizen plays its sitting clip on the chair's floor; the ridden pony is a
    // figure, its rider keeps its sheet.
    engine::Renderer3D* renderer = s.display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    s.paint({101, 99, 7}, 5200);
    s.paint({99, 99, 7}, 5200);
    s.measure(renderer);
    ASSERT_TRUE(s.stage->shows(CITIZEN));
    ASSERT_TRUE(s.stage->shows(PONY));
    const std::optional<TileDraw> sitting = s.paint({101, 99, 7}, 5300);
    ASSERT_TRUE(sitting && sitting->casts.size() == 1u);
    const FigureStage::Slot& slot = s.stage->slot(s.stage->slot_index(50));
    EXPECT_EQ(slot.posed.at(slot.look_type)->key(), "sit");
    EXPECT_NEAR(s.stage->turn_of(50), 90, 1e-9);  // turned to face east
    EXPECT_EQ(s.painter.motion_of(*s.state.get_creature(50))->draw_elevation(s.state.map), 0);
    const std::optional<TileDraw> ridden = s.paint({99, 99, 7}, 5300);
    ASSERT_TRUE(ridden);
    EXPECT_EQ(ridden->casts.size(), 1u);  // the pony's figure
    EXPECT_EQ(s.stage->slot_index(56), -1);
    ASSERT_GE(ridden->sheets.size(), 2u);
    EXPECT_EQ(ridden->sheets.front().texture, s.stage->texture());
    EXPECT_NE(ridden->sheets.back().texture, s.stage->texture());
}

TEST(WorldFigureShadows, TheContactEllipseLiesAboutTheFeet) {
    const std::vector<engine::Vec2> ellipse = WorldCanvas::contact_ellipse();
    ASSERT_EQ(ellipse.size(), size_t(WorldCanvas::CONTACT_CORNERS));
    EXPECT_NEAR(ellipse[0].x, 9.6, 1e-3);
    EXPECT_NEAR(ellipse[8].y, 3.955, 1e-3);
    EXPECT_NEAR(ellipse[16].x, -9.6, 1e-3);
}

// A modelled creature that dies falls as its figure: its sink is modelled and lasts for its
// model's death clip, keeps its slot after the creature is forgotten, is drawn by the effects
// from the figures picture fading as it sinks, and its shade goes from standing to lying. A
// look without a model keeps its sheet's fall. A player's corpse of a modelled look lies as a
// figure posed at the clip's end until its tile no longer holds it.
TEST(WorldFiguresOffscreen, ADeadModelledCreatureFallsAndLiesAsItsFigure) {
    Scene s;
    ASSERT_TRUE(s.display && s.outfits && s.outfits->problem.empty());
    engine::Renderer3D* renderer = s.display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    const Position rat_at = {101, 100, 7};
    const Position corpse_at = {99, 101, 7};
    CreaturePtr rat = s.add(40, rat_at, RAT);
    s.add(41, {99, 100, 7}, WOLF);
    ItemType body;
    body.id = 3000;
    s.paint(rat_at, 5000);
    ASSERT_TRUE(s.outfits->model_of(ADVENTURER));
    s.stage->measure(ADVENTURER, *s.outfits->model_of(ADVENTURER));
    s.measure(renderer);
    ASSERT_TRUE(s.stage->shows(RAT));
    ASSERT_TRUE(s.stage->shows(ADVENTURER));
    EXPECT_TRUE(WorldView::falls_as_model(s.outfits.get(), s.stage.get(), RAT));
    EXPECT_EQ(WorldView::fall_msec_of(s.outfits.get(), s.stage.get(), RAT),
              600);  // the rig's "death"
    EXPECT_FALSE(WorldView::falls_as_model(s.outfits.get(), s.stage.get(), WOLF));
    EXPECT_EQ(WorldView::fall_msec_of(s.outfits.get(), s.stage.get(), WOLF),
              s.outfits->sheet_of(WOLF)->dead_sheet().death_msec());
    EXPECT_FALSE(WorldView::falls_as_model(s.outfits.get(), nullptr, RAT));  // no stage: no figure

    // The rat dies and is forgotten; its sink keeps its slot and draws its falling figure.
    WorldEffects effects;
    effects.add_sink(rat, rat_at, 6000, 600, false, true);
    rat->is_on_map = false;
    s.state.map.remove_creature(rat);
    s.state.creatures.erase(40);
    s.painter.sinking = &effects.sinks;
    s.painter.begin(CAMERA, 6300);
    const WorldEffects::Sink& sink = effects.sinks.front();
    const std::optional<TileDraw::Cast> falling = s.painter.fallen_figure(sink);
    ASSERT_TRUE(falling);
    EXPECT_GE(s.stage->slot_index(40), 0);
    EXPECT_EQ(falling->texture, s.stage->texture());
    EXPECT_NEAR(falling->stands.x, float(rat_at.x * 32 + 16), 1.0);
    EXPECT_NEAR(falling->stands.y, float(rat_at.y * 32 + 16), 1.0);
    std::vector<EffectPainter::SinkQuad> quads = EffectPainter::sink_quads(sink, s.painter, 6300);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads.front().texture, s.stage->texture());
    EXPECT_EQ(quads.front().rect, falling->target);
    EXPECT_EQ(quads.front().colour.a, 255);
    // The body is drawn in its tile's own record (the tile's place in the depth order, under
    // whoever stands on the tiles drawn after it), repainted as it falls.
    const std::optional<TileDraw> drawn = s.painter.paint_tile(rat_at);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(std::any_of(drawn->sheets.begin(), drawn->sheets.end(), [&](const TileDraw::Sheet& sheet) {
        return sheet.texture == s.stage->texture() && sheet.target == falling->target;
    })) << "the falling body is not in its tile's record";
    EXPECT_EQ(drawn->phase_ms, WorldPainter::LIVE_CLIP_MS);
    std::vector<WorldPainter::FallenShade> shades = s.painter.fallen_shades();
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_EQ(shades.front().tile, rat_at);
    EXPECT_EQ(shades.front().laid, 0.0);  // 300 ms in: still standing
    EXPECT_EQ(shades.front().left, 1.0);
    renderer->render(*s.stage->view());
    const engine::Rect region = s.stage->region_of(s.stage->slot_index(40));
    const engine::Image mid_fall = renderer->read_back(*s.stage->view(), region);

    // Lying, half sunk: the body's shade lies and fades with it; the pose is the clip's end.
    s.painter.begin(CAMERA, 6000 + 600 + 1250);
    quads = EffectPainter::sink_quads(sink, s.painter, 6000 + 600 + 1250);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads.front().colour.a, 128, 1);
    shades = s.painter.fallen_shades();
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_EQ(shades.front().laid, 1.0);
    EXPECT_NEAR(shades.front().left, 0.5, 1e-9);
    renderer->render(*s.stage->view());
    const engine::Image lying = renderer->read_back(*s.stage->view(), region);
    ASSERT_EQ(lying.width(), mid_fall.width());
    int changed = 0;
    for (int y = 0; y < lying.height(); ++y)
        for (int x = 0; x < lying.width(); ++x)
            changed += (lying.pixel(x, y).a > 0) != (mid_fall.pixel(x, y).a > 0);
    EXPECT_GT(changed, 20) << "the fall's pose does not move";

    // The sink ends: the slot is given back.
    effects.sinks.clear();
    s.painter.begin(CAMERA, 9000);
    EXPECT_EQ(s.stage->slot_index(40), -1);
    EXPECT_TRUE(s.painter.fallen_shades().empty());

    // A player's corpse lies as its figure, its shade lying from the start.
    ItemPtr corpse = std::make_shared<Item>(body, 0);
    corpse->fallen = Outfit{};
    corpse->fallen->look_type = ADVENTURER;
    corpse->fallen_direction = Creature::Direction::EAST;
    s.state.map.add_thing(corpse_at, Thing(corpse));
    const std::optional<TileDraw> laid = s.paint(corpse_at, 9100);
    ASSERT_TRUE(laid);
    ASSERT_EQ(laid->sheets.size(), 1u);
    EXPECT_EQ(laid->sheets.front().texture, s.stage->texture());
    EXPECT_TRUE(laid->casts.empty());  // no standing shadow: its shade is a fallen one
    shades = s.painter.fallen_shades();
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_EQ(shades.front().tile, corpse_at);
    EXPECT_EQ(shades.front().laid, 1.0);
    EXPECT_EQ(shades.front().cast.target, laid->sheets.front().target);
    // Painted again it is the same record (its pose holds the clip's end).
    EXPECT_EQ(s.paint(corpse_at, 9900)->sheets, laid->sheets);
    EXPECT_GE(s.stage->slot_index(WorldPainter::FIRST_LAID_ID), 0);

    // Taken from its tile, the corpse is forgotten and its slot given back.
    const Tile* tile = s.state.map.find_tile(corpse_at);
    ASSERT_TRUE(tile);
    int index = -1;
    for (size_t i = 0; i < tile->things.size(); ++i) {
        if (tile->things[i].item == corpse) index = int(i);
    }
    ASSERT_GE(index, 0);
    s.state.map.remove_at(corpse_at, index);
    s.painter.begin(CAMERA, 10000);
    EXPECT_TRUE(s.painter.fallen_shades().empty());
    EXPECT_EQ(s.stage->slot_index(WorldPainter::FIRST_LAID_ID), -1);
}

// Every look of the content that stands as a 3D figure also dies as one: its death falls as its
// model (a sink that is modelled, for the rig's death time, not the dying sheet's), the fall's
// first pose and its last differ, and both come from the figures picture.
TEST(WorldFiguresOffscreen, EveryModelledLookFallsAsItsFigure) {
    Scene s;
    ASSERT_TRUE(s.display && s.outfits && s.outfits->problem.empty());
    engine::Renderer3D* renderer = s.display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    std::vector<int> modelled;
    for (int look : s.outfits->look_types()) {
        if (const OutfitModel* model = s.outfits->model_of(look)) {
            s.stage->measure(look, *model);
            s.measure(renderer);
            modelled.push_back(look);
        }
    }
    // The hamlet's people, its beasts and the characters' looks all have models.
    for (int look : {RAT, TROLL, CAVE_SPIDER, PONY, CITIZEN, ADVENTURER})
        EXPECT_NE(std::find(modelled.begin(), modelled.end(), look), modelled.end()) << look;
    uint32_t id = 500;
    for (int look : modelled) {
        SCOPED_TRACE("look type " + std::to_string(look));
        const OutfitModel& model = *s.outfits->model_of(look);
        ASSERT_TRUE(s.stage->shows(look));
        EXPECT_TRUE(WorldView::falls_as_model(s.outfits.get(), s.stage.get(), look));
        ASSERT_GT(model.death_msec(), 0);
        EXPECT_EQ(WorldView::fall_msec_of(s.outfits.get(), s.stage.get(), look),
                  model.death_msec());
        const FigureStage::Figure first =
            s.stage->fallen_figure_of(id, look, model, Creature::Direction::SOUTH, 0);
        ASSERT_TRUE(first.shown);
        renderer->render(*s.stage->view());
        const engine::Image standing = renderer->read_back(*s.stage->view(), first.region);
        const FigureStage::Figure last = s.stage->fallen_figure_of(
            id, look, model, Creature::Direction::SOUTH, model.death_msec());
        ASSERT_TRUE(last.shown);
        ASSERT_EQ(last.region, first.region);
        renderer->render(*s.stage->view());
        const engine::Image lying = renderer->read_back(*s.stage->view(), last.region);
        int body = 0, changed = 0;
        for (int y = 0; y < lying.height(); ++y) {
            for (int x = 0; x < lying.width(); ++x) {
                body += lying.pixel(x, y).a > 0;
                changed += (lying.pixel(x, y).a > 0) != (standing.pixel(x, y).a > 0);
            }
        }
        EXPECT_GT(body, 20) << "nothing lies";
        EXPECT_GT(changed, 20) << "the fall's pose does not move";
        s.stage->keep_only({}, {});
        ++id;
    }
}

// A rider is drawn from its sheet while its pony carries it, but when it dies on the pony it
// falls as its own figure all the same: the dead rider does not vanish from its tile.
TEST(WorldFiguresOffscreen, ARiderThatDiesFallsAsItsFigure) {
    Scene s;
    ASSERT_TRUE(s.display && s.outfits && s.outfits->problem.empty());
    engine::Renderer3D* renderer = s.display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    const Position at = {99, 99, 7};
    CreaturePtr rider = s.add(60, at, CITIZEN);
    s.add(61, at, PONY);
    s.state.riders[61] = 60;
    s.paint(at, 5000);
    s.stage->measure(CITIZEN, *s.outfits->model_of(CITIZEN));
    s.measure(renderer);
    ASSERT_TRUE(s.stage->shows(CITIZEN) && s.stage->shows(PONY));
    EXPECT_EQ(s.stage->slot_index(60), -1);  // riding: drawn from its sheet

    ASSERT_TRUE(WorldView::falls_as_model(s.outfits.get(), s.stage.get(), CITIZEN));
    WorldEffects effects;
    effects.add_sink(rider, at, 6000,
                     WorldView::fall_msec_of(s.outfits.get(), s.stage.get(), CITIZEN), false, true);
    s.state.map.remove_creature(rider);
    rider->is_on_map = false;
    s.painter.sinking = &effects.sinks;
    s.painter.begin(CAMERA, 6300);
    const WorldEffects::Sink& sink = effects.sinks.front();
    const std::optional<TileDraw::Cast> falling = s.painter.fallen_figure(sink);
    ASSERT_TRUE(falling) << "the dead rider vanished";
    EXPECT_EQ(falling->texture, s.stage->texture());
    EXPECT_GE(s.stage->slot_index(60), 0);
    EXPECT_EQ(EffectPainter::sink_quads(sink, s.painter, 6300).size(), 1u);
}

// Inside a protection zone a figure bears its pieces sheathed, even while it fights; out of it
// the fighting character bears them in battle.
TEST(WorldFigures, AFigureInAProtectionZoneBearsItsPiecesSheathed) {
    Scene s;
    ASSERT_TRUE(s.outfits && s.outfits->problem.empty());
    const engine::Paths own_data{::testing::TempDir(), ::testing::TempDir()};
    ASSERT_EQ(engine::Files::write_atomic(own_data.data("zones.json"),
                                          R"({"format": 1, "runs": [[7, 100, 101, 102]]})"),
              "");
    const std::unique_ptr<ProtectionZones> zones = ProtectionZones::load_from(own_data, "zones.json");
    ASSERT_TRUE(zones);
    s.painter.zones = zones.get();
    CreaturePtr own = s.add(s.state.player.id, CAMERA, ADVENTURER);
    s.state.player.set_conditions(LocalPlayer::IN_FIGHT);
    s.painter.begin(CAMERA, 5000);
    EXPECT_EQ(s.painter.bearing_of(*own), FigureStage::Bearing::BATTLE);
    const Position zone = {101, 100, 7};
    s.state.map.remove_creature(own);
    own->position = zone;
    s.state.map.add_thing(zone, Thing(own));
    s.state.player.server_position = zone;
    s.painter.begin(CAMERA, 5100);
    EXPECT_EQ(s.painter.bearing_of(*own), FigureStage::Bearing::SHEATHED);
    s.painter.zones = nullptr;  // no table: no tile is protected
    EXPECT_EQ(s.painter.bearing_of(*own), FigureStage::Bearing::BATTLE);
}

// A creature shown as a 3D figure bleeds from its model's wound bone where the figure holds it:
// the rig names a bone of its own skeleton for the table's wound part (the rat's flank is its
// spine, the pony's neck its neck, a person's or troll's chest its chest); drawn from its sheet
// it bleeds from the table's 2D points.
TEST(WorldFiguresOffscreen, AFigureBleedsFromItsWoundBone) {
    Scene s;
    ASSERT_TRUE(s.display && s.outfits && s.outfits->problem.empty());
    engine::Renderer3D* renderer = s.display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    const BloodSplashTable table = BloodSplashTable::load_from(s.paths);
    ASSERT_TRUE(table.problem.empty()) << table.problem;
    BloodSplashes splashes(table);
    const struct {
        int look;
        const char* bone;
    } cases[] = {{RAT, "spine"},   {PONY, "neck"},     {CAVE_SPIDER, "abdomen"},
                 {TROLL, "chest"}, {CITIZEN, "chest"}, {ADVENTURER, "chest"}};
    uint32_t id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        const Position at_tile = {101, 100, 7};
        CreaturePtr creature = s.add(++id, at_tile, c.look);
        s.paint(at_tile, 5000);
        const engine::Vec2 sheet = splashes.wound_on(*creature, Creature::Direction::SOUTH,
                                                     s.outfits.get(), 0, s.stage.get());
        EXPECT_EQ(sheet, splashes.wound_on(*creature, Creature::Direction::SOUTH, s.outfits.get(),
                                           0));  // not shown yet
        s.measure(renderer);
        const std::optional<TileDraw> drawn = s.paint(at_tile, 5016);
        ASSERT_TRUE(drawn && drawn->casts.size() == 1u);
        const OutfitModel* model = s.outfits->model_of(c.look);
        ASSERT_TRUE(model);
        const std::string bone = splashes.wound_bone_of(*model, s.outfits->name_of(c.look));
        EXPECT_EQ(bone, c.bone);
        const std::optional<FigureStage::Point> at = s.stage->bone_at(id, bone);
        ASSERT_TRUE(at);
        const engine::Vec2 wound = splashes.wound_on(*creature, Creature::Direction::SOUTH,
                                                     s.outfits.get(), 0, s.stage.get());
        EXPECT_NEAR(wound.x, at->x, 1e-3);
        EXPECT_NEAR(wound.y, at->y, 1e-3);
        EXPECT_NE(wound, sheet);
        s.state.forget_creature(id);
        s.painter.begin(CAMERA, 5048);
    }
}
