/*
 * Moves a creature's figure over the tiles of a roll or a leap, as a pixel offset and a yaw worked
 * out from the time since its start. For rolls, add_effect() gathers start and landing tiles,
 * WorldRolls::begin() pairs them and starts the rolls, and shoot() may aim one at a target. Leaps
 * start directly in leap(), which also samples the body's rise; WorldLeaps::begin() only removes
 * finished ones. The two carry() methods write the state of the moment into the creature's motion.
 */
#include "presentation/world/rolls_leaps.h"

#include <algorithm>
#include <cmath>

#include "content/json_numbers.h"
#include "model/game_state.h"
#include "presentation/world/world_painter.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TURN = 2.0 * PI;

// x comes first, so 0 points along +y and the angle grows towards +x: (1, 0) gives a quarter turn.
double heading(const Position& d) {
    return std::atan2(double(d.x), double(d.y));
}

// `a` brought within half a turn of `b` by whole turns.
double near(double a, double b) {
    while (a - b > PI) a -= TURN;
    while (b - a > PI) a += TURN;
    return a;
}

// Eases from 0 to 1 with no slope at either end. The two early returns also cover a == b, so the
// division never meets a zero width.
double smoothstep(double a, double b, double x) {
    if (x <= a) return 0.0;
    if (x >= b) return 1.0;
    const double t = (x - a) / (b - a);
    return t * t * (3.0 - 2.0 * t);
}

// A diagonal step counts as one tile: (3, 2) is 3 away.
int chebyshev(const Position& a, const Position& b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// True along the eight directions: (2, 2) and (0, 3) pass, (2, 1) does not.
bool in_line(const Position& d) {
    return d.x == 0 || d.y == 0 || std::abs(d.x) == std::abs(d.y);
}

// Fractions are kept, not rounded; anything but a number counts as 0.
double whole_number(const engine::Json& v) {
    return v.is_number() ? v.as_real() : 0.0;
}

}  // namespace

// ---- CreatureRoll ----

CreatureRoll::CreatureRoll(uint32_t id, int64_t since_msec, const Position& f, const Position& t,
                           std::vector<double> shares)
    : creature_id(id), since(since_msec), from(f), to(t), ground(std::move(shares)) {
}

// Blends between the two samples around the time. With shares 0, 0.5 and 1, one and a half steps
// in gives 0.5 + 0.5 * 0.5 = 0.75. Times outside the samples take the first or last share.
double CreatureRoll::carried(const std::vector<double>& shares, double msec) {
    if (shares.empty()) return 0.0;
    const double last = double(shares.size() - 1);
    const double key = std::clamp(msec / GROUND_STEP_MSEC, 0.0, last);
    const size_t i = size_t(std::floor(key));
    // At the last sample there is no next one, so it blends with itself.
    const size_t j = std::min(i + 1, shares.size() - 1);
    return shares[i] + (shares[j] - shares[i]) * (key - double(i));
}

engine::Vec2 CreatureRoll::way_px(double msec) const {
    const double share = carried(ground, msec);
    return {float(double(to.x - from.x) * TILE * share),
            float(double(to.y - from.y) * TILE * share)};
}

// Turns from the leaving heading to the roll's, then to the landing one. Without an aim all three
// are equal and the yaw stays constant.
double CreatureRoll::yaw_at(double msec) const {
    double rolls = heading(to - from);
    const double leaving = aimed ? heading(target - from) : rolls;
    // Brings the headings within half a turn of each other so the blends go the short way: leaving
    // at 170 degrees and rolling at -170, the roll counts as 190 and the turn is 20, not 340. The
    // yaw may therefore lie outside 0 to 360.
    rolls = near(rolls, leaving);
    const double landing = near(aimed ? heading(target - to) : rolls, rolls);
    double yaw;
    if (msec < TURN_SWAP_MSEC) {
        yaw = leaving + (rolls - leaving) * smoothstep(TURN_AWAY_FROM, TURN_AWAY_TO, msec);
    } else {
        yaw = rolls + (landing - rolls) * smoothstep(TURN_BACK_FROM, TURN_BACK_TO, msec);
    }
    return yaw * 180.0 / PI;
}

