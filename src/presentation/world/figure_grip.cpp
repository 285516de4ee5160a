// The two-handed grip: a piece held by one hand whose own vertical axis passes through the left
// hand's grip point is held in both, and after an ease or a blend the left hand is put back on
// it by solving both arms.

#include <algorithm>
#include <cmath>

#include "content/json_numbers.h"
#include "presentation/world/figure_bones.h"
#include "presentation/world/figure_stage.h"

using engine::Json;
using engine::Mat4;
using engine::Quat;
using engine::Vec3;
using figure_bones::from_to;
using figure_bones::origin;
using figure_bones::turn_global;

namespace {

// An entry's "rotation" (x, y, z, w), scaled along its own axes by "scale", at "position".
Mat4 placement_of(const Json& entry) {
    auto vec = [&](const char* key, Vec3 fallback) {
        const Json& v = entry[key];
        if (!v.is_array() || v.size() < 3) return fallback;
        return Vec3{float(JsonNumbers::real(v.at(0))), float(JsonNumbers::real(v.at(1))), float(JsonNumbers::real(v.at(2)))};
    };
    Quat q;
    const Json& r = entry["rotation"];
    if (r.is_array() && r.size() >= 4) {
        q = Quat{float(JsonNumbers::real(r.at(0))), float(JsonNumbers::real(r.at(1))), float(JsonNumbers::real(r.at(2))),
                 float(JsonNumbers::real(r.at(3), 1.0))}
                .normalized();
    }
    return Mat4::trs(vec("position", {0, 0, 0}), q, vec("scale", {1, 1, 1}));
}

// Solves a two-bone arm (the hand's parent and grandparent) so that the hand reaches the wanted
// pose, bending on the side the elbow already bends to.
void solve_arm(engine::Skeleton3D& sk, int hand, const Mat4& wanted) {
    const int fore = sk.bone_parent(hand);
    const int upper = fore < 0 ? -1 : sk.bone_parent(fore);
    if (upper < 0) return;
    const Vec3 s = origin(sk, upper), e = origin(sk, fore), w = origin(sk, hand), t = wanted.origin();
    const float lu = (e - s).length(), lf = (w - e).length();
    float reach = (t - s).length();
    if (reach < 1e-6f || lu < 1e-6f || lf < 1e-6f) return;
    reach = std::clamp(reach, std::abs(lu - lf) + 1e-5f, lu + lf - 1e-5f);
    const Vec3 along = (t - s).normalized();
    Vec3 bend = (e - s) - along * engine::dot(e - s, along);
    if (bend.length() < 1e-6f) {
        const Vec3 up = {0, 1, 0};
        bend = up - along * engine::dot(up, along);
        if (bend.length() < 1e-6f) bend = engine::cross(along, {1, 0, 0});
    }
    const float cosine = std::clamp((lu * lu + reach * reach - lf * lf) / (2 * lu * reach), -1.0f, 1.0f);
    const Vec3 elbow = s + along * (lu * cosine) + bend.normalized() * (lu * std::sqrt(1 - cosine * cosine));
    turn_global(sk, upper, from_to(e - s, elbow - s));
    const Vec3 e2 = origin(sk, fore), w2 = origin(sk, hand);
    turn_global(sk, fore, from_to(w2 - e2, t - e2));
    figure_bones::orient(sk, hand, engine::Transform3D::from_matrix(wanted).rotation.normalized());
}

}  // namespace

std::optional<FigureGrip> FigureStage::both_fists(const engine::Skeleton3D& sk, const OutfitModel& model,
                                                  const std::vector<Held>& held) {
    const Json& rig = model.rig();
    const Json& fist = rig["left_fist"];
    if (!fist.is_object() || !fist["bone"].is_string()) return std::nullopt;
    const int hand = sk.find_bone(fist["bone"].as_string());
    if (hand < 0) return std::nullopt;
    const Vec3 point = (sk.bone_global_pose(hand) * placement_of(fist)).origin();
    for (const Held& h : held) {
        const Json& hold = rig["holds"][h.piece];
        if (!hold.is_object() || !hold["bone"].is_string()) continue;
        const int bone = sk.find_bone(hold["bone"].as_string());
        if (bone < 0 || bone == hand) continue;
        const Mat4 frame = sk.bone_global_pose(bone) * placement_of(hold);
        const Vec3 local = frame.inverse().point(point);
        if (std::hypot(double(local.x), double(local.z)) < BOTH_FISTS_OFF_AXIS) {
            return FigureGrip{bone, hand, sk.bone_global_pose(bone).inverse() * sk.bone_global_pose(hand)};
        }
    }
    return std::nullopt;
}

void FigureStage::regrip(engine::Skeleton3D& sk, const FigureGrip& grip) {
    const int fore = sk.bone_parent(grip.hand);
    const int upper = fore < 0 ? -1 : sk.bone_parent(fore);
    if (upper < 0 || grip.bone < 0) return;
    Mat4 wanted = sk.bone_global_pose(grip.bone) * grip.relation;
    const Vec3 shoulder = origin(sk, upper);
    const double length = double((origin(sk, fore) - shoulder).length() + (origin(sk, grip.hand) - origin(sk, fore)).length());
    const Vec3 to_shoulder = shoulder - wanted.origin();
    const double far = double(to_shoulder.length());
    if (far > REACH_KEPT * length) {
        // The right hand comes toward the left shoulder by what the left arm lacks.
        const Vec3 shift = to_shoulder.normalized() * float(far - REACH_KEPT * length);
        const Mat4 right = Mat4::translation(shift) * sk.bone_global_pose(grip.bone);
        solve_arm(sk, grip.bone, right);
        wanted = sk.bone_global_pose(grip.bone) * grip.relation;
    }
    solve_arm(sk, grip.hand, wanted);
}
