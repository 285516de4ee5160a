/*
 * `place` takes the full list of bodies each time and brings the copies into line with it: it
 * makes, replaces, poses or drops them as needed. The copies are children of this node, and
 * `_copies` finds them by creature id. All of them share one material.
 */
#include "presentation/effects3d/depth_bodies.h"

#include <set>

#include "presentation/effects3d/effect_shaders.h"

DepthBodies::DepthBodies()
    : engine::Node3D("DepthBodies"),
      _material(EffectLook::material(EffectShaders::depth_body(), EffectLook::LOWEST_PRIORITY)) {}

const engine::Node3D* DepthBodies::copy_of(uint32_t creature_id) const {
    const auto it = _copies.find(creature_id);
    return it == _copies.end() ? nullptr : it->second.copy;
}

void DepthBodies::place(const std::vector<Body>& bodies) {
    std::set<uint32_t> kept;
    for (const Body& body : bodies) {
        if (!body.source) continue;
        // A new creature gets an empty entry here, whose null `copy` leads to one being made
        // below.
        Copy& c = _copies[body.creature_id];
        // The stored source is only compared by address, never followed, so it may outlive its
        // node.
        if (c.copy && c.source != body.source) {
            remove_child(*c.copy);
            c.copy = nullptr;
        }
        if (!c.copy) {
            c.copy = _make_copy(*body.source);
            c.source = body.source;
        }
        c.copy->set_transform(engine::Transform3D::from_matrix(
            engine::Mat4::translation(body.place) * body.transform));
        // The root's own transform is skipped because `body.transform` already holds it.
        _pose_like(*body.source, *c.copy, true);
        kept.insert(body.creature_id);
    }
    // Drops the copies of creatures not listed this time, including those listed without a source.
    for (auto it = _copies.begin(); it != _copies.end();) {
        if (kept.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.copy) remove_child(*it->second.copy);
        it = _copies.erase(it);
    }
}

engine::Node3D* DepthBodies::_make_copy(const engine::Node3D& source) {
    std::unique_ptr<engine::Node3D> copy = source.duplicate();  // without clip players
    copy->each([this](engine::Node3D& n) {
        // Both layers are set so that the copies are drawn for air and ground pieces alike.
        n.layers = EffectLook::AIR | EffectLook::GROUND;
        if (engine::as_mesh(&n) || engine::as_instanced(&n)) EffectLook::dress(n, _material);
    });
    return &add(std::move(copy));
}

void DepthBodies::_pose_like(const engine::Node3D& source, engine::Node3D& copy, bool root) {
    copy.set_visible(source.visible());
    if (!root) copy.set_transform(source.transform());
    if (source.kind() == engine::Node3D::Kind::SKELETON && copy.kind() == engine::Node3D::Kind::SKELETON) {
        const auto& from = static_cast<const engine::Skeleton3D&>(source);
        auto& to = static_cast<engine::Skeleton3D&>(copy);
        to.set_pose(from.pose());
    }
    if (source.kind() == engine::Node3D::Kind::MESH && copy.kind() == engine::Node3D::Kind::MESH) {
        const auto& from = static_cast<const engine::MeshInstance3D&>(source);
        auto& to = static_cast<engine::MeshInstance3D&>(copy);
        for (size_t s = 0; s < from.blend_weights().size(); s++) to.set_blend_weight(s, from.blend_weight(s));
    }
    // duplicate() leaves clip players out, so the children pair in order.
    const size_t n = std::min(source.child_count(), copy.child_count());
    // The smaller count keeps the walk in range when the two trees differ.
    for (size_t i = 0; i < n; i++) _pose_like(source.child(i), copy.child(i), false);
}
