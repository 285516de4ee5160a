// The overlays of the world view with the retained canvas: a frame with 40 name plates, 20
// speech bubbles, 60 floating texts and 100 effects drawn from 2D sheets on screen, on the test
// server's default world with the shipped theme, pixel font and effect art; and the weather
// painter placing heavy rain over the whole view. The plain variants measure the placing,
// comparing and emitting of the drawing commands (no display); the "Drawn" one is the canvas's
// part of the frame, the canvas also prepared and rendered on the off-screen display, its CPU the
// whole process's (the software GL's threads among them), given with the frames a second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "offscreen_display.h"
#include "content/effect_catalog.h"
#include "content/world_spots.h"
#include "engine/canvas.h"
#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "game_server.h"
#include "model/game_state.h"
#include "presentation/atlas/atlas.h"
#include "presentation/bitmap_font.h"
#include "presentation/frame_theme.h"
#include "presentation/world/world_overlays.h"
#include "presentation/world/world_view.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

struct Content {
    engine::Paths paths{GAME_SOURCE_DIR, "/tmp/bench_world_overlays"};
    std::unique_ptr<ItemCatalog> items = GameServer::load_catalog();
    Atlas atlas;
    std::unique_ptr<EffectCatalog> effects = EffectCatalog::load_from(paths, &atlas);
    std::unique_ptr<Theme> theme = FrameTheme::load_from(paths);
    BitmapFont font = BitmapFont::load_from(paths.data(BitmapFont::PATH));
    BloodSplashTable blood = BloodSplashTable::load_from(paths);
    WeatherAreas weather = WeatherAreas::load_from(paths);
    GameWorld world;

    Content() {
        std::string problem;
        world.load(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH, &problem);
    }
    static Content& get() {
        static Content content;
        return content;
    }
};

using bench_display::StillScreen;

// Effects that still draw 2D sheets (most kinds play as 3D looks, which a stage draws, not the
// overlays): roots, hurricane, roll and the lance and fan strikes.
const MagicEffect::Kind SHEET_EFFECTS[] = {
    MagicEffect::Kind::ROOTS_MISS, MagicEffect::Kind::HURRICANE_HIT,
    MagicEffect::Kind::ROLL_LAND,  MagicEffect::Kind::LANCE_ENERGY_S,
    MagicEffect::Kind::FAN_FIRE_E, MagicEffect::Kind::HURRICANE_END,
};

struct Scene {
    Content& content = Content::get();
    GameState state;
    std::unique_ptr<engine::VideoDisplay> display;
    std::unique_ptr<engine::Canvas> own_canvas;
    engine::Canvas& canvas;
    std::unique_ptr<WorldOverlays> overlays;
    WorldView view;
    int64_t now = 100000;
    StillScreen screen;

    explicit Scene(bool drawn = false)
        : display(drawn ? bench_display::open(WIDTH, HEIGHT) : nullptr),
          own_canvas(display ? nullptr : std::make_unique<engine::Canvas>(WIDTH, HEIGHT)),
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
        WorldOverlays::Content c;
        c.effects = content.effects.get();
        c.blood = &content.blood;
        c.theme = content.theme.get();
        c.font = &content.font;
        c.weather = &content.weather;
        c.paths = &content.paths;
        overlays = std::make_unique<WorldOverlays>(state, c, [this] { return now; });
        view.overlays = overlays.get();
        view.forced_weather = 0;
        view.set_rect({0, 0, float(WIDTH), float(HEIGHT)});
        view.setup(state, nullptr, canvas, canvas.root());
        add(state.player.id, content.world.start, Creature::Kind::PLAYER);
        view.update(now);
    }
    CreaturePtr add(uint32_t id, const Position& at, Creature::Kind kind) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->kind = kind;
        c->name = "Creature " + std::to_string(id % 1000);
        c->health_percent = 40 + int(id % 60);
        c->position = at;
        c->is_on_map = true;
        state.map.add_thing(at, Thing(c));
        return c;
    }
};

