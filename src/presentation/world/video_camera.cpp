/*
 * Sets up the tilted camera and converts between map px and 3D points by the same constants.
 */
#include "presentation/world/video_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene3d.h"

void VideoCamera::aim(engine::Camera3D& camera, const engine::Vec3& middle, double depth_px) {
    const engine::Quat tilt = engine::Quat::euler_degrees(TILT_DEGREES, 0, 0);
    camera.set_rotation(tilt);
    camera.far_plane = 2 * DISTANCE;
    camera.size = float(std::max(depth_px, 0.0) * DEPTH_SCALE * UNIT_PER_PX);
    // The camera looks along its -z axis: backward is +z turned by the tilt.
    camera.set_position(middle + tilt.rotate({0, 0, DISTANCE}));
}

int VideoCamera::rows_of(double depth_px, int density) {
    // The 1e-9 keeps a rounding error from adding a row. 480 px at density 2 give 776.66, so 777
    // rows.
    const double rows = std::ceil(depth_px * double(density) * DEPTH_SCALE - 1e-9);
    return std::max(1, int(rows));
}

VideoCamera::Point VideoCamera::seen(const engine::Vec3& at) {
    // Height shifts a point north: 1 unit up is 72.65 px less y, which standing adds back.
    return {double(at.x) / UNIT_PER_PX, (double(at.z) - RISE_PER_HEIGHT * double(at.y)) / UNIT_PER_PX};
}

engine::Vec3 VideoCamera::standing(Point from, double height) {
    return {float(from.x * UNIT_PER_PX), float(height),
            float(from.y * UNIT_PER_PX + RISE_PER_HEIGHT * height)};
}
