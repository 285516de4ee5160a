// The login screens with the shipped theme, texts and pictures at 1920 x 1080: a frame of the
// login screen in which nothing changed (the blink's check, the fit's check and the canvas's
// prepare find nothing to do: target under 0.2 ms), a whole repaint of the character list for
// comparison, and a frame of the loading screen while content loads (the bar moves, so the
// page is painted again and prepared each frame).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/png.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/login/loading_screen.h"
#include "presentation/ui/login/login_screen.h"

namespace {

const engine::Paths PATHS(GAME_SOURCE_DIR, "/tmp");
constexpr int W = 1920, H = 1080;

struct Scene {
    std::unique_ptr<Theme> hud;
    std::unique_ptr<Theme> theme;
    std::unique_ptr<HudTexts> texts;
    std::unique_ptr<engine::Texture> background;
    std::unique_ptr<engine::Texture> logo;
    engine::Canvas canvas{W, H};
    engine::CanvasItem* back = nullptr;
    engine::CanvasItem* page = nullptr;
    LoginScreen screen;

    Scene() {
        hud = FrameTheme::load_from(PATHS);
        theme = FrameTheme::for_login(*hud, PATHS);
        texts = HudTexts::load_from(PATHS);
        engine::PngResult b = engine::Png::load(PATHS.data("assets/ui/login/background.png"));
        engine::PngResult l = engine::Png::load(PATHS.data("assets/ui/login/logo.png"));
        background = engine::Texture::from_image(std::move(b.image));
        logo = engine::Texture::from_image(std::move(l.image));
        LoginScreen::Setup setup;
        setup.theme = theme.get();
        setup.texts = texts->section("login");
        setup.background = background.get();
        setup.logo = logo.get();
        setup.worlds_path = PATHS.data("data/ui/worlds.json");
        setup.vocations_path = PATHS.data("data/ui/vocations.json");
        setup.data_root = GAME_SOURCE_DIR;
        setup.version = "1.0.0";
        screen.setup(std::move(setup));
        screen.resize(W, H);
        screen.open();
        CharacterList list;
        for (const char* name : {"Tessaly Wren", "Orrin Vale", "Pim Quillby"}) {
            CharacterEntry e(name, "Emberfall", "127.0.0.1", 7172);
            e.level = 20;
            e.vocation = "knight";
            list.characters.push_back(e);
        }
        screen.show_characters(list);
        screen.motd = "The causeway is open again.";
        back = &canvas.root().add_child(0);
        page = &canvas.root().add_child(1);
        screen.paint(*back, *page);
        canvas.tree().prepare();
    }
};

void BM_LoginFrameUnchanged(benchmark::State& state) {
    Scene scene;
    int64_t now = 0;
    for (auto _ : state) {
        now += 16;
        scene.screen.resize(W, H);
        scene.screen.frame(now);
        if (scene.screen.needs_paint()) scene.screen.paint(*scene.back, *scene.page);
        benchmark::DoNotOptimize(scene.canvas.tree().prepare());
    }
}
BENCHMARK(BM_LoginFrameUnchanged)->Unit(benchmark::kMicrosecond);

void BM_LoginListRepaint(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.screen.paint(*scene.back, *scene.page);
        benchmark::DoNotOptimize(scene.canvas.tree().prepare());
    }
}
BENCHMARK(BM_LoginListRepaint)->Unit(benchmark::kMicrosecond);

void BM_LoadingFrame(benchmark::State& state) {
    Scene scene;
    LoadingScreen loading;
    loading.setup(scene.logo.get());
    engine::CanvasItem& item = scene.canvas.root().add_child(2);
    double done = 0;
    for (auto _ : state) {
        done = done >= 1 ? 0 : done + 0.001;
        loading.show_progress(done, std::min(1.0, done + 0.05));
        loading.frame(0.016, item, W, H);
        benchmark::DoNotOptimize(scene.canvas.tree().prepare());
    }
}
BENCHMARK(BM_LoadingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
