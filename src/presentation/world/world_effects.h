#pragma once
// The timed 2D effects of the world as plain records and rules: sprite effects on tiles, waves
// (spell cones, areas around a caster and plain waves) formed from groups of effects, bursts
// formed where a missile lands among them, sprite missiles in flight, auras on creatures,
// dead creatures falling and sinking, and the glint on loot that fell with a death. It draws
// nothing (the effect painter does). The world view owns one for its whole life, fills it from
// the model's notifications and, once a frame, forms bursts and waves, takes out what plays as
// a 3D look and expires what is over.
//
// Times are whole msec of the monotonic clock; px are world px, 32 a tile. Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/effect_catalog.h"
#include "engine/canvas.h"
#include "engine/signal.h"
#include "model/creature.h"
#include "model/item.h"
#include "model/kinds.h"
#include "model/position.h"

class WorldMap;

class WorldEffects {
public:
    using Px = EffectCatalog::Px;

    static constexpr int PHASE_MSEC = 75;
    static constexpr int TILE = 32;
    static constexpr Px NO_WAY = {1, 1};
    static constexpr double WAY_DEGREES = 45.0;
    static constexpr int WAVE_REACH = 2;
    static constexpr double CUT_REACH = 0.75;
    static constexpr int64_t SINK_MSEC = 2500;
    static constexpr int DROP_REACH = 1;
    static constexpr int64_t WITH_DEATH_MSEC = 100;
    static constexpr double LIFT_RISE = 0.2;
    static constexpr double LIFT_FALL = 0.78;
    static constexpr double LIFT_TURN_DEGREES = 360.0;
    static constexpr int64_t GLINT_CYCLE_MSEC = 2400;
    static constexpr int64_t GLINT_STAGGER_MSEC = 450;

    // One tile ahead for the four straight facings; false for a diagonal one.
    static bool forward(Creature::Direction direction, Px& out);
    // The cell of a missile's 3 x 3 picture grid for a direction of flight.
    static Px pattern_cell(Creature::Direction direction);

    struct Effect {
        Position position;
        MagicEffect::Kind kind = MagicEffect::Kind::BLOOD;
        int phases = 1;
        int64_t since = 0;
        int64_t drawn_from = 0;
        engine::Color tint = {255, 255, 255, 255};

        int64_t duration() const { return int64_t(PHASE_MSEC) * phases; }
        int phase_at(int64_t now) const;
        bool drawn_at(int64_t now) const { return now >= drawn_from; }
    };
    using EffectPtr = std::shared_ptr<Effect>;

    struct Wave {
        Position position;
        CreaturePtr caster;
        Creature::Direction direction = Creature::Direction::SOUTH;
        const EffectCatalog::WaveArt* art = nullptr;
        int64_t since = 0;

        int64_t duration() const { return art ? art->duration() : 0; }
        int phase_at(int64_t now) const;
    };

    struct Shot {
        Position from;
        Missile::Kind kind = Missile::Kind::SPEAR;
        int64_t since = 0;
        double duration = 0;
        engine::Vec2 delta;   // px, the landing tile's middle from the middle of `from`
        engine::Vec2 leaves;  // px, where it leaves from the middle of `from`
        Px pattern = NO_WAY;

        Position lands_on() const;
        double share_at(int64_t now) const;
        engine::Vec2 offset_at(int64_t now) const;
        int phase_at(int64_t now, int phases) const;
    };
    using ShotPtr = std::shared_ptr<Shot>;

    struct Burst {
        const EffectCatalog::BurstArt* art = nullptr;
        Position position;
        std::vector<Px> tiles;
        ShotPtr shot;
    };

    struct Aura {
        CreaturePtr creature;
        CreatureAura::Kind kind = CreatureAura::Kind::STUNNED;
        int64_t since = 0;
        int64_t msec = 0;

        double share_at(int64_t now) const;
        int lift_at(int64_t now, int lift_px) const;
        double turn_at(int64_t now) const { return LIFT_TURN_DEGREES * share_at(now); }
    };
    using AuraPtr = std::shared_ptr<Aura>;

    struct Sink {
        CreaturePtr creature;
        Position position;
        int64_t since = 0;
        int64_t fall_msec = 0;
        bool lies = false;
        bool modelled = false;
        int loot_count = 0;

        double sunk_at(int64_t now) const;
        int64_t duration() const { return lies ? fall_msec : fall_msec + SINK_MSEC; }
    };

