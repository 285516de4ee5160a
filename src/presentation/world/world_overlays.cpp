/*
 * Turns the model's notifications into records of effects, shots, blows, speech and floating
 * texts, then shows them in two per-frame passes. A notification mostly just records; the effects
 * step reads those records into blows, starts the due 3D looks, drops what has expired and draws
 * the floors. The overlay step then lays weather, creature plates, ground marks, speech and texts
 * on canvas items of their own. Setup has to come first, since it creates these items and lends
 * the painter the lists of falling and sinking bodies. Each painter exists only when its content
 * was loaded, so the steps test for it before use.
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

// The world's overlays: what the model's notifications start, their setup, lifting by auras,
// the effects step and the overlay step. The look branch (the 3D looks the overlays start and
// follow on the effect stage) is in world_overlays_looks.cpp.

WorldOverlays::WorldOverlays(GameState& state, const Content& content,
                             std::function<int64_t()> clock)
    : _state(state), _content(content), _clock(std::move(clock)),
      _carriers(state, content.effects, content.outfits, content.looks) {
    // A wave art with a sheet is kept even without 3D looks. One without a sheet is kept only if
    // it names a look and the looks are loaded; any other is left out, so wave_step never forms a
    // wave from it.
    if (_content.effects) {
        _effect_painter = std::make_unique<EffectPainter>(*_content.effects);
        for (const EffectCatalog::WaveArt& art : _content.effects->wave_arts()) {
            if (art.sheet) _sprite_waves.push_back(art);
            if (!art.sheet && !art.look.empty() && _content.looks) _sprite_waves.push_back(art);  // looked
        }
    }
    // The painters made from here on stay null when their content is missing, and the steps below
    // test the pointers instead of the content.
    if (_content.blood) _splashes = std::make_unique<BloodSplashes>(*_content.blood);
    if (_content.theme) {
        _text_painter = std::make_unique<AnimatedTextPainter>(*_content.theme);
        _speech_painter = std::make_unique<SpeechPainter>(*_content.theme);
        _bars = std::make_unique<HealthBar>(*_content.theme);
        _rarity = std::make_unique<GroundRarity>(*_content.theme);
        _player_name = _content.theme->colour("text_creature_player");
        _monster_name =
            _content.theme->colour("life_" + std::to_string(FramePainter::FILL_TONE));
    }
    // A font that reported a problem gives no names. The ground marks need both the theme (for the
    // rarity) and the font, hence the inner test.
    if (_content.font && _content.font->problem.empty()) {
        _names = std::make_unique<CreatureName>(*_content.font);
        if (_rarity) _marks = std::make_unique<GroundRarityMarks>(*_rarity, *_names);
    }
    if (_content.weather) {
        const WeatherPainter::Looks looks = WeatherPainter::read(_content.weather->looks);
        // A problem in the weather looks is logged but does not stop the painter from being made;
        // the weather step asks has_look for each kind before it gives that kind any strength.
        if (!looks.problem.empty()) engine::Log::error("WorldView: weather: " + looks.problem);
        _weather = std::make_unique<WeatherPainter>(looks);
    }
    if (_content.cover) _footprints = std::make_unique<Footprints>(*_content.cover);
    // The strikes reach the figures, blood and carriers through these hooks. They capture this, so
    // the strikes must not run them once the overlays are gone.
    WorldStrikes::Hooks hooks;
    hooks.plays_gesture = [this](const Creature& striker, const std::string& word) {
        return played(_content.outfits, _figures(), striker, word);
    };
    hooks.took_blows = [this](const std::vector<Blow>& blows) {
        for (const Blow& b : blows) {
            // Only strikes whose clip is a gesture are logged; the blood below still gets the
            // whole list.
            if (!OutfitSheet::is_gesture(b.strike.clip)) continue;
            engine::Log::progress(engine::Text::format("WorldStrikes: %s began the %s gesture",
                                                       b.creature->name, b.strike.clip));
        }
        if (_splashes) {
            _splashes->take_blows(
                blows, _content.outfits,
                [this](const Position& tile, uint32_t pick) { return _wound_at(tile, pick); }, &_state.player);
        }
    };
    hooks.time_blow = [this](Blow& blow) { _carriers.time_blow(blow); };
    // The first blow of a series may push back effects already waiting on a tile: the callback
    // passes on the tile and the end time and ignores the middle argument.
    hooks.began_series = [this](Blow& blow) {
        _carriers.first_blow(blow, _effects, _texts, [this](const Position& tile, int64_t, int64_t until) {
            delay_waiting(tile, until);
        });
    };
    hooks.runs = [this](uint32_t id) { return _carriers.runs(id); };
    _strikes.use_hooks(std::move(hooks));
    // Connected last, because a notification may use any of the painters and hooks made above.
    _connect();
}

WorldOverlays::~WorldOverlays() {
    // The handlers capture this, so they are cut off before any member they use is destroyed.
    _connections.clear();
}

// ---- notifications ----

void WorldOverlays::_connect() {
    // The holds get the new look together with the one the stage still shows, so a figure can keep
    // its former body for a while. Without a figure stage or outfits nothing is held.
    _connections.add(_state.outfit_changed.connect([this](const CreaturePtr& c) {
        if (c && _painter && _painter->figures && _content.outfits) {
            FigureStage& stage = *_painter->figures;
            _holds.changed(c->id, _content.outfits->look_type_of(c->outfit), stage.shown_look(c->id), stage.held_looks);
        }
    }));
    _connections.add(_state.effect_shown.connect(
        [this](Position p, MagicEffect::Kind k) { _effect_shown(p, k); }));
    _connections.add(_state.missile_shot.connect(
        [this](Position from, Position to, Missile::Kind k) { _missile_shot(from, to, k); }));
    _connections.add(_state.aura_shown.connect(
        [this](const CreaturePtr& c, CreatureAura::Kind kind, int64_t msec) { _aura_shown(c, kind, msec); }));
    _connections.add(_state.message_added.connect([this](const GameMessage& m) {
        const int64_t now = _clock();
        // The speech is not drawn here; the flag makes the next names step redraw it.
        if (_speech.add(m, now)) _speech_changed = true;
        if (m.kind == GameMessage::Kind::SPELL) {
            if (m.text == FlashLooks::SPELL && _content.looks) {
                const Creature* mage = _carriers.creature_at(m.position);
                const std::optional<FlashLooks::Mage> body = _mage_at(m.position);
                const std::string look =
                    body ? FlashLooks::by_body(FlashLooks::GESTURE, body->outfit_name) : "";
                // The look is chosen by the mage's body, so it plays only if a creature stands
                // there, its body is known and a look exists for that outfit.
                if (mage && body && _content.looks->has_look(look)) {
                    EffectCue cue = EffectCue::on(mage->id);
                    cue.facing = mage->direction;
                    // INT64_MAX sets no end to the following: the look stays with the mage for as
                    // long as it plays.
                    _play_look(m.position, look, cue,
                               _follow(_state.get_creature(mage->id), INT64_MAX));
                }
            }
            // Recorded whether or not a gesture look was played above: the effects use the text to
            // tell which spell was cast on a tile, the reading to match the spell's gesture with
            // blows.
            _effects.add_spell(m.position, m.text);
            _reading.add_spell(m.position, now,
                               _content.effects ? _content.effects->gesture_of(m.text) : "", m.text);
        }
    }));
    _connections.add(_state.text_animated.connect(
        [this](Position p, FloatingText::Kind kind, const std::string& text) {
            _texts.add(p, kind, text, _clock());
        }));
    _connections.add(_state.creature_struck.connect(
        [this](const CreaturePtr& c) { if (c) _reading.add_struck(c, _clock()); }));
    _connections.add(_state.creature_died.connect(
        [this](const CreaturePtr& c, Position p) { _creature_died(c, p); }));
    _connections.add(_state.item_added.connect([this](Position p, const ItemPtr& item) {
        if (item) _effects.add_drop(p, item, item->is_loot(), _clock());
    }));
}

void WorldOverlays::_log_unshown(const std::string& what) {
    // insert tells whether the text is new, so each description is logged once however often the
    // effect or missile comes.
    if (_unshown_logged.insert(what).second) {
        engine::Log::error("WorldView: " + what +
                           " is drawn as a 3D look, which has no stage yet; it is not shown");
    }
}

// Passes an effect down a chain of takers, and the first that claims it ends the call: the
// carriers, a missile's look that is cut or ends there, the blight, a flash, the waiting list.
// What is left becomes a 2D record, or is dropped if it has nothing to show.
void WorldOverlays::_effect_shown(const Position& position, MagicEffect::Kind kind) {
    if (!_content.effects) return;
    const int64_t now = _clock();
    const EffectCatalog::EffectArt& art = _content.effects->effect_art(int(kind));
    // Recorded before any of the early returns, so that blows can be read even from an effect that
    // something else plays or that shows nothing.
    _reading.add_effect(position, now, art.gesture, art.blow_of);
    _arrived.push_back({position, int(kind)});
    EffectCue carried;  // a leap's way
    if (_carriers.take_effect(position, kind, carried, now)) return;  // the roll plays it
    // A negative number means that this effect cuts no missile. For a missile drawn in 2D the
    // shots are cut and the effect goes on to be shown; for one with a look the effect is used up
    // if the look accepts the cut.
    const int cut = _content.effects->missile_cut_by(int(kind));
    if (cut >= 0 && _content.effects->missile_art(cut).look.empty()) {
        _effects.cut_shots(Missile::Kind(cut), position);
    } else if (cut >= 0 && _content.looks &&
               _content.looks->cut(_content.effects->missile_art(cut).look, position, now)) {
        return;  // the missile's look took the cut
    }
    const int ended = _content.effects->missile_ended_by(int(kind));
    if (ended >= 0 && _content.looks && !_content.effects->missile_art(ended).look.empty() &&
        _content.looks->stands(_content.effects->missile_art(ended).look, position)) {
        return;  // the missile's look ends there itself
    }
    if (_blight_tick(position, kind, now)) return;
    const bool bleeds = _splashes && _splashes->bleeds(kind);
    // Effects that bleed or are formed into waves are kept out of this branch even when they have
    // a look: they need a record in _effects, which the end of this method adds.
    if (!art.look.empty() && _content.looks && !bleeds && !_content.effects->is_formed(int(kind))) {
        if (FlashLooks::is_flash(art.look) && _content.looks->has_look(art.look)) {
            EffectCue cue = EffectCue::on(position);
            // A facing set by the art wins. Without one (negative) the creature on the tile gives
            // its own direction, and on an empty tile the cue keeps its default.
            if (art.facing >= 0) cue.facing = Creature::Direction(art.facing);
            if (const CreaturePtr standing = _creature_at(position); standing && art.facing < 0) {
                cue.facing = standing->direction;
            }
            cue.spell = _effects.spell_cast_on(position);
            _flashes.push_back({position, art.look, cue});  // its landing may come after it
            return;
        }
        // An effect that belongs to no blow may be the character's charge. The strike is then
        // announced under the player's id, so that the strikes wait for it.
        if (art.blow_of.empty()) {
            if (std::optional<CreatureStrike> blow = _carriers.take_charge(position, art.look, now)) {
                _strikes.expect(_state.player.id, *blow);
            }
        }
        // The character's own effects wait for the release of the gesture its figure plays.
        int64_t lead = 0;
        if (_state.player.has_position && position == _state.player.server_position) {
            lead = _lead(position, art.gesture, now);
        }
        // Due at now + lead: with now 10000 and a lead of 300 the look starts at 10300, while on
        // any other tile than the character's the lead is 0. The way goes along because
        // take_effect may have filled it in without taking the effect.
        _waiting.push_back({position, kind, now + lead, carried.way});
        return;
    }
    const bool looked_later = !art.look.empty() && _content.looks;  // taken from its record in the step
    // With no sheet, no blood and no later look there is nothing to draw. A look named here means
    // that the 3D looks are not loaded, which is logged once.
    if (!art.sheet && !bleeds && !looked_later) {
        if (!art.look.empty()) _log_unshown("the effect " + MagicEffect::name_of(kind));
        return;
    }
    // A phase count of 0 is raised to 1 so the effect has at least one picture. After a successful
    // add the new record is read from the front of the list, so nothing may be added in between.
    if (_effects.add_effect(position, kind, std::max(art.phases, 1), now) && _splashes) {
        _splashes->add_effect(_effects.effects.front());
    }
}

// Prefers the missile's 3D look and falls back to a 2D shot if the look cannot start. The blood
// hears of the shot first, even when there is no effect content at all.
void WorldOverlays::_missile_shot(const Position& from, const Position& to, Missile::Kind kind) {
    if (_splashes) _splashes->add_shot(from, to, kind);
    if (!_content.effects) return;
    const int64_t now = _clock();
    // A shot the carriers take is not given to the reading, unlike effects, which are recorded
    // before the carriers are asked.
    if (_carriers.take_missile(from, to, now)) return;  // the roll's shot
    _reading.add_shot(from, to, now, int(kind));
    const EffectCatalog::MissileArt& art = _content.effects->missile_art(int(kind));
    if (!art.look.empty() && _content.looks && !_content.effects->bursts_from(int(kind))) {
        const EffectCatalog::Px delta = {to.x - from.x, to.y - from.y};
        if (delta.x == 0 && delta.y == 0) return;  // a looked missile onto its own tile shows nothing
        EffectCue cue = EffectCue::on(to);
        // The cue's origin is the target tile, so the shooter lies at minus the way flown. From
        // (10, 5) to (13, 5) the delta is (3, 0) and the caster lies at (-3 * TILE, 0).
        cue.caster = {float(-delta.x * EffectPainter::TILE), float(-delta.y * EffectPainter::TILE)};
        const engine::Vec2 leaves = _leaving_point(from);
        // The leaving point is relative to the shooter's tile; adding the caster's offset makes it
        // relative to the target like the rest of the cue.
        cue.from = {leaves.x + cue.caster.x, leaves.y + cue.caster.y};
        // The shooter's live right fist, when its figure is shown in 3D.
        if (const CreaturePtr shooter = _creature_at(from); shooter && _figures()) {
            if (const OutfitModel* model = _shown_model(*shooter)) {
                cue.hand = LookCues::hand(*_figures(), shooter->id, *model);
            }
        }
        cue.flight_msec = int(std::lround(art.flight_of(delta)));
        cue.facing = Creature::direction_of(Position{delta.x, delta.y, 0});
        int64_t start = now;
        if (art.answers) {
            // An answer to a 2D shot fired back at the shooter just before: it leaves when
            // that shot lands.
            if (const WorldEffects::ShotPtr shot = _effects.shot_at(to, from, now - ANSWER_MS)) {
                // The shot looked for flew the opposite way, so to and from are swapped. One let
                // go at 1000 with a duration of 300 makes the answer start at 1300; without such a
                // shot it starts now.
                cue.answered = int(shot->kind);
                start = shot->since + std::llround(shot->duration);
            }
        }
        _flown.push_back({to, int(kind), start + cue.flight_msec});
        // If the stage does not start the look, control goes on to the 2D drawing below instead of
        // returning.
        if (_play_look(to, art.look, cue, {}, start)) {
            _carriers.look_started(from, to, start, cue.flight_msec);
            return;
        }
    }
    // A looked missile that may burst flies as a 2D record until the effects step, which plays
    // its burst or its own look.
    const bool may_burst = !art.look.empty() && _content.looks && _content.effects->bursts_from(int(kind));
    // Nothing in 2D can stand in here. A missile without a look ends silently; one with a look is
    // logged once, with the cause: no looks loaded, or a full stage.
    if (!art.sheet && art.drawn.empty() && !may_burst) {
        if (art.look.empty()) return;
        const std::string what = "the missile " + Missile::name_of(kind);
        if (!_content.looks) {
            _log_unshown(what);
        } else if (_content.looks->full() && _unshown_logged.insert("full: " + what).second) {
            // Its look did not start for want of room, and it has no 2D art to stand in.
            engine::Log::error("WorldView: " + what +
                               " is not shown: the effect stage is full (it plays as many 3D looks "
                               "as it holds) and the missile has no 2D art");
        }
        return;
    }
    if (art.drawn == "vital_link") {  // the vital link overlay's tick, not a flying shot
        if (_content.looks) _vital_tick(from, to, now);
        return;
    }
    const double flight = art.flight_of({to.x - from.x, to.y - from.y});
    // The landing and the carriers' share are noted only when a record was really added. The
    // landing time is now plus the flight rounded to whole milliseconds.
    if (const WorldEffects::ShotPtr shot = _effects.add_missile(from, to, kind, now, flight, _leaving_point(from))) {
        _flown.push_back({to, int(kind), now + int64_t(std::lround(flight))});
        _carriers.shot_added(shot, to);
    }
}

// Finds both ends of the link in one pass over the creatures and takes the first one on each tile.
// With from equal to to no ally is found and nothing is shown. The caller must have checked that
// the looks are loaded.
void WorldOverlays::_vital_tick(const Position& from, const Position& to, int64_t now) {
    CreaturePtr druid, ally;
    for (const auto& [id, c] : _state.creatures) {
        if (!c || !c->is_on_map) continue;
        if (!druid && c->position == from) druid = c;
        if (!ally && c->position == to && c->position != from) ally = c;
    }
    if (!druid || !ally) return;
    // Each tick follows the pair only for a limited time, so the following runs out by itself when
    // no more ticks come.
    const int64_t until = now + VITAL_FOLLOW_MSEC;
    _content.looks->tick(druid->id, _follow(druid, until), ally->id, _follow(ally, until), now);
}

// Works out how the body falls and hands it to the effects as a sinking body: as a 3D figure, or
// on a dying sheet. With no outfits or no look type it is added with a fall time of 0 and neither
// of the two.
void WorldOverlays::_creature_died(const CreaturePtr& creature, const Position& position) {
    if (!creature) return;
    int64_t fall = 0;
    bool lies = false;
    bool modelled = false;
    if (_content.outfits && creature->outfit.look_type > 0) {
        const int look = _content.outfits->look_type_of(creature->outfit);
        // A look shown as a 3D figure falls as that figure; any other lies on its dying sheet.
        modelled = WorldSight::falls_as_model(_content.outfits, _figures(), look);
        fall = WorldSight::fall_msec_of(_content.outfits, _figures(), look);
        if (!modelled) {
            OutfitSheet* sheet = _content.outfits->sheet_of(look);
            // True only for a sheet that has a dying part; a missing sheet or one without it
            // leaves the body not lying.
            lies = sheet && sheet->dying() != nullptr;
        }
    }
    // The character's own body lies behind the death card: no corpse comes for it, as the
    // connection ends with its death.
    const bool own = modelled && creature->id != 0 && creature->id == _state.player.id;
    _effects.add_sink(creature, position, _clock(), fall, lies, modelled, own);
}

// Gives the wound's place relative to the middle of the tile, from the first creature found there
// that has a motion. For one drawn exactly on the tile, not walking and not raised, the result is
// just w minus TILE_MIDDLE on both axes.
engine::Vec2 WorldOverlays::_wound_at(const Position& tile, uint32_t pick) const {
    if (_painter && _splashes) {
        for (const auto& [id, c] : _state.creatures) {
            if (!c || !c->is_on_map || !(c->position == tile)) continue;
            const CreatureMotion* motion = _painter->motion_of(*c);
            // A creature the painter has no motion for is passed over, and another on the same
            // tile may still give the place.
            if (!motion) continue;
            const engine::Vec2 drawn = _painter->origin_of(motion->position);
            const engine::Vec2 middle = _painter->origin_of(tile);
            const engine::Vec2 w =
                _splashes->wound_on(*c, motion->direction, _content.outfits, pick, _figures());
            // The wound rises with what the creature stands on, as its body does.
            const engine::Vec2 up = WorldPainter::lifted_by(motion->draw_elevation(_state.map));
            return {drawn.x + float(motion->walk_offset.x) + up.x - middle.x - EffectPainter::TILE_MIDDLE + w.x,
                    drawn.y + float(motion->walk_offset.y) + up.y - middle.y - EffectPainter::TILE_MIDDLE + w.y};
        }
    }
    // With nobody on the tile, or before setup, the wound lies at a fixed height over the middle,
    // with no shift to the side.
    return {0, float(-BloodSplashPainter::TUNED_WOUND * BloodSplashPainter::LEAN.y)};
}

// ---- setup ----

engine::Vec2 WorldOverlays::view_offset_of(const WorldSight& view) {
    // painter() cannot be called on a const view, hence the cast; nothing is changed through it.
    // The result is draw offset - view origin + crop corner: (40, 8) - (32, 0) + (2, 2) gives (10,
    // 10).
    const WorldPainter& p = *const_cast<WorldSight&>(view).painter();
    const engine::Vec2 d = p.draw_offset(), v = p.view_origin(), c = view.layout().crop_corner;
    return {d.x - v.x + c.x, d.y - v.y + c.y};
}

void WorldOverlays::setup(WorldSight& view) {
    _painter = view.painter();
    // The looks are set up only when paths and effects are there too. The sight callback holds the
    // game state by reference, so the state must live as long as the stage can call it.
    if (_content.looks && _content.effects && _content.paths) {
        GameState& state = _state;
        _content.looks->set_up(*_content.paths, *_content.effects,
                               [&state](const Position& p) { return Sight::around(state.map, p); });
    }
    _carriers.setup(view);
    if (WorldPainter* painter = view.painter()) {
        // These are raw pointers to members, and the painter sees later changes through them
        // without being told. The overlays must therefore outlive the painter's use of them.
        painter->rarity = _rarity.get();
        painter->falling = &_effects.falling;  // corpses wait while their creature falls
        painter->sinking = &_effects.sinks;    // the dying 3D figures fall and lie there
    }
    // Each layer the view does not have leaves its items null, and the steps that draw on them
    // then skip their work.
    if (engine::CanvasItem* root = view.world_root()) {
        _tint_item = &root->add_child(WorldCanvas::WEATHER_DRAW_INDEX);
        _fog_item = &root->add_child(WorldCanvas::WEATHER_DRAW_INDEX);
    }
    // Rain and snow move every frame: they lie over the resampled picture, not in it.
    if (engine::CanvasItem* over = view.weather_root()) _weather_item = &over->add_child();
    if (engine::CanvasItem* area = view.map_area()) {
        // Rarity, plates and speech are children of the names item and are ordered among
        // themselves by their draw indexes; the floating texts are a layer of their own beside it.
        _names_item = &area->add_child(WorldSight::NAMES_DRAW_INDEX);
        _rarity_item = &_names_item->add_child(RARITY_DRAW_INDEX);
        _plates_item = &_names_item->add_child(PLATES_DRAW_INDEX);
        _speech_item = &_names_item->add_child(SPEECH_DRAW_INDEX);
        _floating_item = &area->add_child(WorldSight::FLOATING_DRAW_INDEX);
    }
    // One pixel for each drawn tile, white at first. The weather step refills this image and
    // updates the same texture, so their sizes must stay equal.
    _mask_image = engine::Image::make(WorldPainter::DRAW_TILES.x, WorldPainter::DRAW_TILES.y,
                                      engine::PixelFormat::RGBA8, {255, 255, 255, 255});
    _mask = engine::Texture::from_image(_mask_image);
}

// ---- lifting by auras ----

void WorldOverlays::lift_step(WorldSight& view, int64_t now) {
    WorldPainter* painter = view.painter();
    if (!painter) return;
    // Runs before the test for effects, so that a creature whose aura has just ended is repainted
    // too, not only one that is still lifted.
    for (uint32_t id : _lifted) view.touch(id);  // their tiles drop them again
    _lifted.clear();
    if (!_content.effects) return;
    for (const WorldEffects::AuraPtr& aura : _effects.auras) {
        if (!aura || !aura->creature) continue;
        const int lift = _content.effects->aura_art(int(aura->kind)).lift;
        // Auras without a lift leave their creature to the normal drawing.
        if (lift <= 0) continue;
        const Creature& creature = *aura->creature;
        const CreatureMotion* motion = painter->motion_of(creature);
        if (!motion) continue;
        // A direction beyond the table uses its last turn instead of reading past the end.
        const size_t facing = std::min(size_t(motion->direction), FigureStage::TURNS.size() - 1);
        // The aura's turn is added to the facing and wrapped to a full circle: 270 + 120 = 390
        // becomes 30.
        const double yaw = std::fmod(FigureStage::TURNS[facing] + aura->turn_at(now), 360.0);
        const engine::Vec2 up = WorldPainter::lifted_by(aura->lift_at(now, lift));
        // Only a creature the painter really lifted is remembered, so the next step repaints just
        // those.
        if (!painter->lift(creature, {int(up.x), int(up.y)}, yaw)) continue;
        _lifted.insert(creature.id);
        view.touch(creature.id);
    }
}

// ---- the effects step ----

void WorldOverlays::effects_step(WorldSight& view, int64_t now) {
    _painter = view.painter();
    // The view must have its painter by this step; only the figure stage may be absent.
    if (_painter->figures) {
        for (uint32_t id : _holds.release_due(now, _painter->figures->held_looks)) view.touch(id);
    }
    // The order matters: the blows are read from what the notifications recorded, the shots are
    // matched to them, and only then are the carriers told that reading is over.
    const std::vector<Blow> blows = _strikes.read(_reading, _state, now);
    hand_shots(blows);
    _carriers.read_done(now);
    _strikes.await(_state, now);
    for (uint32_t id : _strikes.repaint) view.touch(id);
    // Shots let go from a hold leave where their shooter's tip is now.
    for (const WorldEffects::ShotPtr& shot : _effects.release_shots(now)) {
        if (shot) shot->leaves = _leaving_point(shot->from);
    }
    // The landed tiles are taken off the effects' list even when there is no canvas to repaint, so
    // they do not pile up.
    for (const Position& p : _effects.take_landed(now)) {
        if (WorldCanvas* canvas = view.world_canvas()) canvas->invalidate(p);
    }
    start_looks(now);
    wave_step(now);
    wand_aura_step(view.wand_elements_shown(), now);
    if (_painter->figures) {
        const auto place_of = [this](uint32_t id) -> std::optional<Position> {
            const CreaturePtr c = _state.get_creature(id);
            return c && c->is_on_map ? std::optional<Position>(c->position) : std::nullopt;
        };
        // Comes after the looks and waves have started, because a shapeshift wave sets its swap in
        // wave_step. place_of gives nothing for a creature that is gone or off the map.
        for (uint32_t id : _holds.settle(place_of, _painter->figures->held_looks)) view.touch(id);
    }
    // Expired records go before the lights are asked and the floors are drawn, so neither shows an
    // effect that has ended.
    _effects.expire(now);
    if (_splashes) {
        _splashes->expire(now);
        BloodSplashPainter::dry(*_splashes, now);
    }
    _effects.forget_lost_loot(_state.map);
    // The former answer is saved before the new one is read; the other way round both would hold
    // this frame's value and the frame in which the lights go out could not be told.
    _lights_before = _lights_now;
    _lights_now = _effect_painter && _effect_painter->has_lights(_effects);
    _draw_effects(view, now);
    _play_flashes(view, now);
    _looks_step(view, now);
    _cover_step(view, now);
}

void WorldOverlays::wave_step(int64_t now) {
    std::vector<CreaturePtr> creatures;
    creatures.reserve(_state.creatures.size());
    for (const auto& [id, c] : _state.creatures) creatures.push_back(c);
    // Forms waves from the recorded effects with the arts gathered in the constructor; the ones to
    // be played as looks are taken out below.
    _effects.form_waves(creatures, _sprite_waves);
    // Look-form waves (the beams among them) play their look at the caster's tile, facing his
    // way, told the covered tiles from there.
    for (const WorldEffects::Wave& wave : _effects.take_looked_waves()) {
        // The waves have already been taken from the effects, so without looks they are dropped
        // here and do not come back next frame.
        if (!_content.looks || !wave.art) continue;
        EffectCue cue = EffectCue::on(wave.position);
        cue.facing = wave.direction;
        cue.spell = wave.art->spell;
        const std::vector<Position> covered = wave.art->tiles_from(wave.position, wave.direction);
        // A blight storm marks the creatures on its tiles and lays its vines on the others only.
        const bool blights = _content.looks && std::dynamic_pointer_cast<const BlightStormArt>(
                                                   _content.looks->art_of(wave.art->look)) != nullptr;
        // It starts at the release of the gesture the caster's figure plays for it.
        const int64_t start = wave.since + _lead(wave.position, wave.art->gesture, wave.since);
        // The storm is given all covered tiles, while the cue below leaves out those with a
        // creature on them.
        if (blights) blight_storm(wave.art->look, wave.position, covered, start);
        for (const Position& t : covered) {
            if (blights && _creature_on(t)) continue;
            // Tiles are told relative to the caster: with him at (100, 50), the tile (101, 49)
            // becomes (1, -1).
            cue.tiles.push_back({t.x - wave.position.x, t.y - wave.position.y});
        }
        // Without a known caster even an art that follows gets no follower, and its look is played
        // from the wave's tile alone.
        const bool follows = wave.art->follows && wave.caster;
        // A shapeshift swaps bodies at its art's swap time: its caster shows the former until then.
        if (const auto shape = std::dynamic_pointer_cast<const ShapeshiftArt>(_content.looks->art_of(wave.art->look))) {
            _holds.swap_on(wave.position, start + std::llround(shape->swap_msec));
        }
        _play_look(wave.position, wave.art->look, cue, follows ? _follow(wave.caster, now + WAVE_FOLLOW_MSEC) : nullptr,
                   start);
    }
    // Effects with a look that were kept as records start here, after the waves have had their
    // turn at them.
    start_looked_effects(now);
}

std::string WorldOverlays::_wand_element(const Creature& creature, const std::map<int, std::string>& elements) const {
    // An empty result means no aura: no elements to show, no look type, or a body that is not a 3D
    // model.
    if (elements.empty() || !_content.outfits || creature.outfit.look_type <= 0) return {};
    if (!_content.outfits->model_of(_content.outfits->look_type_of(creature.outfit))) return {};
    using Slot = LocalPlayerBase::Slot;
    // The right hand is asked first, so with a matching wand in each hand the right one decides
    // the element.
    for (Slot slot : {Slot::RIGHT_HAND, Slot::LEFT_HAND}) {
        const int type_id = _shown_type(creature, slot);
        // The type must be above 0, so an empty hand matches nothing even if the table had an
        // entry for 0.
        if (const auto element = elements.find(type_id); type_id > 0 && element != elements.end()) {
            return element->second;
        }
    }
    return {};
}

void WorldOverlays::wand_aura_step(const std::map<int, std::string>& elements, int64_t now) {
    // Works in two passes: first end the auras that no longer fit, then start missing ones. A wand
    // changed for one of another element loses its aura in the first pass and gets the new one in
    // the second, within the same step.
    if (!_content.looks) return;
    LookStage& looks = *_content.looks;
    for (auto it = _wands.begin(); it != _wands.end();) {
        const CreaturePtr c = _state.get_creature(it->first);
        // An aura stays only while its look still plays, its creature is known and the element is
        // the same. A look that ended by itself is dropped too, and can so be started again below.
        const bool stays = looks.playing(it->second.look) && c && _wand_element(*c, elements) == it->second.element;
        if (stays) {
            ++it;
            continue;
        }
        looks.end(it->second.look);
        // erase gives the next entry; the loop header does not advance, so nothing is skipped.
        it = _wands.erase(it);
    }
    for (const auto& [id, c] : _state.creatures) {
        if (!c || !c->is_on_map || _wands.count(id)) continue;
        const std::string element = _wand_element(*c, elements);
        if (element.empty()) continue;
        EffectCue cue = EffectCue::on(c->id);
        cue.facing = c->direction;
        // A weak pointer, so that the running look does not keep a creature alive that the game
        // has let go.
        std::weak_ptr<Creature> kept = c;
        cue.faces = [this, kept, facing = c->direction]() {
            const CreaturePtr live = kept.lock();
            // The direction is read anew at each call: from the drawn motion, else from the
            // creature, and for a creature that is gone the one it had when the aura started.
            if (!live) return facing;
            const CreatureMotion* motion = _painter ? _painter->motion_of(*live) : nullptr;
            return motion ? motion->direction : live->direction;
        };
        if (FigureStage* figures = _figures()) {
            if (const OutfitModel* model = _content.outfits->model_of(_content.outfits->look_type_of(c->outfit))) {
                cue.staff_tip = LookCues::staff_tip(*figures, c->id, *model);
            }
        }
        const std::string look = engine::Text::format(LookCues::WAND_AURA, element);
        if (!_play_look(c->position, look, cue, _follow(c, INT64_MAX), now)) continue;
        // The stage is asked to keep the look just started, so no other look may be started in
        // between. An id of 0 is not stored, and the creature is tried again in the next step.
        if (const uint64_t kept_look = looks.keep_last()) _wands[id] = {element, kept_look};
    }
}

void WorldOverlays::_cover_step(WorldSight& view, int64_t now) {
    WorldCanvas* canvas = view.world_canvas();
    if (!_footprints || !canvas) return;
    const WorldPainter& painter = *view.painter();
    std::vector<uint32_t> seen;
    for (const auto& [id, c] : _state.creatures) {
        // A mounted creature is not counted as seen, so keep_only forgets it and its tracking
        // begins anew once it walks again.
        if (!c || !c->can_be_seen() || _state.mount_of(c->id) != 0) continue;
        const CreatureMotion* motion = painter.motion_of(*c);
        if (!motion) continue;
        seen.push_back(c->id);
        // While a creature moves, its step is judged by the tile its picture is walking on, not by
        // the position in the model.
        const Position drawn = motion->moves() ? motion->walking_tile : motion->position;
        const Position left = _footprints->track(c->id, drawn);
        if (left == Footprints::NO_STEP) continue;
        const Tile* tile = _state.map.find_tile(left);
        // The ground is the first thing on the tile left, and its type goes to the footprints. An
        // unknown or empty tile, or one whose first thing is no item, takes no print.
        if (!tile || tile->things.empty() || !tile->things.front().item) continue;
        _footprints->step(c->id, left, drawn, tile->things.front().item->type->id, now);
    }
    _footprints->keep_only(seen);
    // Tracking above runs every frame so that no step is missed; only the drawing waits until it
    // is due.
    if (!_footprints->is_due(now)) return;
    bool drew = false;
    const auto origin = [&painter](const Position& p) { return painter.origin_of(p); };
    for (int z = view.first_drawn(); z <= view.last_visible(); z++) {
        engine::CanvasItem& prints = canvas->prints_item(z);
        prints.clear();
        if (_footprints->draw(prints, z, now, origin)) drew = true;
    }
    // Tells the footprints whether any of the floors showed something in this pass.
    _footprints->set_shown(drew);
}

void WorldOverlays::_draw_effects(WorldSight& view, int64_t now) {
    WorldCanvas* canvas = view.world_canvas();
    if (!canvas || !_effect_painter) return;
    const bool live = _effects.live() || (_splashes && !_splashes->splashes.empty()) ||
                      (_content.looks && _content.looks->is_live());
    // When the last effect has ended, one more pass runs because of the remembered flag. That pass
    // clears the items; after it the method returns here until something is live again.
    if (!live && !_effects_were_live) return;
    _effects_were_live = live;
    const int first = view.first_drawn(), last = view.last_visible();
    // Covers the floors of both this pass and the last. If 5 to 7 were drawn before and only 7 is
    // now, floors 5 and 6 are cleared and 7 is cleared and drawn.
    for (int z = std::min(first, _drawn_first); z <= std::max(last, _drawn_last); z++) {
        canvas->waves_item(z).clear();
        canvas->effects_item(z).clear();
        if (z < first || z > last) continue;
        _effect_painter->draw(canvas->waves_item(z), canvas->effects_item(z), z, _effects,
                              *view.painter(), now);
        if (_splashes) _blood_painter.draw(canvas->effects_item(z), z, *_splashes, *view.painter(), now);
    }
    _drawn_first = first;
    _drawn_last = last;
}

void WorldOverlays::add_lights(LightMap& light_map, int z, engine::Vec2 to_view,
                               const WorldSight& view) {
    if (_effect_painter) {
        // The cast is there because painter() is not const. Before the first step _painter is
        // null, and the time passed is then 0.
        _effect_painter->add_lights(light_map, z, _effects,
                                    *const_cast<WorldSight&>(view).painter(),
                                    _painter ? _painter->now_msec() : 0, to_view);
    }
    if (_content.looks && _painter) {
        const WorldPainter& painter = *_painter;
        _content.looks->add_lights(light_map, z, [&painter](const Position& p) { return painter.origin_of(p); },
                                   to_view, painter.now_msec());
    }
}

// ---- the overlay step ----

void WorldOverlays::overlay_step(WorldSight& view, int64_t now) {
    _painter = view.painter();
    _weather_step(view, now);
    _names_step(view, now);
    // Set after the weather step, which measures the time since the last frame from it.
    _last_frame = now;
}

void WorldOverlays::_weather_step(WorldSight& view, int64_t now) {
    if (!_weather || !_tint_item || !_fog_item || !_weather_item) return;
    const WorldPainter& painter = *view.painter();
    // The view decides the kind and strength (outdoors, forced or from the areas).
    WeatherAreas::Kind kind = view.weather_kind();
    double strength = view.weather_strength();
    // A kind without a look asks for strength 0 instead of returning, so that weather still
    // showing can come to its end through step.
    if (!_weather->has_look(kind)) strength = 0;
    // Seconds since the last frame, kept within 0 to 1: 16 ms gives 0.016, a pause of 5 seconds
    // gives 1, and the first frame or a clock that went back gives 0.
    const double delta = _last_frame < 0 ? 0.0 : std::clamp(double(now - _last_frame) / 1000.0, 0.0, 1.0);
    _weather->step(kind, strength, delta);
    if (!_weather->is_showing()) {
        // The items are cleared once, when the weather stops showing. The painter must forget what
        // it laid at the same time, or its memory would not match the emptied items.
        if (_weather_shown) {
            _tint_item->clear();
            _fog_item->clear();
            _weather_item->clear();
            _weather->forget_laid();
            _weather_shown = false;
        }
        return;
    }
    _weather_shown = true;
    LightMap& light = view.light_map();
    // The mask below is read from the light map. With the lights off this step empties the map and
    // has the canvas mark the unlit places itself.
    if (!view.lights_on()) {
        light.clear();
        if (WorldCanvas* canvas = view.world_canvas()) canvas->mark_unlit(light, view.shown_floors());
    }
    // The texture is uploaded only when unlit_mask reports true; otherwise it keeps its last
    // content.
    if (light.unlit_mask(_mask_image)) _mask->update(_mask_image, 0, 0);
    const engine::Vec2 origin = painter.view_origin();
    _weather->draw_tint(*_tint_item,
                        {origin.x, origin.y, WorldSight::DRAW_PX.x, WorldSight::DRAW_PX.y}, *_mask);
    const engine::Vec2 offset = painter.draw_offset();
    // The fog and the falling drops fill just the visible rectangle, while the tint above covers
    // the whole drawn area from the view's origin.
    const engine::RectF visible = {offset.x, offset.y, WorldSight::VISIBLE_PX.x,
                                   WorldSight::VISIBLE_PX.y};
    _weather->draw_fog(*_fog_item, visible, now);
    // Over the picture the light no longer multiplies them: each drop takes the light where it
    // falls, as the light item would have given it.
    WeatherPainter::Shade shade;
    if (view.lights_on()) {
        // The light map is held by reference, which is enough as the shade is used within this
        // step. With the lights off the shade stays empty.
        shade = [&light, origin](engine::Vec2 p) { return light_at(light, origin, p); };
    }
    _weather->draw_falling(*_weather_item, visible, now, shade);
}

// Blends the four light cells around a point, taking each cell's colour as that of its tile's
// middle. The map must have at least one cell each way.
engine::Color WorldOverlays::light_at(const LightMap& light, engine::Vec2 origin, engine::Vec2 p) {
    const LightMap::Point size = light.size();
    const float tile = float(WorldPainter::TILE);
    // The half tile taken off puts whole numbers at tile middles. A point 2.5 tiles from the
    // origin gives 2, cell 2 alone; one at 2 tiles gives 1.5, halfway between cells 1 and 2.
    // Beyond the edge the border cell's light goes on.
    const float fx = std::clamp((p.x - origin.x) / tile - 0.5f, 0.0f, float(size.x - 1));
    const float fy = std::clamp((p.y - origin.y) / tile - 0.5f, 0.0f, float(size.y - 1));
    const int x0 = int(fx), y0 = int(fy);
    // In the last column or row the neighbour is the cell itself, so nothing past the map is read.
    const int x1 = std::min(x0 + 1, size.x - 1), y1 = std::min(y0 + 1, size.y - 1);
    const float ax = fx - float(x0), ay = fy - float(y0);
    const engine::Color c00 = light.cell(y0 * size.x + x0), c10 = light.cell(y0 * size.x + x1);
    const engine::Color c01 = light.cell(y1 * size.x + x0), c11 = light.cell(y1 * size.x + x1);
    // Blends along x in the upper and the lower row, then between the rows along y. Values 100 and
    // 200 in both rows with ax 0.5 give 150, whatever ay is.
    const auto mix = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        const float top = float(a) + (float(b) - float(a)) * ax;
        const float bottom = float(c) + (float(d) - float(c)) * ax;
        return uint8_t(std::lround(std::clamp(top + (bottom - top) * ay, 0.0f, 255.0f)));
    };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g),
            mix(c00.b, c10.b, c01.b, c11.b), 255};
}

// Gives the mark's picture, read from its file at the first request. The cache owns it, so callers
// must not keep it beyond the overlays' life.
const engine::Texture* WorldOverlays::_mark(const std::string& name) {
    auto it = _marks_read.find(name);
    if (it != _marks_read.end()) return it->second.get();
    std::unique_ptr<engine::Texture> texture;
    if (_content.paths) {
        const std::string path = _content.paths->data(std::string(MARKS_DIR) + name + ".png");
        const engine::PngResult read = engine::Png::load(path);
        if (read.ok()) {
            texture = engine::Texture::from_image(read.image);
        } else {
            engine::Log::error("WorldView: the plate mark " + path + " cannot be read: " + read.error);
        }
    }
    // A failed read is stored as null as well, so a missing file is tried and logged once per name
    // and not at every redraw.
    return _marks_read.emplace(name, std::move(texture)).first->second.get();
}

namespace {

std::string lower_name(std::string_view upper) {
    return engine::Text::lower(upper);
}

std::string skull_name(Creature::Skull skull) {
    // Indexed by the enum's value, so the order must match Creature::Skull and every new kind
    // needs an entry here. Value 3 gives skull_white.
    static constexpr std::string_view NAMES[] = {"none", "yellow", "green", "white", "red"};
    return "skull_" + lower_name(NAMES[size_t(skull)]);
}

std::string shield_name(Creature::Shield shield) {
    // Follows the order of Creature::Shield in the same way: value 1 gives shield_white_yellow,
    // which must also be the name of the mark's file.
    static constexpr std::string_view NAMES[] = {"none", "white_yellow", "white_blue", "blue",
                                                 "yellow"};
    return "shield_" + lower_name(NAMES[size_t(shield)]);
}

}  // namespace

void WorldOverlays::_names_step(WorldSight& view, int64_t now) {
    if (!_names_item) return;
    const WorldPainter& painter = *view.painter();
    const engine::RectF map_rect = {0, 0, view.rect().w, view.rect().h};
    const engine::Vec2 scale = view.layout().view_scale;
    const engine::Vec2 offset = view_offset_of(view);

    // Plates need both the font and the theme. Without either this block is skipped, but speech,
    // ground marks and texts are still handled below.
    if (_names && _bars) {
        const auto size = [this](const std::string& t) { return _names->size_of(t); };
        // Only players and monsters have a fixed name colour; for other kinds the empty answer
        // leaves the choice to the plate builder.
        const auto colours = [this](Creature::Kind k) -> std::optional<engine::Color> {
            if (k == Creature::Kind::PLAYER) return _player_name;
            if (k == Creature::Kind::MONSTER) return _monster_name;
            return std::nullopt;
        };
        std::vector<CreatureInformation::Plate> plates = CreatureInformation::plates(
            _state, painter, view.first_visible(), map_rect, scale, offset, size, colours);
        std::map<uint32_t, PlateItem> kept;
        std::map<uint32_t, const CreatureInformation::Plate*> before;
        // These pointers lead into _plates_drawn, which must therefore stay untouched until the
        // loop is over; it is replaced only after that.
        for (const CreatureInformation::Plate& p : _plates_drawn) before[p.creature_id] = &p;
        // A differing count shows that plates came or went. If one creature took another's place
        // the count is equal, but the newcomer has no old plate and sets the flag in the loop.
        bool changed = plates.size() != _plates_drawn.size();
        for (size_t i = 0; i < plates.size(); i++) {
            const CreatureInformation::Plate& p = plates[i];
            PlateItem& plate = kept[p.creature_id];
            if (auto it = _plate_items.find(p.creature_id); it != _plate_items.end()) {
                // A creature keeps its canvas item from frame to frame. Moving it to kept and
                // erasing the old entry leaves in _plate_items just the ones that no longer have a
                // plate.
                plate = std::move(it->second);
                _plate_items.erase(it);
            } else {
                plate.item = &_plates_item->add_child(int32_t(i));
            }
            engine::CanvasItem* item = plate.item;
            // Set even for an unchanged plate, as its place in the order may have shifted.
            item->set_draw_index(int32_t(i));
            auto old = before.find(p.creature_id);
            // An equal plate keeps its drawing, which saves clearing and redrawing the bars, name
            // and marks.
            if (old != before.end() && old->second->same_as(p)) continue;
            changed = true;
            item->clear();
            if (p.health_shown) _bars->draw(*item, p.bar, p.health_percent);
            if (p.barrier_percent > 0) _bars->draw_barrier(*item, p.barrier, p.barrier_percent);
            if (!p.mana.empty()) _bars->draw_mana(*item, p.mana, p.mana_percent);
            // The item draws the picture until it is cleared or freed: it holds it till then.
            plate.name = _names->picture_of(p.name, p.color);
            if (plate.name) {
                // The corner is rounded to whole pixels while the size stays as it is: a name at x
                // 10.6 is drawn at 11.
                item->whole_texture(*plate.name,
                                    {std::round(p.name_rect.x), std::round(p.name_rect.y),
                                     p.name_rect.w, p.name_rect.h});
            }
            const auto mark = [&](const std::string& name, engine::Vec2 at) {
                if (const engine::Texture* m = _mark(name)) {
                    item->whole_texture(*m, {std::round(at.x), std::round(at.y), float(m->width()),
                                             float(m->height())});
                }
            };
            // The skull and the talk mark share one place, so a creature with a skull shows no
            // talk mark.
            if (p.skull != Creature::Skull::NONE) {
                mark(skull_name(p.skull), p.skull_at);
            } else if (p.talk) {
                mark("talk", p.skull_at);
            }
            if (p.shield != Creature::Shield::NONE) mark(shield_name(p.shield), p.shield_at);
        }
        // What is left belongs to creatures without a plate in this frame. Their items are removed
        // from the canvas before the map that names them is replaced.
        for (auto& [id, plate] : _plate_items) _plates_item->remove_child(*plate.item);
        _plate_items = std::move(kept);
        _plates_drawn = std::move(plates);
        if (changed) _speech_changed = true;
    }

    if (_speech.expire(now)) _speech_changed = true;
    // Speech is redrawn after a message came or expired or any plate changed; otherwise its item
    // keeps the last drawing. Without a painter or an item the flag simply stays set.
    if (_speech_painter && _speech_item && _speech_changed) {
        _speech_item->clear();
        _speech_painter->draw(*_speech_item, _speech, painter, map_rect, scale, offset);
        _speech_changed = false;
    }

    if (_marks && _rarity_item) {
        const std::vector<GroundRarityMarks::Mark> marks =
            GroundRarityMarks::marks_of(_state, painter, map_rect, scale, offset);
        // Drawn every frame while there are marks, and once more with an empty list after the last
        // one has gone, so that it does not stay on the screen.
        if (!marks.empty() || _marks_shown) {
            _marks->draw(*_rarity_item, marks, scale.x, now);
            _marks_shown = !marks.empty();
        }
    }

    _texts.expire(now);
    // The same last pass as for the marks: when the final text has expired, the remembered flag
    // lets the item be cleared once more.
    if (_text_painter && _floating_item && (!_texts.texts.empty() || _texts_shown)) {
        _floating_item->clear();
        _text_painter->draw(*_floating_item, _texts, painter, map_rect, scale, offset, now);
        _texts_shown = !_texts.texts.empty();
    }
}
