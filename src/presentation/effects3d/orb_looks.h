#pragma once
// The fire orb looks. `FireOrb` is a ball of fire flying from the caster to its tile, trailing
// flames, smoke and embers, and bursting there: a flash, a floor glow and a ring, fireballs and
// embers thrown out, a scorch and flames on every struck tile, smoke rising from the inner
// tiles; its light follows the orb, then flares and fades at the burst. `FireOrbFlight` is the
// flight alone. Both are made only of particle batches laid out when they are made.

#include <memory>
#include <vector>

#include "content/charge_art.h"
#include "engine/random.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_particles.h"

class FireOrb : public EffectLook {
public:
    static constexpr double TILE = 32.0;
    static constexpr int SCORCH_PRIORITY = 0, FLOOR_GLOW_PRIORITY = 1, SMOKE_PRIORITY = 0, FIRE_PRIORITY = 1,
                         EMBER_PRIORITY = 2;
    static constexpr double HALF = 0.16;
    static constexpr double HEAD_GLOW = 3.2, HEAD_HEART = 1.1;
    static constexpr double FLAME_LIFE[2] = {0.12, 0.26}, FLAME_SIZE[2] = {1.9, 0.6}, HOT_FLAMES = 0.45;
    static constexpr double SMOKE_LIFE[2] = {0.35, 0.6}, SMOKE_SIZE[2] = {1.2, 3.0};
    static constexpr double TRAIL_RISE = 0.3, TRAIL_SCATTER = 0.2;
    static constexpr double TRAIL_EMBER_LIFE[2] = {0.25, 0.45}, TRAIL_EMBER_SPEED = 0.6;
    static constexpr double EMBER_SIZE[2] = {0.09, 0.04}, EMBER_STRETCH = 0.9, GRAVITY = 7.0;
    static constexpr double FLASH_REACH = 0.32;
    static constexpr double BALL_REACH = 0.62, BALL_SIZE[2] = {0.12, 0.3}, HOT_BALL = 0.25, BALL_LIFE[2] = {0.22, 0.4},
                            BALL_RISE[2] = {0.2, 0.7};
    static constexpr double FLOOR_GLOW_REACH = 0.9, FLOOR_GLOW_LIFE = 0.6;
    static constexpr double RING_EDGE = 0.82, RING_LIFE = 0.3;
    static constexpr double TONGUE_SIZE[2] = {1.3, 0.45}, TONGUE_JITTER = 0.45, TONGUE_LIFE[2] = {0.28, 0.46},
                            TONGUE_RISE[2] = {0.35, 0.75}, TONGUE_WAVE = 0.55;
    static constexpr double BURST_EMBER_LIFE[2] = {0.45, 0.8}, BURST_EMBER_SPEED[2] = {0.8, 2.2},
                            BURST_EMBER_RISE[2] = {1.2, 2.6};
    static constexpr double SCORCH_SIZE = 2.6, SCORCH_VARIES = 0.15, SCORCH_JITTER = 0.25;
    static constexpr double PUFF_LIFE[2] = {0.5, 0.8}, PUFF_SIZE[2] = {0.7, 1.6}, PUFF_RISE[2] = {0.15, 0.35},
                            PUFF_DELAY[2] = {0.08, 0.2}, PUFF_SCATTER = 0.04;
    static constexpr double BURST_LIGHT_LIFE = 0.6;
    // The sizes above are whole widths; a particle batch takes half of one.
    static constexpr double SIZE_SHARE = 0.5;

    FireOrb(std::shared_ptr<const FireOrbArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "FireOrb"; }

    static engine::Vec3 launched_from(const FireOrbArt& art, const EffectCue& cue);
    static EffectLight flying_light(const FireOrbArt& art, engine::Vec3 at);
    static void fly(const FireOrbArt& art, engine::Vec3 start, engine::Vec3 end, double lands, EffectParticles& fire,
                    EffectParticles& smoke, EffectParticles& embers, engine::SeededRandom& random);

    double lands() const { return _lands; }
    double reach() const { return _reach; }
    // The batches in building order: scorch, floor glow, smoke, fire, embers.
    const std::vector<std::unique_ptr<EffectParticles>>& batches() const { return _batches; }

private:
    std::shared_ptr<const FireOrbArt> _art;
    std::vector<std::unique_ptr<EffectParticles>> _batches;
    engine::Vec3 _start, _end;
    double _lands = 0;
    double _reach = 0;
};

class FireOrbFlight : public EffectLook {
public:
    FireOrbFlight(std::shared_ptr<const FireOrbArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "FireOrbFlight"; }
    const std::vector<std::unique_ptr<EffectParticles>>& batches() const { return _batches; }

private:
    std::shared_ptr<const FireOrbArt> _art;
    std::vector<std::unique_ptr<EffectParticles>> _batches;  // smoke, fire
    engine::Vec3 _start, _end;
    double _lands = 0;
};