// Each frame new effects and a text arrive, so that about 100 effects and 60 texts stay on
// screen; every 20 speakers say a new line every 3 s; the plates follow their health, which
// changes now and then.
void busy_frame(benchmark::State& bench, bool drawn) {
    Scene scene(drawn);
    if (drawn && !scene.display) return bench.SkipWithError("no off-screen display");
    const Position start = scene.content.world.start;
    std::vector<CreaturePtr> creatures;
    for (int i = 0; i < 40; i++) {
        const Position at = {start.x - 8 + (i % 8) * 2 + (i / 8) % 2, start.y - 5 + (i / 8) * 2,
                             start.z};
        creatures.push_back(scene.add(0x40000000u + uint32_t(i), at, Creature::Kind::MONSTER));
    }
    const auto speak = [&](int frame) {
        for (int i = 0; i < 20; i++) {
            GameMessage m(GameMessage::Kind::SAY, "Speaker " + std::to_string(i),
                          "A line of speech that wraps once it grows long enough, said in frame " +
                              std::to_string(frame));
            m.position = {start.x - 7 + (i % 5) * 3, start.y - 4 + (i / 5) * 3, start.z};
            scene.state.message_added.emit(m);
        }
    };
    scene.state.map.take_changes();
    int frame = 0;
    for (auto _ : bench) {
        scene.now += 16;
        if (frame % 187 == 0) speak(frame);
        frame++;
        for (int k = 0; k < 3; k++) {
            const int n = frame * 3 + k;
            const Position at = {start.x - 8 + n % 17, start.y - 6 + (n / 17) % 13, start.z};
            scene.state.effect_shown.emit(at, SHEET_EFFECTS[size_t(n) % std::size(SHEET_EFFECTS)]);
        }
        scene.state.text_animated.emit(
            {start.x - 8 + frame % 17, start.y - 6 + (frame / 17) % 13, start.z},
            FloatingText::Kind(frame % 2 ? int(FloatingText::Kind::PHYSICAL) : int(FloatingText::Kind::MANA)),
            std::to_string(frame % 97));
        if (frame % 10 == 0) creatures[size_t(frame / 10 % 40)]->health_percent = 20 + frame % 80;
        scene.view.update(scene.now);
        if (scene.display) scene.display->end_frame(scene.screen);
    }
    bench.counters["fps"] =
        benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
    bench.counters["effects"] = double(scene.overlays->effects().effects.size());
    bench.counters["texts"] = double(scene.overlays->texts().texts.size());
    bench.counters["plates"] = double(scene.overlays->plates().size());
    bench.counters["speech"] = double(scene.overlays->speech().speeches.size());
}

[[maybe_unused]] const bool BUSY_FRAME =
    bench_display::plain_and_drawn("BM_OverlaysBusyFrame", "BM_OverlaysDrawnBusyFrame", busy_frame);

// Heavy rain: 2000 drops in a 480 px field repeated over the whole visible area, at full strength.
void BM_HeavyRainFrame(benchmark::State& bench) {
    std::string problem;
    const engine::Json looks = *engine::Json::parse(R"({"rain": {"count": 2000, "speed": 600,
        "fall": [140, 300], "splash_msec": 180, "length": [6, 11], "colour": "#a8bcd8",
        "splash_colour": "#c8d6ea", "alpha": 0.6, "field": 480, "wind": -60, "tint": "#3c4a66",
        "tint_alpha": 0.25}})", &problem);
    WeatherPainter painter(looks);
    painter.step(WeatherAreas::Kind::RAIN, 1.0, 1.0);
    engine::Canvas canvas(WIDTH, HEIGHT);
    engine::CanvasItem& item = canvas.root().add_child();
    int64_t now = 0;
    for (auto _ : bench) {
        painter.draw(item, {32000, 32000, 544, 416}, now += 16);
    }
    bench.counters["quads"] = double(painter.drawn_quads());
}
BENCHMARK(BM_HeavyRainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
