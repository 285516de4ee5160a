#pragma once
// Copies of the creatures near a playing look, posed like their figures and drawn first in the
// effect world with a material that marks depth only, so that effect pieces behind a creature
// are hidden where its body covers them while the bodies add nothing to the pictures. A copy
// is made when a creature comes near a look (or its model root changes), posed again each show,
// and dropped when the creature leaves the list. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math3d.h"
#include "engine/scene3d.h"
#include "presentation/effects3d/effect_look.h"

class DepthBodies : public engine::Node3D {
public:
    // One body: the creature, its shown model root, that root's transform without its place
    // (the slot's turn times the root's own), and its place on the ground in the effect world.
    struct Body {
        uint32_t creature_id = 0;
        const engine::Node3D* source = nullptr;
        engine::Mat4 transform;
        engine::Vec3 place;
    };

    DepthBodies();

    void place(const std::vector<Body>& bodies);
    size_t count() const { return _copies.size(); }
    const engine::Node3D* copy_of(uint32_t creature_id) const;
    const PieceMaterial& material() const { return _material; }

private:
    struct Copy {
        const engine::Node3D* source = nullptr;
        engine::Node3D* copy = nullptr;
    };
    engine::Node3D* _make_copy(const engine::Node3D& source);
    static void _pose_like(const engine::Node3D& source, engine::Node3D& copy, bool root);

    PieceMaterial _material;
    std::map<uint32_t, Copy> _copies;
};
