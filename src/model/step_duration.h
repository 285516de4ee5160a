#pragma once
// The time of one step from a creature's speed, the ground's speed and the server beat.
// Class-level functions without state; safe on any thread.

#include <cstdint>

class Tile;

class StepDuration {
public:
    static constexpr int64_t MSEC_PER_SECOND = 1000;
    static constexpr int64_t DEFAULT_GROUND_SPEED = 150;  // taken for a ground speed of 0
    static constexpr int64_t NO_GROUND_SPEED = 100;       // a tile without ground
    static constexpr int64_t DIAGONAL_FACTOR = 3;
    static constexpr int64_t CAMERA_FOLLOW_MSEC = 10;  // added per outstanding prediction

    // 1000 x ground speed / speed, rounded up to a multiple of the beat; 0 below speed 1. A beat
    // below 1 counts as 1, since the beat comes from the server.
    static int64_t straight(int64_t speed, int64_t ground_speed, int64_t server_beat);
    static int64_t of_step(int64_t speed, int64_t ground_speed, int64_t server_beat,
                           bool diagonal);             // three times straight when diagonal
    static int64_t ground_speed_of(const Tile* tile);  // 0: no tile; 100: no ground
};
