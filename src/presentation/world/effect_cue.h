#pragma once
// The parameters of one play of a 3D look: a seed for its random choices, where the caster
// stands and which way it faces, which tiles it covers, how long a flight lasts, and live
// operations that tell where a figure's staff tip or hand is now. Made by `on` from a tile or a
// creature id, so that two plays from the same place make the same choices; callers fill what
// they know. Offsets are map px (32 a tile), x east and y south, from the look's tile middle.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/math3d.h"
#include "model/creature.h"
#include "model/position.h"

// The place of what a look follows: its tile, its offset in map px from the tile, whether seen.
struct LookPlace {
    Position tile;
    engine::Vec2 offset;
    bool seen = true;
};

struct EffectCue {
    struct TileOffset {
        int x = 0;
        int y = 0;
        bool operator==(const TileOffset&) const = default;
    };
    using Points = std::function<std::vector<engine::Vec3>()>;  // one point in tiles, or none

    uint32_t seed = 0;
    std::string spell;
    Creature::Direction facing = Creature::Direction::SOUTH;
    engine::Vec2 way;                // turns the look instead of `facing` when not zero
    std::vector<TileOffset> tiles;   // covered tiles, from the look's tile
    engine::Vec2 from;               // where a missile leaves
    int flight_msec = 0;
    int answered = -1;               // the missile kind this shot answers; -1 none
    engine::Vec2 caster;             // the caster's tile offset times 32; zero: no caster known
    Points staff_tip;
    Points hand;
    std::function<Creature::Direction()> faces;
    int among = 0;                   // the look's number among looks of its kind
    int lasts_msec = 0;              // the aura's or hold's length; 0 when not given

    // A cue whose seed is the hash of a tile position, or of a creature id.
    static EffectCue on(const Position& tile);
    static EffectCue on(uint32_t creature_id);
};
