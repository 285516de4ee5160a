#pragma once
// The record of one strike a creature is shown making: a blow read from a frame's events, or a
// strike its rhythm foresees before any event confirms it. The world view keeps one per
// creature; the figures and the outfit sheets play it. A plain value.

#include <cstdint>
#include <string>

#include "model/position.h"

struct CreatureStrike {
    static constexpr int NO_MISSILE = -1;

    int64_t msec = 0;                 // when the strike starts
    std::string clip;                 // the clip word: "attack", "cast", "cast_rune" or a gesture
    Position target;                  // the tile it is aimed at
    bool awaited = false;             // foreseen, not confirmed by an event yet
    bool wound_up = false;            // a seen strike continuing the awaited one shown before it
    double speed = 1.0;               // times faster than its entry
    int missile = NO_MISSILE;         // the missile kind it shoots, or NO_MISSILE
    int64_t hit_msec = 0;             // when it lands, for awaited and wound-up strikes

    CreatureStrike() = default;
    CreatureStrike(int64_t start_msec, std::string clip_word, const Position& target_tile)
        : msec(start_msec), clip(std::move(clip_word)), target(target_tile), hit_msec(start_msec) {}
};
