#pragma once
// One batch of particles of one family, laid once when its look is built into a flat buffer of
// 20 reals a particle (velocity, motion, sizes and start as the columns of a 3 x 4 transform,
// then tint, birth, life, kind and seed), drawn by one instanced quad mesh. Each frame the look
// sets the batch's age; the batch then writes, for the particles alive at that age, their
// camera-facing quads into the mesh's instances (the engine's vertex stage is fixed, so the
// motion law is evaluated here, once per particle, not per vertex). Particles are thinned by
// the particle density evenly over each kind; a batch can stamp another one turned, moved and
// delayed, and lay one particle stretched into an arc. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math3d.h"
#include "engine/scene3d.h"
#include "presentation/effects3d/effect_look.h"

class EffectParticles {
public:
    enum class Kind : int {
        FIRE, GLOW, FLASH, RING, EMBER, MARK, STAR, NOTE, ARC,             // glow family
        SMOKE, DEBRIS, SCORCH, DARK_STAR, SHOCKWAVE, IMPACT,               // haze family
    };
    static constexpr int KINDS = 15;
    static constexpr std::array<std::string_view, KINDS> KIND_NAMES = {
        "FIRE", "GLOW", "FLASH", "RING", "EMBER", "MARK", "STAR", "NOTE", "ARC",
        "SMOKE", "DEBRIS", "SCORCH", "DARK_STAR", "SHOCKWAVE", "IMPACT"};
    static constexpr int STRIDE = 20;
    static constexpr int VELOCITY_X = 0, START_X = 3, START_Y = 7, VELOCITY_Z = 8, SIZE_Z = 10,
                         START_Z = 11, BIRTH = 16;
    static constexpr float GROUNDED = 1.0f;
    static constexpr float ORBITING = 2.0f;
    static constexpr double ARC_OVERLAP = 1.35;
    static constexpr double ARC_DRIFT = 0.01;
    static constexpr double SIN_TILT = 0.809017;
    static constexpr double COS_TILT = 0.587785;
    static const engine::Aabb BOUNDS;

    static bool glows(Kind kind) { return int(kind) < int(Kind::SMOKE); }
    static int kind_named(std::string_view name);  // any case; -1 for none
    // The share of particles kept (0, 1]; the graphics preset's particle density.
    static void set_density(double share);
    static double density();
    // The quad every batch draws, and whether a node is a batch's node.
    static const std::shared_ptr<engine::Mesh>& quad();
    static bool is_batch(const engine::Node3D& node);
    // The vector as the tilted camera shows it: x right, y down, in units.
    static engine::Vec2 on_screen_of(const engine::Vec3& v);

    EffectParticles(bool glowing, int priority);

    PieceMaterial material;
    double lasts = 0;  // seconds: the latest birth plus life of every particle offered
    bool glows() const { return _glows; }

    void add(Kind kind, engine::Vec3 start, engine::Vec3 velocity, double birth, double life,
             double size_birth, double size_death, engine::Vec4 tint, double seed,
             double gravity = 0, double spin = 0, double stretch = 0, bool grounded = false);
    void add_orbiting(Kind kind, double height, double radius, double widening, double rise,
                      double birth, double life, double size_birth, double size_death,
                      engine::Vec4 tint, double seed, double turning, engine::Vec3 middle = {});
    void add_arc(engine::Vec3 from, engine::Vec3 to, double birth, double life, double size,
                 engine::Vec4 tint, double seed);
    void stamp(const EffectParticles& laid, engine::Vec3 offset, double delay, int quarters);
    size_t count() const { return _buffer.size() / STRIDE; }
    const std::vector<float>& buffer() const { return _buffer; }

    // The node that draws the batch on that layer; owned by the caller, which puts it into its
    // look. Particles added later are not drawn by it.
    std::unique_ptr<engine::InstancedMesh3D> build(uint32_t layer);
    // Shows the particles alive at that age on the built node.
    void set_age(double seconds);

private:
    bool _accept(Kind kind, double life);
    void _append(const float (&slots)[STRIDE]);

    bool _glows;
    std::vector<float> _buffer;
    std::array<int, KINDS> _offered{};
    engine::InstancedMesh3D* _node = nullptr;
    std::vector<float> _drawn;
    double _age = -1;
};
