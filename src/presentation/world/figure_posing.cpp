/*
 * Poses a skeleton by seeking paused clips to computed times, so the same motion and clock give
 * the same target pose. Building checks the rig's bones once and leaves bone indices that the
 * posing methods then use without further tests. A frame runs in order: a posing method sets the
 * bones and the pose key, then an ease compares that key with the last one and blends from the
 * pose last shown. Composite poses seek one clip, note some bones, seek a second clip over the
 * whole skeleton and put the noted bones back. The free functions at the end turn a creature's
 * motion into the clips and times of a step.
 */
#include "presentation/world/figure_posing.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// The visit cannot stop early, so the test on found is what keeps the first player met rather than
// the last.
engine::ClipPlayer* find_player(engine::Node3D& root) {
    engine::ClipPlayer* found = nullptr;
    root.each([&](engine::Node3D& n) {
        if (!found && n.clips()) found = n.clips();
    });
    return found;
}

// Uses the same first-met rule as find_player, so the node returned is the one holding that
// player; seek needs the two to match.
engine::Node3D* player_node(engine::Node3D& root) {
    engine::Node3D* found = nullptr;
    root.each([&](engine::Node3D& n) {
        if (!found && n.clips()) found = &n;
    });
    return found;
}

// Anything but a string reads as empty, which callers take to mean that nothing is named.
std::string text_of(const Json& v) { return v.is_string() ? v.as_string() : std::string(); }

