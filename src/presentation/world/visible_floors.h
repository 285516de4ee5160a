#pragma once
// Which floors are drawn around a camera tile, and how they fade. VisibleFloors answers from the
// map alone (static operations); FloorFade turns changes of the first visible floor into 500 ms
// fades, so that a roof coming over the character fades the floors above out, while a jump to
// another floor or far away shows the new floors at once. Main thread only.

#include <array>
#include <cstdint>

#include "model/position.h"
#include "model/world_map.h"

class VisibleFloors {
public:
    static constexpr int SEA_FLOOR = WorldMap::SEA_FLOOR;
    static constexpr int UNDERGROUND_FLOOR = 8;
    static constexpr int AWARE_UNDERGROUND_RANGE = WorldMap::AWARE_UNDERGROUND_RANGE;
    static constexpr int MAX_Z = WorldMap::MAX_Z;

    // The highest floor drawn; with check_limits, the highest floor not hidden by a roof.
    static int first(const WorldMap& map, const Position& camera, bool check_limits);
    static int last(const Position& camera);  // the deepest floor drawn
    static bool roofed(int first_visible, const Position& camera) {
        return first_visible >= camera.z;
    }
};

class FloorFade {
public:
    static constexpr int64_t FADING_MSEC = 500;
    static constexpr double JUMP_TILES = 3.0;

    void on_camera(const Position& camera, int first_visible, int last_visible, int first_drawn,
                   int64_t now_msec);
    double level(int z, int64_t now_msec) const;  // 0 hidden .. 1 fully shown
    int first_visible() const { return _first_visible; }

private:
    void _restart(int z, int64_t now_msec);

    std::array<int64_t, VisibleFloors::MAX_Z + 1> _start{};
    int _first_visible = -1;
    Position _camera;
    bool _has_camera = false;

public:
    FloorFade() { _start.fill(-FADING_MSEC); }
};
