// The world view's frame with the retained canvas, on the default world (the test server's
// hamlet) at 1280 x 720 with the shipped world art, ground cover and outfit sheets: a frame in
// which nothing changed, a frame in which 20 creatures walk, the character's step that scrolls a
// row of tiles, and a full rebuild after a floor change; and standing and walking with the
// weather held (none or rain, at 1280 x 720 or 1920 x 1080), the weather's overlays drawn, each
// labelled with the weather and the machine's load. The plain variants measure the CPU of
// the view's update alone (the painting, comparing and emitting of the drawing commands, no
// display). The "Drawn" variants are the canvas's part of the whole frame: the view updated, the
// canvas prepared and rendered on the off-screen display and the picture swapped; their CPU is
// the whole process's (every thread, the software GL's among them), given with the frames a
// second. The figure-stage variants pose the 3D figures of the player and the walking rats each
// frame (their models taken as measured, since nothing renders there). BM_WorldFrameInHud is
// the held-weather frame as the game draws it: the view where the HUD frame (the shipped theme,
// layout, icons and texts) places it, the frame drawn around it, and the damaged part of the
// screen a frame counted.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "offscreen_display.h"
#include "content/art_catalog.h"
#include "content/item_pictures.h"
#include "content/outfit_catalog.h"
#include "content/world_cover.h"
#include "content/world_motion.h"
#include "content/world_spots.h"
#include "engine/canvas.h"
#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/render_target.h"
#include "game_server.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/frame/game_frame.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/world_overlays.h"
#include "presentation/world/world_view.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int MOVERS = 20;
constexpr int64_t STEP_MSEC = 400;

struct Content {
    engine::Paths paths{GAME_SOURCE_DIR, "/tmp/bench_world_frame"};
    std::unique_ptr<ItemCatalog> items = GameServer::load_catalog();
    std::unique_ptr<ArtCatalog> art;
    std::unique_ptr<OutfitCatalog> outfits;
    std::unique_ptr<ItemPictures> pictures;
    WorldCover cover;
    WorldMotion motion;
    std::set<const ArtCatalog::ItemArt*> flickering;
    MinimumLight least_light;
    WeatherAreas weather;
    Atlas atlas;
    GameWorld world;

    Content() {
        engine::Files::make_dirs("/tmp/bench_world_frame");
        std::string problem;
        world.load(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH, &problem);
        if (!items) return;
        art = ArtCatalog::load_world(*items, paths, {});
        outfits = OutfitCatalog::load_from(paths);
        pictures = ItemPictures::load_from(*items, paths);
        cover = WorldCover::load_from(paths);
        motion = WorldMotion::load_from(paths);
        if (art) flickering = motion.flickering_art(art->all_art());
        least_light = MinimumLight::load_from(paths);
        weather = WeatherAreas::load_from(paths);
    }
    static Content& get() {
        static Content content;
        return content;
    }
};

using bench_display::StillScreen;

// The HUD frame around the view, as the game lays it out for the window.
struct HudAround {
    const engine::Paths& paths;
    std::unique_ptr<Theme> theme = FrameTheme::load_from(paths);
    std::unique_ptr<HudIcons> icons = HudIcons::load_from(paths);
    std::unique_ptr<HudTexts> texts = HudTexts::load_from(paths);
    std::optional<FrameLayout> layout =
        FrameLayout::load_from(paths.data(std::string(FrameLayout::DEFAULT_PATH)));
    GameFrame frame;
    engine::RectF world;

    HudAround(const engine::Paths& p, GameState& state, engine::CanvasItem& root, int w, int h)
        : paths(p), frame(root) {
        state.player.name = "Tessaly Wren";
        GameFrame::Inputs in;
        in.theme = theme.get();
        in.layout = layout ? &*layout : nullptr;
        in.icons = icons.get();
        in.state = &state;
        in.texts = texts.get();
        frame.world_placed = [this](const engine::RectF& r) { world = r; };
        frame.setup(in, {float(w), float(h)});
        for (int i = 0; i < 40; ++i)
            frame.chat_view().add(GameMessage(GameMessage::Kind::SAY, "Ana", "hello " + std::to_string(i)), 0);
        frame.frame(0);
    }
};

// The default world in a game state, the character at the start and creatures around it; with
// `drawn`, on the canvas of an off-screen display.
struct Scene {
    Content& content = Content::get();
    GameState state;
    std::unique_ptr<engine::VideoDisplay> display;
    std::unique_ptr<engine::Canvas> own_canvas;
    engine::Canvas& canvas;
    WorldView view;
    int64_t now = 100000;
    std::unique_ptr<OutfitFigures> models;
    std::unique_ptr<FigureStage> stage;
    StillScreen screen;

    std::unique_ptr<WorldOverlays> overlays;
    std::unique_ptr<HudAround> hud;

