#pragma once
// The beam and blessing looks. `BeamLook` shoots a band of light from just ahead of its tile
// along the cue's facing to the farthest struck tile, with strands winding about it, sprays at
// the hand, on each struck tile and at the far end, and a light on each struck tile of its line
// from the moment the front reaches it. `Blessing` marks a healed circle on the ground, opens a
// heart and petals in its middle, swirls leaves and motes outward and lets some leaves fall;
// one light swells with the bloom and fades with the mark. Both are laid out whole when made;
// posing only sets ages.

#include <memory>
#include <vector>

#include "content/beam_art.h"
#include "engine/canvas.h"
#include "engine/mesh3d.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/spray_batches.h"

class BeamLook : public EffectLook {
public:
    static constexpr double TILE = 32.0;
    static constexpr int BAND_PRIORITY = 0;
    static constexpr int STRAND_PRIORITY = 1;
    static constexpr int SPRAY_PRIORITY = 2;
    static constexpr int BAND_SEGMENTS = 8;
    static constexpr int ARCS_PER_TILE = 2;
    static constexpr double TURNS_PER_TILE = 0.6;

    // A struck tile on the beam's line: its light's offset in map px and the ms it lights.
    struct Lit {
        engine::Vec2 offset;
        int birth_msec = 0;
    };

    BeamLook(std::shared_ptr<const BeamArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "BeamLook"; }

    // The shader "effect_beam" and the band's shared square.
    static engine::Shader& shader();
    static std::shared_ptr<engine::Mesh> band_mesh();

    const std::vector<Lit>& lit() const { return _lit; }
    const std::vector<int>& births() const { return _births; }  // every struck tile's
    double extent() const { return _extent; }
    const EffectParticles* strands() const { return _strands.get(); }
    bool strands_shown() const { return _strands_node != nullptr; }
    const SprayBatches& sprays() const { return *_sprays; }
    engine::MeshInstance3D& band() const { return *_band; }

private:
    std::shared_ptr<const BeamArt> _art;
    PieceMaterial _band_material;
    engine::MeshInstance3D* _band = nullptr;
    std::unique_ptr<EffectParticles> _strands;
    engine::Node3D* _strands_node = nullptr;
    std::unique_ptr<SprayBatches> _sprays;
    std::vector<Lit> _lit;
    std::vector<int> _births;
    double _extent = 0;
};

class Blessing : public EffectLook {
public:
    static constexpr double TILE = 32.0;
    static constexpr int GROUND_PRIORITY = 0;
    static constexpr int LEAF_PRIORITY = 1;
    static constexpr int MOTE_PRIORITY = 2;
    static constexpr double RING_LINE = 0.82;
    static constexpr double FLOOR_GLOW_SIZE = 1.1, FLOOR_GLOW_DIM = 0.3;
    static constexpr double PETAL_START = 0.08, PETAL_OPEN = 1.0;
    static constexpr double PETAL_SIZE[2] = {0.2, 0.3};
    static constexpr double PETAL_STRETCH = 0.8;
    static constexpr double HEART_SIZE[2] = {0.25, 0.4};
    static constexpr double SWIRL_HEIGHT[2] = {0.1, 0.8};
    static constexpr double SWIRL_START = 0.08;
    static constexpr double TURNING[2] = {2.5, 4.0};
    static constexpr double DRIFT = 0.25;
    static constexpr double LEAF_SIZE[2] = {0.16, 0.12};
    static constexpr double MOTE_SIZE[2] = {0.05, 0.02};
    static constexpr int STAR_EVERY = 6;
    static constexpr double FALLING_SHARE = 0.5;
    static constexpr double FALL_HEIGHT[2] = {0.4, 0.8};
    static constexpr double FALL_SPREAD = 0.3;
    static constexpr double GRAVITY = 1.2;
    static constexpr double LEAF_SPIN = 6.0;
    // The sizes above are whole widths; a particle batch takes half of one.
    static constexpr double SIZE_SHARE = 0.5;

    Blessing(std::shared_ptr<const BlessingArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "Blessing"; }

    // Falling leaves for a number of swirling leaves: half of them, rounded.
    static int falling_of(int leaves);
    const EffectParticles& ground() const { return *_ground; }
    const EffectParticles& leaves() const { return *_leaves; }
    const EffectParticles& motes() const { return *_motes; }

private:
    std::shared_ptr<const BlessingArt> _art;
    std::unique_ptr<EffectParticles> _ground;
    std::unique_ptr<EffectParticles> _leaves;
    std::unique_ptr<EffectParticles> _motes;
};
