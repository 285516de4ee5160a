/*
 * Starts the 3D looks of effects, shots, auras and blinks on the look stage, and fills the cue
 * that tells each one its place, facing, caster and timing. Effects and spell-cast auras wait in
 * queues until `start_looks`, because their caster is known only once the frame's spells are in.
 * That step drains the queues in a fixed order: landings, bursts, single shots, waiting effects,
 * then auras. Hits of hand missiles are moved in time, first while they wait and again after they
 * have started. Looks that stay with a creature hold a follow function, which reads the creature's
 * drawn place anew at each call. Once a frame `_looks_step` hands the stage the 3D bodies near its
 * looks and then advances it.
 */
#include "presentation/world/world_overlays.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "content/druid_art.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"
#include "presentation/frame_painter.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/light_map.h"
#include "presentation/world/world_canvas.h"
#include "presentation/world/world_painter.h"
#include "presentation/world/world_sight.h"

// The world overlays' look branch: the 3D looks they start on the effect stage for effects,
// missiles, auras and spells, and the looks that follow what they are about.

// ---- the look branch ----

bool WorldOverlays::_play_look(const Position& tile, const std::string& look, EffectCue& cue,
                               LookStage::Follow follow, std::optional<int64_t> start_msec) {
    // Precondition: `_content.looks` is set, since it is followed here without a test.
    LookStage& looks = *_content.looks;
    if (!looks.has_look(look)) {
        // `insert` reports true only for a name that is new to the set, so a look without art that
        // comes up every frame writes one log line, not one a frame.
        if (_unshown_logged.insert(look).second) {
            engine::Log::error("WorldView: the look " + look + " has no art to play; it is not shown");
        }
        return false;
    }
    return looks.play(tile, look, start_msec.value_or(_clock()), &cue, std::move(follow));
}

// The cue is laid out from the landing tile, not from the shooter: `delta` is the way flown in px,
// so going back along it gives the caster. A shot flying two tiles east has its caster at minus
// two tiles in x.
EffectCue WorldOverlays::_shot_cue(const WorldEffects::Shot& shot, int64_t now) const {
    EffectCue cue = EffectCue::on(shot.lands_on());
    cue.from = {shot.leaves.x - shot.delta.x, shot.leaves.y - shot.delta.y};
    cue.caster = {-shot.delta.x, -shot.delta.y};
    // Only the rest of the flight counts. A shot begun at 1000 that flies 300 ms and is cued at
    // 1100 has 200 ms left; one already down gets 0, not a negative time.
    cue.flight_msec = int(std::max<int64_t>(0, shot.since + std::llround(shot.duration) - now));
    // The px way is rounded to whole tiles before the direction is taken, so 1.99 tiles counts as
    // 2; a plain cast to int would cut it to 1.
    cue.facing = Creature::direction_of(Position{int(std::lround(shot.delta.x / EffectPainter::TILE)),
                                                 int(std::lround(shot.delta.y / EffectPainter::TILE)), 0});
    return cue;
}

CreaturePtr WorldOverlays::_creature_at(const Position& tile) const {
    // The character is looked up by its server position, ahead of the others, so on a shared tile
    // it is the one found. If it is not among the creatures yet, the search below still runs.
    if (tile == _state.player.server_position) {
        const auto me = _state.creatures.find(_state.player.id);
        if (me != _state.creatures.end() && me->second) return me->second;
    }
    // With several creatures on the tile, the first one in the container's order is the answer.
    for (const auto& [id, c] : _state.creatures) {
        if (c && c->is_on_map && c->position == tile) return c;
    }
    return nullptr;
}

int WorldOverlays::_shown_type(const Creature& creature, LocalPlayerBase::Slot slot) const {
    const ItemType* shown = _state.player.shown_in(creature, slot);
    return shown ? shown->id : 0;
}