    // With a weather kind of 0 or more, the overlays draw the weather, held at that kind; with
    // `in_hud` the HUD frame is laid around the view (else the view is the whole window).
    explicit Scene(bool figures = false, bool drawn = false, bool tufts = true, int weather = -1,
                   int width = WIDTH, int height = HEIGHT, bool in_hud = false)
        : display(drawn ? bench_display::open(width, height) : nullptr),
          own_canvas(display ? nullptr : std::make_unique<engine::Canvas>(width, height)),
          canvas(display ? display->canvas() : *own_canvas) {
        for (const auto& [position, stack] : content.world.tiles) {
            for (const GameWorld::Item& i : stack) {
                const ItemType* type = content.items ? content.items->get_type(i.id) : nullptr;
                if (type) state.map.add_thing(position, Thing(std::make_shared<Item>(*type, i.count)));
            }
        }
        state.world_light_intensity = 255;
        state.world_light_color = 215;
        state.player.id = 0x10000001;
        state.player.server_position = content.world.start;
        state.player.has_position = true;
        add_creature(state.player.id, content.world.start, 302, Creature::Kind::PLAYER);
        for (const GameWorld::Creature& c : content.world.creatures) {
            add_creature(c.id, c.position, c.look_type, Creature::Kind::NPC);
        }
        state.map.take_changes();
        view.outfits = content.outfits.get();
        view.atlas = &content.atlas;
        view.pictures = content.pictures.get();
        view.cover = &content.cover;
        view.motion = &content.motion;
        view.flickering = &content.flickering;
        view.least_light = content.least_light;
        view.draw_cover = tufts;
        if (figures && content.outfits) {
            models = std::make_unique<OutfitFigures>(content.paths);
            OutfitFigures* made = models.get();
            stage = std::make_unique<FigureStage>(
                [made](const OutfitModel& m) { return made->figure(m); }, &canvas, 1, 1);
            for (const auto& [look, model] : content.outfits->models()) stage->accept_measured(look, *model);
            view.figures = stage.get();
        }
        if (weather >= 0) {
            WorldOverlays::Content c;
            c.weather = &content.weather;
            c.paths = &content.paths;
            overlays = std::make_unique<WorldOverlays>(state, c, [this] { return now; });
            view.overlays = overlays.get();
            view.forced_weather = weather;
        }
        view.set_rect({0, 0, float(width), float(height)});
        if (in_hud) {
            hud = std::make_unique<HudAround>(content.paths, state, canvas.root(), width, height);
            view.set_rect(hud->world);
        }
        view.setup(state, content.art.get(), canvas, canvas.root());
        view.update(now);
        frame();
        // The weather fades in over its first moments: timed frames show it whole.
        if (overlays)
            for (int64_t from = now; now - from < int64_t(WeatherPainter::FADE_SEC * 1000) + 100;) frame();
        for (engine::RenderTarget* t : canvas.targets()) drawings_before += t->times_drawn();
        if (view.map_picture()) map_drawings_before = view.map_picture()->times_drawn();
    }
    int64_t drawings_before = 0;  // the pictures' drawings before the timed frames
    int64_t map_drawings_before = 0;
    // One frame: the view's update, and with a display the canvas drawn and shown.
    void frame() {
        view.update(now += 16);
        if (hud) hud->frame.frame(now);
        if (display) display->end_frame(screen);
        damaged_px += canvas.stats().damaged_px;
        target_px += canvas.stats().target_px;
    }
    int64_t damaged_px = 0;  // of the screen drawn again, over the frames so far
    int64_t target_px = 0;   // of the off-screen pictures drawn again, over the frames so far
    CreaturePtr add_creature(uint32_t id, const Position& at, int look, Creature::Kind kind) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->kind = kind;
        c->outfit.look_type = look;
        c->speed = 220;
        c->health_percent = 100;
        c->position = at;
        c->is_on_map = true;
        state.map.add_thing(at, Thing(c));
        return c;
    }
};

