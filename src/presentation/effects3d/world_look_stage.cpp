/*
 * Wraps one EffectStage and the table of looks it plays from, and hands out numbered handles so a
 * caller can come back to a look it started. A play stores the look under a fresh handle that
 * holds until the next step; keep_last gives the same look a second handle that lasts until it is
 * ended or dropped. Handles lead to raw pointers, so the stage is asked whether it still plays the
 * look before anything is read through one. The frame step forgets old handles, expires looks and
 * only then shows and draws what is left. Without a drawing display the stage gets no canvas.
 */
#include "presentation/effects3d/world_look_stage.h"

#include <algorithm>

#include "content/charge_art.h"
#include "content/roll_art.h"
#include "content/effect_catalog.h"
#include "engine/log.h"
#include "engine/mesh3d.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/looks.h"
#include "presentation/effects3d/missile_looks.h"
#include "presentation/effects3d/ward_looks.h"

namespace {

// Null for a missing display and for one that does not draw, the same test that leaves `_display`
// null, so canvas and display are either both there or both absent.
engine::Canvas* canvas_of(engine::VideoDisplay* display) {
    return display && display->draws() ? &display->canvas() : nullptr;
}

}  // namespace

WorldLookStage::WorldLookStage(engine::VideoDisplay* display, const EffectStage::Quality& quality)
    : _display(display && display->draws() ? display : nullptr), _stage(canvas_of(display)) {
    _stage.set_quality(quality);
    // `began` is read when a look begins, not here, so a handler set after construction is still
    // called. The lambda holds `this`, so the object must stay at its address.
    _stage.began = [this](const EffectStage::Played& p) {
        if (began) began(p.look_name, p.start_msec);
    };
    // The display gets plain pointers to views that belong to the stage; the destructor has to
    // take them out again.
    if (_display && _stage.ground_view()) {
        _display->views3d.push_back(_stage.ground_view());
        _display->views3d.push_back(_stage.air_view());
    }
}

WorldLookStage::~WorldLookStage() {
    if (!_display) return;
    auto& views = _display->views3d;
    // The members outlive the destructor's body, so the stage can still name its two views here.
    // The display must still exist at this point, and views put there by others stay in their
    // order.
    views.erase(std::remove_if(views.begin(), views.end(),
                               [this](engine::View3D* v) { return v == _stage.ground_view() || v == _stage.air_view(); }),
                views.end());
}

void WorldLookStage::set_bodies(const std::vector<Body>& bodies) {
    // Only posed figures hide what stands behind them.
    std::vector<EffectStage::Body> handed;
    for (const Body& b : bodies) {
        if (b.root) handed.push_back({b.creature_id, b.root, b.placement, b.tile, b.offset});
    }
    _stage.set_bodies(std::move(handed));
}

// The quality is set before the warm-up, so the looks are warmed with the values they will play
// with. The catalog check runs only when the table loaded without a problem, so the first cause is
// the one logged. A problem does not stop the set-up: the warm-up and the sight function follow in
// either case.
void WorldLookStage::set_up(const engine::Paths& paths, EffectCatalog& catalog, SightOf sight_of) {
    if (quality_of) _stage.set_quality(quality_of());
    _looks = EffectLooks::load_from(paths);
    EffectMeshes::use_paths(paths);  // thrown pieces are read from the outfits' equipment
    std::string problem = _looks.problem;
    if (problem.empty()) problem = _looks.check(catalog);
    if (!problem.empty()) engine::Log::error("WorldView: " + problem);
    _stage.warm_up(_looks);
    _stage.sight_of = std::move(sight_of);
}

// Three things must hold: the table has art for the name, the name maps to a class, and the stage
// has that class registered. Art alone is not enough to play a look.
bool WorldLookStage::has_look(const std::string& look_name) const {
    return _looks.art_of(look_name) != nullptr && !EffectStage::class_of(look_name).empty() &&
           _stage.classes.count(EffectStage::class_of(look_name));
}

std::string WorldLookStage::look_held(const std::string& look_name,
                                      const std::vector<std::string>& pieces) const {
    return _looks.look_held(look_name, pieces);
}

bool WorldLookStage::play(const Position& tile, const std::string& look_name, int64_t start_msec,
                          EffectCue* cue, Follow follow) {
    // Cleared before the attempt, so after a refused play last_flight and keep_last find nothing
    // instead of the look played before. 0 can mark "none" because handles count up from 1.
    _last_flight = 0;
    const EffectStage::Played* p =
        _stage.add(tile, look_name, _looks.art_of(look_name), start_msec, cue, std::move(follow));
    if (!p) return false;
    _last_flight = _next_flight++;
    _flights[_last_flight] = p->look;
    return true;
}

// Null when the handle is unknown and also when the stage no longer plays the look. The stored
// pointer is only passed to the stage as a key, not followed.
EffectStage::Played* WorldLookStage::_flight(uint64_t id) const {
    const auto it = _flights.find(id);
    return it == _flights.end() ? nullptr : _stage.played_of(it->second);
}