std::vector<std::string> WorldOverlays::_held_by(const Creature& creature) const {
    using Slot = LocalPlayerBase::Slot;
    std::vector<std::string> pieces;
    if (!_content.outfits) return pieces;
    // The order of the slots is the order of the result, hands first, and it matters: the armed
    // look is chosen by the first piece that has a variant.
    for (Slot slot : {Slot::RIGHT_HAND, Slot::LEFT_HAND, Slot::HEAD, Slot::NECKLACE, Slot::ARMOR, Slot::LEGS,
                      Slot::FEET, Slot::GLOVES, Slot::CAPE}) {
        const int type_id = _shown_type(creature, slot);
        if (type_id <= 0) continue;
        std::string piece = _content.outfits->equipment_of(type_id);
        // Types without an equipment piece are left out, so an index in the result does not tell
        // the slot.
        if (!piece.empty()) pieces.push_back(std::move(piece));
    }
    return pieces;
}

bool WorldOverlays::played(OutfitCatalog* outfits, const FigureStage* figures,
                           const Creature& striker, const std::string& clip_word) {
    // A word that is not a gesture needs no figure, so it is answered before the stage and the
    // outfits are asked for.
    if (!OutfitSheet::is_gesture(clip_word)) return true;
    if (!outfits || !figures || striker.outfit.look_type <= 0) return false;
    // The look the stage shows for this striker now goes before the one its outfit names; a
    // negative answer means the stage has none to tell, and the outfit decides.
    int look = figures->shown_look(striker.id);
    if (look < 0) look = outfits->look_type_of(striker.outfit);
    const OutfitModel* model = outfits->model_of(look);
    return model && figures->shows(look) && model->strike_of(clip_word) != nullptr;
}

FigureStage* WorldOverlays::_figures() const {
    // The stage given in the content goes before the painter's. Without both the answer is null,
    // and callers have to test it.
    if (_content.figures) return _content.figures;
    return _painter ? _painter->figures : nullptr;
}

const OutfitModel* WorldOverlays::_shown_model(const Creature& creature) const {
    FigureStage* figures = _figures();
    if (!figures || !_content.outfits || creature.outfit.look_type <= 0) return nullptr;
    // This goes by the outfit alone, whereas `played` first asks which look the stage shows for
    // the creature.
    const int look = _content.outfits->look_type_of(creature.outfit);
    if (!figures->shows(look)) return nullptr;
    return _content.outfits->model_of(look);
}

std::vector<FigureStage::Held> WorldOverlays::_held_of(const Creature& creature) const {
    // The painter's own list is preferred, so that leads are reckoned from what the figure is
    // drawn with. The fallback knows only the names of the pieces and leaves the second field
    // null.
    if (_painter) return _painter->held_of(creature);
    std::vector<FigureStage::Held> held;
    for (std::string& piece : _held_by(creature)) held.push_back({std::move(piece), nullptr});
    return held;
}

// A lead of 0 leaves the start where it was; that is the answer without a gesture, without outfits
// or with nobody on the tile.
int64_t WorldOverlays::_lead(const Position& tile, const std::string& gesture, int64_t start) const {
    if (gesture.empty() || !_content.outfits) return 0;
    const CreaturePtr caster = _creature_at(tile);
    if (!caster) return 0;
    return LookCues::gesture_lead(_shown_model(*caster), _held_of(*caster), gesture, tile, start);
}

void WorldOverlays::_tell_caster(EffectCue& cue, const std::string& spell, const Position& tile) const {
    if (spell.empty()) return;
    // Without a caster the cue keeps its defaults, so a look must be able to play untold.
    const std::optional<Position> caster = _effects.caster_of(spell, tile);
    if (!caster) return;
    // The offset runs from the look's tile to the caster: a caster at x 98 for a tile at x 100
    // gives minus two tiles in px. The floor is not part of it.
    cue.caster = {float((caster->x - tile.x) * EffectPainter::TILE), float((caster->y - tile.y) * EffectPainter::TILE)};
    // The figure stage is tested here because the next line follows the pointer. A caster drawn in
    // 2D still gives its tile, only no staff tip.
    if (const CreaturePtr c = _creature_at(*caster); c && _figures()) {
        if (const OutfitModel* model = _shown_model(*c)) cue.staff_tip = LookCues::staff_tip(*_figures(), c->id, *model);
    }
}

