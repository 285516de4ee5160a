/*
 * Finds which tiles are in sight, for a whole window or for one pair of positions. The window path
 * copies blocking flags from the map into a grid and turns that into a bit mask, while is_clear
 * tests its line on the map directly. Both accept a line that is clear in either direction.
 */
#include "model/sight.h"

#include "model/tile.h"
#include "model/world_map.h"

namespace {

bool blocks_at(const WorldMap& map, int x, int y, int z) {
    const Tile* tile = map.find_tile(Position(x, y, z));
    return tile && !tile->is_look_possible();
}

}  // namespace

Sight::Mask Sight::around(const WorldMap& map, Position centre) {
    Grid blocking{};
    for (int j = 0; j < SPAN; j++) {
        for (int i = 0; i < SPAN; i++) {
            blocking[size_t(j * SPAN + i)] =
                blocks_at(map, centre.x - REACH + i, centre.y - REACH + j, centre.z);
        }
    }
    return mask_of(blocking);
}

Sight::Mask Sight::mask_of(const Grid& blocking) {
    // Summed-area table with a zero row and column first: most tiles need no line test.
    int sums[SPAN + 1][SPAN + 1] = {};
    // Entry [j + 1][i + 1] counts the blocking tiles in rows 0 to j and columns 0 to i.
    for (int j = 0; j < SPAN; j++) {
        for (int i = 0; i < SPAN; i++) {
            sums[j + 1][i + 1] =
                int(blocking[size_t(j * SPAN + i)]) + sums[j][i + 1] + sums[j + 1][i] - sums[j][i];
        }
    }
    const auto blocks = [&blocking](int x, int y) { return blocking[size_t(y * SPAN + x)]; };
    Mask mask{};
    for (int dy = -REACH; dy <= REACH; dy++) {
        for (int dx = -REACH; dx <= REACH; dx++) {
            const int x = REACH + dx;
            const int y = REACH + dy;
            const int x0 = std::min(REACH, x), x1 = std::max(REACH, x);
            const int y0 = std::min(REACH, y), y1 = std::max(REACH, y);
            // Blocking tiles in the rectangle spanned by centre and target, both included. A line
            // never leaves it, so zero proves sight.
            const int count =
                sums[y1 + 1][x1 + 1] - sums[y0][x1 + 1] - sums[y1 + 1][x0] + sums[y0][x0];
            // A blocking target fails the outward test, which looks at its last tile, but can pass
            // the reverse one, which skips its first.
            const bool seen = count == 0 || line_clear(REACH, REACH, x, y, blocks) ||
                              line_clear(x, y, REACH, REACH, blocks);
            if (!seen) continue;
            const int bit = y * SPAN + x;
            mask[size_t(bit / 32)] =
                int32_t(uint32_t(mask[size_t(bit / 32)]) | (uint32_t(1) << (bit % 32)));
        }
    }
    return mask;
}

bool Sight::is_set(const Mask& mask, int dx, int dy) {
    // Without this check (8, 0) would give bit 120, which belongs to (-7, 1).
    if (dx < -REACH || dx > REACH || dy < -REACH || dy > REACH) return false;
    const int bit = (dy + REACH) * SPAN + (dx + REACH);
    return (uint32_t(mask[size_t(bit / 32)]) >> (bit % 32)) & 1u;
}

bool Sight::is_clear(const WorldMap& map, Position from, Position to) {
    if (from.z != to.z) return false;
    const auto blocks = [&map, z = from.z](int x, int y) { return blocks_at(map, x, y, z); };
    return line_clear(from.x, from.y, to.x, to.y, blocks) ||
           line_clear(to.x, to.y, from.x, from.y, blocks);
}
