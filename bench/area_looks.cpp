// Building the largest missile and area looks from their shipped art: a nova of 30 cells (its
// packed cells laid once), the meteor rain, the storm nova over a 5 by 5 area and a particle
// missile (target under 300 us each); and posing a nova over its life.
#include <benchmark/benchmark.h>

#include "look_bench.h"
#include "presentation/effects3d/area_looks.h"
#include "presentation/effects3d/missile_looks.h"

namespace {

const EffectLooks& shipped() { return look_bench::table(); }

EffectCue cue() {
    EffectCue c = EffectCue::on(Position{100, 100, 7});
    c.caster = {-96, 0};
    c.from = {-96, -20};
    c.flight_msec = 400;
    for (int y = -2; y <= 2; y++)
        for (int x = -2; x <= 2; x++) c.tiles.push_back({x, y});
    return c;
}

template <class Look, class Art>
void build(benchmark::State& state, const char* name) {
    look_bench::build<Look, Art>(state, name, cue());
}

void BM_BuildNova30Cells(benchmark::State& state) {
    const auto art = shipped().art_as<NovaArt>("ultimate_fire");
    state.counters["cells"] = art ? double(art->tiles.size()) : 0;
    build<Nova, NovaArt>(state, "ultimate_fire");
}
BENCHMARK(BM_BuildNova30Cells)->Unit(benchmark::kMicrosecond);

void BM_BuildMeteorRain(benchmark::State& state) { build<MeteorRain, MeteorRainArt>(state, "meteor_rain"); }
BENCHMARK(BM_BuildMeteorRain)->Unit(benchmark::kMicrosecond);

void BM_BuildStorm25Tiles(benchmark::State& state) { build<StormLook, StormArt>(state, "storm_nova"); }
BENCHMARK(BM_BuildStorm25Tiles)->Unit(benchmark::kMicrosecond);

void BM_BuildMissileFlight(benchmark::State& state) {
    build<MissileFlight, MissileFlightArt>(state, "energy_missile");
}
BENCHMARK(BM_BuildMissileFlight)->Unit(benchmark::kMicrosecond);

// A frame of a playing nova: the packed cells' window schedule walked forward.
void BM_PoseNova(benchmark::State& state) {
    const auto art = shipped().art_as<NovaArt>("ultimate_fire");
    if (!art) {
        state.SkipWithError("no shipped art");
        return;
    }
    Nova look(std::shared_ptr<const NovaArt>(shipped().art_of("ultimate_fire"), art), cue());
    int age = 0;
    for (auto _ : state) {
        look.pose(age);
        age = (age + 16) % look.duration_msec;
    }
}
BENCHMARK(BM_PoseNova)->Unit(benchmark::kMicrosecond);

}  // namespace
