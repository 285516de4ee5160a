#pragma once
// Rolls and leaps: two kinds of effect that move a creature's figure in a way no step tells.
//   A dodge roll comes as a roll effect on the tile the roller leaves and a roll-landing effect
//   on the tile it lands on. WorldRolls pairs them, plays the roll look, and keeps a CreatureRoll
//   that carries the figure along the way by the ground shares of its model's "roll" clip and
//   turns it from its target onto the roll and back; a missile that leaves the roll's start
//   tile becomes the roll's shot.
//   A leap is an effect whose art leaps: WorldLeaps keeps a CreatureLeap that flies the figure
//   from where it was drawn to the effect's tile on a quadratic way in the time of its gesture
//   clip, raised by the hip rise sampled from that clip.
// The world painter carries the figures from `rolls` and `leaps` each frame. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/creature_motion.h"
#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/math3d.h"
#include "model/creature.h"
#include "model/kinds.h"
#include "model/position.h"

class GameState;

// Where the drivers look things up: every hook is optional, and what it would give is left out.
struct CarrierHooks {
    // The tile under which a creature's figure stands (the creature finder of the world view).
    std::function<const Creature*(const Position&)> creature_at;
    // The strike entry the creature's 3D model plays for a clip word (null: no model or none).
    std::function<const engine::Json*(const Creature&, const std::string&)> entry_of;
    // This frame's motion record of a creature (null: none).
    std::function<const CreatureMotion*(const Creature&)> motion_of;
    // The points of the model's body bone at clip times, in 3D units from the feet.
    std::function<std::vector<engine::Vec3>(const Creature&, const std::string& clip,
                                            const std::vector<double>& times)>
        body_points;
    // Plays the roll look at a tile with the way to its landing; false when it did not start.
    std::function<bool(const Position& from, const Position& to, int64_t now)> roll_look;
    // Plays the roll's shot from a roller at `from` to `to`: false when the roller holds nothing
    // that shoots it or the look did not start (the missile is then shown as any other).
    std::function<bool(const Creature& roller, const Position& from, const Position& to,
                       int64_t now)>
        roll_shot;
};

class CreatureRoll {
public:
    static constexpr int ROLL_MSEC = 600;
    static constexpr double GROUND_STEP_MSEC = 40.0;
    static constexpr double TURN_SWAP_MSEC = 300.0;
    static constexpr double TURN_AWAY_FROM = 60.0, TURN_AWAY_TO = 150.0;
    static constexpr double TURN_BACK_FROM = 390.0, TURN_BACK_TO = 550.0;
    static constexpr int TILE = 32;

    CreatureRoll(uint32_t creature_id, int64_t since, const Position& from, const Position& to,
                 std::vector<double> ground);

    uint32_t creature_id = 0;
    int64_t since = 0;
    Position from;
    Position to;
    std::vector<double> ground;
    Position target;
    bool aimed = false;
    bool shot = false;  // the roll's shot was played

    void aim(const Position& tile) {
        target = tile;
        aimed = true;
    }
    static double carried(const std::vector<double>& shares, double msec);
    engine::Vec2 way_px(double msec) const;
    double yaw_at(double msec) const;
    bool over(int64_t now) const { return now - since >= ROLL_MSEC; }
};

class WorldRolls {
public:
    static constexpr const char* GESTURE = "roll";
    static constexpr int MOST_TILES = 2;

    WorldRolls(const GameState& state, CarrierHooks hooks);

    std::map<uint32_t, CreatureRoll> rolls;

    // Takes a roll or roll-landing effect (true), or leaves any other kind.
    bool add_effect(const Position& position, MagicEffect::Kind kind);
    // Ends rolls, then pairs the roll tiles seen since the last call with their landings and
    // starts their rolls; gives the ids of the rolls it ended.
    std::vector<uint32_t> begin(int64_t now);
    // Whether a missile became a roll's shot.
    bool shoot(const Position& from, const Position& to, int64_t now);
    // The landing of a roll tile among free landing tiles (taken out of them), or none.
    static std::optional<Position> landing_of(const Position& from, std::vector<Position>& free);

    static void carry(const CreatureRoll& roll, const Position& position, int64_t now,
                      CreatureMotion& motion);

private:
    const Creature* _roller_at(const Position& tile) const;

    const GameState& _state;
    CarrierHooks _hooks;
    std::vector<Position> _rolled;
    std::vector<Position> _landed;
};

class CreatureLeap {
public:
    static constexpr double AIR_FROM_MSEC = 250.0, AIR_TO_MSEC = 520.0;
    static constexpr double CLIP_HEIGHT = 0.6;
    static constexpr double HEIGHT_PER_TILE = 0.25;
    static constexpr double RISE_STEP_MSEC = 40.0;
    static constexpr int TILE = 32;

    CreatureLeap(uint32_t creature_id, int64_t since, const Position& from, const Position& to,
                 int lasts_msec, std::vector<double> rise);

    uint32_t creature_id = 0;
    int64_t since = 0;
    Position from;
    Position to;
    std::vector<double> rise;  // px at each rise sample time
    int lasts_msec = 0;
    std::string gesture;  // the clip word the figure plays while it leaps

    static std::vector<double> rise_msecs();
    int tiles() const;
    engine::Vec2 way_px(double msec) const;
    double yaw_at() const;
    double lift_px(double msec) const;
    bool over(int64_t now) const { return now - since >= lasts_msec; }
};

class WorldLeaps {
public:
    WorldLeaps(const GameState& state, CarrierHooks hooks);

    std::map<uint32_t, CreatureLeap> leaps;

    // A leaping effect at a tile with its gesture word: starts the leap when it can and gives
    // its way in tiles for the effect's look.
    engine::Vec2 leap(const Position& landing, const std::string& gesture, int64_t now);
    std::vector<uint32_t> begin(int64_t now);
    static engine::Vec2 leap_way(const Position& left, const Position& landing,
                                 Creature::Direction facing);

    static void carry(const CreatureLeap& leap, const Position& position, int64_t now,
                      CreatureMotion& motion);

private:
    const GameState& _state;
    CarrierHooks _hooks;
};
