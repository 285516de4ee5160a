#pragma once
// Outfit holds: a shapeshift shows the caster's former body until the moment of its swap. When a
// creature's outfit changes while the figure stage shows it with another look, its former look
// is held (FigureStage::held_looks, which the painter draws in place of the new outfit). After
// the frame's wave looks, a creature changed in that frame that stands on the tile of a
// shapeshift started in the same frame keeps its former look until that swap's time; every other
// change is let go at once. Swaps whose time has come let their creature go at the start of a
// frame.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "model/position.h"

class OutfitHolds {
public:
    using PlaceOf = std::function<std::optional<Position>(uint32_t creature_id)>;
    using Held = std::map<uint32_t, int>;  // creature id to its held look type (the figure stage's)

    // A creature's outfit changed to `new_look` (its look type): when the stage shows it with
    // another look (`shown`, -1 for none) and holds none for it yet, the shown look is held and
    // the creature noted as changed in this frame. True when it was held.
    bool changed(uint32_t creature_id, int new_look, int shown, Held& held);
    // A shapeshift started on a tile in this frame, swapping bodies at `swap_at` ms.
    void swap_on(const Position& tile, int64_t swap_at);
    // After the frame's wave looks: the creatures changed in this frame on a swap's tile wait for
    // their swap, the others are let go. Gives the creatures let go (to be repainted).
    std::vector<uint32_t> settle(const PlaceOf& place_of, Held& held);
    // The creatures whose swap time has come, let go (to be repainted).
    std::vector<uint32_t> release_due(int64_t now, Held& held);
    bool waits(uint32_t creature_id) const { return _ends.count(creature_id) > 0; }

private:
    std::vector<uint32_t> _changed;                      // this frame's held changes
    std::vector<std::pair<Position, int64_t>> _swaps;    // this frame's shapeshifts
    std::map<uint32_t, int64_t> _ends;                   // creature to the time it is let go
};