std::optional<LookStage::Flight> WorldLookStage::last_flight() const {
    const EffectStage::Played* p = _flight(_last_flight);
    if (!p) return std::nullopt;
    // A look that is no HandMissile still gives a flight with its handle, but with `hand` false,
    // no hits and a time of 0.
    Flight f{_last_flight, false, {}, 0};
    if (const auto* hand = dynamic_cast<const HandMissile*>(p->look)) {
        f.hand = true;
        f.hits = hand->hits();
        f.flight_msec = hand->flight_msec();
    }
    return f;
}

// Must be called before the next play or step, since both reset `_last_flight`. The new handle
// comes from the same counter as the flights', so a number never means one look in `_flights` and
// another in `_kept`.
uint64_t WorldLookStage::keep_last() {
    const EffectStage::Played* p = _flight(_last_flight);
    if (!p) return 0;
    const uint64_t id = _next_flight++;
    _kept[id] = p->look;
    return id;
}

bool WorldLookStage::playing(uint64_t kept) const {
    const auto it = _kept.find(kept);
    return it != _kept.end() && _stage.played_of(it->second) != nullptr;
}

void WorldLookStage::end(uint64_t kept) {
    const auto it = _kept.find(kept);
    if (it == _kept.end()) return;
    if (EffectStage::Played* p = _stage.played_of(it->second)) {
        // A wand's aura is told to end and sees to its own finish; any other look has its duration
        // set to 0. The handle is forgotten either way, so a second end with it does nothing.
        if (auto* aura = dynamic_cast<WandAura*>(p->look)) aura->end();
        else p->look->duration_msec = 0;
    }
    _kept.erase(it);
}

bool WorldLookStage::restart(uint64_t id, int64_t start_msec) {
    EffectStage::Played* p = _flight(id);
    // Flights are tried first, then kept looks, so a handle from keep_last can still restart its
    // look in later frames, when `_flights` has been emptied.
    if (const auto kept = _kept.find(id); !p && kept != _kept.end()) p = _stage.played_of(kept->second);
    if (!p) return false;
    p->start_msec = start_msec;
    return true;
}

// Looks only among the flights, so it works with a play's own handle and only until the next step.
// False means the look is gone or is no hand missile, and `lands` will not be called.
bool WorldLookStage::when_lands(uint64_t id, EffectCue::Points hand, std::function<void(int)> lands) {
    EffectStage::Played* p = _flight(id);
    auto* missile = p ? dynamic_cast<HandMissile*>(p->look) : nullptr;
    if (!missile) return false;
    missile->use_hand(std::move(hand));
    missile->lands = std::move(lands);
    return true;
}

bool WorldLookStage::roll_shot(const Position& start, const Position& destination,
                               const std::vector<std::string>& pieces, int64_t now) {
    const RollShotArt* art = _looks.art_as<RollShotArt>("roll_shot");
    if (!art) return false;
    for (const std::string& piece : pieces) {
        // The first piece that has a shot decides. If the stage then refuses the shot, the answer
        // is false and the later pieces are not tried.
        if (art->shot_of(piece)) return RollShot::shoot(_stage, _looks, start, destination, piece, now);
    }
    return false;
}

bool WorldLookStage::cut(const std::string& look_name, const Position& tile, int64_t now) {
    return _stage.cut(look_name, tile, now);
}

bool WorldLookStage::stands(const std::string& look_name, const Position& tile) const {
    return _stage.stands(look_name, tile);
}

bool WorldLookStage::hold(const std::string& look_name, const Position& tile, int msec, int64_t now) {
    return _stage.hold(look_name, tile, msec, now);
}

void WorldLookStage::step(const engine::RectF& view, int z, const OriginOf& origin, int64_t now,
                          engine::CanvasItem& ground, engine::CanvasItem& air) {
    _stage.frame();
    _flights.clear();  // the first shots and hand shots have read this frame's
    _last_flight = 0;
    _stage.expire(now);
    // Runs right after the expiry, so a handle goes in the same step as its look. Left in, its
    // pointer could match a later look placed at the same address.
    std::erase_if(_kept, [this](const auto& kept) { return _stage.played_of(kept.second) == nullptr; });
    _links.expire(now);
    // The links are shown before the check below, because they can be live while the stage has no
    // look at all.
    if (_links.is_live()) _links.show(view, z, ground, air, origin, _stage.density, _stage.quality.effects_scale, now);
    if (!_stage.is_live()) return;
    _stage.show(view, z, origin, now);
    _stage.draw_pictures(ground, air);
}

void WorldLookStage::add_lights(LightMap& light_map, int z, const OriginOf& origin,
                                engine::Vec2 view_origin, int64_t now) const {
    _stage.add_lights(light_map, z, origin, view_origin, now);
}

std::optional<LookStage::RunTimes> WorldLookStage::charge_times(const std::string& look_name) const {
    // A dotted name is a part of a charge (its blow), not a run.
    if (look_name.find('.') != std::string::npos) return std::nullopt;
    const ChargeArt* art = _looks.art_as<ChargeArt>(look_name);
    if (!art) return std::nullopt;
    return RunTimes{art->set_off_msec, art->tile_msec};
}