engine::Vec2 WorldOverlays::_leaving_point(const Position& from) const {
    FigureStage* figures = _figures();
    if (!figures || !_painter) return {};
    for (const auto& [id, c] : _state.creatures) {
        if (!c || !c->is_on_map || !(c->position == from)) continue;
        const CreatureMotion* motion = _painter->motion_of(*c);
        const OutfitModel* model = motion ? _shown_model(*c) : nullptr;
        if (!model) continue;
        const std::optional<FigureStage::Point> tip = figures->tip_of(c->id, *model);
        // A creature without a tip does not end the search, as another one on the same tile may
        // hold a tipped piece.
        if (!tip) continue;
        // A walking creature may be drawn from another tile than the one it stands on, so the gap
        // between both origins is added to its offset. Drawn from the tile west of `from` with a
        // walk offset of 20 px, and no lift or rise, it stands 20 px minus one tile from `from`.
        const engine::Vec2 drawn = _painter->origin_of(motion->position), own = _painter->origin_of(from);
        const engine::Vec2 off = _drawn_offset(*motion);
        return LookCues::leaving_point(tip, {drawn.x + off.x - own.x, drawn.y + off.y - own.y});
    }
    return {};
}

void WorldOverlays::_hit_rules(const Position& tile, const EffectCatalog::EffectArt& art, std::string& look,
                               EffectCue& cue) const {
    // The shield rule comes first because it may replace `look`, and the blow test below reads the
    // result.
    if (!art.shields.empty()) {
        if (const CreaturePtr bearer = _creature_at(tile)) {
            LookCues::shield_hit(art, bearer->direction, _held_by(*bearer), look, cue);
        }
    }
    // By now `look` may be an armed or a shielded variant, so the name in the art is asked as
    // well; otherwise a changed name could lose the striker.
    if (_content.looks->is_blow(look) || _content.looks->is_blow(art.look)) {  // armed or not
        if (const auto it = _strikes.striker_at.find(tile); it != _strikes.striker_at.end()) {
            LookCues::blow_from(it->second, tile, cue);
        }
    }
}

void WorldOverlays::delay_waiting(const Position& tile, int64_t until, bool by_hand) {
    // Every look still waiting came since the last effects step, which is the strikes' last read.
    for (Waiting& w : _waiting) {
        if (!(w.tile == tile)) continue;
        // The later time wins, so blows can come in any order: a look held until 1200 stays there
        // when another blow asks for 1100.
        w.start_msec = std::max(w.start_msec, until);
        w.by_hand = w.by_hand || by_hand;
    }
}

// Has to run before `start_looks` in a frame, since that step empties both the waiting looks and
// `_arrived`, which are worked on here.
void WorldOverlays::hand_shots(const std::vector<Blow>& blows) {
    HandShot::HitLooks hit_looks;
    // The middle time is ignored, as every look waiting on the tile is moved. The retiming below
    // does need it, to find the right hit among those already started.
    hit_looks.delay = [this](const Position& tile, int64_t, int64_t until) { delay_waiting(tile, until, true); };
    hit_looks.retime = [this](const Position& tile, int64_t held, int64_t lands) { _retime_held(tile, held, lands); };
    _carriers.hand_shots(blows, _effects, _texts, _arrived, hit_looks);
}

void WorldOverlays::_retime_held(const Position& tile, int64_t held, int64_t lands) {
    if (!_content.looks) return;
    // Hits whose look has ended are dropped first, so the list does not grow and an ended look is
    // not restarted.
    std::erase_if(_held_hits, [this](const HeldHit& h) { return !_content.looks->playing(h.kept); });
    for (HeldHit& h : _held_hits) {
        // Tile and start time together name the hit. Another hit held on the same tile with a
        // different start belongs to another missile and stays put.
        if (!(h.tile == tile) || h.start_msec != held) continue;
        // The new start is noted only when the restart worked. After a move from 1000 to 1150, the
        // next retiming has to name 1150 to find this hit.
        if (_content.looks->restart(h.kept, lands)) h.start_msec = lands;
    }
}

