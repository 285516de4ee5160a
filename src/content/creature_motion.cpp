/*
 * Works out where and how a creature is drawn at one moment. The two makers fill in place, facing
 * and haste, then hand a step in progress to lay_step, which turns the time elapsed into a pixel
 * offset. carry and run_along replace that offset afterwards, so they have to come after the
 * makers. Whatever sets walk_offset must then call update_walking_tile, because draw_elevation
 * reads the tile it finds.
 */
#include "content/creature_motion.h"

#include <algorithm>

#include "model/game_state.h"
#include "model/step_duration.h"
#include "model/world_map.h"

namespace {

// Floor division for the draw tile: a figure half a tile to the left lies on the tile before.
int floor_div(int a, int b) {
    // Division in C++ cuts toward zero, so -1 / 32 gives 0 with a remainder; the signs differ, and
    // the result is lowered to -1. An exact -32 / 32 stays -1.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

CreatureMotion CreatureMotion::of_creature(const Creature& creature, const GameState& state,
                                           int64_t now_msec) {
    CreatureMotion motion;
    motion.position = creature.position;
    motion.direction = creature.direction;
    motion.hasted = creature.hasted;
    motion.walking_tile = motion.position;
    if (creature.step_started_msec != Creature::NEVER) {
        const Tile* dest = state.map.find_tile(creature.step_to);
        // The duration is worked out afresh from the present speed and the ground stepped onto, so
        // a change of speed during a step shifts the figure along it.
        const int64_t duration = StepDuration::straight(
            creature.speed, StepDuration::ground_speed_of(dest), state.server_beat);
        motion.lay_step(creature.step_from, creature.step_to,
                        now_msec - creature.step_started_msec, duration);
    }
    return motion;
}

CreatureMotion CreatureMotion::of_player(const GameState& state, int64_t now_msec) {
    CreatureMotion motion;
    motion.position = state.player_position();
    motion.walking_tile = motion.position;
    if (CreaturePtr own = state.get_creature(state.player.id)) motion.direction = own->direction;
    const bool hasted = (state.player.conditions() & LocalPlayerBase::HASTED) != 0;
    // A hasted character is shown running whatever its step takes; lay_step can turn running on
    // but never off.
    motion.running = hasted;
    motion.hasted = hasted;
    const PlayerWalk& walk = state.player.walk;
    const int64_t since = walk.step_shown_since();
    if (since != PlayerWalk::NEVER) {
        motion.lay_step(walk.step_from(), walk.step_to(), now_msec - since,
                        walk.step_msec(state, true));
    }
    return motion;
}

void CreatureMotion::lay_step(const Position& from, const Position& to, int64_t elapsed,
                              int64_t duration) {
    // The offset is measured back from the step's end, so it fits only a figure whose position is
    // already there. A duration of zero would also divide by zero below.
    if (duration <= 0 || !(position == to)) return;
    // Whole px walked, cut toward zero; a clock running backwards counts as not started.
    const double msec_per_px = double(duration) / TILE;
    int64_t walked = int64_t(double(std::max<int64_t>(elapsed, 0)) / msec_per_px);
    walked = std::min<int64_t>(walked, TILE);
    // A finished step leaves the record standing, with no offset and its facing untouched.
    if (walked >= TILE) return;
    walking = true;
    step_msec = duration;
    running = running || duration <= RUN_STEP_MSEC;
    direction = Creature::direction_of(to - from);
    const Position unit = Creature::offset_of(direction);
    const int rest = TILE - int(walked);
    // With a duration of 320 ms a px takes 10 ms, so after 95 ms 9 px are walked and 23 remain;
    // for unit.x = 1 the offset is -23.
    walk_offset = Px{-unit.x * rest, -unit.y * rest};
    update_walking_tile();
}

void CreatureMotion::update_walking_tile() {
    // The figure's 32 px box, shifted up and left by the displacement; its bottom-right px
    // decides under which tile's stack it is painted.
    const int last = TILE - 1 - FIGURE_DISPLACEMENT;
    // last is 23. An offset of -24 gives floor(-1 / 32) = -1, the tile before, while -23 gives 0,
    // the tile of position.
    walking_tile = Position(position.x + floor_div(walk_offset.x + last, TILE),
                            position.y + floor_div(walk_offset.y + last, TILE), position.z);
}

void CreatureMotion::carry(Px offset, double degrees) {
    walking = false;
    carried = true;
    walk_offset = offset;
    yaw = degrees;
    update_walking_tile();
}

void CreatureMotion::run_along(Px offset, double degrees, double tiles, int64_t tile_msec) {
    carry(offset, degrees);
    // This has to follow carry, which clears walking.
    walking = true;
    running = true;
    stride = tiles;
    step_msec = tile_msec;
}

int CreatureMotion::draw_elevation(const WorldMap& map) const {
    if (seated) return 0;
    const Tile* tile = map.find_tile(moves() ? walking_tile : position);
    return tile ? tile->draw_elevation() : 0;
}
