/*
 * Works out which floors are drawn and how strongly. VisibleFloors::first looks for tiles that
 * limit the view above the camera; FloorFade::on_camera compares the first visible floor with the
 * one before and moves the floors' start times, from which level computes 0 to 1. Level also reads
 * the stored first floor to tell fading in from fading out, so a change shows only after
 * on_camera.
 */
#include "presentation/world/visible_floors.h"

#include <algorithm>
#include <cmath>

#include "presentation/world/world_painter.h"

int VisibleFloors::first(const WorldMap& map, const Position& camera, bool check_limits) {
    int first =
        camera.z > SEA_FLOOR ? std::max(UNDERGROUND_FLOOR, camera.z - AWARE_UNDERGROUND_RANGE) : 0;
    if (!check_limits || first >= camera.z) return std::clamp(first, 0, MAX_Z);

    static constexpr Position LOOKS[] = {{0, 0, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    // Each look can only raise `first`, and later looks search just the floors still left. With
    // the camera on 7, a limit on 5 gives 6, so the next look tests floor 6 alone.
    for (size_t i = 0; i < std::size(LOOKS) && first < camera.z; i++) {
        const Position here = camera + LOOKS[i];
        const Tile* tile = map.find_tile(here);
        const bool sight = tile && tile->is_look_possible();
        if (i > 0 && !sight) continue;  // a neighbour that blocks sight is not looked through
        for (int u = camera.z - 1; u >= first && u >= 0; u--) {
            const Tile* above = map.find_tile({here.x, here.y, u});
            if (above && above->limits_floors_view(!sight)) {
                first = u + 1;
                break;
            }
            // Besides the tile straight above, the one floor_rows further south on that floor is
            // tested, with the opposite flag.
            const int rows = WorldPainter::floor_rows(camera.z - u);
            const Tile* over = map.find_tile({here.x, here.y + rows, u});
            if (over && over->limits_floors_view(sight)) {
                first = u + 1;
                break;
            }
        }
    }
    return std::clamp(first, 0, MAX_Z);
}

int VisibleFloors::last(const Position& camera) {
    const int last = camera.z > SEA_FLOOR ? camera.z + AWARE_UNDERGROUND_RANGE : SEA_FLOOR;
    return std::clamp(last, 0, MAX_Z);
}

void FloorFade::_restart(int z, int64_t now_msec) {
    if (z < 0 || z > VisibleFloors::MAX_Z) return;
    // Mirrors the elapsed time so that a reversed fade goes on from its present level. Turned
    // after 200 of 500 ms, a fade-in at 0.4 gets a start 300 ms ago, and 1 - 0.6 is again 0.4.
    const int64_t remaining = std::max<int64_t>(0, FADING_MSEC - (now_msec - _start[size_t(z)]));
    _start[size_t(z)] = now_msec - remaining;
}

void FloorFade::on_camera(const Position& camera, int first_visible, int last_visible,
                          int first_drawn, int64_t now_msec) {
    const int before = _first_visible;
    _first_visible = first_visible;
    const double moved =
        _has_camera ? std::hypot(double(camera.x - _camera.x), double(camera.y - _camera.y)) : 0.0;
    const bool jump = !_has_camera || camera.z != _camera.z || moved >= JUMP_TILES;
    if (jump) {
        for (int z = std::max(0, first_drawn); z <= std::min(last_visible, VisibleFloors::MAX_Z);
             z++) {
            // A start one full fade back makes the floor's progress 1 at once.
            _start[size_t(z)] = now_msec - FADING_MSEC;
        }
    } else if (first_visible > before) {
        for (int z = before; z < first_visible; z++) _restart(z, now_msec);  // fade out
    } else if (first_visible < before) {
        for (int z = first_visible; z < before; z++) _restart(z, now_msec);  // fade in
    }
    _camera = camera;
    _has_camera = true;
}

double FloorFade::level(int z, int64_t now_msec) const {
    if (z < 0 || z > VisibleFloors::MAX_Z) return 0.0;
    const double progress =
        std::clamp(double(now_msec - _start[size_t(z)]) / double(FADING_MSEC), 0.0, 1.0);
    return z < _first_visible ? 1.0 - progress : progress;
}