// ---- WorldRolls ----

WorldRolls::WorldRolls(const GameState& state, CarrierHooks hooks)
    : _state(state), _hooks(std::move(hooks)) {
}

// Only notes the tile, since start and landing arrive as separate effects; begin() pairs them.
// False means the effect is not one of a roll.
bool WorldRolls::add_effect(const Position& position, MagicEffect::Kind kind) {
    if (kind == MagicEffect::Kind::ROLL) {
        _rolled.push_back(position);
        return true;
    }
    if (kind == MagicEffect::Kind::ROLL_LAND) {
        _landed.push_back(position);
        return true;
    }
    return false;
}

// Takes the nearest landing on the same floor, in line and within reach; on a tie the earlier one.
// It is removed from `free`, so two rolls cannot claim the same landing.
std::optional<Position> WorldRolls::landing_of(const Position& from, std::vector<Position>& free) {
    size_t best = free.size();
    int best_distance = MOST_TILES + 1;
    for (size_t i = 0; i < free.size(); i++) {
        const Position d = free[i] - from;
        const int distance = chebyshev(free[i], from);
        if (free[i].z != from.z || distance < 1 || distance > MOST_TILES || !in_line(d)) continue;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    if (best == free.size()) return std::nullopt;
    const Position landing = free[best];
    free.erase(free.begin() + std::ptrdiff_t(best));
    return landing;
}

// The player is matched by the server position, before the hook is asked about other creatures.
const Creature* WorldRolls::_roller_at(const Position& tile) const {
    if (_state.player.has_position && tile == _state.player.server_position) {
        return _state.get_creature(_state.player.id).get();
    }
    return _hooks.creature_at ? _hooks.creature_at(tile) : nullptr;
}

// Finished rolls go first, so a creature may be in the returned list and still have a new roll
// started in this same call.
std::vector<uint32_t> WorldRolls::begin(int64_t now) {
    std::vector<uint32_t> ended;
    for (auto it = rolls.begin(); it != rolls.end();) {
        if (it->second.over(now) || !_state.get_creature(it->first)) {
            ended.push_back(it->first);
            it = rolls.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<Position> free = _landed;
    for (const Position& from : _rolled) {
        // A start without a landing gets its own tile: the look hook is still called, but no roll
        // is made.
        const Position to = landing_of(from, free).value_or(from);
        const Creature* roller = _roller_at(from);
        std::vector<double> ground;
        if (roller && _hooks.entry_of) {
            if (const engine::Json* entry = _hooks.entry_of(*roller, GESTURE)) {
                for (const engine::Json& share : (*entry)["ground"].elements()) {
                    ground.push_back(whole_number(share));
                }
            }
        }
        if (_hooks.roll_look) _hooks.roll_look(from, to, now);
        if (!roller || ground.empty() || to == from) continue;
        CreatureRoll roll(roller->id, now, from, to, std::move(ground));
        if (roller->id == _state.player.id && _state.targets.attacking) {
            const CreaturePtr foe = _state.get_creature(_state.targets.attacking);
            if (foe && foe->is_on_map) roll.aim(foe->position);
        }
        // emplace() keeps an existing entry, so the old roll must be erased for the new one to
        // take its place.
        rolls.erase(roller->id);
        rolls.emplace(roller->id, std::move(roll));
    }
    // Tiles left unpaired are dropped too; they are not kept for the next call.
    _rolled.clear();
    _landed.clear();
    return ended;
}

// True means the roll has taken over the shot. Each roll does so once, and it is aimed only after
// the hook has accepted.
bool WorldRolls::shoot(const Position& from, const Position& to, int64_t now) {
    if (from == to) return false;
    for (auto& [id, roll] : rolls) {
        if (!(roll.from == from) || roll.shot) continue;
        const CreaturePtr roller = _state.get_creature(id);
        // The shot's look did not start (or the roller holds nothing that shoots): the missile
        // is left to be shown as any other.
        if (!roller || !_hooks.roll_shot || !_hooks.roll_shot(*roller, from, to, now)) return false;
        roll.aim(to);
        roll.shot = true;
        return true;
    }
    return false;
}

// The offset counts from the creature's present tile, so the figure does not jump when its
// position changes. Halfway through a two-tile roll it is one tile forward while the position is
// still the start, and one tile back once it is the landing: the same spot.
void WorldRolls::carry(const CreatureRoll& roll, const Position& position, int64_t now,
                       CreatureMotion& motion) {
    const double msec = double(now - roll.since);
    const engine::Vec2 way = roll.way_px(msec);
    motion.carry({int(std::round(double((roll.from.x - position.x) * CreatureRoll::TILE) + way.x)),
                  int(std::round(double((roll.from.y - position.y) * CreatureRoll::TILE) + way.y))},
                 roll.yaw_at(msec));
}

// ---- CreatureLeap ----

CreatureLeap::CreatureLeap(uint32_t id, int64_t since_msec, const Position& f, const Position& t,
                           int lasts, std::vector<double> rise_px)
    : creature_id(id),
      since(since_msec),
      from(f),
      to(t),
      rise(std::move(rise_px)),
      lasts_msec(lasts) {
}

// lift_px() finds its samples by the same start and step, so these times and its index must change
// together.
std::vector<double> CreatureLeap::rise_msecs() {
    std::vector<double> out;
    for (double t = AIR_FROM_MSEC; t <= AIR_TO_MSEC; t += RISE_STEP_MSEC) out.push_back(t);
    return out;
}

int CreatureLeap::tiles() const {
    return chebyshev(from, to);
}

// Stands still until the air time, then speeds up: halfway through the air a quarter of the way is
// covered.
engine::Vec2 CreatureLeap::way_px(double msec) const {
    const double air = std::clamp((msec - AIR_FROM_MSEC) / (AIR_TO_MSEC - AIR_FROM_MSEC), 0.0, 1.0);
    const double share = air * air;
    return {float(double(to.x - from.x) * TILE * share),
            float(double(to.y - from.y) * TILE * share)};
}

double CreatureLeap::yaw_at() const {
    const Position d = to - from;
    double deg = std::atan2(double(d.x), double(d.y)) * 180.0 / PI;
    // atan2 gives -180 to 180; west comes out as -90 and becomes 270.
    if (deg < 0) deg += 360.0;
    return deg;
}

// Zero on the ground and without samples. The blended rise is cut at 0, then scaled by the leap's
// length, so a leap of four tiles goes twice as high as one of two.
double CreatureLeap::lift_px(double msec) const {
    if (rise.empty() || msec < AIR_FROM_MSEC || msec > AIR_TO_MSEC) return 0.0;
    const double last = double(rise.size() - 1);
    const double key = std::clamp((msec - AIR_FROM_MSEC) / RISE_STEP_MSEC, 0.0, last);
    const size_t i = size_t(std::floor(key));
    const size_t j = std::min(i + 1, rise.size() - 1);
    const double r = std::max(0.0, rise[i] + (rise[j] - rise[i]) * (key - double(i)));
    return r * HEIGHT_PER_TILE * double(tiles()) / CLIP_HEIGHT;
}

// ---- WorldLeaps ----

WorldLeaps::WorldLeaps(const GameState& state, CarrierHooks hooks)
    : _state(state), _hooks(std::move(hooks)) {
}

// In tiles and not normalized: a leap of three tiles gives a length of 3. A change of floor, or no
// movement, falls back to one tile along the facing, with south as the default.
engine::Vec2 WorldLeaps::leap_way(const Position& left, const Position& landing,
                                  Creature::Direction facing) {
    const Position d = landing - left;
    if (left.z == landing.z && !(d.x == 0 && d.y == 0)) return {float(d.x), float(d.y)};
    switch (facing) {
        case Creature::Direction::NORTH:
            return {0, -1};
        case Creature::Direction::EAST:
            return {1, 0};
        case Creature::Direction::WEST:
            return {-1, 0};
        default:
            return {0, 1};
    }
}

engine::Vec2 WorldLeaps::leap(const Position& landing, const std::string& gesture, int64_t now) {
    const Creature* leaper = nullptr;
    if (_state.player.has_position && landing == _state.player.server_position) {
        leaper = _state.get_creature(_state.player.id).get();
    } else if (_hooks.creature_at) {
        leaper = _hooks.creature_at(landing);
    }
    const CreatureMotion* motion = leaper && _hooks.motion_of ? _hooks.motion_of(*leaper) : nullptr;
    if (!motion) return {0, 0};
    // The motion must still hold the tile left when this is called; once it holds the landing
    // tile, only the facing is returned and no leap is made.
    const Position left = motion->position;
    const engine::Vec2 way = leap_way(left, landing, leaper->direction);
    if (left == landing || left.z != landing.z || !_hooks.entry_of) return way;
    const engine::Json* entry = _hooks.entry_of(*leaper, gesture);
    if (!entry) return way;
    const double from = whole_number((*entry)["from"]);
    const double to = whole_number((*entry)["to"]);
    // At least 1, since the sample times are divided by it.
    const double ms = std::max(1.0, whole_number((*entry)["ms"]));
    std::vector<double> times{from};
    for (double t : CreatureLeap::rise_msecs()) {
        // Maps the leap's time onto the clip's span: with from 2, to 4 and ms 1000, t = 250 gives
        // 2.5.
        times.push_back(from + (to - from) * std::clamp(t / ms, 0.0, 1.0));
    }
    std::vector<double> rise;
    if (_hooks.body_points) {
        const engine::Json& clip = (*entry)["clip"];
        const std::vector<engine::Vec3> points =
            _hooks.body_points(*leaper, clip.is_string() ? clip.as_string() : gesture, times);
        // Point 0 is the pose at the clip's start and only serves as the level the others are
        // measured from. With no points the rise stays empty and the leap runs flat.
        for (size_t i = 1; i < points.size(); i++) {
            rise.push_back(double(points[i].y - points[0].y) / 0.01);
        }
    }
    leaps.erase(leaper->id);
    CreatureLeap& made =
        leaps.emplace(leaper->id, CreatureLeap(leaper->id, now, left, landing,
                                               int(JsonNumbers::whole((*entry)["ms"])), std::move(rise)))
            .first->second;
    made.gesture = gesture;
    return way;
}

std::vector<uint32_t> WorldLeaps::begin(int64_t now) {
    std::vector<uint32_t> ended;
    for (auto it = leaps.begin(); it != leaps.end();) {
        if (it->second.over(now) || !_state.get_creature(it->first)) {
            ended.push_back(it->first);
            it = leaps.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void WorldLeaps::carry(const CreatureLeap& leap, const Position& position, int64_t now,
                       CreatureMotion& motion) {
    const double msec = double(now - leap.since);
    const engine::Vec2 way = leap.way_px(msec);
    motion.carry({int(std::round(double((leap.from.x - position.x) * CreatureLeap::TILE) + way.x)),
                  int(std::round(double((leap.from.y - position.y) * CreatureLeap::TILE) + way.y))},
                 leap.yaw_at());
    // The height goes into motion.lift, apart from the ground offset above.
    const engine::Vec2 lift = WorldPainter::lifted_by(std::round(leap.lift_px(msec)));
    motion.lift = {int(lift.x), int(lift.y)};
}
