#pragma once
// Prepares a path search on the main thread: copies what the search needs of one floor out of
// the game model, so that the search itself can run on a worker without touching the model.

#include <memory>

#include "model/path_search.h"
#include "model/position.h"

class GameState;

class PathFinder {
public:
    // A search from `start` to `goal` over the known tiles of the start's floor. A tile is
    // blocked when it is not walkable (a visible creature blocks) or not pathable, unless it is
    // the goal; a goal off the character's floor or outside its awareness counts as walkable.
    static std::shared_ptr<PathSearch> prepare(const GameState& state, const Position& start,
                                               const Position& goal);
};
