#pragma once
// The world view's carriers: the rolls, leaps and charge runs that move figures in ways no step
// tells, and the first blows and shots that wait for their striker's figure. The overlays hand
// it the model's effects and missiles as they come and the strike reading's blows; once a frame,
// before the painter makes its motion records, `begin` ends and starts what is due and the
// painter reads the records from here. A figure is retimed only when its look type is shown as a
// 3D figure (the 2D sheets have no release to wait for). Main thread only.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/creature_strike.h"
#include "content/effect_catalog.h"
#include "content/outfit_catalog.h"
#include "model/game_state.h"
#include "presentation/world/charge_runs.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/first_blows.h"
#include "presentation/world/look_stage.h"
#include "presentation/world/rolls_leaps.h"

class WorldSight;
struct Blow;

class WorldCarriers {
public:
    WorldCarriers(GameState& state, EffectCatalog* effects, OutfitCatalog* outfits,
                  LookStage* looks);

    // Makes the drivers over the view's painter, figure stage and creature finder.
    void setup(WorldSight& view);

    // An effect as it is shown. True when a roll took it (it is then shown no other way when the
    // roll kind plays a look). A leap gives the look its way through the cue; a charge starts a
    // run and, for the character's own, gives the awaited blow.
    bool take_effect(const Position& position, MagicEffect::Kind kind, EffectCue& cue, int64_t now);
    std::optional<CreatureStrike> take_charge(const Position& position, const std::string& look,
                                              int64_t now);
    // True when a missile became a roll's shot.
    bool take_missile(const Position& from, const Position& to, int64_t now);

    // The frame's step before the painter's begin: ends and starts rolls, leaps and runs and
    // marks their creatures for repainting.
    void begin(WorldSight& view, int64_t now);

    // The strike reading's hooks.
    void time_blow(Blow& blow);
    bool runs(uint32_t creature_id) const { return _runs && _runs->runs_now(creature_id); }
    // What the frame's first shots and hand shots may retime, as it comes: a sprite missile
    // added, and a 3D missile look that started (the stage's last play) from a tile.
    void shot_added(const WorldEffects::ShotPtr& shot, const Position& to);
    void look_started(const Position& from, const Position& to, int64_t start, int flight_msec);
    // A blow that began a series: the hits of a first melee blow wait for the striker's
    // release; a first shot's missile (for a held piece that shoots it) waits for the release
    // and its hits for its landing.
    void first_blow(Blow& blow, WorldEffects& effects, AnimatedTexts& texts,
                    const DelayLooks& waiting = {});
    // After the frame's blows: each hand missile read starts at its caster's release (the kept
    // blow that shot it) and holds its hits until it lands.
    void hand_shots(const std::vector<Blow>& blows, WorldEffects& effects, AnimatedTexts& texts,
                    const std::vector<WorldEffects::Arrived>& arrived,
                    const HandShot::HitLooks& looks = {});
    // The blows of a read are done: what came later belongs to the next read.
    void read_done(int64_t now);
    // The live point of a creature's hand, in tiles from its feet, while its 3D figure is
    // shown (none otherwise); asked when a hand missile is first posed.
    EffectCue::Points live_hand(const Creature& creature) const;

    // The strike entry the creature's shown 3D figure plays for a strike with the pieces it
    // holds, and for a clip word alone (null: none).
    const engine::Json* played_for(const Creature& creature, const CreatureStrike& strike) const;
    const engine::Json* entry_of(const Creature& creature, const std::string& clip) const;
    std::optional<int64_t> release_of(const Creature& creature, const CreatureStrike& strike) const;

    // The character when the tile is its server position, else the world view's creature there.
    const Creature* creature_at(const Position& tile) const;

    WorldRolls* rolls() { return _rolls.get(); }
    WorldLeaps* leaps() { return _leaps.get(); }
    WorldRuns* charge_runs() { return _runs.get(); }

private:
    const OutfitModel* _shown_model(const Creature& creature) const;
    std::vector<FigureStage::Held> _held_of(const Creature& creature) const;

    GameState& _state;
    EffectCatalog* _effects;
    OutfitCatalog* _outfits;
    LookStage* _looks;
    WorldSight* _view = nullptr;
    std::unique_ptr<WorldRolls> _rolls;
    std::unique_ptr<WorldLeaps> _leaps;
    std::unique_ptr<WorldRuns> _runs;
    int64_t _since() const { return std::max<int64_t>(_read_msec, 0); }

    int64_t _read_msec = -1;
    std::vector<FirstShot::ShotRead> _shots_read;
    std::vector<LookRead> _looks_read;
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);  // for the stage's callbacks
};