void WorldOverlays::_start_waiting() {
    std::vector<Waiting> waiting;
    // The queue is swapped out before the loop, so a look queued while the loop runs waits for the
    // next step and does not upset the iteration.
    waiting.swap(_waiting);
    std::map<std::string, int> among;  // looks of each name started before in this step
    for (const Waiting& w : waiting) {
        const EffectCatalog::EffectArt& art = _content.effects->effect_art(int(w.kind));
        EffectCue cue = EffectCue::on(w.tile);
        // The number is taken before counting up: the first look of a name gets 0, the second 1.
        // It counts by the name in the art, so armed variants of one look share a count.
        cue.among = among[art.look]++;
        cue.spell = _effects.spell_cast_on(w.tile);
        const CreaturePtr standing = _creature_at(w.tile);
        // A facing fixed by the art goes before that of the creature standing there. Without
        // either, the cue keeps its default.
        if (art.facing >= 0) {
            cue.facing = Creature::Direction(art.facing);
        } else if (standing) {
            cue.facing = standing->direction;
        }
        cue.way = w.way;
        _tell_caster(cue, art.cast_by, w.tile);
        LookStage::Follow follow;
        // With INT64_MAX no time ends the follow; it ends when the creature is gone or off the
        // map.
        if (art.follows && standing) follow = _follow(standing, INT64_MAX);  // a look that stays with its bearer
        std::string look = art.look;
        // The armed look: the variant for the first piece the creature there shows.
        if (standing && _content.outfits) look = _content.looks->look_held(look, _held_by(*standing));
        // Runs after the armed variant is chosen, so that a shield's look has the last word.
        _hit_rules(w.tile, art, look, cue);
        // A hit not held by hand has its final start already, so only the others are kept for
        // later.
        if (!_play_look(w.tile, look, cue, std::move(follow), w.start_msec) || !w.by_hand) continue;
        // A hit held for a hand missile moves again when the missile tells its real flight.
        if (const uint64_t kept = _content.looks->keep_last()) {
            std::erase_if(_held_hits, [this](const HeldHit& h) { return !_content.looks->playing(h.kept); });
            _held_hits.push_back({w.tile, w.start_msec, kept});
        }
    }
    // Auras cast by a spell, told their caster now that the frame's spells are known.
    std::vector<AuraWaiting> auras;
    auras.swap(_auras_waiting);
    for (const AuraWaiting& a : auras) {
        // The creature may have left the map between the notification and this step; its aura is
        // then dropped.
        if (!a.creature || !a.creature->is_on_map) continue;
        const EffectCatalog::AuraArt& art = _content.effects->aura_art(int(a.kind));
        EffectCue cue = EffectCue::on(a.creature->position);
        cue.facing = a.creature->direction;
        cue.lasts_msec = int(std::clamp<int64_t>(a.msec, 0, INT32_MAX));
        _tell_caster(cue, art.cast_by, a.creature->position);
        // The end is counted from when the aura came, not from this step: one of 3000 ms queued at
        // 1000 ends at 4000, even if it is started at 1016.
        _play_look(a.creature->position, art.look, cue, _follow(a.creature, a.start_msec + std::max<int64_t>(a.msec, 0)),
                   a.start_msec);
    }
}

void WorldOverlays::start_looked_effects(int64_t now) {
    if (!_content.effects) return;  // no effect art: no looks of effects either
    EffectCatalog& catalog = *_content.effects;
    const auto has_look = [&catalog](MagicEffect::Kind k) { return !catalog.effect_art(int(k)).look.empty(); };
    // Taking removes the effects from the 2D ones, so each must be dealt with here or it is not
    // shown at all.
    for (const WorldEffects::EffectPtr& effect : _effects.take_looked_effects(has_look, now)) {
        if (!effect) continue;
        const EffectCatalog::EffectArt& art = catalog.effect_art(int(effect->kind));
        // Asked before the effect's own look, since a tick on a marked creature plays the storm's
        // look in its place, not both.
        if (_blight_tick(effect->position, effect->kind, effect->drawn_from)) continue;  // the storm's tick look
        EffectCue cue = EffectCue::on(effect->position);
        std::string look = art.look;
        _hit_rules(effect->position, art, look, cue);
        // Starts from the effect's own draw time, which keeps a look in step with an effect that
        // was put off until its blow lands.
        _play_look(effect->position, look, cue, {}, effect->drawn_from);
    }
}

