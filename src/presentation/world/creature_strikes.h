#pragma once
// Strikes read from what a frame brings. The server never says that a creature swung or raised
// its hands; the client reads it from the effects, missiles, spell messages, the server's marks
// on creatures that struck the character and the character's own item uses:
//   StrikeReading  collects those events as they arrive and reads them into blows once a frame;
//   StrikeRhythm   follows one striker's series of like blows, learns their pace and foresees
//                  the next one as an awaited strike;
//   FightMemory    remembers who took part in a fight in the last two minutes;
//   WorldStrikes   the world view's frame over the three: the shown strike of each creature,
//                  the awaited strikes and the guarded strikers.
// All main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/creature_strike.h"
#include "model/creature.h"
#include "model/position.h"

class GameState;

// One blow: the striking creature and the strike it is shown making.
struct Blow {
    CreaturePtr creature;
    CreatureStrike strike;
};

class StrikeReading {
public:
    static constexpr int MELEE_REACH = 1;
    static constexpr int WAVE_BESIDE = 2;
    static constexpr int FAR = 1073741824;
    static constexpr int AIMED_FROM = 2;
    static constexpr int64_t USE_KEPT_MS = 1000;
    static constexpr int64_t RUN_KEPT_MS = 1000;

    void add_struck(const CreaturePtr& creature, int64_t msec);
    void add_shot(const Position& from, const Position& to, int64_t msec, int kind);
    void add_spell(const Position& caster_at, int64_t msec, const std::string& gesture,
                   const std::string& spell = "");
    void add_use(uint32_t creature_id, int64_t msec);
    void add_effect(const Position& tile, int64_t msec, const std::string& gesture = "",
                    const std::string& blow_of = "");
    // The blows of everything recorded since the last read; clears the per-read lists.
    std::vector<Blow> read(const GameState& state);

    static int distance(const Position& a, const Position& b);  // Chebyshev; FAR across floors

private:
    struct Mark {
        CreaturePtr creature;
        int64_t msec;
    };
    struct Shot {
        Position from;
        Position to;
        int64_t msec;
        int kind;
    };
    struct Gesture {
        Position tile;
        int64_t msec;
        std::string word;
        bool from_spell;
    };
    struct Said {  // a spell message, or an effect struck by a spell's caster
        Position tile;
        std::string spell;
        int64_t msec;
    };
    struct Use {
        uint32_t creature_id;
        int64_t msec;
    };
    struct Runner {
        uint32_t creature_id;
        std::string spell;
        int64_t msec;
    };

    Position _effects_fall(const Position& caster) const;

    std::vector<Mark> _marks;
    std::vector<Shot> _shots;
    std::vector<Position> _effect_tiles;
    std::vector<Gesture> _spell_gestures;
    std::vector<Gesture> _effect_gestures;
    std::vector<Said> _spells;
    std::vector<Said> _run_blows;
    int64_t _first_effect_msec = -1;
    std::vector<Use> _uses;
    std::vector<Runner> _runners;
    Position _attacked_tile;
    bool _attacked_known = false;
};

class StrikeRhythm {
public:
    static constexpr int64_t MIN_PACE_MS = 500;
    static constexpr int64_t MAX_PACE_MS = 4000;
    static constexpr int64_t LATE_MS = 400;
    static constexpr int64_t GUARD_MS = 1200;
    static constexpr int64_t FIRST_PACE_MS = 2200;

    void blow(const CreatureStrike& strike, const Creature* target);
    bool began_run() const { return _count == 1; }
    std::optional<CreatureStrike> next(const Creature* target, const Position& from,
                                       int64_t now_msec);
    bool guards(const Creature* target, const Position& from, int64_t now_msec) const;

    int64_t pace_msec() const { return _pace; }
    int count() const { return _count; }

private:
    bool _awaits(int64_t pace, const Creature* target, const Position& from,
                 int64_t now_msec) const;

    std::string _clip;
    int _missile = CreatureStrike::NO_MISSILE;
    uint32_t _struck = 0;
    int64_t _first = 0;
    int64_t _last = 0;
    int _count = 0;
    int64_t _pace = 0;
};

class FightMemory {
public:
    static constexpr int64_t BATTLE_MS = 120000;

    void note(const std::map<uint32_t, CreatureStrike>& strikes, const GameState& state,
              int64_t now_msec);
    bool fighting(uint32_t creature_id, const GameState& state, int64_t now_msec) const;

private:
    std::map<uint32_t, int64_t> _last;
};

// The world view's strike frame: turns a reading's blows into shown strikes, feeds the rhythms
// and gives, keeps and takes back awaited strikes. What it cannot know itself (whether a figure
// can play a gesture, the charge runs, the first blows, the blood splashes) it asks through the
// hooks, each optional.
class WorldStrikes {
public:
    static constexpr int64_t STRIKE_KEPT_MS = 5000;

    struct Hooks {
        // True when the striker's shown 3D figure has a strike for the gesture word.
        std::function<bool(const Creature& striker, const std::string& word)> plays_gesture;
        std::function<void(const std::vector<Blow>& kept)> took_blows;  // the blood splashes
        std::function<void(Blow& blow)> time_blow;                      // the charge runs
        std::function<void(Blow& blow)> began_series;                   // first blows and shots
        std::function<bool(uint32_t creature_id)> runs;                 // a charge run under way
    };

    std::map<uint32_t, CreatureStrike> strikes;  // the shown strike of each creature
    std::set<uint32_t> guarded;                  // strikers standing on guard this frame
    std::map<Position, Position> striker_at;     // a blow's target tile to its striker's tile
    std::vector<uint32_t> repaint;               // figures marked for repainting this frame

    void use_hooks(Hooks hooks) { _hooks = std::move(hooks); }
    // Steps of one frame: the blows of the reading, then the awaited strikes at now.
    std::vector<Blow> read(StrikeReading& reading, const GameState& state, int64_t now_msec);
    void await(const GameState& state, int64_t now_msec);
    // Makes a foreseen strike the creature's awaited and shown strike (a charge run's blow).
    void expect(uint32_t creature_id, const CreatureStrike& strike);

    const StrikeRhythm* rhythm_of(uint32_t creature_id) const;

private:
    const Creature* _struck_by(const Creature& striker, const std::string& clip,
                               const GameState& state) const;

    Hooks _hooks;
    std::map<uint32_t, StrikeRhythm> _rhythms;
    std::map<uint32_t, CreatureStrike> _given;  // the awaited strike given to each striker
};