// Frames a second and, for drawn frames, whether the display drew at all.
void report(benchmark::State& bench, Scene& scene) {
    bench.counters["fps"] =
        benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
    if (!scene.display) return;
    bench.counters["batches"] = double(scene.canvas.stats().batches);
    // The share of the screen drawn again a frame.
    bench.counters["damaged"] = benchmark::Counter(
        double(scene.damaged_px) / (double(scene.canvas.width()) * scene.canvas.height()),
        benchmark::Counter::kAvgIterations);
    // How many drawings of every off-screen picture together a frame took.
    int64_t drawings = -scene.drawings_before;
    for (engine::RenderTarget* t : scene.canvas.targets()) drawings += t->times_drawn();
    // The map picture's own drawings a frame: the world picture stands in the other frames.
    if (engine::RenderTarget* map = scene.view.map_picture())
        bench.counters["map_drawn"] = benchmark::Counter(
            double(map->times_drawn() - scene.map_drawings_before), benchmark::Counter::kAvgIterations);
    bench.counters["pictures_drawn"] =
        benchmark::Counter(double(drawings), benchmark::Counter::kAvgIterations);
    // The px of the off-screen pictures drawn again a frame, as a share of the screen's.
    bench.counters["targets_damaged"] = benchmark::Counter(
        double(scene.target_px) / (double(scene.canvas.width()) * scene.canvas.height()),
        benchmark::Counter::kAvgIterations);
    // Triangles the map picture draws each time (the world's part of the software GL's work).
    if (engine::RenderTarget* map = scene.view.map_picture())
        bench.counters["map_triangles"] = double(map->tree().vertices().size() / 3);
    // The GPU time of each off-screen picture's last drawing, named by its size.
    for (engine::RenderTarget* t : scene.canvas.targets())
        if (t->render_usec() >= 0)
            bench.counters[std::to_string(t->width()) + "x" + std::to_string(t->height()) +
                           "_gpu_us"] = double(t->render_usec());
}

// The weather held and the machine's load while the run ran, as the run's label.
void label_held(benchmark::State& bench, int weather) {
    static const char* const NAMES[] = {"none", "rain", "snow", "fog"};
    std::string load = "?";
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        char text[32] = {};
        if (std::fscanf(f, "%31s", text) == 1) load = text;
        std::fclose(f);
    }
    bench.SetLabel(std::string("weather=") + (weather >= 0 && weather < 4 ? NAMES[weather] : "off") +
                   " load=" + load);
}

void unchanged(benchmark::State& bench, bool drawn, bool tufts = true) {
    Scene scene(false, drawn, tufts);
    if (drawn && !scene.display) return bench.SkipWithError("no off-screen display");
    for (auto _ : bench) {
        scene.frame();
    }
    report(bench, scene);
}

// Standing: the tufts sway, nothing else moves.
[[maybe_unused]] const bool UNCHANGED =
    bench_display::plain_and_drawn("BM_WorldFrameUnchanged", "BM_WorldFrameDrawnUnchanged",
                                   [](benchmark::State& bench, bool drawn) { unchanged(bench, drawn); });

// Standing with the grass tufts off (a setting): most frames have nothing new in the world.
void BM_WorldFrameDrawnUnchangedWithoutTufts(benchmark::State& bench) {
    unchanged(bench, true, false);
}
BENCHMARK(BM_WorldFrameDrawnUnchangedWithoutTufts)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The character walks six tiles south and back, one step after another at 16 ms a frame, so
// the map scrolls every frame and a row of tiles comes in at each step.
void walking(benchmark::State& bench, Scene& scene) {
    CreaturePtr own = scene.state.get_creature(scene.state.player.id);
    int64_t step_start = scene.now - STEP_MSEC;
    int walked = 0;
    for (auto _ : bench) {
        if (scene.now - step_start >= STEP_MSEC) {
            step_start = scene.now;
            const Position from = scene.state.player.server_position;
            const int way = (walked++ / 6) % 2 == 0 ? 1 : -1;
            const Position to = {from.x, from.y + way, from.z};
            scene.state.map.remove_creature(own);
            own->position = to;
            own->direction = way > 0 ? Creature::Direction::SOUTH : Creature::Direction::NORTH;
            scene.state.map.add_thing(to, Thing(own));
            scene.state.player.server_position = to;
            scene.state.player.walk.server_step(from, to, scene.now);
        }
        scene.frame();
    }
    report(bench, scene);
}

