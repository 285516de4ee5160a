// The rampart wall and blow, roll shot, roots, sprout and shapeshift looks: building each from
// the shipped art (the sprouts, with their particles and thorns drawn at construction, the
// largest; the effect stage's target for building one look is under 30 us), and the CPU of
// posing one at a moment of its life (the shapeshift and the sprouts lay their sketch and their
// thorns on the processor every frame).
#include <benchmark/benchmark.h>

#include "look_bench.h"
#include "presentation/effects3d/growth_looks.h"
#include "presentation/effects3d/ward_looks.h"

namespace {

EffectCue cue() {
    EffectCue c = EffectCue::on(Position{100, 100, 7});
    c.facing = Creature::Direction::EAST;
    c.caster = {-64, 32};
    c.from = {-96, 0};
    c.lasts_msec = 3000;
    return c;
}

template <class Look, class Art>
void build(benchmark::State& state, const char* name) {
    look_bench::build<Look, Art>(state, name, cue());
}

template <class Look, class Art>
void pose(benchmark::State& state, const char* name) {
    look_bench::pose<Look, Art>(state, name, cue(), 600);
}

void BuildRampartWall(benchmark::State& s) { build<RampartWall, RampartWallArt>(s, "rampart_aura"); }
void BuildRampartBlow(benchmark::State& s) { build<RampartBlow, RampartBlowArt>(s, "rampart_blow"); }
void BuildRollShot(benchmark::State& s) { build<RollShot, RollShotArt>(s, "roll_shot"); }
void BuildRoots(benchmark::State& s) { build<Roots, RootsArt>(s, "roots"); }
void BuildSprouts(benchmark::State& s) { build<Sprouts, SproutArt>(s, "thornbush"); }
void BuildShapeshift(benchmark::State& s) { build<Shapeshift, ShapeshiftArt>(s, "shapeshift"); }
void PoseRampartWall(benchmark::State& s) { pose<RampartWall, RampartWallArt>(s, "rampart_aura"); }
void PoseSprouts(benchmark::State& s) { pose<Sprouts, SproutArt>(s, "thornbush"); }
void PoseShapeshift(benchmark::State& s) { pose<Shapeshift, ShapeshiftArt>(s, "shapeshift"); }

}  // namespace

BENCHMARK(BuildRampartWall);
BENCHMARK(BuildRampartBlow);
BENCHMARK(BuildRollShot);
BENCHMARK(BuildRoots);
BENCHMARK(BuildSprouts);
BENCHMARK(BuildShapeshift);
BENCHMARK(PoseRampartWall);
BENCHMARK(PoseSprouts);
BENCHMARK(PoseShapeshift);
BENCHMARK_MAIN();
