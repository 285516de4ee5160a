// One hostile text laid out by the views that wrap it, with the shipped theme: a screen message
// (the status place over a 1280x720 world) and a chat line, each holding one unbroken word of
// the given length in bytes. The time per layout should grow with the length, not its square;
// the "bytes/s" counter should stay about flat across the lengths.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/json.h"
#include "model/game_state.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/frame/chat_view.h"
#include "presentation/ui/frame/screen_message_view.h"

namespace {

const engine::Paths PATHS(GAME_SOURCE_DIR, "/tmp");

engine::Json chat_record() {
    std::string problem;
    return *engine::Json::parse(R"({"rect": [270, 820, 1100, 256], "lines_at": [330, 850],
        "time_x": 278, "line_height": 18, "lines": 11})", &problem);
}

void BM_ScreenMessageLongWord(benchmark::State& state) {
    std::unique_ptr<Theme> theme = FrameTheme::load_from(PATHS);
    GameState model;
    engine::FakeClock clock;
    ScreenMessageView view;
    view.setup(model, *theme, clock);
    view.place({0, 0, 1280, 720}, 1.0);
    model.add_message(GameMessage(GameMessage::Kind::STATUS, "",
                                  std::string(size_t(state.range(0)), 'w')));
    for (auto _ : state) benchmark::DoNotOptimize(view.lines());
    state.counters["bytes/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScreenMessageLongWord)->Arg(2000)->Arg(20000)->Arg(40000)->Arg(60000)
    ->Unit(benchmark::kMillisecond);

void BM_ChatLineLongWord(benchmark::State& state) {
    std::unique_ptr<Theme> theme = FrameTheme::load_from(PATHS);
    ChatView log;
    log.setup(*theme);
    log.place(chat_record(), 1.0);
    const std::string word(size_t(state.range(0)), 'w');
    for (auto _ : state) benchmark::DoNotOptimize(log.rows_of(word, 700));
    state.counters["bytes/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChatLineLongWord)->Arg(2000)->Arg(20000)->Arg(40000)->Arg(60000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