void BM_WorldFrameDrawnWalking(benchmark::State& bench) {
    Scene scene(false, true);
    if (!scene.display) return bench.SkipWithError("no off-screen display");
    walking(bench, scene);
}
BENCHMARK(BM_WorldFrameDrawnWalking)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Standing (range(1) 0) or walking six tiles and back (1) with the weather held at range(0)
// (0 none, 1 rain), in a window range(2) px high (720: 1280 x 720, 1080: 1920 x 1080).
void held_weather(benchmark::State& bench, bool in_hud) {
    const int weather = int(bench.range(0));
    const bool walks = bench.range(1) != 0;
    const int height = int(bench.range(2));
    Scene scene(false, true, true, weather, height * 16 / 9, height, in_hud);
    if (!scene.display) return bench.SkipWithError("no off-screen display");
    if (in_hud) {
        if (!scene.hud || scene.hud->world.w <= 0) return bench.SkipWithError("the HUD frame did not set up");
        scene.display->draw_whole_frames(bench.range(3) != 0);
    }
    scene.damaged_px = 0;
    scene.target_px = 0;
    if (walks) {
        walking(bench, scene);
    } else {
        for (auto _ : bench) scene.frame();
        report(bench, scene);
    }
    label_held(bench, weather);
}
void BM_WorldFrameDrawnHeldWeather(benchmark::State& bench) { held_weather(bench, false); }
BENCHMARK(BM_WorldFrameDrawnHeldWeather)
    ->ArgNames({"weather", "walks", "height"})
    ->Args({0, 0, 720})
    ->Args({1, 0, 720})
    ->Args({0, 1, 720})
    ->Args({1, 1, 720})
    ->Args({1, 0, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same in the HUD frame, as the game draws it; with whole:1 every drawn frame draws the whole
// screen again (as before the damaged rectangles).
void BM_WorldFrameInHud(benchmark::State& bench) { held_weather(bench, true); }
BENCHMARK(BM_WorldFrameInHud)
    ->ArgNames({"weather", "walks", "height", "whole"})
    ->ArgsProduct({{0, 1}, {0, 1}, {720}, {0, 1}})
    ->Args({1, 0, 1080, 0})
    ->Args({1, 0, 1080, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void twenty_walkers(benchmark::State& bench, bool figures, bool drawn = false) {
    Scene scene(figures, drawn);
    if (drawn && !scene.display) return bench.SkipWithError("no off-screen display");
    const Position start = scene.content.world.start;
    std::vector<CreaturePtr> walkers;
    for (int i = 0; i < MOVERS; i++) {
        const Position at = {start.x - 8 + (i % 10) * 2, start.y - 5 + (i / 10) * 9, start.z};
        walkers.push_back(scene.add_creature(0x40000000u + uint32_t(i), at, 21, Creature::Kind::MONSTER));
    }
    scene.state.map.take_changes();
    scene.frame();
    int64_t step_start = 0;
    int side = 1;
    for (auto _ : bench) {
        if (scene.now - step_start >= STEP_MSEC) {  // every walker takes its next step
            step_start = scene.now;
            side = -side;
            for (const CreaturePtr& c : walkers) {
                const Position from = c->position;
                const Position to = {from.x + side, from.y, from.z};
                scene.state.map.remove_creature(c);
                c->position = to;
                scene.state.map.add_thing(to, Thing(c));
                c->step_from = from;
                c->step_to = to;
                c->step_started_msec = scene.now;
                c->direction = side > 0 ? Creature::Direction::EAST : Creature::Direction::WEST;
            }
        }
        scene.frame();
    }
    report(bench, scene);
}

[[maybe_unused]] const bool TWENTY_WALKERS = bench_display::plain_and_drawn(
    "BM_WorldFrameTwentyWalkers", "BM_WorldFrameDrawnTwentyWalkers",
    [](benchmark::State& bench, bool drawn) { twenty_walkers(bench, false, drawn); });

void BM_WorldFrameTwentyWalkingFigures(benchmark::State& bench) { twenty_walkers(bench, true); }
BENCHMARK(BM_WorldFrameTwentyWalkingFigures)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameUnchangedWithFigures(benchmark::State& bench) {
    Scene scene(true);
    for (auto _ : bench) {
        scene.frame();
    }
}
BENCHMARK(BM_WorldFrameUnchangedWithFigures)->Unit(benchmark::kMicrosecond);

// Each iteration is the frame in which the character arrives on the next tile south (the camera
// moves a tile: a row of tiles enters the draw area); after 12 steps it is put back, untimed.
void scrolling_step(benchmark::State& bench, bool drawn) {
    Scene scene(false, drawn);
    if (drawn && !scene.display) return bench.SkipWithError("no off-screen display");
    const Position start = scene.content.world.start;
    scene.state.player.server_position = {start.x, start.y - 6, start.z};
    scene.frame();
    for (auto _ : bench) {
        Position p = scene.state.player.server_position;
        if (p.y >= start.y + 6) {
            bench.PauseTiming();
            scene.state.player.server_position = {start.x, start.y - 6, start.z};
            scene.frame();
            bench.ResumeTiming();
            p = scene.state.player.server_position;
        }
        p.y += 1;
        scene.state.player.server_position = p;
        scene.frame();
    }
    report(bench, scene);
}

[[maybe_unused]] const bool SCROLLING_STEP = bench_display::plain_and_drawn(
    "BM_WorldFrameScrollingStep", "BM_WorldFrameDrawnScrollingStep", scrolling_step);

// The character goes down to the cellar and back: every tile of the new floors is painted.
void BM_WorldFrameFloorChange(benchmark::State& bench) {
    Scene scene;
    bool down = false;
    for (auto _ : bench) {
        Position p = scene.state.player.server_position;
        down = !down;
        p.z = down ? 8 : 7;
        scene.state.player.server_position = p;
        scene.frame();
    }
}
BENCHMARK(BM_WorldFrameFloorChange)->Unit(benchmark::kMicrosecond);

}  // namespace
