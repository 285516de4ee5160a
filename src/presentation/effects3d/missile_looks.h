#pragma once
// The missile looks: a missile of particles flying at a fixed height from its launch point to
// the landing tile, some riding along, the rest left behind as a trail (`MissileFlight`); a
// chain's hop, a flipbook stretched or carried from the caster's staff tip, or from the
// previous target's chest, to the next target's chest (`ChainMissile`); and a flipbook flying
// from the caster's hand, where the posed figure holds it when the missile is first shown, to
// the target's chest (`HandMissile`). A missile look stands on its landing tile; the cue's
// `caster` is the caster's tile in map px from it. A cue with no caster (the warm-up's bare
// cue) builds nothing for the chains and the hand missiles, whose flights would have no way.
//
// Flight space: a flipbook carried along a flight has its x axis ahead, its y axis toward the
// camera (as far as that is square to ahead) and its z axis their right-handed third; a ray's x
// axis is stretched so that the model's 0 to 1 tile spans the whole ray.

#include <functional>
#include <memory>
#include <vector>

#include "content/missile_art.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "engine/random.h"

// --- particle flights ----------------------------------------------------------------------

class MissileFlight : public EffectLook {
public:
    static constexpr double TILE = 32.0;
    static constexpr double SIZE_VARIETY = 0.15;
    static constexpr double CAMERA_DEPTH = 0.726543;  // px south a unit of height is seen at

    MissileFlight(std::shared_ptr<const MissileFlightArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "MissileFlight"; }

    const std::vector<std::unique_ptr<EffectParticles>>& batches() const { return _batches; }
    engine::Vec3 launch() const { return _launch; }
    engine::Vec3 arrival() const { return _arrival; }

    // The point at a height that the tilted camera shows at a map px offset, and back.
    static engine::Vec3 standing(engine::Vec2 px, float height);
    static engine::Vec2 seen(engine::Vec3 point);

private:
    std::shared_ptr<const MissileFlightArt> _art;
    std::vector<std::unique_ptr<EffectParticles>> _batches;
    engine::Vec3 _launch, _arrival;
    double _flight = 0;  // seconds
};

// --- flipbook missiles ---------------------------------------------------------------------

class ChainMissile : public EffectLook {
public:
    static constexpr engine::Vec3 VIDEO_CAMERA = {0, 0.809017f, 0.587785f};

    ChainMissile(std::shared_ptr<const ChainMissileArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    int hop() const override { return _hop; }
    std::string class_name() const override { return "ChainMissile"; }

    bool built() const { return _frames != nullptr; }
    engine::Vec3 start() const { return _start; }
    engine::Vec3 end() const { return _end; }
    double arrival_msec() const { return _arrival; }
    const FlipbookFrames* frames() const { return _frames; }

    // The placement of a book whose head rides from `from` toward `to` at `speed` units a
    // second; the head stops at `to`.
    static engine::Mat4 flight_space(engine::Vec3 from, engine::Vec3 to, engine::Vec3 towards_camera,
                                     double speed, double age_msec);
    // The placement that stretches a book's 0 to 1 tile along x over the whole ray.
    static engine::Mat4 ray_space(engine::Vec3 from, engine::Vec3 to, engine::Vec3 towards_camera);

private:
    void _lay(double age_msec);

    std::shared_ptr<const ChainMissileArt> _art;
    int _hop = 0;
    FlipbookFrames* _frames = nullptr;
    const FlipbookArt* _book = nullptr;
    engine::Vec3 _start, _end;
    double _arrival = 0;  // 0: a ray, no arrival
};

class HandMissile : public EffectLook {
public:
    HandMissile(std::shared_ptr<const HandMissileArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "HandMissile"; }

    // Told the flight's time in ms at the first pose; set by the hand shot.
    std::function<void(int)> lands;
    // The live hand to leave from at the first pose, when the cue gave none.
    void use_hand(EffectCue::Points hand) {
        if (!_hand) _hand = std::move(hand);
    }

