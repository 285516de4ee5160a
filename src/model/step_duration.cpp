/*
 * Turns speed, ground and beat into a step time; of_step builds on straight, and ground_speed_of
 * supplies the ground.
 */
#include "model/step_duration.h"

#include "model/tile.h"

int64_t StepDuration::straight(int64_t speed, int64_t ground_speed, int64_t server_beat) {
    if (speed < 1) return 0;
    const int64_t beat = server_beat < 1 ? 1 : server_beat;
    const int64_t ground = ground_speed == 0 ? DEFAULT_GROUND_SPEED : ground_speed;
    const int64_t d = ground * MSEC_PER_SECOND / speed;
    // Rounds up: 681 ms with beat 50 gives 730 / 50 = 14 beats, 700 ms.
    return (d + beat - 1) / beat * beat;
}

int64_t StepDuration::of_step(int64_t speed, int64_t ground_speed, int64_t server_beat,
                              bool diagonal) {
    const int64_t d = straight(speed, ground_speed, server_beat);
    // Tripling after the rounding keeps whole beats.
    return diagonal ? d * DIAGONAL_FACTOR : d;
}

int64_t StepDuration::ground_speed_of(const Tile* tile) {
    if (!tile) return 0;
    if (!tile->has_ground()) return NO_GROUND_SPEED;
    return tile->things.front().item->type->ground_speed;
}
