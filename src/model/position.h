#pragma once
// A tile position on the world map: x grows to the east, y to the south, z is the floor (0 to 15,
// 7 the ground floor). A plain value, also used for step offsets and differences.

#include <cstddef>
#include <cstdint>
#include <functional>

struct Position {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Position() = default;
    constexpr Position(int px, int py, int pz) : x(px), y(py), z(pz) {}

    constexpr bool operator==(const Position&) const = default;
    constexpr Position operator+(const Position& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Position operator-(const Position& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // Orders by floor, then row, then column: a stable order for maps and sets.
    constexpr bool operator<(const Position& o) const {
        if (z != o.z) return z < o.z;
        if (y != o.y) return y < o.y;
        return x < o.x;
    }
};

template <>
struct std::hash<Position> {
    size_t operator()(const Position& p) const noexcept {
        uint64_t key = (uint64_t(uint32_t(p.x)) << 32) ^ (uint64_t(uint32_t(p.y)) << 8) ^
                       uint64_t(uint8_t(p.z));
        return std::hash<uint64_t>()(key);
    }
};
