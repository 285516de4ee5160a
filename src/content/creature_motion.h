#pragma once
// The per-frame motion record of one creature: where on its step it is drawn, whether it walks
// or runs, which way it faces, the tile under whose stack a moving figure is painted, and
// whether a carrier (a roll, a leap, a charge run, a lifting aura) places it. Made fresh for every
// frame; nothing in it carries over. A plain value; main thread only.

#include <cstdint>

#include "model/creature.h"
#include "model/position.h"

class GameState;
class WorldMap;

struct CreatureMotion {
    static constexpr int TILE = 32;                   // map px a tile
    static constexpr int64_t RUN_STEP_MSEC = 400;     // steps this quick are shown running
    static constexpr int FIGURE_DISPLACEMENT = 8;     // a figure is drawn this far up and left

    struct Px {  // whole map px
        int x = 0;
        int y = 0;
        constexpr bool operator==(const Px&) const = default;
    };

    Position position;          // the tile the creature is at
    Px walk_offset;             // the figure's place from the tile's corner (minus the rest of a step)
    Px lift;                    // a further screen shift; x 0, y zero or upward
    bool walking = false;       // stepping, or running along a charge run
    Position walking_tile;      // the draw tile; meaningful only while moves()
    int64_t step_msec = 0;      // the step in progress, or one tile of a charge run
    bool running = false;
    bool hasted = false;
    Creature::Direction direction = Creature::Direction::SOUTH;
    bool seated = false;
    bool carried = false;       // placed by a carrier and turned by yaw
    double yaw = 0.0;           // degrees; 0 south, 90 east, 180 north, 270 west
    double stride = -1.0;       // tiles run along a charge run; below 0 when not running one

    // The record of a creature from its model state (every creature but the character).
    static CreatureMotion of_creature(const Creature& creature, const GameState& state,
                                      int64_t now_msec);
    // The character's record, from its predicted position and the walk state's shown step.
    static CreatureMotion of_player(const GameState& state, int64_t now_msec);

    void carry(Px offset, double degrees);
    void run_along(Px offset, double degrees, double tiles, int64_t tile_msec);
    bool moves() const { return walking || carried; }
    int draw_elevation(const WorldMap& map) const;  // px of height the figure stands on

    // Lays the walk of a step (from, to) on the record, `elapsed` ms into a step of `duration`.
    void lay_step(const Position& from, const Position& to, int64_t elapsed, int64_t duration);
    void update_walking_tile();  // the draw tile from the offset
};
