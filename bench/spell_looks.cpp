// The beam, blessing, fire orb, charge and crystal arrow looks: building each from the shipped
// art (the blessing, with its 150 particles at most, the largest; target under 300 us), and
// the CPU of posing one at a moment of its life.
#include <benchmark/benchmark.h>

#include "look_bench.h"
#include "presentation/effects3d/beam_looks.h"
#include "presentation/effects3d/charge_looks.h"
#include "presentation/effects3d/orb_looks.h"

namespace {

EffectCue cue() {
    EffectCue c = EffectCue::on(Position{100, 100, 7});
    c.facing = Creature::Direction::EAST;
    for (int i = 1; i <= 5; i++) c.tiles.push_back({i, 0});
    c.caster = {-96, 0};
    c.from = {-96, 0};
    c.flight_msec = 450;
    return c;
}

template <class Look, class Art>
void build(benchmark::State& state, const char* name) {
    look_bench::build<Look, Art>(state, name, cue());
}

template <class Look, class Art>
void pose(benchmark::State& state, const char* name) {
    look_bench::pose<Look, Art>(state, name, cue(), 200, true);
}

void BuildBlessing(benchmark::State& s) { build<Blessing, BlessingArt>(s, "blessing"); }
void BuildGreatBeam(benchmark::State& s) { build<BeamLook, BeamArt>(s, "great_energy_beam"); }
void BuildEnergyWave(benchmark::State& s) { build<BeamLook, BeamArt>(s, "energy_wave"); }
void BuildFireOrb(benchmark::State& s) { build<FireOrb, FireOrbArt>(s, "fire_orb"); }
void BuildCharge(benchmark::State& s) { build<Charge, ChargeArt>(s, "charge"); }
void BuildCrystalArrow(benchmark::State& s) { build<CrystalArrow, CrystalArrowArt>(s, "crystal_arrow"); }
void PoseBlessing(benchmark::State& s) { pose<Blessing, BlessingArt>(s, "blessing"); }
void PoseGreatBeam(benchmark::State& s) { pose<BeamLook, BeamArt>(s, "great_energy_beam"); }
void PoseFireOrb(benchmark::State& s) { pose<FireOrb, FireOrbArt>(s, "fire_orb"); }

}  // namespace

BENCHMARK(BuildBlessing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildGreatBeam)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildEnergyWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildFireOrb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildCharge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildCrystalArrow)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoseBlessing)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoseGreatBeam)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoseFireOrb)->Unit(benchmark::kMicrosecond);
