/*
 * Copies one floor's tiles into plain values and judges the goal, so the finished search holds no
 * pointers into the model.
 */
#include "model/path_finder.h"

#include "model/game_state.h"
#include "model/step_duration.h"

std::shared_ptr<PathSearch> PathFinder::prepare(const GameState& state, const Position& start,
                                                const Position& goal) {
    std::vector<PathSearch::Known> snapshot;
    for (const TilePtr& tile : state.map.get_tiles()) {
        const Position& p = tile->position;
        if (p.z != start.z || p == start) continue;
        PathSearch::Known known;
        known.x = p.x;
        known.y = p.y;
        known.ground_speed = float(StepDuration::ground_speed_of(tile.get()));
        // The goal is never marked blocked here; goal_walkable decides about it below.
        known.blocked = p != goal && !(tile->is_walkable() && tile->is_pathable());
        snapshot.push_back(known);
    }
    const Position& own = state.player.server_position;
    bool goal_walkable = true;
    // Within awareness a goal without a tile counts as not walkable, and the search then ends
    // without a way.
    if (goal.z == own.z && WorldMap::is_aware_of(own, goal)) {
        const Tile* tile = state.map.find_tile(goal);
        goal_walkable = tile && tile->is_walkable();
    }
    return std::make_shared<PathSearch>(start, goal, std::move(snapshot), goal_walkable);
}
