#pragma once
// Particle batches laid from a particle look's art with seeded randomness, once, when a look is
// built: one batch per layer and family, made when a spray first needs it. The same art can be
// laid at many places from at most STAMPS layouts turned by quarter turns, so that a large area
// shows variety without laying every tile anew. After building only the age changes.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "content/particle_look_art.h"
#include "engine/math3d.h"
#include "engine/random.h"
#include "engine/scene3d.h"
#include "model/creature.h"
#include "presentation/effects3d/effect_particles.h"

class SprayBatches {
public:
    static constexpr double TILE = 32.0;
    static constexpr double SIZE_VARIETY = 0.2;
    static constexpr int STAMPS = 4;

    SprayBatches(const ParticleLookArt& art, uint32_t seed, const std::vector<int>& births_msec = {0},
                 int first_priority = 0, Creature::Direction facing = Creature::Direction::SOUTH);

    void lay(const ParticleLookArt& art, uint32_t seed, const std::vector<int>& births_msec,
             engine::Vec3 at = {});
    void stamp(const ParticleLookArt& art, uint32_t seed, const std::vector<engine::Vec3>& places,
               const std::vector<int>& births_msec);
    // One node per batch, in the order the batches were made; the caller adds them to its look.
    std::vector<std::unique_ptr<engine::InstancedMesh3D>> build();
    void set_age(int age_msec);

    const std::vector<std::unique_ptr<EffectParticles>>& batches() const { return _batches; }
    const std::vector<uint32_t>& layers() const { return _layers; }

private:
    EffectParticles& _batch_for(const ParticleLookArt& art, int layer, bool glows);
    void _lay_spray(const ParticleLookArt& art, const ParticleLookArt::Spray& spray,
                    engine::SeededRandom& random, double born_from, engine::Vec3 at);

    std::vector<std::unique_ptr<EffectParticles>> _batches;
    std::vector<uint32_t> _layers;
    std::map<int, EffectParticles*> _by_key;
    int _first_priority;
    double _facing_turn;
};