void WorldOverlays::_aura_shown(const CreaturePtr& c, CreatureAura::Kind kind, int64_t msec) {
    if (!c) return;
    const int64_t now = _clock();
    // The stage hears of a vital link before any branch is taken, however the aura itself ends up
    // being shown.
    if (_content.looks && kind == CreatureAura::Kind::VITAL_LINK) _content.looks->linked(c->id, msec, now);
    if (_content.effects && _content.looks) {
        const EffectCatalog::AuraArt& art = _content.effects->aura_art(int(kind));
        const int length = int(std::clamp<int64_t>(msec, 0, INT32_MAX));
        // Asked before the aura's own look: if a playing look takes the aura in, no second look is
        // started for it.
        if (!art.held_in.empty() && _content.looks->hold(art.held_in, c->position, length, now)) {
            _effects.add_aura(c, kind, msec, now);  // a playing look holds it
            return;
        }
        if (!art.look.empty()) {
            // An aura without a casting spell has no caster to wait for and starts at once.
            if (!art.cast_by.empty()) {  // told its caster in the effects step, once the frame's spells are in
                _auras_waiting.push_back({c, kind, msec, now});
                return;
            }
            EffectCue cue = EffectCue::on(c->id);
            cue.facing = c->direction;
            cue.lasts_msec = length;
            // Whether the look started is not asked. An aura whose art names a look does not fall
            // back to a 2D effect, even when that look has no art.
            _play_look(c->position, art.look, cue, _follow(c, now + std::max<int64_t>(msec, 0)));
            return;
        }
    }
    _effects.add_aura(c, kind, msec, now);
}

void WorldOverlays::start_looks(int64_t now) {
    if (!_content.looks || !_content.effects) {
        // Both lists are emptied even when nothing can be played, or they would grow from frame to
        // frame.
        _flown.clear();
        _arrived.clear();
        return;
    }
    EffectCatalog& catalog = *_content.effects;
    // Landings: a missile on the effect it brings to its landing tile.
    if (!catalog.landing_arts().empty()) {
        // Landings are matched from the shots and the effects together, so both lists may be
        // cleared only afterwards.
        for (const WorldEffects::Landing& l : WorldEffects::landings(catalog.landing_arts(), _flown, _arrived)) {
            EffectCue cue = EffectCue::on(l.tile);
            _play_look(l.tile, l.look, cue, {}, l.msec);
        }
    }
    _flown.clear();
    _arrived.clear();
    // Bursts formed from fresh shots and their effects, then shots with a look that formed none.
    if (!catalog.burst_arts().empty()) {
        // Bursts are formed before the single shots are taken, so that a shot which is part of a
        // burst does not play its own look as well.
        for (const WorldEffects::Burst& b : _effects.form_bursts(catalog.burst_arts())) {
            if (!b.art || b.art->look.empty()) continue;
            EffectCue cue = b.shot ? _shot_cue(*b.shot, now) : EffectCue::on(b.position);
            for (const EffectCatalog::Px& t : b.tiles) cue.tiles.push_back({t.x, t.y});
            _play_look(b.position, b.art->look, cue);
        }
    }
    const auto has_look = [&catalog](Missile::Kind k) { return !catalog.missile_art(int(k)).look.empty(); };
    for (const WorldEffects::ShotPtr& shot : _effects.take_looked_shots(has_look)) {
        if (!shot) continue;
        EffectCue cue = _shot_cue(*shot, now);
        // The look starts now, not at the landing; the remaining flight in the cue tells it how
        // long the missile is still under way.
        _play_look(shot->lands_on(), catalog.missile_art(int(shot->kind)).look, cue);
    }    _start_waiting();
}

// Goes by the position on the map for everyone, the character included, unlike `_creature_at`,
// which tries its server position first.
bool WorldOverlays::_creature_on(const Position& tile) const {
    for (const auto& [id, c] : _state.creatures) {
        if (c && c->is_on_map && c->position == tile) return true;
    }
    return false;
}

