// The beam, blessing, fire orb, charge and crystal arrow looks: building each from the shipped
// art (the blessing, with its 150 particles at most, the largest; target under 300 us), and
// the CPU of posing one (and a thrown spear, whose piece its shader flies) at a moment of its life.
// Then 20 spell looks of every sort alive at once (missiles, novas, beams, rains, charges, auras
// and the rest, one of each): the effect stage's CPU per frame (target under 0.5 ms) and its GPU
// per frame at the picture size of a 1280 x 720 window on the off-screen display (software GL;
// target under 8 ms), with and without multisampling and the float buffer, with the most draw calls
// of a frame.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string_view>

#include "look_bench.h"
#include "presentation/effects3d/beam_looks.h"
#include "presentation/effects3d/charge_looks.h"
#include "presentation/effects3d/missile_looks.h"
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
void PoseThrownSpear(benchmark::State& s) {
    pose<ThrownFlight, ThrownArt>(s, "thrown_spear");
}

// One spell look of each sort, as spells bring them.
const char* const SPELLS[] = {"energy_missile", "chain_fire", "sorc_fire_missile", "thrown_spear",
                              "ultimate_ice", "ultimate_fire", "storm_nova", "energy_beam",
                              "great_energy_beam", "energy_wave", "rain_energy", "arrow_rain",
                              "meteor_rain", "charge", "crystal_arrow", "fire_orb",
                              "blessing", "stunned", "magic_shield", "rampart_aura"};

// The cue each sort meets in play: missiles and beams aimed east from their caster three tiles
// west, flying 450 ms; novas on the 24 tiles round their middle; rains on nine tiles; auras lasting.
EffectCue spell_cue(std::string_view name, const Position& tile) {
    EffectCue c = EffectCue::on(tile);
    c.facing = Creature::Direction::EAST;
    c.caster = {-96, 0};
    c.from = {-96, 0};
    c.flight_msec = 450;
    c.lasts_msec = 10000;
    const int reach = name.starts_with("ultimate_") || name == "storm_nova" ? 2
                      : name.starts_with("rain_") || name.ends_with("_rain") ? 1 : 0;
    for (int dy = -reach; dy <= reach; dy++) {
        for (int dx = -reach; dx <= reach; dx++) c.tiles.push_back({dx, dy});
    }
    if (name.ends_with("beam") || name.ends_with("wave")) {
        for (int i = 1; i <= 5; i++) c.tiles.push_back({i, 0});
    }
    return c;
}

void fill_spells(EffectStage& stage, int n, int64_t start) {
    for (int i = 0; i < n; i++) {
        const char* name = SPELLS[i % std::size(SPELLS)];
        const Position tile = {3 + (i * 7) % 11, 2 + (i * 3) % 9, 7};
        EffectCue c = spell_cue(name, tile);
        stage.add(tile, name, look_bench::table().art_of(name), start - (i % 4) * 50, &c);
    }
}

// The moments go round the first 400 ms of the looks' lives, while the missiles still fly.
void SpellsCpu(benchmark::State& s) { look_bench::stage_cpu(s, fill_spells, 400); }
void SpellsGpu(benchmark::State& s) { look_bench::stage_gpu(s, fill_spells, 400); }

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
BENCHMARK(PoseThrownSpear)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpellsCpu)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpellsGpu)->Args({20, 1})->Args({20, 0})->Args({20, 2})->Unit(benchmark::kMillisecond);
// Each sort alone at the view's middle, to find the costly ones (labelled by look name).
static void OneSpellGpu(benchmark::State& s) {
    const int k = int(s.range(0));
    s.SetLabel(SPELLS[k]);
    look_bench::stage_gpu(s, [k](EffectStage& stage, int, int64_t start) {
        const Position tile = {8, 6, 7};
        EffectCue c = spell_cue(SPELLS[k], tile);
        stage.add(tile, SPELLS[k], look_bench::table().art_of(SPELLS[k]), start, &c);
    }, 400);
}
// Without multisampling and the float buffer, as the software GL draws them in the game.
BENCHMARK(OneSpellGpu)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int k = 0; k < int(std::size(SPELLS)); k++) b->Args({k, 0});
    })
    ->Unit(benchmark::kMillisecond);
