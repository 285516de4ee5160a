#pragma once
// Line of sight over the tiles the game model holds: a tile is hidden from another on the same
// floor when the line between them crosses a tile that blocks projectiles. Positions without a
// tile never block. Class-level functions; main thread (they read the model).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "model/position.h"

class WorldMap;

class Sight {
public:
    static constexpr int REACH = 7;             // tiles to each side of the centre
    static constexpr int SPAN = 2 * REACH + 1;  // 15
    static constexpr int WORDS = 8;             // 32-bit words of a mask
    // Bit (dy + 7) * 15 + (dx + 7) of the 15 x 15 tiles around a centre, rows north to south;
    // bit n lies in word n / 32 at bit n % 32. Bits 225 to 255 are 0.
    using Mask = std::array<int32_t, WORDS>;
    // Blocking flags of the 15 x 15 tiles around a centre, row after row from the north.
    using Grid = std::array<bool, SPAN * SPAN>;

    static Mask around(const WorldMap& map, Position centre);  // the tiles in sight of `centre`
    static bool is_clear(const WorldMap& map, Position from, Position to);  // false across floors
    static Mask mask_of(const Grid& blocking);  // the mask of a grid, its centre in the middle
    static bool is_set(const Mask& mask, int dx, int dy);  // the bit of offset (dx, dy)

    // The line test from (ax, ay) to (bx, by): false when a tile on the way blocks
    // (`blocks(x, y)`); the first tile is never looked at, the last one is.
    template <typename Blocks>
    static bool line_clear(int ax, int ay, int bx, int by, const Blocks& blocks);
};

template <typename Blocks>
bool Sight::line_clear(int ax, int ay, int bx, int by, const Blocks& blocks) {
    const int sx = bx > ax ? 1 : (bx < ax ? -1 : 0);
    const int sy = by > ay ? 1 : (by < ay ? -1 : 0);
    const int64_t a = int64_t(by) - ay;
    const int64_t b = int64_t(ax) - bx;
    const int64_t c = -(a * bx + b * by);
    int px = ax;
    int py = ay;
    // Every pass moves at least one step toward the end, so the loop ends after |dx| + |dy|.
    while (px != bx || py != by) {
        const int64_t h = std::llabs(a * (px + sx) + b * py + c);
        const int64_t v = std::llabs(a * px + b * (py + sy) + c);
        const int64_t d = std::llabs(a * (px + sx) + b * (py + sy) + c);
        if (py != by && (px == bx || h > v || h > d)) py += sy;
        if (px != bx && (py == by || v > h || v > d)) px += sx;
        if (blocks(px, py)) return false;
    }
    return true;
}
