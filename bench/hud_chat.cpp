// The chat log with the shipped theme: 5000 messages of mixed lengths reach the log (which keeps
// the last 100), and the log lays out its rows for a redraw (wrapping each shown line to the
// panel and placing it bottom-up), as after every new message. A layout's time is the
// benchmark's time; the messages count "messages/s".

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/files.h"
#include "engine/json.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/frame/chat_view.h"

namespace {

const engine::Paths PATHS(GAME_SOURCE_DIR, "/tmp");

engine::Json record() {
    std::string problem;
    return *engine::Json::parse(R"({"rect": [270, 820, 1100, 256], "lines_at": [330, 850],
        "time_x": 278, "line_height": 18, "lines": 11})", &problem);
}

std::string text_of(int i) {
    std::string text = "message " + std::to_string(i);
    for (int w = 0; w < i % 23; ++w) text += " word";
    return text;
}

void BM_ChatLog5000Messages(benchmark::State& state) {
    std::unique_ptr<Theme> theme = FrameTheme::load_from(PATHS);
    ChatView log;
    log.setup(*theme);
    log.place(record(), 1.0);
    for (auto _ : state) {
        for (int i = 0; i < 5000; ++i)
            log.add(GameMessage(i % 3 ? GameMessage::Kind::SAY : GameMessage::Kind::GAME,
                                i % 3 ? "Ana" : "", text_of(i)),
                    0);
        benchmark::DoNotOptimize(log.pieces());
    }
    state.counters["messages/s"] =
        benchmark::Counter(5000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChatLog5000Messages)->Unit(benchmark::kMillisecond);

void BM_ChatLogLayout(benchmark::State& state) {
    std::unique_ptr<Theme> theme = FrameTheme::load_from(PATHS);
    ChatView log;
    log.setup(*theme);
    log.place(record(), 1.0);
    for (int i = 0; i < 5000; ++i) log.add(GameMessage(GameMessage::Kind::SAY, "Ana", text_of(i)), 0);
    for (auto _ : state) benchmark::DoNotOptimize(log.pieces());
}
BENCHMARK(BM_ChatLogLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
