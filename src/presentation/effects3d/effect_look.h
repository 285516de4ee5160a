#pragma once
// The base of every 3D look the effect stage plays: a node of the effect world whose children
// are the look's pieces, built from the look's art and one cue, and driven by the stage through
// four operations (pose, lights, cut, hold). Units: 0.01 a map px, x east, z south, y up, the
// look's origin on the ground at its tile's middle. Every material of an effect piece is made
// through `material`, so that every effect shader knows the sight parameters.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/math3d.h"
#include "engine/scene3d.h"
#include "presentation/world/effect_cue.h"

// A light a look casts: offset in map px from the look's place, intensity, light colour index.
struct EffectLight {
    engine::Vec2 offset;
    int intensity = 1;
    int color = 0;
    bool operator==(const EffectLight&) const = default;
};

// A shader material and the render priority of the pieces drawn with it.
struct PieceMaterial {
    std::shared_ptr<engine::Material> material;
    int priority = 0;
};

class EffectLook : public engine::Node3D {
public:
    static constexpr uint32_t AIR = 1;     // drawn in the air picture, over the figures
    static constexpr uint32_t GROUND = 2;  // drawn in the ground picture, under them
    static constexpr double UNIT_PER_PX = 0.01;
    static constexpr float TILE_UNITS = 0.32f;
    static constexpr int LOWEST_PRIORITY = -128;  // the depth bodies'
    static constexpr int HIGHEST_PRIORITY = 127;

    explicit EffectLook(std::string name = "EffectLook") : engine::Node3D(std::move(name)) {}
    ~EffectLook() override = default;

    int duration_msec = 0;  // freed at the first expiry at which its age reaches this

    // Lays every piece as the look shows at that age. The base logs that the class does not pose.
    virtual void pose(int age_msec);
    virtual std::vector<EffectLight> lights_at(int age_msec) const;
    // A blow, cut or side offered at `struck` (map px from the tile middle); true when taken.
    virtual bool cut(engine::Vec2 struck, int age_msec);
    // Keeps what it shows at `at` for `msec` more ms; true when it did.
    virtual bool hold(engine::Vec2 at, int msec, int age_msec);
    // The place a following look follows, in world units (x east, z south, 0.01 a px from the
    // map's origin), given before each pose; looks that trail their bearer record it.
    virtual void followed(engine::Vec3 /*place*/, int /*age_msec*/) {}
    // The hop number of a chain's missile (the hop rule reads it).
    virtual int hop() const { return 0; }
    // The identity of the look's class, for messages.
    virtual std::string class_name() const { return "EffectLook"; }

    // A new material of that shader whose pieces draw at that priority (-128 to 127).
    static PieceMaterial material(engine::Shader& shader, int priority);
    // Gives a piece node a material and priority (a mesh or an instanced mesh).
    static void dress(engine::Node3D& piece, const PieceMaterial& material);
    // The look-space point on the ground of an offset in map px.
    static engine::Vec3 units_of(engine::Vec2 px) {
        return {float(px.x * UNIT_PER_PX), 0.0f, float(px.y * UNIT_PER_PX)};
    }
};