bool WorldOverlays::_blight_tick(const Position& tile, MagicEffect::Kind kind, int64_t now) {
    if (_blights.empty() || !_content.looks) return false;
    for (const auto& [id, c] : _state.creatures) {
        if (!c || !c->is_on_map || !(c->position == tile)) continue;
        const BlightMarks::Mark* mark = _blights.mark_of(c->id);
        // An unmarked creature on the tile does not end the search, since a marked one may share
        // it.
        if (!mark) continue;
        // The name is copied before `tick` is called, so it stays good whatever that does to the
        // mark.
        const std::string look = mark->art->tick_look;
        const auto crown = std::dynamic_pointer_cast<const CrownArt>(_content.looks->art_of(look));
        // The crown's number of marks is handed in to number the ticks; art of another type counts
        // as having one.
        const std::optional<int> among = _blights.tick(c->id, kind, now, crown ? int(crown->marks.size()) : 1);
        if (!among) continue;
        EffectCue cue = EffectCue::on(c->id);
        cue.among = *among;
        // The result is passed on, so a tick look without art leaves the caller to show the
        // effect's usual look.
        return _play_look(tile, look, cue, _follow(c, INT64_MAX));
    }
    return false;
}

std::vector<BlightMarks::Target> WorldOverlays::blight_storm(const std::string& look, const Position& caster,
                                                              const std::vector<Position>& tiles, int64_t start) {
    if (!_content.looks) return {};
    const auto art = std::dynamic_pointer_cast<const BlightStormArt>(_content.looks->art_of(look));
    if (!art) return {};
    std::vector<BlightMarks::Struck> struck;
    for (const auto& [id, c] : _state.creatures) {
        if (!c || !c->is_on_map) continue;
        // Creatures are gathered once, by where they stand at this call, so one that steps onto
        // the tiles later is not in the list. A caster on one of the tiles is.
        if (std::find(tiles.begin(), tiles.end(), c->position) != tiles.end()) struck.push_back({c->id, c->position});
    }
    std::vector<BlightMarks::Target> targets = _blights.strike(art, caster, struck, start);
    for (BlightMarks::Target& t : targets) {
        const CreaturePtr c = _state.get_creature(t.creature_id);
        // A target whose look cannot be played is still returned, and its mark stands.
        if (c && _content.looks->has_look(art->target_look)) {
            _content.looks->play(t.tile, art->target_look, t.start_msec, &t.cue, _follow(c, INT64_MAX));
        }
    }
    return targets;
}

engine::Vec2 WorldOverlays::_drawn_offset(const CreatureMotion& motion) const {
    const engine::Vec2 up = WorldPainter::lifted_by(motion.draw_elevation(_state.map));
    // The three parts are simply added: a walk offset of (-12, 0), a lift of (0, -4) and a rise of
    // (-8, -8) give (-20, -12).
    return {float(motion.walk_offset.x + motion.lift.x) + up.x, float(motion.walk_offset.y + motion.lift.y) + up.y};
}

LookStage::Follow WorldOverlays::_follow(const CreaturePtr& creature, int64_t until) const {
    // Held weakly, so a look that is still playing does not keep a removed creature alive. The
    // function also holds `this`, so it must not be called once the overlays are gone.
    std::weak_ptr<Creature> kept = creature;
    return [this, kept, until]() -> std::optional<LookPlace> {
        const CreaturePtr c = kept.lock();
        // The end is exclusive: with `until` at 4000 the call at 4000 already gives nothing.
        if (!c || !c->is_on_map || _clock() >= until) return std::nullopt;
        // Used as it stands when the painter has no motion for the creature. Being unseen is
        // reported in the place and does not end the follow.
        LookPlace place{c->position, {}, c->can_be_seen()};
        if (_painter) {
            if (const CreatureMotion* motion = _painter->motion_of(*c)) {
                // Tile and offset have to come from the same motion. The offset is measured from
                // the motion's tile, so pairing it with the map position could set the look a tile
                // off during a walk.
                place.tile = motion->position;
                place.offset = _drawn_offset(*motion);
            }
        }
        return place;
    };
}

