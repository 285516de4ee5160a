#pragma once
// The one projection of every 3D picture laid into the 2D world: an orthographic camera tilted
// 54 degrees down toward north, so that the ground plane y = 0 lands where the world painter
// draws the map, squashed vertically by the sine of the tilt; and the conversions between 3D
// points and map px (32 a tile, unsquashed). Axes: x east, z south, y up; 0.01 units a map px.
// Holds no state.

#include "engine/math3d.h"

namespace engine {
class Camera3D;
}

class VideoCamera {
public:
    static constexpr float TILT_DEGREES = -54.0f;  // about x
    static constexpr float DISTANCE = 20.0f;
    static constexpr double UNIT_PER_PX = 0.01;
    static constexpr double DEPTH_SCALE = 0.809017;      // sine of the tilt
    static constexpr double RISE_PER_HEIGHT = 0.726543;  // cotangent of the tilt

    struct Point {  // map px
        double x = 0;
        double y = 0;
    };

    // Orthographic, tilted, far plane 2 x DISTANCE, a vertical extent of depth_px of ground,
    // DISTANCE units back from `middle`, which lands in the picture's centre.
    static void aim(engine::Camera3D& camera, const engine::Vec3& middle, double depth_px);
    // Rows of picture px that depth_px map px of ground need at a density; at least 1.
    static int rows_of(double depth_px, int density);
    // Where a 3D point is seen, in map px.
    static Point seen(const engine::Vec3& at);
    // The point `height` units above the ground that is seen at `from`.
    static engine::Vec3 standing(Point from, double height);
};
