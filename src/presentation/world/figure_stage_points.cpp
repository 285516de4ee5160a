/*
 * Checks that a look type's figure really reaches the rendered picture before it may be shown, and
 * turns places on posed figures into map or tile coordinates. measure() queues a type with its
 * model; successive frame() calls pose the front one in four slots, wait, then read its pixels
 * back, while accept_measured() skips that work. The wait and try counters belong to the front of
 * the queue alone, so _leave_queue() resets them for the next type. The point queries go from
 * creature to slot to posed figure and give nothing when one of these is absent.
 */
#include "presentation/world/figure_stage.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/text.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/outfit_figures.h"

using engine::Json;
using engine::Text;
// The figure stage's measuring of a look type's figure (its frames measured off screen, then
// accepted), and the points read from shown figures: where a bone or a held piece's tip is on
// the map, the tiles a figure covers, and its frame.

// ---------------------------------------------------------------------------------------------
// Measuring

void FigureStage::measure(int look_type, const OutfitModel& model) {
    // A recorded model blocks a second entry, both while the type waits and after it has passed. A
    // type whose measuring failed has lost its record, so a later call may queue it again.
    if (_measure_models.count(look_type) || _broken.count(look_type)) return;
    // Only the address is kept, and frame() reads through it later, so the model must outlive its
    // entry here.
    _measure_models[look_type] = &model;
    _to_measure.push_back(look_type);
    _fit_rows();  // a big model waiting holds two big rows
}

void FigureStage::accept_measured(int look_type, const OutfitModel& model) {
    if (_broken.count(look_type) || shows(look_type)) return;
    _measure_models[look_type] = &model;
    _measured.push_back(look_type);
}

// Being measured is not enough: a type that is still queued counts as not shown, even if
// accept_measured() has already listed it.
bool FigureStage::shows(int look_type) const {
    return std::find(_measured.begin(), _measured.end(), look_type) != _measured.end() &&
           std::find(_to_measure.begin(), _to_measure.end(), look_type) == _to_measure.end();
}

// Needs a non-empty queue. Signals last, so that listeners find the queue already shortened and
// the counters ready for the next type.
void FigureStage::_leave_queue(bool keep_model) {
    const int lt = _to_measure.front();
    _to_measure.erase(_to_measure.begin());
    if (!keep_model) _measure_models.erase(lt);
    _measure_wait = 0;
    _measure_tries = 0;
    _fit_rows();
    measured.emit();
}

// Advances the front type by one step per call. A wait of 0 means not yet posed; above 0 the
// figures stand in their slots and the count runs down. With MEASURE_FRAMES at 2, say, one call
// poses, the next only counts, and the third reads the picture.
void FigureStage::frame(engine::Renderer3D* renderer) {
    _renderer = renderer && renderer->ok() ? renderer : nullptr;
    if (_to_measure.empty()) return;
    _ask_redraw();
    if (!renderer || !_view) {
        _to_measure.clear();  // the models stay recorded: never queued again, never shown
        measured.emit();
        return;
    }
    const int lt = _to_measure.front();
    const OutfitModel& model = *_measure_models[lt];
    const auto [tiles, stands] = slot_of(model);
    // Big figures use the four slots from FIRST_BIG on, the others the four just before it.
    const int first = tiles == BIG_SLOT_TILES ? FIRST_BIG : FIRST_BIG - 4;
    if (_measure_wait == 0) {
        // All four slots are checked before any is touched, since posing here would replace a
        // creature's figure. If one is taken, the type leaves the queue and its model is
        // forgotten.
        for (int r = 0; r < 4; ++r) {
            if (_slots[size_t(first + r)].creature_id != 0) {
                _leave_queue(false);
                return;
            }
        }
        _fit_rows();
        for (int r = 0; r < 4; ++r) {
            PosedFigure* posed = _show(first + r, lt, model);
            if (!posed) {  // logged when built; never measured or shown
                _leave_queue(false);
                return;
            }
            Slot& s = _slots[size_t(first + r)];
            _stand_at(s, stands);
            _turn(s, TURNS[size_t(r)]);
            posed->rest();
        }
        _measure_wait = MEASURE_FRAMES;
        return;
    }
    if (--_measure_wait > 0) return;
    // Row of the first facing that left no pixel; -1 while none is missing.
    int missing = -1;
    renderer->render(*_view);
    for (int r = 0; r < 4 && missing < 0; ++r) {
        const engine::Image part = renderer->read_back(*_view, region_of(first + r));
        bool any = false;
        // One pixel that is not fully transparent proves the facing; an empty image counts as
        // missing.
        for (int y = 0; y < part.height() && !any; ++y)
            for (int x = 0; x < part.width() && !any; ++x) any = part.pixel(x, y).a > 0;
        if (!any) missing = r;
    }
    // The figures stay posed and only the wait starts again. The first read is not counted as a
    // try, so a type gets up to MEASURE_TRIES + 1 reads.
    if (missing >= 0 && _measure_tries < MEASURE_TRIES) {
        _measure_tries++;
        _measure_wait = MEASURE_FRAMES;
        return;
    }
    for (int r = 0; r < 4; ++r) {
        Slot& s = _slots[size_t(first + r)];
        _hide(s);
        s.look_type = -1;
        _ask_region(first + r);  // the measured figure leaves the picture
    }
    if (missing < 0) {
        _measured.push_back(lt);
    } else {
        engine::Log::error(Text::format("FigureStage: look type %d's model never reached the "
                                        "picture facing row %d: left unmeasured",
                                        lt, missing));
    }
    _leave_queue(missing < 0);
}

