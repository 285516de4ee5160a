/*
 * Records a creature's steps and turns offsets into directions and back by searching the shared
 * OFFSETS table.
 */
#include "model/creature.h"

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

void Creature::start_step(const Position& from, const Position& to, int64_t now_msec) {
    if (from == to) return;
    step_from = from;
    step_to = to;
    step_started_msec = now_msec;
    direction = direction_of(to - from);
}

const ItemType* Creature::worn_in(LocalPlayerBase::Slot slot) const {
    const auto it = worn.find(slot);
    return it != worn.end() ? it->second : nullptr;
}

Creature::Direction Creature::direction_of(const Position& delta) {
    // Taking the sign of each axis lets a delta of any length match: (5, -2, 1) becomes (1, -1,
    // 0), which is NORTHEAST.
    const Position unit(sign(delta.x), sign(delta.y), 0);
    for (const Offset& offset : OFFSETS) {
        if (offset.delta == unit) return offset.direction;
    }
    // Reached only when x and y are both 0.
    return Direction::SOUTH;
}

Position Creature::offset_of(Direction dir) {
    for (const Offset& offset : OFFSETS) {
        if (offset.direction == dir) return offset.delta;
    }
    return {};
}
