/*
 * Samples keyframe tracks and writes the results to a node tree, a single bone's transform or a
 * whole pose. Track::sample does the interpolation for each of these, and apply_to_transform
 * replaces just the channel that the track drives. Clip::apply looks targets up by name on each
 * call, while ClipBinding resolves the bones once and then samples by index. ClipPlayer keeps the
 * current clip and its position, and seek brings the time into range before applying the clip.
 */
#include "engine/clip3d.h"

#include <algorithm>
#include <cmath>

#include "engine/scene3d.h"

namespace engine {

namespace {

// Cubic Hermite between value a (out-tangent ta) and value b (in-tangent tb) over `span` seconds.
float hermite(float a, float ta, float b, float tb, float t, float span) {
    float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a + (t3 - 2 * t2 + t) * span * ta + (-2 * t3 + 3 * t2) * b +
           (t3 - t2) * span * tb;
}

}  // namespace

// Writes max(width, 1) floats to out, which must have room for them. Times must be ascending.
// Outside the keys the first or last value is held, and a track without a complete key gives
// zeros.
void Track::sample(float time, float* out) const {
    size_t w = size_t(std::max(width, 1));
    // A cubic key stores in-tangent, value and out-tangent, w floats each. With w = 3 the stride
    // is 9 and the value starts at offset 3.
    size_t stride = interpolation == Interpolation::CUBIC ? w * 3 : w;
    // Counts only keys that have both a time and a full set of values, so mismatched arrays are
    // not read past their end.
    size_t keys = std::min(times.size(), values.size() / stride);
    size_t value_at = interpolation == Interpolation::CUBIC ? w : 0;  // skip the in-tangent
    if (keys == 0) {
        std::fill(out, out + w, 0.0f);
        return;
    }
    auto key = [&](size_t k) { return values.data() + k * stride + value_at; };
    // The negated comparison also sends a NaN time to the first key.
    if (keys == 1 || !(time > times[0])) {
        std::copy(key(0), key(0) + w, out);
        return;
    }
    if (time >= times[keys - 1]) {
        std::copy(key(keys - 1), key(keys - 1) + w, out);
        return;
    }
    // Finds the last key at or before time; the returns above guarantee that a key follows it. For
    // times 0, 1, 3 and time 1.5, upper_bound gives index 2, so k is 1 and t is 0.5 / 2 = 0.25.
    size_t k = size_t(std::upper_bound(times.begin(), times.begin() + ptrdiff_t(keys), time) -
                      times.begin()) - 1;
    float t0 = times[k], t1 = times[k + 1];
    float span = t1 - t0;
    float t = span > 0 ? (time - t0) / span : 0.0f;
    const float* a = key(k);
    const float* b = key(k + 1);
    switch (interpolation) {
        case Interpolation::STEP:
            std::copy(a, a + w, out);
            return;
        case Interpolation::LINEAR:
            if (path == Path::ROTATION && w == 4) {
                Quat q = slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, t);
                out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
                return;
            }
            for (size_t i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
            return;
        case Interpolation::CUBIC: {
            // Both pointers start at the value part of a key, so the out-tangent lies w floats
            // after it and the in-tangent w floats before.
            const float* out_tangent = a + w;
            const float* in_tangent = b - w;
            for (size_t i = 0; i < w; ++i)
                out[i] = hermite(a[i], out_tangent[i], b[i], in_tangent[i], t, span);
            // Blending the four components separately does not keep unit length, so the quaternion
            // is normalized again.
            if (path == Path::ROTATION && w == 4) {
                Quat q = Quat{out[0], out[1], out[2], out[3]}.normalized();
                out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            }
            return;
        }
    }
}

namespace {

void apply_to_transform(const Track& track, const float* v, Transform3D& t) {
    switch (track.path) {
        case Track::Path::POSITION:
            t.position = {v[0], v[1], v[2]};
            break;
        case Track::Path::ROTATION:
            t.rotation = Quat{v[0], v[1], v[2], v[3]}.normalized();
            break;
        case Track::Path::SCALE:
            t.scale = {v[0], v[1], v[2]};
            break;
        case Track::Path::WEIGHTS:
            break;
    }
}

}  // namespace

// A bone takes precedence over a node of the same name. The time is used as given, without
// looping.
void Clip::apply(Node3D& root, float time) const {
    Skeleton3D* skeleton = root.find_skeleton();
    float v[64];
    for (const Track& track : tracks) {
        if (track.width <= 0 || track.width > 64) continue;
        track.sample(time, v);
        if (track.path == Track::Path::WEIGHTS) {
            MeshInstance3D* m = as_mesh(root.find(track.target));
            if (!m) continue;
            for (int i = 0; i < track.width; ++i) m->set_blend_weight(size_t(i), v[i]);
            continue;
        }
        int bone = skeleton ? skeleton->find_bone(track.target) : -1;
        if (bone >= 0) {
            // The current pose is read back first so that separate position, rotation and scale
            // tracks for one bone add up instead of resetting each other.
            Transform3D pose = skeleton->bone_pose(bone);
            apply_to_transform(track, v, pose);
            skeleton->set_bone_pose(bone, pose);
            continue;
        }
        if (Node3D* n = root.find(track.target)) {
            Transform3D t = n->transform();
            apply_to_transform(track, v, t);
            n->set_transform(t);
        }
    }
}

// Channels that no track drives keep their value from base. Wider tracks are skipped because v
// holds four floats.
Transform3D Clip::bone_pose(std::string_view bone, float time, const Transform3D& base) const {
    Transform3D t = base;
    float v[4];
    for (const Track& track : tracks) {
        if (track.path == Track::Path::WEIGHTS || track.target != bone || track.width > 4) continue;
        track.sample(time, v);
        apply_to_transform(track, v, t);
    }
    return t;
}

// --- bindings and blending --------------------------------------------------------------

ClipBinding::ClipBinding(const Clip& clip, const Skeleton3D& skeleton) : _clip(&clip) {
    _bones = size_t(skeleton.bone_count());
    _rest.resize(_bones);
    for (int i = 0; i < skeleton.bone_count(); ++i) _rest[size_t(i)] = skeleton.bone_rest(i);
    for (const Track& t : clip.tracks) {
        // A track without keys would sample as zeros and collapse a scale, so it is left out and
        // the channel stays as it was.
        if (t.path == Track::Path::WEIGHTS || t.width > 4 || t.times.empty()) continue;
        int b = skeleton.find_bone(t.target);
        if (b >= 0) _tracks.push_back({&t, b});
    }
}

// Only entries added by the resize start from the rest pose. In a reused pose, channels without a
// track keep what the caller left there.
void ClipBinding::sample(float time, Pose& pose) const {
    if (pose.size() != _bones) {
        size_t had = std::min(pose.size(), _bones);
        pose.resize(_bones);
        for (size_t i = had; i < _bones; ++i) pose[i] = _rest[i];
    }
    float v[4];
    for (const Bound& b : _tracks) {
        b.track->sample(time, v);
        apply_to_transform(*b.track, v, pose[size_t(b.bone)]);
    }
}

Transform3D blend(const Transform3D& a, const Transform3D& b, float weight) {
    return {lerp(a.position, b.position, weight), slerp(a.rotation, b.rotation, weight),
            lerp(a.scale, b.scale, weight)};
}

// Where one pose is longer, its extra bones are copied unblended. If out is also an input, it must
// already have n entries, or the resize may move the storage under the span.
void blend_poses(std::span<const Transform3D> a, std::span<const Transform3D> b, float weight, Pose& out) {
    size_t n = std::max(a.size(), b.size());
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (i >= a.size()) out[i] = b[i];
        else if (i >= b.size()) out[i] = a[i];
        else out[i] = blend(a[i], b[i], weight);
    }
}