// ---------------------------------------------------------------------------------------------
// Points

const PosedFigure* FigureStage::_shown(int i) const {
    // A negative index is how an unknown creature arrives here, so callers can pass slot_index()
    // on unchecked. The figure returned still belongs to its slot.
    if (i < 0) return nullptr;
    const Slot& s = _slots[size_t(i)];
    auto it = s.posed.find(s.look_type);
    return it == s.posed.end() ? nullptr : it->second.get();
}

// Takes the region's corner off the seen point and adds where the slot is placed. Across, with a
// region at x 256, density 2, a point seen at 150 and the slot placed at 10: 150 - 256 / 2 + 10 =
// 32. Down, the corner is also divided by the depth scale.
FigureStage::Point FigureStage::_map_px(int i, const engine::Vec3& world) const {
    const Point seen = VideoCamera::seen(world);
    const engine::Rect r = region_of(i);
    const Point cut = {r.x / double(_density), r.y / (_density * VideoCamera::DEPTH_SCALE)};
    const Slot& s = _slots[size_t(i)];
    return Point{seen.x - cut.x + s.placed.x, seen.y - cut.y + s.placed.y};
}

// Offset from the pivot's origin in tiles, along the world's axes: only the origin is taken off,
// so the figure's turn stays in the result, unlike in points_in().
engine::Vec3 FigureStage::_tiles(int i, const engine::Vec3& world) const {
    const engine::Vec3 feet = _slots[size_t(i)].pivot->global_matrix().origin();
    const float tile = float(TILE * UNIT_PER_PX);
    return {(world.x - feet.x) / tile, (world.y - feet.y) / tile, (world.z - feet.z) / tile};
}

std::optional<FigureStage::Point> FigureStage::bone_at(uint32_t creature_id, std::string_view bone) const {
    const int i = slot_index(creature_id);
    const PosedFigure* posed = _shown(i);
    if (!posed) return std::nullopt;
    const engine::Skeleton3D& sk = posed->skeleton();
    const int b = sk.find_bone(bone);
    if (b < 0) return std::nullopt;
    return _map_px(i, (sk.global_matrix() * sk.bone_global_pose(b)).origin());
}