// Every clip the rig names, each once, in the rig's order.
std::vector<std::string> clips_named(const Json& rig) {
    std::vector<std::string> out;
    auto add = [&](const Json& v) {
        const std::string name = text_of(v);
        if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    };
    auto stance = [&](const Json& s) {
        for (const auto& [word, clip] : s.members()) add(clip);
    };
    auto strikes = [&](const Json& s) {
        for (const auto& [word, strike] : s.members()) add(strike["clip"]);
    };
    add(rig["death"]["clip"]);
    add(rig["run"]);
    add(rig["walk"]);
    add(rig["sit"]);
    // The rig itself is read as a holder next to its "bare" table and each entry of "holds", since
    // all of them carry the same keys.
    std::vector<const Json*> holders = {&rig, &rig["bare"]};
    for (const auto& [piece, hold] : rig["holds"].members()) holders.push_back(&hold);
    for (const Json* h : holders) {
        strikes((*h)["strikes"]);
        add((*h)["sheathe"]["clip"]);
        add((*h)["draw"]["clip"]);
        stance((*h)["stance"]);
        stance((*h)["calm"]);
        stance((*h)["sheathed"]["stance"]);
        for (const auto& [partner, with] : (*h)["with"].members()) {
            stance(with["stance"]);
            stance(with["calm"]);
            strikes(with["strikes"]);
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// Loops a time into a clip. fmod keeps the sign of its first argument, so a negative time is
// shifted up: -0.5 in a clip of 2 s gives 1.5. A length of about 0 gives 0, as fmod by 0 would be
// NaN.
double wrap(double t, double length) {
    if (length <= PosedFigure::EPSILON) return 0;
    double r = std::fmod(t, length);
    return r < 0 ? r + length : r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The posed model

std::unique_ptr<PosedFigure> PosedFigure::build(int look_type, const OutfitModel& model,
                                                engine::Node3D* root, std::string* problem) {
    // Each reason completes the sentence "look type N's model ...". The caller may pass no problem
    // string, and the half-built figure is freed on return.
    auto fail = [&](std::string why) -> std::unique_ptr<PosedFigure> {
        if (problem) *problem = Text::format("FigureStage: look type %d's model %s", look_type, why);
        return nullptr;
    };
    if (!root) return fail("could not be built");
    std::unique_ptr<PosedFigure> p(new PosedFigure());
    p->_model = &model;
    p->_player = find_player(*root);
    p->_skeleton = root->find_skeleton();
    if (!p->_skeleton) return fail("has no skeleton: it is never shown");
    if (!p->_player) return fail("has no clips: it is never shown");
    const Json& rig = model.rig();
    // Writes the bone's index through `into` and gives an empty string on success, or the reason
    // for refusal.
    auto bone = [&](const char* key, int& into) -> std::string {
        const std::string name = text_of(rig[key]);
        into = p->_skeleton->find_bone(name);
        return into < 0 ? Text::format("lacks the bone %s its rig names as %s: it is never shown",
                                       name.empty() ? "(none)" : name, key)
                        : std::string();
    };
    for (auto [key, into] : {std::pair{"head", &p->head}, {"torso", &p->torso}, {"body", &p->body}}) {
        std::string why = bone(key, *into);
        if (!why.empty()) return fail(why);
    }
    p->_width = JsonNumbers::real(rig["body_width"], 1.0);
    // Written as "not greater" so that NaN is refused too. grow() divides by the product of the
    // width and the second grow factor, so neither may reach 0.
    if (!(p->_width > EPSILON) || !(model.grow[0] > EPSILON) || !(model.grow[1] > EPSILON)) {
        return fail("has a body width or grow of 0 or less: it is never shown");
    }
    p->_grow = {float(model.grow[0]), float(model.grow[1]), 1};
    for (const Json& pair : rig["feet"].elements()) {
        const int ankle = p->_skeleton->find_bone(text_of(pair.at(0)));
        const int toe = p->_skeleton->find_bone(text_of(pair.at(1)));
        if (ankle < 0 || toe < 0) {
            return fail(Text::format("lacks the foot bones %s its rig names: it is never shown",
                                     pair.dump()));
        }
        p->feet.emplace_back(ankle, toe);
        // Climbs from the toe and stops short of the body, which pose_step and the others note
        // separately. A bone shared by both feet is listed once.
        for (int b = toe; b >= 0 && b != p->body; b = p->_skeleton->bone_parent(b)) {
            if (std::find(p->legs.begin(), p->legs.end(), b) == p->legs.end()) p->legs.push_back(b);
        }
    }
    // The spine chain: from the torso up to the bone whose parent is the body.
    std::vector<int> chain;
    // Climbs until the next parent is the body. With torso, chest, low and body linked upward in
    // that order, the loop collects torso and chest and stops at low; low is then added and the
    // list reversed to low, chest, torso. A torso hanging directly from the body gives a chain of
    // one.
    int b = p->torso;
    while (b >= 0 && p->_skeleton->bone_parent(b) != p->body) {
        chain.push_back(b);
        b = p->_skeleton->bone_parent(b);
    }
    if (b >= 0 && b != p->body) {
        chain.push_back(b);
        std::reverse(chain.begin(), chain.end());
        p->twisting = chain;
        p->spine = b;
    } else {
        // This is logged but not refused: spine stays -1 and twisting stays empty, and the code
        // that turns the trunk does nothing in that case.
        engine::Log::error(Text::format("FigureStage: the torso %s its rig names does not hang "
                                        "from its body %s",
                                        text_of(rig["torso"]), text_of(rig["body"])));
    }
    // The skeleton's placement within the root, and the world's up in its space.
    engine::Mat4 to_root;
    // Each parent's matrix goes on the left, as the climb runs from the skeleton outward. The
    // root's own transform is left out.
    for (engine::Node3D* n = p->_skeleton; n && n != root; n = n->parent()) {
        to_root = n->transform().matrix() * to_root;
    }
    p->to_root = to_root;
    // Normalized because a scale between root and skeleton would change the vector's length.
    p->upright = to_root.inverse().direction({0, 1, 0}).normalized();
    // A missing clip does not refuse the model, because play falls back to the rest pose.
    for (const std::string& clip : clips_named(rig)) {
        if (!p->_player->has(clip)) p->missing_clips.push_back(clip);
    }
    if (!p->missing_clips.empty()) {
        engine::Log::error(Text::format("FigureStage: look type %d's model lacks the clips %s its "
                                        "rig names",
                                        look_type, joined(p->missing_clips)));
    }
    if (rig["kite"].is_object()) {
        p->kite = std::make_unique<FigureKite>(rig["kite"], *p->_skeleton);
        p->run = std::make_unique<FigureRun>(rig["kite"]);
    }
    // seek and fastest_in dereference _root, so no clip can be posed before this line.
    p->_root = root;
    return p;
}

double PosedFigure::length_of(std::string_view clip) const { return _player->length_of(clip); }

namespace {

// Every vertex of the visible meshes at or below the root as posed now, in the tree's space.
void posed_vertices(engine::Node3D& root, std::vector<engine::Vec3>& out) {
    // Vertices are gathered in the tree's visiting order, so two calls on an unchanged tree can be
    // compared index by index.
    out.clear();
    root.each([&](engine::Node3D& n) {
        engine::MeshInstance3D* mesh = engine::as_mesh(&n);
        if (!mesh || !mesh->mesh() || !n.visible_in_tree()) return;
        for (size_t s = 0; s < mesh->mesh()->surface_count(); ++s)
            engine::posed_positions(*mesh, s, out);
    });
}

}  // namespace

// Plays the clip in even steps and takes the longest move of one vertex between neighbouring
// poses, divided by the step. The held pieces are part of the cache key because their vertices
// count as well.
double PosedFigure::fastest_in(const std::string& clip) {
    const std::string key = clip + "|" + pieces.held_for.value_or("");
    if (auto it = _fastest.find(key); it != _fastest.end()) return it->second;
    double fastest = 0;
    const double length = length_of(clip);
    if (length > EPSILON) {
        // Playing the samples overwrites the bones, so their pose is noted here and put back after
        // the loop. Only the bones are restored; the player stays on the sampled clip.
        const std::vector<engine::Transform3D> kept = _skeleton->pose();
        // A clip of 0.5 s gives 30 steps of 1/60 s, hence 31 poses; a very short clip still gets 2
        // steps.
        const int steps = std::max(2, int(std::ceil(length * SPEED_SAMPLES)));
        const double dt = length / double(steps);
        std::vector<engine::Vec3> before, now;
        for (int k = 0; k <= steps; ++k) {
            play(clip, dt * double(k));
            posed_vertices(*_root, now);
            // The first pose has nothing to be compared with, and vertices pair up by index only
            // while their number is the same.
            if (k > 0 && now.size() == before.size()) {
                for (size_t i = 0; i < now.size(); ++i)
                    fastest = std::max(fastest, double((now[i] - before[i]).length()) / dt);
            }
            std::swap(before, now);
        }
        _skeleton->set_pose(kept);
    }
    _fastest.emplace(key, fastest);
    return fastest;
}

bool PosedFigure::seek(std::string_view clip, double seconds) {
    if (!_player->has(clip)) return false;
    if (_player->current_name() != clip) _player->set_current(clip);
    const double length = _player->length_of(clip);
    // Times are clamped, not looped: 3.0 in a clip of 1.2 s shows its end. Callers that want a
    // loop wrap the time first.
    const double t = length <= EPSILON ? 0.0 : std::clamp(seconds, 0.0, length);
    engine::Node3D* holder = player_node(*_root);
    _player->seek(*holder, float(t));
    return true;
}

void PosedFigure::play(std::string_view clip, double seconds) {
    if (!seek(clip, seconds)) {
        rest();
        return;
    }
    grow();
    _shown = true;
}

void PosedFigure::rest() {
    _skeleton->reset_pose();
    grow();
    _shown = true;
}

// Scales are set from the rest scale, not multiplied onto the present one, so calling this again
// on the same pose does not compound them. It must follow the seeks, as it turns the ankles from
// wherever the clip left them.
void PosedFigure::grow() {
    engine::Skeleton3D& s = *_skeleton;
    auto scaled = [&](int bone, engine::Vec3 by) {
        engine::Transform3D t = s.bone_pose(bone);
        t.scale = s.bone_rest(bone).scale * by;
        s.set_bone_pose_scale(bone, t.scale);
    };
    const float w = float(_width), gx = _grow.x, gy = _grow.y;
    scaled(body, {w, 1, w});
    scaled(torso, {gy, 1, gy});
    // Undoes the widths the head inherits from body and torso, leaving it grown evenly by gx. With
    // w 1.25, gy 0.96 and gx 1.2, a is 1.2 / 1.2 = 1, and across the head gets 1.25 * 0.96 * 1 =
    // 1.2, the same as its height.
    const float a = gx / (gy * w);
    scaled(head, {a, gx, a});
    if (_model->rig()["feet_aimed"].as_bool()) return;
    for (auto [ankle, toe] : feet) {
        const engine::Mat4 ga = s.bone_global_pose(ankle);
        const engine::Vec3 r = s.bone_global_pose(toe).origin() - ga.origin();
        // A toe straight above or below its ankle has no heading, and the angle would come from
        // rounding noise.
        if (std::abs(r.x) < EPSILON && std::abs(r.z) < EPSILON) continue;
        // Turns the foot to point along +z seen from above: a toe lying toward +x has an angle of
        // 90 degrees and is turned by -90. A foot already on +z gets a turn of 0, so a second call
        // changes nothing.
        const float turn = -std::atan2(r.x, r.z);
        // The turn about the skeleton's vertical, expressed in the ankle's parent's frame.
        const int parent = s.bone_parent(ankle);
        const engine::Quat parent_rot =
            parent >= 0 ? engine::Transform3D::from_matrix(s.bone_global_pose(parent)).rotation
                        : engine::Quat{};
        const engine::Quat q = engine::Quat::axis_angle({0, 1, 0}, turn);
        // With parent rotation P, the ankle's global rotation becomes P * (P^-1 * q * P) * own = q
        // * P * own, which is the old one turned by q.
        const engine::Quat local = parent_rot.inverse() * q * parent_rot;
        s.set_bone_pose_rotation(ankle, (local * s.bone_pose(ankle).rotation).normalized());
    }
}

// The legs clip must be sought first, since the second seek overwrites every bone it animates.
// When both clips are the same, one seek is enough. Body scaling is left to the caller, so only
// positions and rotations are put back.
void PosedFigure::pose_step(const FigureStep& step) {
    std::vector<std::pair<int, engine::Transform3D>> noted;
    if (step.legs != step.rest && seek(step.legs, step.legs_time)) {
        for (int b : legs) noted.emplace_back(b, _skeleton->bone_pose(b));
        noted.emplace_back(body, _skeleton->bone_pose(body));
    }
    // Without the rest clip the upper body takes the rest pose, and the noted legs still go over
    // it.
    if (!seek(step.rest, step.rest_time)) _skeleton->reset_pose();
    for (const auto& [b, t] : noted) {
        _skeleton->set_bone_pose_position(b, t.position);
        _skeleton->set_bone_pose_rotation(b, t.rotation);
    }
}

// Walking takes precedence over sitting. A seated creature whose rig names no "sit" clip goes on
// to the stance's "stand", then to the rest pose with an empty key.
std::string PosedFigure::pose(const CreatureMotion& motion, const Json& stance, int64_t now_msec) {
    const double now = double(now_msec) / 1000.0;
    if (!motion.walking) {
        const std::string sit = text_of(_model->rig()["sit"]);
        if (motion.seated && !sit.empty()) {
            // The clock is wrapped by the clip's length: at 7.5 s a clip of 2 s is shown at 1.5 s.
            play(sit, wrap(now, length_of(sit)));
            return _key = sit;
        }
        const std::string stand = text_of(stance["stand"]);
        if (!stand.empty()) {
            play(stand, wrap(now, length_of(stand)));
            return _key = stand;
        }
        rest();
        return _key = "";
    }
    const FigureStep step = step_of(*this, motion, stance);
    pose_step(step);
    grow();
    _shown = true;
    // The key names the rest clip alone, so a change of only the legs clip starts no ease.
    return _key = step.rest;
}

bool PosedFigure::ease(int64_t now_msec, std::optional<std::pair<int64_t, std::string>> strike,
                       bool blended_now, bool walking, bool kiting) {
    // Without a last key, as after forget_shown, there is nothing to ease from and the first pose
    // appears at once.
    const bool changed = (_last_key && *_last_key != _key) || strike != strike_shown;
    if (changed && _last_key && !_shown_pose.empty() && !kiting) {
        const bool either_blended = blended_now || blended;
        // One blended entry, this frame's or the last's, is enough to skip the ease, but only
        // while the creature stands in both frames; stepping in either one makes it ease.
        if (!(either_blended && !walking && !stepping)) {
            _ease_from = _shown_pose;
            _ease_at = now_msec;
        }
    }
    // Stored only after the comparisons above, which need the last frame's values. Kiting starts
    // no new ease, but one already under way runs on.
    strike_shown = std::move(strike);
    blended = blended_now;
    stepping = walking;
    _last_key = _key;
    return _ease_to_pose(now_msec);
}

// Compares keys alone and leaves the remembered strike, blended and stepping values untouched.
bool PosedFigure::ease(int64_t now_msec) {
    if (_last_key && *_last_key != _key && !_shown_pose.empty()) {
        _ease_from = _shown_pose;
        _ease_at = now_msec;
    }
    _last_key = _key;
    return _ease_to_pose(now_msec);
}

bool PosedFigure::_ease_to_pose(int64_t now_msec) {
    const std::vector<engine::Transform3D> target = _skeleton->pose();
    const bool under_way = easing(now_msec);
    if (under_way) {
        // With 120 ms to ease over, 30 ms gives a weight of 0.25. The frame that starts the ease
        // has weight 0 and so repeats the last rotations and positions.
        const float w = float(std::clamp(double(now_msec - _ease_at) / double(CLIP_EASE_MS), 0.0, 1.0));
        engine::Pose eased;
        engine::blend_poses(_ease_from, target, w, eased);
        // Scales stay as posed: the body scaling is not eased.
        for (size_t i = 0; i < eased.size() && i < target.size(); ++i) eased[i].scale = target[i].scale;
        _skeleton->set_pose(eased);
        // The blended pose is remembered, not the target, so a change in the middle of an ease
        // starts from what was on screen.
        _shown_pose = eased;
    } else {
        _shown_pose = target;
        _ease_from.clear();
        _ease_at = -1;
    }
    return under_way;
}

void PosedFigure::strike_stepping(const FigureStep& step, std::string_view strike_clip,
                                  double struck, bool backpedals) {
    const double length = length_of(step.legs);
    const double walked = step.legs_time;
    std::vector<std::pair<int, engine::Quat>> noted;
    engine::Transform3D body_pose;
    // Stepping backward plays the step mirrored in time: 0.25 s into a clip of 1 s is sought at
    // 0.75 s.
    const bool stepped = seek(step.legs, backpedals ? length - walked : walked);
    if (stepped) {
        for (int b : legs) noted.emplace_back(b, _skeleton->bone_pose(b).rotation);
        body_pose = _skeleton->bone_pose(body);
    }
    if (!seek(strike_clip, struck)) _skeleton->reset_pose();
    if (stepped) {
        // The trunk keeps the strike's orientation once the body walks again.
        if (spine >= 0) {
            // The spine's new rotation must satisfy step body * r = strike body * strike spine,
            // hence the inverse in front. It has to be worked out before the body's rotation is
            // replaced below.
            const engine::Quat r = (body_pose.rotation.inverse() * _skeleton->bone_pose(body).rotation *
                                    _skeleton->bone_pose(spine).rotation)
                                       .normalized();
            _skeleton->set_bone_pose_rotation(spine, r);
        }
        _skeleton->set_bone_pose_rotation(body, body_pose.rotation);
        _skeleton->set_bone_pose_position(body, body_pose.position);
        for (const auto& [b, q] : noted) _skeleton->set_bone_pose_rotation(b, q);
    }
    grow();
    _shown = true;
}

std::string PosedFigure::gesture_pose(const Json& gesture, int64_t gesture_at,
                                      const CreatureMotion& motion, const Json& stance,
                                      int64_t now_msec) {
    const double ms = JsonNumbers::real(gesture["ms"], 1.0);
    // At 100 ms of a 400 ms gesture the share is 0.25; from 0.2 to 1.0 that is clip time 0.4. A
    // "from" above "to" plays the clip backward, and after the last millisecond the end is held.
    const double share = std::clamp(double(now_msec - gesture_at) / std::max(ms, 1.0), 0.0, 1.0);
    const double from = JsonNumbers::real(gesture["from"]), to = JsonNumbers::real(gesture["to"]);
    const double time = from + share * (to - from);
    const std::string clip = text_of(gesture["clip"]);
    if (!motion.walking || legs.empty()) {
        play(clip, time);
        return _key = clip;
    }
    // The walking pose is made in full first, and its legs and body are then kept over the gesture
    // clip. If that clip is missing, the walking pose stays as it is.
    const std::string walking = pose(motion, stance, now_msec);
    std::vector<std::pair<int, engine::Transform3D>> noted;
    for (int b : legs) noted.emplace_back(b, _skeleton->bone_pose(b));
    noted.emplace_back(body, _skeleton->bone_pose(body));
    if (seek(clip, time)) {
        for (const auto& [b, t] : noted) {
            _skeleton->set_bone_pose_position(b, t.position);
            _skeleton->set_bone_pose_rotation(b, t.rotation);
        }
    }
    grow();
    // The joined key differs from the plain walking key, so starting or ending the gesture on the
    // move triggers an ease.
    return _key = walking + "+" + clip;
}

// Uses the same change test as ease but not its blended and kiting exceptions, so it can say true
// when no ease then starts. Callers may prepare for an ease on it, not conclude that one runs.
bool PosedFigure::may_ease(int64_t now_msec, const std::optional<std::pair<int64_t, std::string>>& strike) const {
    const bool changed = (_last_key && *_last_key != _key) || strike != strike_shown;
    if (changed) return _last_key.has_value() && !_shown_pose.empty();
    return easing(now_msec);
}

void PosedFigure::keep_shown_hands(const FigureGrip& grip) {
    for (int b : {grip.hand, grip.bone}) {
        // Takes each hand and up to two bones above it, ending early at the skeleton's root.
        // Without this the next ease would start from the hands as they were before the regrip.
        for (int i = 0; i < 3 && b >= 0; ++i, b = _skeleton->bone_parent(b)) {
            if (size_t(b) < _shown_pose.size()) _shown_pose[size_t(b)].rotation = _skeleton->bone_pose(b).rotation;
        }
    }
}

bool PosedFigure::easing(int64_t now_msec) const {
    return _ease_at >= 0 && !_ease_from.empty() && now_msec - _ease_at < CLIP_EASE_MS;
}

// ---------------------------------------------------------------------------------------------
// Step timing

double walked_of(const CreatureMotion& motion) {
    // A stride below 0 means that no path is being run, and the map position is used instead.
    if (motion.stride >= 0) return std::fmod(motion.stride, 2.0);
    const bool along_x = motion.walk_offset.x != 0;
    const int coordinate = along_x ? motion.position.x : motion.position.y;
    // The remainder of a negative coordinate can be -1; adding 2 and reducing again gives 0 or 1,
    // so -3 counts as odd.
    const int even = ((coordinate % 2) + 2) % 2;
    const int left = std::max(std::abs(motion.walk_offset.x), std::abs(motion.walk_offset.y));
    // Halfway onto coordinate 7 gives 1 + 0.5 = 1.5. The next step, onto 8, starts at 0, where the
    // finished step onto 7 ended at 2, the same point of the cycle. Capping the offset at one tile
    // keeps the share from going negative.
    return double(even) + double(CreatureMotion::TILE - std::min(left, CreatureMotion::TILE)) /
                              double(CreatureMotion::TILE);
}

bool runs(const OutfitModel& model, const CreatureMotion& motion) {
    // With a "kite" table the running flag is not consulted: a run along a path or a hasted walk
    // decides.
    if (model.rig().has("kite")) return motion.stride >= 0 || (motion.walking && motion.hasted);
    return motion.running;
}

std::string step_clip(const OutfitModel& model, const CreatureMotion& motion, const Json& stance) {
    const Json& rig = model.rig();
    if (runs(model, motion)) {
        if (stance.has("run")) return text_of(stance["run"]);
        // A stance with a walk of its own keeps it even when running, unless the rig kites; the
        // rig's shared run is then preferred.
        if ((!stance.has("walk") || rig.has("kite")) && rig.has("run")) return text_of(rig["run"]);
    }
    if (stance.has("walk")) return text_of(stance["walk"]);
    return std::string(OutfitModel::WALK);
}

FigureStep step_of(const PosedFigure& posed, const CreatureMotion& motion, const Json& stance) {
    FigureStep step;
    step.rest = step_clip(posed.model(), motion, stance);
    step.legs = step.rest;
    if (posed.run && motion.stride < 0) {
        // A kiting rig's legs are clocked by the distance its run walked.
        const Json& rig = posed.model().rig();
        const bool running = runs(posed.model(), motion);
        const std::string legs = text_of(rig[running ? "run" : "walk"]);
        double stride = JsonNumbers::real(rig[std::string(running ? PosedFigure::RUN_STRIDE : PosedFigure::WALK_STRIDE)],
                                          posed.run->stride);
        // A stride of about 0 cannot be divided by, so such a rig falls through to the tile timing
        // below.
        if (stride > PosedFigure::EPSILON) {
            if (!legs.empty() && posed.length_of(legs) > 0) step.legs = legs;
            // Distance 2.7 with a stride of 1.2 is 2.25 cycles, phase 0.25. A negative distance
            // wraps upward: -0.3 gives 0.75. Both clips take the same phase, so they stay in step
            // although their lengths differ.
            double phase = std::fmod(posed.run->walked / stride, 1.0);
            if (phase < 0) phase += 1.0;
            step.legs_time = phase * posed.length_of(step.legs);
            step.rest_time = phase * posed.length_of(step.rest);
            step.cycle = stride;
            return step;
        }
    }
    // The walked value spans two tiles, so half of it is the share of one cycle: 1.5 gives 0.75,
    // or 0.6 s of a clip of 0.8 s.
    const double half = walked_of(motion) / 2.0;
    step.legs_time = half * posed.length_of(step.legs);
    step.rest_time = half * posed.length_of(step.rest);
    const bool diagonal = motion.walk_offset.x != 0 && motion.walk_offset.y != 0;
    // Two tiles along a diagonal are 2 times the square root of 2 long, so a cycle covers more
    // ground there.
    step.cycle = diagonal ? 2.828427 : 2.0;
    return step;
}
