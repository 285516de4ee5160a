#pragma once
// Turning a posed skeleton's bones in skeleton space: a bone's global rotation, orienting a bone
// to a global rotation (its parent's orientation taken out), turning it by a rotation given in
// skeleton space, and the shortest rotation between two directions. Shared by the kiting layer
// and the two-handed grip.

#include <algorithm>

#include "engine/math3d.h"
#include "engine/scene3d.h"

namespace figure_bones {

inline engine::Quat global_rotation(const engine::Skeleton3D& sk, int bone) {
    return bone < 0 ? engine::Quat{}
                    : engine::Transform3D::from_matrix(sk.bone_global_pose(bone)).rotation.normalized();
}

inline engine::Vec3 origin(const engine::Skeleton3D& sk, int bone) { return sk.bone_global_pose(bone).origin(); }

// Sets a bone's local rotation so that its global rotation becomes r.
inline void orient(engine::Skeleton3D& sk, int bone, const engine::Quat& r) {
    const int parent = sk.bone_parent(bone);
    const engine::Quat local = parent < 0 ? r : global_rotation(sk, parent).inverse() * r;
    sk.set_bone_pose_rotation(bone, local.normalized());
}

// Turns a bone by q given in skeleton space, its children following.
inline void turn_global(engine::Skeleton3D& sk, int bone, const engine::Quat& q) {
    if (bone < 0) return;
    orient(sk, bone, (q * global_rotation(sk, bone)).normalized());
}

// The shortest rotation taking the direction a onto b.
inline engine::Quat from_to(const engine::Vec3& a, const engine::Vec3& b) {
    const engine::Vec3 u = a.normalized(), v = b.normalized();
    const float d = engine::dot(u, v);
    if (d >= 1.0f - 1e-7f) return engine::Quat{};
    if (d <= -1.0f + 1e-7f) {
        engine::Vec3 axis = engine::cross(u, {1, 0, 0});
        if (axis.length() < 1e-4f) axis = engine::cross(u, {0, 0, 1});
        return engine::Quat::axis_angle(axis.normalized(), engine::PI);
    }
    const engine::Vec3 c = engine::cross(u, v);
    return engine::Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

}  // namespace figure_bones