// Walks the figure depth first. The first visible held piece with a TIP node wins; without one,
// the origin of the first visible piece whose hold lists strikes serves. Nothing below an
// attachment's direct children is walked for further attachments.
std::optional<engine::Vec3> FigureStage::_tip(int i, const OutfitModel& model) const {
    const PosedFigure* posed = _shown(i);
    if (!posed) return std::nullopt;
    const Json& holds = model.rig()["holds"];
    const engine::Node3D* fallback = nullptr;
    const engine::Node3D* tip = nullptr;
    // The pieces in the order they hang on the figure: each attachment's children.
    std::vector<const engine::Node3D*> stack = {&posed->root()};
    while (!stack.empty() && !tip) {
        const engine::Node3D* n = stack.back();
        stack.pop_back();
        if (engine::as_attachment(const_cast<engine::Node3D*>(n))) {
            for (size_t c = 0; c < n->child_count() && !tip; ++c) {
                const engine::Node3D& piece = n->child(c);
                const Json* hold = holds.find(piece.name());
                if (!hold || !piece.visible_in_tree()) continue;
                if (const engine::Node3D* found = piece.find(TIP)) {
                    tip = found;
                } else if (!fallback && (*hold)["strikes"].size() > 0) {
                    fallback = &piece;
                }
            }
            continue;
        }
        // Pushed last to first, so that the stack gives the children back in their own order.
        for (size_t c = n->child_count(); c-- > 0;) stack.push_back(&n->child(c));
    }
    if (!tip) tip = fallback;
    if (!tip) return std::nullopt;
    return tip->global_matrix().origin();
}

std::optional<FigureStage::Point> FigureStage::tip_of(uint32_t creature_id, const OutfitModel& model) const {
    const int i = slot_index(creature_id);
    const std::optional<engine::Vec3> at = _tip(i, model);
    if (!at) return std::nullopt;
    return _map_px(i, *at);
}

std::optional<engine::Vec3> FigureStage::tip_3d_of(uint32_t creature_id, const OutfitModel& model) const {
    const int i = slot_index(creature_id);
    const std::optional<engine::Vec3> at = _tip(i, model);
    if (!at) return std::nullopt;
    return _tiles(i, *at);
}

// Reads the bone from the rig's right fist hold, not from a piece on the figure, so it also
// answers for an empty hand.
std::optional<engine::Vec3> FigureStage::hand_3d_of(uint32_t creature_id, const OutfitModel& model) const {
    const int i = slot_index(creature_id);
    const PosedFigure* posed = _shown(i);
    if (!posed) return std::nullopt;
    const Json& bone = model.rig()["holds"][OutfitModel::RIGHT_FIST]["bone"];
    if (!bone.is_string()) return std::nullopt;
    const engine::Skeleton3D& sk = posed->skeleton();
    const int b = sk.find_bone(bone.as_string());
    if (b < 0) return std::nullopt;
    return _tiles(i, (sk.global_matrix() * sk.bone_global_pose(b)).origin());
}

// Samples the shown figure itself, giving one point per time in the order of `times`. `point` is
// tried as a bone first, then as a node hanging from one.
std::vector<engine::Vec3> FigureStage::points_in(uint32_t creature_id, std::string_view clip,
                                                 const std::vector<double>& times,
                                                 std::string_view point) {
    const int i = slot_index(creature_id);
    if (i < 0) return {};
    Slot& s = _slots[size_t(i)];
    auto it = s.posed.find(s.look_type);
    if (it == s.posed.end()) return {};
    PosedFigure& posed = *it->second;
    engine::Skeleton3D& sk = posed.skeleton();
    int bone = sk.find_bone(point);
    engine::Mat4 placement;
    if (bone < 0) {
        engine::Node3D* node = posed.root().find(point);
        engine::BoneAttachment3D* hand = nullptr;
        // Climbs to the attachment, putting each parent's transform on the left: for a tip under a
        // blade, placement becomes blade * tip. The attachment's own transform is left out, as the
        // bone's pose stands in for it below.
        for (engine::Node3D* n = node; n && n != &posed.root(); n = n->parent()) {
            if ((hand = engine::as_attachment(n))) break;
            placement = n->transform().matrix() * placement;
        }
        if (!node || !hand) return {};  // not found, or outside any hand attachment
        bone = sk.find_bone(hand->bone_name());
        if (bone < 0) return {};
    }
    // play() overwrites the pose of a figure that is on show, so the pose is copied here and put
    // back after the last sample.
    const std::vector<engine::Transform3D> saved = sk.pose();
    const engine::Mat4 from_feet = s.pivot->global_matrix().inverse();
    std::vector<engine::Vec3> out;
    for (double t : times) {
        posed.play(clip, t);
        out.push_back((from_feet * sk.global_matrix() * sk.bone_global_pose(bone) * placement).origin());
    }
    sk.set_pose(saved);  // the pivot's frame is the model's own: no turn in the points
    return out;
}