    struct Loot {
        ItemPtr item;
        Position position;
        int64_t since = 0;
        int glint_phase_at(int64_t now, int phases) const;  // -1: none
    };

    // Public collections, read by the painters and the world view.
    std::list<EffectPtr> effects;  // newest first
    std::vector<Wave> waves;
    std::vector<ShotPtr> shots;
    std::vector<Sink> sinks;
    std::map<Position, int64_t> falling;  // tile -> until when its corpse items wait for a body
    std::vector<Loot> loot;
    std::vector<AuraPtr> auras;  // newest last

    engine::Signal<const ItemPtr&> loot_fell;

    // --- adding
    bool add_effect(const Position& position, MagicEffect::Kind kind, int phases, int64_t now);
    void add_spell(const Position& position, const std::string& spell);
    std::string spell_cast_on(const Position& position) const;
    std::optional<Position> caster_of(const std::string& spell, const Position& near) const;
    ShotPtr add_missile(const Position& from, const Position& to, Missile::Kind kind, int64_t now,
                        double flight = -1, engine::Vec2 leaves = {});
    ShotPtr shot_at(const Position& from, const Position& to, int64_t since) const;
    void add_aura(const CreaturePtr& creature, CreatureAura::Kind kind, int64_t msec, int64_t now);
    void add_sink(const CreaturePtr& creature, const Position& position, int64_t now,
                  int64_t fall_msec = 0, bool lies = false, bool modelled = false);
    bool add_drop(const Position& position, const ItemPtr& item, bool lootable, int64_t now);

    // --- forming and taking out, once a frame in this order
    struct Landing {
        Position tile;
        std::string look;
        int64_t msec = 0;
    };
    struct Flown {
        Position tile;
        int kind = 0;
        int64_t msec = 0;
    };
    struct Arrived {
        Position tile;
        int kind = 0;
    };
    static std::vector<Landing> landings(const std::vector<EffectCatalog::LandingArt>& arts,
                                         const std::vector<Flown>& flown,
                                         const std::vector<Arrived>& arrived);
    std::vector<Burst> form_bursts(const std::vector<EffectCatalog::BurstArt>& arts);
    std::vector<ShotPtr> take_looked_shots(const std::function<bool(Missile::Kind)>& has_look);
    int form_waves(const std::vector<CreaturePtr>& creatures,
                   const std::vector<EffectCatalog::WaveArt>& arts);
    std::vector<Wave> take_looked_waves();
    std::vector<EffectPtr> take_looked_effects(const std::function<bool(MagicEffect::Kind)>& has_look,
                                               int64_t now);
    bool expire(int64_t now);
    void forget_lost_loot(const WorldMap& map);

    // --- other per-frame operations
    std::vector<ShotPtr> release_shots(int64_t now);
    std::vector<Position> take_landed(int64_t now);

    // --- holding and retiming (strike cueing)
    void hold_shot(const ShotPtr& shot, int64_t release);
    void delay_effects(const Position& position, int64_t from_msec, int64_t until);
    void retime_effects(const Position& position, int64_t held, int64_t until);
    std::vector<Position> tiles_of(const std::vector<MagicEffect::Kind>& kinds,
                                   int64_t from_msec) const;
    void cut_shots(Missile::Kind kind, const Position& position);

    // --- static helpers
    static std::vector<Position> cone_tiles(const Position& from, Creature::Direction direction,
                                            const std::vector<Px>& cone);
    static Px pattern_of(Px delta);
    static int distance(const Position& a, const Position& b);  // Chebyshev over x and y
    static double smoothstep(double a, double b, double x);

    bool live() const {
        return !effects.empty() || !waves.empty() || !shots.empty() || !sinks.empty() ||
               !loot.empty() || !auras.empty();
    }
    size_t held_count() const { return _held.size(); }

private:
    struct Drop {
        ItemPtr item;
        Position position;
        bool lootable = false;
        int64_t since = 0;
    };
    bool _in_effects(const EffectPtr& effect) const;
    void _remove_effects(const std::vector<EffectPtr>& gone);
    void _take_drop(Sink& sink, const Drop& drop);

    std::vector<Drop> _drops;
    std::vector<ShotPtr> _held;
    std::vector<EffectPtr> _pending;
    std::vector<ShotPtr> _fresh;
    std::vector<std::pair<Position, std::string>> _words;
};
