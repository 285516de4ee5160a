/*
 * Carries figures through rolls, leaps and charge runs, and holds back the hits and shots of a
 * blow until the striker's 3D figure releases them. setup has to come first: it makes the three
 * drivers and lends the painter pointers to their records, and until then the take methods and
 * begin do nothing. shot_added and look_started gather what the current read brought, first_blow
 * and hand_shots retime it against the strike entry the figure plays, and read_done empties both
 * lists. Callbacks handed to the look stage carry a weak token, so they fall silent once this
 * object is gone.
 */
#include "presentation/world/world_carriers.h"

#include <algorithm>

#include "presentation/world/creature_strikes.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/world_painter.h"
#include "presentation/world/world_sight.h"

WorldCarriers::WorldCarriers(GameState& state, EffectCatalog* effects, OutfitCatalog* outfits,
                             LookStage* looks)
    : _state(state), _effects(effects), _outfits(outfits), _looks(looks) {
}

// Null unless every link is there: the outfit catalog, a view with a painter, its figure stage, a
// positive look type and a stage that shows it. Callers lean on this: with a model in hand they
// use _view, its painter and its figures unchecked.
const OutfitModel* WorldCarriers::_shown_model(const Creature& creature) const {
    if (!_outfits || !_view || !_view->painter() || !_view->painter()->figures) return nullptr;
    if (creature.outfit.look_type <= 0) return nullptr;
    const int look = _outfits->look_type_of(creature.outfit);
    if (!_view->painter()->figures->shows(look)) return nullptr;
    return _outfits->model_of(look);
}

std::vector<FigureStage::Held> WorldCarriers::_held_of(const Creature& creature) const {
    return _view && _view->painter() ? _view->painter()->held_of(creature)
                                     : std::vector<FigureStage::Held>{};
}

const engine::Json* WorldCarriers::played_for(const Creature& creature,
                                              const CreatureStrike& strike) const {
    const OutfitModel* model = _shown_model(creature);
    return model ? FigureStage::played_for(*model, &strike, _held_of(creature)) : nullptr;
}

const engine::Json* WorldCarriers::entry_of(const Creature& creature,
                                            const std::string& clip) const {
    // A record made only to look the entry up: start 0, aimed nowhere.
    return played_for(creature, CreatureStrike(0, clip, Position{}));
}

std::optional<int64_t> WorldCarriers::release_of(const Creature& creature,
                                                 const CreatureStrike& strike) const {
    const engine::Json* entry = played_for(creature, strike);
    if (!entry) return std::nullopt;
    return FigureStage::release_msec(entry, strike);
}

// If the state has no creature under the player's id, the view is asked as for any other tile.
const Creature* WorldCarriers::creature_at(const Position& tile) const {
    if (_state.player.has_position && tile == _state.player.server_position) {
        if (const CreaturePtr own = _state.get_creature(_state.player.id)) return own.get();
    }
    return _view ? _view->creature_at(tile) : nullptr;
}