// --- player ------------------------------------------------------------------------------

const Clip* ClipPlayer::find(std::string_view name) const {
    for (const auto& c : clips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

std::vector<std::string> ClipPlayer::names() const {
    std::vector<std::string> out;
    for (const auto& c : clips)
        if (c) out.push_back(c->name);
    return out;
}

float ClipPlayer::length_of(std::string_view name) const {
    const Clip* c = find(name);
    return c ? c->length : 0.0f;
}

// An unknown name leaves the current clip and position alone, and choosing the current clip again
// does not rewind it.
bool ClipPlayer::set_current(std::string_view name) {
    const Clip* c = find(name);
    if (!c) return false;
    if (c != _current) _position = 0;
    _current = c;
    return true;
}

const std::string& ClipPlayer::current_name() const {
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return _current ? _current->name : none;
}

void ClipPlayer::seek(Node3D& root, float time) {
    if (!_current) return;
    float len = _current->length;
    if (!std::isfinite(time)) time = 0;
    // fmod keeps the sign, so negative times are shifted up by one length: with length 2, -0.5
    // becomes 1.5. A time of exactly 2 wraps to 0.
    if (_current->loops && len > 0) {
        time = std::fmod(time, len);
        if (time < 0) time += len;
    } else {
        time = std::clamp(time, 0.0f, std::max(len, 0.0f));
    }
    _position = time;
    _current->apply(root, time);
}

}  // namespace engine