    const std::vector<int>& hits() const { return _art->hits; }
    int flight_msec() const;
    bool built() const { return _frames != nullptr; }
    engine::Vec3 start() const { return _start; }
    double arrival_msec() const { return _arrival; }

private:
    void _time();

    std::shared_ptr<const HandMissileArt> _art;
    FlipbookFrames* _frames = nullptr;
    EffectCue::Points _hand;
    engine::Vec3 _caster, _start, _end;
    double _arrival = 0;
    bool _posed = false;
};

// --- thrown pieces -------------------------------------------------------------------------

// Flying pieces laid once as one instanced mesh whose per-instance data the `effect_arrow`
// shader turns into each piece's flight, landing, quiver and fade: the processor only sets the
// material's age each frame. Instance i's transform is no placement but its flight: the first
// column its velocity, the second (gravity, stick - launch, scale), the third zero and the
// origin its start; its custom data (launch time, 0, 0, a random number in 0 to 1). A piece
// flies its ballistic path with its long axis (the mesh's y) ahead, turning about the spin axis,
// then, where it sticks, sinks `sink` of its length into what it struck (the buried part is not
// drawn), quivers and fades. The material's colour picture is the piece's own; "tint" (its alpha
// how much) tints it.
class ArrowVolley {
public:
    static constexpr const char* SHADER = "effect_arrow";
    static constexpr float STREAK_WIDTH = 0.012f;
    static constexpr float STREAK_STRETCH = 0.8f;
    static constexpr float STREAK_BACK = 0.9f;

    struct Arrow {
        double launched = 0, sticks = 0;  // seconds from the look's start
        engine::Vec3 from, to, velocity;  // units, units a second
        double gravity = 0;               // units a second squared, downward
    };

    // The shader of every volley, which the caller's material draws with.
    static engine::Shader& shader();

    ArrowVolley(double scale, std::shared_ptr<engine::Mesh> mesh,
                std::shared_ptr<engine::Texture> colours);
    void add(double launched, double sticks, engine::Vec3 from, engine::Vec3 to, engine::Vec3 velocity,
             double gravity);
    // The piece's length along its long axis (its bounds along y) in look units.
    double length() const;
    // One ember a piece into a glowing batch, living from its launch until it sticks.
    void add_flights(EffectParticles& streaks, engine::Vec4 color, engine::SeededRandom& random) const;
    // Sets the material's "colours", "sink", "length_units", "quiver_life" and "fade" (ages in
    // ms from the look's start, between which the pieces fade out) and gives the node of every
    // piece on that layer; null without a mesh.
    std::unique_ptr<engine::InstancedMesh3D> build(const PieceMaterial& material, double sink,
                                                   double quiver_msec, engine::Vec2 fade_msec,
                                                   uint32_t layer,
                                                   engine::SeededRandom& random) const;
    const std::vector<Arrow>& arrows() const { return _arrows; }
    double scale() const { return _scale; }

    // Whether a node is a volley's pieces, whose instance transforms are flights, not places.
    static bool is_volley(const engine::Node3D& node);
    // The box, in the node's space, that a volley's pieces keep within through their flights,
    // landings, sinking and quiver.
    static engine::Aabb reach(const engine::InstancedMesh3D& pieces);

private:
    double _scale;
    std::shared_ptr<engine::Mesh> _mesh;
    std::shared_ptr<engine::Texture> _colours;
    std::vector<Arrow> _arrows;
};

class ThrownFlight : public EffectLook {
public:
    static constexpr int STREAK_PRIORITY = 0;
    static constexpr int PIECE_PRIORITY = 1;
    static constexpr double TILE = 32.0;

    ThrownFlight(std::shared_ptr<const ThrownArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "ThrownFlight"; }

    const ArrowVolley& volley() const { return *_volley; }
    const EffectParticles& streaks() const { return *_streaks; }
    const engine::Material& piece_material() const { return *_material.material; }
    double flight_seconds() const { return _flight; }

private:
    std::shared_ptr<const ThrownArt> _art;
    std::unique_ptr<ArrowVolley> _volley;
    std::unique_ptr<EffectParticles> _streaks;
    PieceMaterial _material;
    double _flight = 0;
};