// The hooks capture this object and read _view when they are called, so it must stay in place
// while the drivers live. A second call makes new drivers, and the records of the old ones are
// lost.
void WorldCarriers::setup(WorldSight& view) {
    _view = &view;
    CarrierHooks hooks;
    hooks.creature_at = [this](const Position& p) { return _view->creature_at(p); };
    hooks.entry_of = [this](const Creature& c, const std::string& clip) {
        return entry_of(c, clip);
    };
    hooks.motion_of = [this](const Creature& c) -> const CreatureMotion* {
        return _view->painter() ? _view->painter()->motion_of(c) : nullptr;
    };
    hooks.body_points = [this](const Creature& c, const std::string& clip,
                               const std::vector<double>& times) -> std::vector<engine::Vec3> {
        const OutfitModel* model = _shown_model(c);
        FigureStage* figures = _view->painter() ? _view->painter()->figures : nullptr;
        const engine::Json& body = model ? model->rig()["body"] : engine::Json::object();
        if (!figures || !body.is_string()) return {};
        return figures->points_in(c.id, clip, times, body.as_string());
    };
    hooks.roll_look = [this](const Position& from, const Position& to, int64_t now) {
        if (!_effects || !_looks) return false;
        const std::string& look = _effects->effect_art(int(MagicEffect::Kind::ROLL)).look;
        if (look.empty() || !_looks->has_look(look)) return false;
        EffectCue cue = EffectCue::on(from);
        // The landing tile goes in as an offset from the start: a roll from x 100, y 50 to x 102,
        // y 50 adds {2, 0}.
        cue.tiles.push_back({to.x - from.x, to.y - from.y});
        return _looks->play(from, look, now, &cue);
    };
    hooks.roll_shot = [this](const Creature& roller, const Position& from, const Position& to,
                             int64_t now) {
        // The first piece the roller's 3D figure shows that the roll shot has a shaft for.
        if (!_looks || !_shown_model(roller)) return false;
        std::vector<std::string> pieces;
        for (const FigureStage::Held& held : _held_of(roller)) pieces.push_back(held.piece);
        return _looks->roll_shot(from, to, pieces, now);
    };
    _rolls = std::make_unique<WorldRolls>(_state, hooks);
    _leaps = std::make_unique<WorldLeaps>(_state, hooks);
    _runs = std::make_unique<WorldRuns>(
        _state, [this](const Position& p) { return _view->creature_at(p); },
        [this](const Creature& c, const CreatureStrike& s) { return release_of(c, s); });
    if (WorldPainter* painter = view.painter()) {
        painter->rolls = &_rolls->rolls;
        painter->leaps = &_leaps->leaps;
        painter->runs = &_runs->runs;
    }
}

// Leap and roll are tried one after the other, so an effect may set the cue's way and still return
// false. True needs both a roll that took the effect and a look for the roll kind.
bool WorldCarriers::take_effect(const Position& position, MagicEffect::Kind kind, EffectCue& cue,
                                int64_t now) {
    if (!_effects) return false;
    const EffectCatalog::EffectArt& art = _effects->effect_art(int(kind));
    if (_leaps && art.leaps && !art.look.empty())
        cue.way = _leaps->leap(position, art.gesture, now);
    if (!_rolls || !_rolls->add_effect(position, kind)) return false;
    // A roll kind drawn as a sheet keeps its sheet: the roll then only carries the figure.
    return !_effects->effect_art(int(MagicEffect::Kind::ROLL)).look.empty();
}

std::optional<CreatureStrike> WorldCarriers::take_charge(const Position& position,
                                                         const std::string& look, int64_t now) {
    if (!_runs || !_looks || look.empty()) return std::nullopt;
    const std::optional<LookStage::RunTimes> times = _looks->charge_times(look);
    if (!times) return std::nullopt;
    return _runs->run(position, times->set_off_msec, times->tile_msec, now);
}

bool WorldCarriers::take_missile(const Position& from, const Position& to, int64_t now) {
    return _rolls && _rolls->shoot(from, to, now);
}

// Running records are touched every frame, since their figures move without a step. The ids that
// begin hands back are touched as well, so that a figure whose carry has just ended is repainted
// too.
void WorldCarriers::begin(WorldSight& view, int64_t now) {
    std::vector<uint32_t> ended;
    if (_rolls) {
        for (uint32_t id : _rolls->begin(now)) ended.push_back(id);
        for (const auto& [id, roll] : _rolls->rolls) view.touch(id);
    }
    if (_leaps) {
        for (uint32_t id : _leaps->begin(now)) ended.push_back(id);
        for (const auto& [id, leap] : _leaps->leaps) view.touch(id);
    }
    if (_runs) {
        for (uint32_t id : _runs->begin(now)) ended.push_back(id);
        for (const auto& [id, run] : _runs->runs) view.touch(id);
    }
    for (uint32_t id : ended) view.touch(id);
}

void WorldCarriers::time_blow(Blow& blow) {
    if (_runs && blow.creature) _runs->time_blow(*blow.creature, blow.strike);
}

void WorldCarriers::shot_added(const WorldEffects::ShotPtr& shot, const Position& to) {
    if (shot) _shots_read.push_back({shot, to});
}

