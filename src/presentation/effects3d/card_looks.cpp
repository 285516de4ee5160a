/*
 * Each constructor adds its flipbook cards as children of the look, keeps plain pointers to them
 * and sets `duration_msec` from the moment the last card ends. Posing then only turns an age into
 * a frame. `SoulThread` does more: it lays its card along the ray again on every pose, so that the
 * card keeps facing the camera.
 */
#include "presentation/effects3d/card_looks.h"

#include <algorithm>
#include <cmath>

#include "content/area_art.h"
#include "presentation/effects3d/looks.h"
#include "presentation/effects3d/ward_looks.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// The small amount taken off first keeps floating-point error from adding a millisecond:
// 400.0000000001 gives 400, while 400.2 still gives 401.
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

// The turn is measured from the way the card was drawn (`aim`) to the facing, so art drawn along
// another way needs no change here.
FlipbookFrames& turned_card(EffectLook& look, const std::shared_ptr<const FlipbookArt>& card, int order,
                            Creature::Direction facing) {
    FlipbookFrames& frames = look.add(std::make_unique<FlipbookFrames>(card, order));
    frames.set_rotation(Flipbook::about_up(Flipbook::turn(card->aim, facing)));
    return frames;
}

}  // namespace

// --- shouts ----------------------------------------------------------------------------------

TauntShout::TauntShout(std::shared_ptr<const TauntArt> art, const EffectCue& cue)
    : EffectLook("TauntShout"), _art(std::move(art)) {
    _shout = &turned_card(*this, _art->shout, SHOUT_ORDER, cue.facing);
    duration_msec = ceil_msec(_art->shout->ends_msec());
}

void TauntShout::pose(int age_msec) { _shout->show_frame(_art->shout->frame_at(age_msec)); }

RampartShout::RampartShout(std::shared_ptr<const RampartArt> art, const EffectCue& cue)
    : EffectLook("RampartShout"), _art(std::move(art)) {
    _shout = &turned_card(*this, _art->shout, SHOUT_ORDER, cue.facing);
    // Only the shout is turned to the facing; the dust lies as drawn.
    _dust = &add(std::make_unique<FlipbookFrames>(_art->dust, DUST_ORDER));
    duration_msec = ceil_msec(std::max(_art->shout->ends_msec(), _art->dust->ends_msec()));
}

void RampartShout::pose(int age_msec) {
    _shout->show_frame(_art->shout->frame_at(age_msec));
    _dust->show_frame(_art->dust->frame_at(age_msec));
}

// --- roll ------------------------------------------------------------------------------------

Vec2 Roll::way_of(const EffectCue& cue) {
    if (!cue.tiles.empty()) {
        // Only the first tile counts. A landing of (3, 4) has length 5 and gives (0.6, 0.8); a
        // landing of (0, 0) falls through to the facing instead of dividing by zero.
        const EffectCue::TileOffset landing = cue.tiles.front();
        const double length = std::hypot(double(landing.x), double(landing.y));
        if (length > 0) return {float(landing.x / length), float(landing.y / length)};
    }
    for (const FlipbookArt::Aim& aim : FlipbookArt::AIMS) {
        if (aim.direction == cue.facing) return aim.step;
    }
    return {0, 1};  // a diagonal facing rolls as south does
}

Roll::Roll(std::shared_ptr<const RollArt> art, const EffectCue& cue)
    : EffectLook("Roll"), _art(std::move(art)), _way(way_of(cue)) {
    const FlipbookArt& chosen = _art->card_for(_way);
    // `card_for` gives a reference, but `FlipbookFrames` takes a shared pointer, so the list is
    // searched by address for the owner of the chosen card.
    for (const std::shared_ptr<const FlipbookArt>& card : _art->cards) {
        if (card.get() != &chosen) continue;
        _card = &add(std::make_unique<FlipbookFrames>(card));
        _card->set_rotation(Flipbook::about_up(Flipbook::turn_to(card->aim, _way)));
        break;
    }
    duration_msec = ceil_msec(chosen.ends_msec());
}

void Roll::pose(int age_msec) {
    // `_card` stays null when the chosen card is not one of the list.
    if (_card) _card->show_frame(_card->art().frame_at(age_msec));
}

// --- soul thread -----------------------------------------------------------------------------

engine::Mat4 SoulThread::ray_space(Vec3 tip, Vec3 chest, Vec3 towards_camera, float tile) {
    return RollShot::line_space(tip, chest, towards_camera, tile);
}

SoulThread::SoulThread(std::shared_ptr<const SoulThreadArt> art, const EffectCue& cue)
    : EffectLook("SoulThread"), _art(std::move(art)) {
    // An offset of (0, 0) counts as no caster. `_thread` then stays null, which `pose` tests
    // before anything else.
    if (cue.caster.x == 0 && cue.caster.y == 0) return;  // no caster: nothing, ended at once
    static constexpr Creature::Direction WAYS[] = {Creature::Direction::NORTH, Creature::Direction::EAST,
                                                   Creature::Direction::SOUTH, Creature::Direction::WEST};
    // The caster's offset is measured from the target's tile, so its negative points from caster
    // to target: a caster at (0, 64) stands south and sends the thread north. The result indexes
    // `WAYS`, whose order must match that of `way_of`.
    const int way = SkyRainArt::way_of({-cue.caster.x, -cue.caster.y});
    const float tile = FlipbookFrames::TILE;
    _tip = units_of(cue.caster) + _art->tip_of(WAYS[std::clamp(way, 0, 3)]) * tile;
    _chest = {0, float(_art->chest_tiles) * tile, 0};
    _thread = &add(std::make_unique<FlipbookFrames>(_art->thread, THREAD_ORDER));
    // The look has no parent while it is being made, so no camera can be found yet; `pose`
    // replaces this transform.
    _thread->set_transform(engine::Transform3D::from_matrix(ray_space(_tip, _chest, VIDEO_CAMERA, tile)));
    duration_msec = ceil_msec(_art->thread->ends_msec());
}

Vec3 SoulThread::_towards_camera() const {
    // The effect world's cameras hang at its root; the first that renders the thread counts.
    const engine::Node3D* root = this;
    while (root->parent()) root = root->parent();
    // A look that is its own root has not been put into a world yet.
    if (root == this) return VIDEO_CAMERA;
    for (size_t i = 0; i < root->child_count(); i++) {
        const engine::Node3D& node = root->child(i);
        if (node.kind() != engine::Node3D::Kind::CAMERA) continue;
        const auto& camera = static_cast<const engine::Camera3D&>(node);
        // A camera that draws neither the air nor the ground layer does not count.
        if ((camera.cull_mask & (AIR | GROUND)) == 0) continue;
        const engine::Mat4 m = camera.global_matrix();
        // The third column is the camera's own z axis in the world, which points backward from its
        // view. A column of almost no length cannot be normalised, so the search goes on to the
        // next camera.
        const Vec3 back = {m.at(0, 2), m.at(1, 2), m.at(2, 2)};
        if (back.length() > 1e-6f) return back.normalized();
    }
    return VIDEO_CAMERA;
}

void SoulThread::pose(int age_msec) {
    if (!_thread) return;
    _thread->set_transform(engine::Transform3D::from_matrix(
        ray_space(_tip, _chest, _towards_camera(), FlipbookFrames::TILE)));
    _thread->show_frame(_art->thread->frame_at(age_msec));
}
