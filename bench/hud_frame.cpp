// The HUD frame with the shipped theme, layout, icons and texts, without a display: a frame
// step in which nothing changed (the target is under 0.2 ms of CPU), and a placement after a
// window resize, which paints the frame picture again (the column included, as its size
// changed) and places every part.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/files.h"
#include "engine/json.h"
#include "model/game_state.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/frame/game_frame.h"

namespace {

const engine::Paths PATHS(GAME_SOURCE_DIR, "/tmp");

struct Hud {
    std::unique_ptr<Theme> theme = FrameTheme::load_from(PATHS);
    std::unique_ptr<HudIcons> icons = HudIcons::load_from(PATHS);
    std::unique_ptr<HudTexts> texts = HudTexts::load_from(PATHS);
    std::optional<FrameLayout> layout =
        FrameLayout::load_from(PATHS.data(std::string(FrameLayout::DEFAULT_PATH)));
    GameState state;
    engine::Canvas canvas{1920, 1080};
    GameFrame frame{canvas.root()};

    Hud() {
        state.player.name = "Tessaly Wren";
        GameFrame::Inputs in;
        in.theme = theme.get();
        in.layout = &*layout;
        in.icons = icons.get();
        in.state = &state;
        in.texts = texts.get();
        frame.setup(in, {1920, 1080});
        for (int i = 0; i < 100; ++i)
            frame.chat_view().add(GameMessage(GameMessage::Kind::SAY, "Ana", "hello " + std::to_string(i)), 0);
        frame.frame(0);
    }
};

void BM_HudFrameNothingChanged(benchmark::State& state) {
    Hud hud;
    int64_t now = 0;
    for (auto _ : state) {
        now += 16;
        hud.frame.frame(now);
    }
}
BENCHMARK(BM_HudFrameNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_FramePictureAfterResize(benchmark::State& state) {
    Hud hud;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        hud.frame.resize({wide ? 1910.0f : 1920.0f, 1080});
    }
    state.counters["placements"] = double(hud.frame.placements());
}
BENCHMARK(BM_FramePictureAfterResize)->Unit(benchmark::kMillisecond);

}  // namespace