void WorldOverlays::_looks_step(WorldSight& view, int64_t now) {
    WorldCanvas* canvas = view.world_canvas();
    if (!_content.looks || !canvas || !view.painter()) return;
    const WorldPainter& painter = *view.painter();
    const int z = painter.camera().z;
    const engine::Vec2 corner = painter.draw_offset();
    const auto origin = [&painter](const Position& p) { return painter.origin_of(p); };
    // Bodies are gathered only while looks play, but the stage is stepped below in either case.
    if (_content.looks->plays()) {
        std::vector<LookStage::Body> bodies;
        for (const auto& [id, c] : _state.creatures) {
            if (!c || !c->is_on_map || !c->can_be_seen()) continue;
            const CreatureMotion* motion = painter.motion_of(*c);
            const Position tile = motion ? motion->position : c->position;
            // The floor and distance tests come before the stage is asked for a body, which spares
            // that work for creatures no look can touch.
            if (tile.z != z || !_content.looks->near_a_look(tile)) continue;
            // A creature shown as a 3D figure hides the looks behind its own posed body; one
            // drawn from a sheet hides nothing.
            FigureStage* figures = _figures();
            const std::optional<FigureStage::Body> body = figures ? figures->body_of(c->id) : std::nullopt;
            if (!body) continue;
            LookStage::Body b{c->id, tile, motion ? _drawn_offset(*motion) : engine::Vec2{}};
            b.root = body->root;
            b.placement = body->placement;
            bodies.push_back(b);
        }
        // Has to come before `step`, so that the looks are hidden by this frame's poses and not
        // the last ones.
        _content.looks->set_bodies(bodies);
    }
    _content.looks->step({corner.x, corner.y, WorldSight::VISIBLE_PX.x, WorldSight::VISIBLE_PX.y},
                         z, origin, now, canvas->waves_item(z), canvas->effects_item(z));
}

std::optional<FlashLooks::Mage> WorldOverlays::_mage_at(const Position& tile) const {
    const Creature* mage = _carriers.creature_at(tile);
    if (!mage) return std::nullopt;
    // Stays empty when there is no outfit catalog or the creature has no look type; the facing is
    // given all the same.
    std::string name;
    if (_content.outfits && mage->outfit.look_type > 0) {
        name = _content.outfits->name_of(_content.outfits->look_type_of(mage->outfit));
    }
    return FlashLooks::Mage{mage->direction, name};
}

void WorldOverlays::_play_flashes(WorldSight& view, int64_t now) {
    if (_flashes.empty() || !_content.looks) return;
    std::vector<FlashLooks::Shown> shown;
    std::vector<Creature::Direction> facing;
    for (const QueuedFlash& f : _flashes) {
        // The two lists run in parallel: entry i of each belongs to flash i, so they must be
        // filled together.
        shown.push_back({f.tile, f.look});
        facing.push_back(f.cue.facing);
    }
    // All queued flashes are handed over at once, since a landing can be found only by looking at
    // them together.
    const std::vector<FlashLooks::Play> plays =
        FlashLooks::plays(shown, facing, [this](const Position& p) { return _mage_at(p); });
    for (const FlashLooks::Play& play : plays) {
        EffectCue cue = EffectCue::on(play.tile);
        for (const QueuedFlash& f : _flashes) {
            // There is no break, so the last flash queued on the tile gives the cue. A play on a
            // tile without a flash keeps the plain one.
            if (f.tile == play.tile) cue = f.cue;
        }
        // Set after the copy above, which would otherwise bring back the facing the flash was
        // queued with.
        cue.facing = play.facing;
        // The order of the tests matters: the mage is hidden only once the look has really
        // started, or it would vanish with nothing shown in its place.
        if (_content.looks->has_look(play.look) && _content.looks->play(play.tile, play.look, now, &cue) &&
            play.hides) {
            _hide_landed(view, play.tile, now + FlashLooks::HIDDEN_MSEC);
        }
    }
    _flashes.clear();
}

void WorldOverlays::_hide_landed(WorldSight& view, const Position& tile, int64_t until) {
    const Creature* mage = _carriers.creature_at(tile);
    WorldPainter* painter = view.painter();
    if (!mage || !painter) return;
    // Noted by creature and not by tile, so the mage stays hidden if it walks on; a newer flash
    // replaces the earlier time.
    painter->unseen[mage->id] = until;
    view.touch(mage->id);
}
