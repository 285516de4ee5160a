#pragma once
// Two druid looks drawn mostly on the processor: a change of shape (`Shapeshift`: a swap
// flipbook, then roar arcs, a pulsing glow at the feet and rising wisps, rebuilt from nothing
// into two sketches at every pose, so the picture depends on the age alone) and a row of thorns
// bursting from the ground ahead of the caster (`Sprouts`: cracks, dust, clods, a flash and
// venom motes as particle batches, and the thorns as one instanced mesh whose growing, swaying,
// withering and sinking are laid per instance from the age). Everything random is drawn once at
// construction from the cue's seed. Units are those of every look: 0.01 a map px, a tile 0.32.

#include <memory>
#include <string>
#include <vector>

#include "content/druid_art.h"
#include "engine/scene3d.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "presentation/effects3d/shape_trail.h"

class Shapeshift : public EffectLook {
public:
    static constexpr engine::Vec3 TOWARD_CAMERA = {0, 0.809017f, 0.587785f};
    static constexpr engine::Vec3 SCREEN_UP = {0, 0.587785f, -0.809017f};
    static constexpr double VIDEO_PI = 3.1416;
    static constexpr int GLOW_PRIORITY = LOWEST_PRIORITY + 1;
    static constexpr int SOLID_PRIORITY = 1;
    static constexpr int ROAR_ARCS = 3, ROAR_FROM_MSEC = 200, ROAR_EVERY_MSEC = 120, ROAR_MSEC = 400;
    static constexpr double ROAR_TOWARD_CAMERA_UNITS = 0.25, ROAR_BELOW_TILES = 0.1;
    static constexpr double ROAR_REACH_START = 0.16, ROAR_REACH_GROWTH = 0.5, ROAR_SQUASH = 0.8,
                            ROAR_HALF_ANGLE = 1.25;
    static constexpr int ROAR_POINTS = 16;
    static constexpr double ROAR_WIDTH_TILES = 0.032, ROAR_THINNING = 0.4, ROAR_WIDTH_POWER = 0.5;
    static constexpr double ROAR_ALPHA = 0.85, ROAR_FADE = 1.2, ROAR_ALPHA_POWER = 0.6;
    static constexpr double GLOW_IN_MSEC = 160, GLOW_PULSE_BASE = 0.85, GLOW_PULSE_DEPTH = 0.15,
                            GLOW_PULSE_RATE = 0.006;
    static constexpr double GLOW_INNER_TILES = 0.34, GLOW_OUTER_TILES = 0.78, GLOW_MIDDLE_ALPHA = 0.34,
                            GLOW_EDGE_ALPHA = 0.24, GLOW_LEVEL = 0.006;
    static constexpr int GLOW_SEGMENTS = 28;
    static constexpr double WISP_RATE = 0.0011, WISP_STRETCH = 2.2, WISP_FROM_TILES = 0.5, WISP_RISE_TILES = 0.8;
    static constexpr double WISP_TILES = 0.026, WISP_SHRINK = 0.5, WISP_TALL_TILES = 0.035;
    static constexpr double WISP_ALPHA = 0.9, WISP_STRONG_LASTING = 0.55, WISP_STRONG_FADING = 0.45,
                            WISP_FADE_FROM_MSEC = 600, WISP_FADE_TO_MSEC = 1000, WISP_POWER = 0.7,
                            WISP_GOLD_PHASE = 0.5;

    Shapeshift(std::shared_ptr<const ShapeshiftArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    // The walking trail follows its bearer's steps (leaves and wind while it walks).
    void followed(engine::Vec3 place, int age_msec) override;
    const ShapeTrail& trail() const { return _trail; }
    const EffectSketch& solid() const { return _solid; }
    std::string class_name() const override { return "Shapeshift"; }

    // How many roar arcs show at an age, and the feet glow's strength (0 to 1).
    int arcs_at(int age_msec) const;
    double glow_at(int age_msec) const;
    const EffectSketch& glow() const { return _glow; }
    // 3t^2 - 2t^3 of (v - a) / (b - a), held to 0 below a and 1 above b.
    static double band(double a, double b, double v);

private:
    std::shared_ptr<const ShapeshiftArt> _art;
    FlipbookFrames* _swap;
    EffectSketch _glow;
    EffectSketch _solid;
    ShapeTrail _trail;
    engine::Vec3 _here;  // the place followed now
};

class Sprouts : public EffectLook {
public:
    static constexpr int CRACK_PRIORITY = 0, DUST_PRIORITY = 0, SPROUT_PRIORITY = 1, MOTE_PRIORITY = 2;
    static constexpr double WAY_JITTER = 0.6;
    static constexpr double THICKNESS[2] = {0.85, 1.2};
    static constexpr double CRACK_SIZE[2] = {0.32, 0.42};  // tiles
    static constexpr double FLASH_LIFE = 0.3, FLASH_LIFT = 0.005;
    static constexpr double FLASH_SIZE[2] = {0.5, 0.9};  // tiles
    static constexpr double DUST_LIFE[2] = {0.3, 0.5}, DUST_SIZE[2] = {0.05, 0.13}, DUST_SPEED[2] = {0.06, 0.2};
    static constexpr double DUST_RISE = 0.15;
    static constexpr double CLOD_LIFE[2] = {0.3, 0.45}, CLOD_SPEED[2] = {0.2, 0.45}, CLOD_RISE[2] = {0.6, 1.0};
    static constexpr double CLOD_SIZE = 0.016, CLOD_SPIN = 9.0, GRAVITY = 7.0;
    static constexpr double MOTE_RISE[2] = {0.12, 0.25}, MOTE_LIFE[2] = {0.3, 0.5}, MOTE_SIZE[2] = {0.014, 0.005};
    static constexpr double CHIP_HEIGHT[2] = {0.3, 0.8}, CHIP_LIFE[2] = {0.25, 0.4}, CHIP_SPEED[2] = {0.1, 0.3};
    static constexpr double CHIP_SIZE = 0.012;
    static constexpr double SWAY_RADIANS = 0.08;  // how far a grown thorn sways

    struct Sprout {
        engine::Vec3 foot;
        engine::Mat4 shape;  // turn and scale of the unit thorn
        double start = 0, grow = 0, sink = 0;  // seconds
        engine::Vec3 middle;  // the middle of its tile
    };

    Sprouts(std::shared_ptr<const SproutArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "Sprouts"; }

    const std::vector<Sprout>& sprouts() const { return _sprouts; }
    const std::vector<engine::Vec3>& middles() const { return _middles; }
    const EffectParticles& cracks() const { return _cracks; }
    const EffectParticles& motes() const { return _motes; }
    // A sprout's grown share (0 to 1) and sunk share at an age in seconds.
    static double grown_at(const Sprout& s, double t);
    double sunk_at(const Sprout& s, double t) const;

private:
    std::shared_ptr<const SproutArt> _art;
    std::vector<engine::Vec3> _middles;
    std::vector<Sprout> _sprouts;
    EffectParticles _cracks{false, CRACK_PRIORITY};
    EffectParticles _dust{false, DUST_PRIORITY};
    EffectParticles _motes{true, MOTE_PRIORITY};
    std::vector<EffectParticles*> _built;
    engine::InstancedMesh3D* _thorns = nullptr;
    PieceMaterial _material;
};
