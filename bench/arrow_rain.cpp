// The arrow rain: building the look of the shipped rain of 32 arrows (target under 300 us),
// posing it at a moment of its fall, and composing a card's rain from its falls at load.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/effect_looks.h"
#include "presentation/effects3d/arrow_rain_look.h"

namespace {

const ArrowRainArt* rain_art() {
    static const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    return looks.art_as<ArrowRainArt>("arrow_rain");
}

std::shared_ptr<const ArrowRainArt> shared_art() {
    const ArrowRainArt* art = rain_art();
    return art ? std::shared_ptr<const ArrowRainArt>(art, [](const ArrowRainArt*) {}) : nullptr;
}

EffectCue cue() {
    EffectCue c = EffectCue::on(Position{100, 100, 7});
    c.caster = {-128, -32};
    return c;
}

void BuildArrowRain(benchmark::State& state) {
    const auto art = shared_art();
    if (!art) return state.SkipWithError("no art");
    const EffectCue c = cue();
    for (auto _ : state) {
        ArrowRain look(art, c);
        benchmark::DoNotOptimize(look.duration_msec);
    }
    state.counters["arrows"] = double(art->cards[0].arrows.size());
}

void PoseArrowRain(benchmark::State& state) {
    const auto art = shared_art();
    if (!art) return state.SkipWithError("no art");
    ArrowRain look(art, cue());
    int age = 0;
    for (auto _ : state) {
        look.pose(400 + (age++ % 20) * 40);
        benchmark::DoNotOptimize(look.arrows().shown());
    }
}

// The work the reader does for a rain that came unpacked: every arrow's frames merged.
void ComposeRain(benchmark::State& state) {
    const ArrowRainArt* art = rain_art();
    if (!art) return state.SkipWithError("no art");
    // The shipped falls come packed; compose from the rain's own windows as frames.
    ArrowRainArt::Card card = art->cards[0];
    auto falls = std::make_shared<FlipbookArt>(*card.rain);
    falls->pack = falls->stride = 0;
    card.falls = falls;
    for (ArrowRainArt::Arrow& a : card.arrows) {
        a.first = 0;
        a.frames = std::min(int(falls->pieces.size()), 4);
    }
    for (auto _ : state) benchmark::DoNotOptimize(ArrowRainArt::compose(card));
}

}  // namespace

BENCHMARK(BuildArrowRain)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoseArrowRain)->Unit(benchmark::kMicrosecond);
BENCHMARK(ComposeRain)->Unit(benchmark::kMillisecond);
