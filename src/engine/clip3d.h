#pragma once
// Animation clips: named, with a length, made of tracks that key a bone's or a node's position,
// rotation or scale, or a mesh's blend-shape weights, by name. A clip is sampled on the CPU at
// any time, as often as wanted in one frame; a ClipPlayer applies one clip to a subtree at a
// position and poses it at once. Nothing moves by itself: the owner seeks or advances.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math3d.h"

namespace engine {

class Node3D;
class Skeleton3D;

struct Track {
    enum class Path { POSITION, ROTATION, SCALE, WEIGHTS };
    enum class Interpolation { STEP, LINEAR, CUBIC };
    std::string target;  // a bone name, else a node name (WEIGHTS: a mesh instance)
    Path path = Path::POSITION;
    Interpolation interpolation = Interpolation::LINEAR;
    std::vector<float> times;   // ascending seconds
    // Per key: 3 (position, scale), 4 (rotation, x y z w) or one per blend shape (weights);
    // CUBIC keys hold in-tangent, value, out-tangent each.
    std::vector<float> values;
    int width = 3;  // floats per value

    // The value at `time` (clamped to the first and last key) into out[0..width).
    void sample(float time, float* out) const;
};

class Clip {
public:
    std::string name;
    float length = 0;  // seconds
    bool loops = false;
    std::vector<Track> tracks;

    // Poses the bone and node tracks of this clip onto a subtree at `time`: bones of the first
    // skeleton found in it, nodes by name, blend weights of mesh instances by name.
    void apply(Node3D& root, float time) const;
    // The local pose a bone's tracks give at `time`, starting from `base` (its rest, usually).
    Transform3D bone_pose(std::string_view bone, float time, const Transform3D& base) const;
};

// One local pose per bone of a skeleton, in its bone order.
using Pose = std::vector<Transform3D>;

// A clip's bone tracks matched once to one skeleton's bones, for sampling it often: tracks of
// names the skeleton lacks are left out. Sampling writes local poses; it does not touch the
// skeleton, so one frame may take as many samples as it likes.
class ClipBinding {
public:
    ClipBinding() = default;
    ClipBinding(const Clip& clip, const Skeleton3D& skeleton);
    const Clip* clip() const { return _clip; }
    size_t bone_count() const { return _bones; }
    // `pose` (resized to the skeleton's bones, missing ones at rest) gets the tracks' values at
    // `time`; bones without tracks keep what `pose` held.
    void sample(float time, Pose& pose) const;

private:
    struct Bound {
        const Track* track;
        int bone;
    };
    const Clip* _clip = nullptr;
    std::vector<Bound> _tracks;
    Pose _rest;
    size_t _bones = 0;
};

// The pose `weight` of the way from a to b: positions and scales straight, rotations along
// the shorter arc. The shorter pose's missing bones come from the longer one.
void blend_poses(std::span<const Transform3D> a, std::span<const Transform3D> b, float weight, Pose& out);
Transform3D blend(const Transform3D& a, const Transform3D& b, float weight);

// The clips of one model and the one being shown, paused at a position.
class ClipPlayer {
public:
    std::vector<std::shared_ptr<const Clip>> clips;

    const Clip* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;
    float length_of(std::string_view name) const;  // 0 when absent

    // Makes `name` the current clip (false when absent, leaving the current one).
    bool set_current(std::string_view name);
    const Clip* current() const { return _current; }
    const std::string& current_name() const;
    float position() const { return _position; }
    // Moves the current clip to `time` (looping clips wrap, others clamp) and poses `root`
    // (the node carrying this player) at once.
    void seek(Node3D& root, float time);
    void advance(Node3D& root, float seconds) { seek(root, _position + seconds); }

private:
    const Clip* _current = nullptr;
    float _position = 0;
};

}  // namespace engine