// Must be called right after the play it tells of, because last_flight answers for the latest one.
// The flight's id is kept so that later calls reach that same play.
void WorldCarriers::look_started(const Position& from, const Position& to, int64_t start,
                                 int flight_msec) {
    if (!_looks) return;
    const std::optional<LookStage::Flight> flight = _looks->last_flight();
    if (!flight) return;
    LookRead read{from, to, start, flight_msec, flight->hand, flight->hits, flight->flight_msec, {}, {}};
    LookStage* looks = _looks;
    const uint64_t id = flight->id;
    read.start_at = [looks, id](int64_t start_msec) { looks->restart(id, start_msec); };
    if (flight->hand) {
        read.when_lands = [this, looks, id, from](std::function<void(int)> lands) {
            // The caster is looked up when the landing is asked for, not when the look starts;
            // with nobody on the tile the stage gets an empty hand source.
            const Creature* caster = creature_at(from);
            // The stage may outlive the world view that asked: told then, nobody listens.
            std::weak_ptr<const bool> alive = _alive;
            looks->when_lands(id, caster ? live_hand(*caster) : EffectCue::Points{},
                              [alive, lands = std::move(lands)](int flown_msec) {
                                  if (!alive.expired()) lands(flown_msec);
                              });
        };
    }
    _looks_read.push_back(std::move(read));
}

// The returned function keeps the id rather than the creature and looks everything up again on
// each call, so a creature that left or lost its 3D figure gives an empty list instead of a stale
// point.
EffectCue::Points WorldCarriers::live_hand(const Creature& creature) const {
    if (!_shown_model(creature)) return {};
    const uint32_t id = creature.id;
    std::weak_ptr<const bool> alive = _alive;
    return [this, id, alive]() -> std::vector<engine::Vec3> {
        if (alive.expired()) return {};
        const CreaturePtr c = _state.get_creature(id);
        const OutfitModel* model = c ? _shown_model(*c) : nullptr;
        FigureStage* figures = model ? _view->painter()->figures : nullptr;
        const std::optional<engine::Vec3> hand = figures ? figures->hand_3d_of(id, *model) : std::nullopt;
        return hand ? std::vector<engine::Vec3>{*hand} : std::vector<engine::Vec3>{};
    };
}

// A strike with a missile is held only if a held piece has an entry for it, an attack or cast clip
// holds its hits, and other clips hold nothing. A striker without a shown 3D model leaves before
// that, its hits untouched.
void WorldCarriers::first_blow(Blow& blow, WorldEffects& effects, AnimatedTexts& texts,
                               const DelayLooks& waiting) {
    if (!blow.creature) return;
    const OutfitModel* model = _shown_model(*blow.creature);
    if (!model) return;
    CreatureStrike& strike = blow.strike;
    if (strike.missile != CreatureStrike::NO_MISSILE) {
        // A shot waits for a held piece that shoots its missile; the bare figure's shots do not.
        const engine::Json* entry = FigureStage::held_strike(*model, strike, _held_of(*blow.creature));
        if (entry) FirstShot::hold(strike, entry, _shots_read, _looks_read, _since(), effects, texts, waiting);
        return;
    }
    if (strike.clip != "attack" && strike.clip != "cast") return;  // gestures hold nothing
    FirstBlow::hold(strike, played_for(*blow.creature, strike), _since(), effects, texts, waiting);
}

// A look is paired with the first blow that has a missile, the same time and the same target tile.
// A look started at 5000 whose blow is released at 5240 is held to 5240; with no matching blow, or
// one without a release, it stays at 5000.
void WorldCarriers::hand_shots(const std::vector<Blow>& blows, WorldEffects& effects,
                               AnimatedTexts& texts,
                               const std::vector<WorldEffects::Arrived>& arrived,
                               const HandShot::HitLooks& looks) {
    for (LookRead& look : _looks_read) {
        if (!HandShot::is_hand(look)) continue;
        int64_t release = look.start;
        for (const Blow& blow : blows) {
            const CreatureStrike& s = blow.strike;
            if (s.missile == CreatureStrike::NO_MISSILE || s.msec != look.start || !(s.target == look.to)) {
                continue;
            }
            release = blow.creature ? release_of(*blow.creature, s).value_or(s.msec) : s.msec;
            break;
        }
        HandShot::hold(look, release, _since(), effects, texts, arrived, looks);
    }
}

void WorldCarriers::read_done(int64_t now) {
    _shots_read.clear();
    _looks_read.clear();
    // _since() passes this time to the next read's holds; before any read it turns the -1 into 0.
    _read_msec = now;
}
