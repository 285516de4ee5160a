#pragma once
// What a blow does arrives with the server's messages at the moment the blow is decided: the
// hit effect on the target's tile, the floating damage texts, the missile. The striker's figure
// only starts its swing then, so shown as they come the hit would land before the weapon. These
// helpers retime those consequences to the figure:
//   FirstBlow   holds the hits of the first melee blow of a series until the strike's release;
//   FirstShot   holds the missile of a first shot until the shooter's release (the shooting clip
//               plays 2.5 times faster) and the hits until the missile lands;
//   HandShot    starts a 3D hand missile at its caster's release and keeps its hits until it
//               lands;
//   FlashLooks  names the looks of the blink spell and finds where the mage lands.
// Classes of static operations; the world view calls them while it reads the frame's blows.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/creature_strike.h"
#include "engine/json.h"
#include "model/creature.h"
#include "model/position.h"
#include "presentation/world/floating_texts.h"
#include "presentation/world/world_effects.h"

// Delays the looks waiting to start on a tile that came at or after `since` until `until`.
using DelayLooks = std::function<void(const Position& tile, int64_t since, int64_t until)>;

class FirstBlow {
public:
    // The clock ms at which a strike entry's clip reaches its hit: the strike's start plus
    // ("hit" - "from") / pace, pace = ("to" - "from") / "ms" x the strike's speed.
    static int64_t release_msec(const engine::Json& played, const CreatureStrike& strike);
    // A first melee blow: nothing for a wound-up strike or without an entry; else the effects
    // and texts on the target tile since `since` start at the release.
    static void hold(const CreatureStrike& strike, const engine::Json* played, int64_t since,
                     WorldEffects& effects, AnimatedTexts& texts, const DelayLooks& looks = {});
    // The 2D effects, floating texts and waiting looks on the target tile that started at or
    // after `since` start at `lands` instead.
    static void delay_over(const Position& target, int64_t since, int64_t lands,
                           WorldEffects& effects, AnimatedTexts& texts, const DelayLooks& looks = {});
};

// A 3D missile look started since the last read: where it leaves and flies to, its start and
// the cue's flight in ms, and how to move its start. A hand missile also gives the effect kinds
// its landing brings, its own flight, and takes what it tells of its landing.
struct LookRead {
    Position from;
    Position to;
    int64_t start = 0;
    int flight_msec = 0;
    bool hand = false;
    std::vector<int> hits;
    int hand_flight_msec = 0;
    std::function<void(int64_t start_msec)> start_at;
    std::function<void(std::function<void(int flight_msec)>)> when_lands;

    // Moves the look's start (and the record's).
    void move_start(int64_t start_msec) {
        start = start_msec;
        if (start_at) start_at(start_msec);
    }
};

class FirstShot {
public:
    static constexpr double SPEED = 2.5;  // the first shot's clip plays this much faster

    // A sprite missile added since the last read, and the tile it flies to.
    struct ShotRead {
        WorldEffects::ShotPtr shot;
        Position to;
    };
    // Holds the first shot's missile until the release (the strike's speed becomes SPEED) and
    // the hits at its target until it lands: its sprite missile when one is still shown, else a
    // 3D missile look started at the strike's start toward its target. False when neither is.
    static bool hold(CreatureStrike& strike, const engine::Json* played,
                     const std::vector<ShotRead>& shots, std::vector<LookRead>& looks,
                     int64_t since, WorldEffects& effects, AnimatedTexts& texts,
                     const DelayLooks& waiting = {});
};

// A hand missile starts at its caster's release and keeps the hits it brings until it lands,
// retimed once the look knows its real flight (it may leave from the live hand at its first
// pose).
class HandShot {
public:
    static bool is_hand(const LookRead& look) { return look.hand; }
    // The looks of the hits on a tile: `delay` makes those waiting to start since `since` wait
    // until `until`; `retime` moves those held so (tile, held, landing) to the real landing.
    struct HitLooks {
        DelayLooks delay;
        DelayLooks retime;
    };
    // The look starts at `release`; the effects of its hit kinds that started at or after
    // `since` (and those of the arrived effects of those kinds), their texts and their looks
    // wait on their tiles for its landing, and move when the look tells its flight.
    static void hold(LookRead& look, int64_t release, int64_t since, WorldEffects& effects,
                     AnimatedTexts& texts, const std::vector<WorldEffects::Arrived>& arrived,
                     const HitLooks& looks = {});
};

class FlashLooks {
public:
    static constexpr std::string_view SPELL = "Flash";
    static constexpr std::string_view GESTURE = "flash_gesture_male";
    static constexpr std::string_view OUT = "flash_out_male";
    static constexpr std::string_view IN = "flash_in_male";
    static constexpr std::string_view TEAR = "flash_tear_%d";
    static constexpr std::string_view MALE = "_male", FEMALE = "_female";
    static constexpr int REACH = 3;
    static constexpr int64_t HIDDEN_MSEC = 140;

    // A look queued to start this frame: its tile and the effect art's look name.
    struct Shown {
        Position tile;
        std::string look;
    };

    // A look to play: its tile, name and facing.
    struct Play {
        Position tile;
        std::string look;
        Creature::Direction facing = Creature::Direction::SOUTH;
        bool hides = false;  // a landing: its mage is not drawn for HIDDEN_MSEC from its start
        bool operator==(const Play&) const = default;
    };
    // The mage standing on a tile: its facing and its outfit's name; none when nobody stands
    // there.
    struct Mage {
        Creature::Direction facing = Creature::Direction::SOUTH;
        std::string outfit_name;
    };
    using MageAt = std::function<std::optional<Mage>(const Position&)>;

    static bool is_flash(std::string_view look) { return look == OUT || look == IN; }
    // The looks the queued flash looks play as: the landing faces the mage and takes its body's
    // name; the departure faces the landing, takes the body's name and leaves a tear behind; a
    // look without a landing or a mage plays under its own name. `facing` is each queued look's
    // own facing.
    static std::vector<Play> plays(const std::vector<Shown>& shown,
                                   const std::vector<Creature::Direction>& facing,
                                   const MageAt& mage_at);
    // The first queued IN look on the same floor in a straight line at most REACH tiles away,
    // not on `from` itself; none otherwise.
    static std::optional<Position> landing_of(const Position& from,
                                              const std::vector<Shown>& shown);
    static Creature::Direction way_of(const Position& from, const Position& to);
    static std::string tear_of(const Position& from, const Position& to);
    // The look name for the mage's body: "_female" when the outfit's name ends with "female".
    static std::string by_body(std::string_view look, std::string_view outfit_name);
};
