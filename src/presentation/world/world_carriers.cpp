#include "presentation/world/world_carriers.h"

#include <algorithm>

#include "presentation/world/creature_strikes.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/world_view.h"

WorldCarriers::WorldCarriers(GameState& state, EffectCatalog* effects, OutfitCatalog* outfits,
                             LookStage* looks)
    : _state(state), _effects(effects), _outfits(outfits), _looks(looks) {
}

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

const Creature* WorldCarriers::creature_at(const Position& tile) const {
    if (_state.player.has_position && tile == _state.player.server_position) {
        if (const CreaturePtr own = _state.get_creature(_state.player.id)) return own.get();
    }
    return _view ? _view->creature_at(tile) : nullptr;
}

void WorldCarriers::setup(WorldView& view) {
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
        cue.tiles.push_back({to.x - from.x, to.y - from.y});
        return _looks->play(from, look, now, &cue);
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

void WorldCarriers::begin(WorldView& view, int64_t now) {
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

void WorldCarriers::first_blow(Blow& blow, WorldEffects& effects, AnimatedTexts& texts) {
    if (!blow.creature || !_shown_model(*blow.creature)) return;
    const CreatureStrike& strike = blow.strike;
    // A shot waits for a held piece that shoots its missile; the bare figure's shots do not.
    if (strike.missile != CreatureStrike::NO_MISSILE) return;
    if (strike.clip != "attack" && strike.clip != "cast") return;
    FirstBlow::hold(strike, entry_of(*blow.creature, strike.clip), std::max<int64_t>(_read_msec, 0),
                    effects, texts);
}

void WorldCarriers::read_done(int64_t now) {
    _read_msec = now;
}
