#pragma once
// The rule every player action shares, and two small measures of distance on the map. A request
// is only sent while the character's own creature exists in the model with health above 0.

#include <algorithm>
#include <cstdlib>

#include "model/game_state.h"

class ActionRules {
public:
    static constexpr int64_t MAX_WINDOW = 255;  // container window numbers are one byte on the wire

    // The window number for a request that may open a container: the smallest free one, or -1
    // when none fits the wire's byte (then the request is refused).
    static int64_t free_window(const GameState& state) {
        const int64_t id = state.free_container_id();
        return id <= MAX_WINDOW ? id : -1;
    }
    static CreaturePtr own_creature(const GameState& state) {  // nothing before entering
        return state.player.id == 0 ? nullptr : state.get_creature(state.player.id);
    }
    static bool can_act(const GameState& state) {  // own creature known and alive
        const CreaturePtr own = own_creature(state);
        return own && own->health_percent > 0;
    }
    // The larger of the column and row differences; floors are not looked at.
    static int steps_between(const Position& a, const Position& b) {
        return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    }
};
