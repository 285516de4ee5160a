#pragma once
// Limits the canvas shares between its commands and its trees. Internal to the canvas.

namespace engine::canvas_limits {

constexpr float MAX_COORD = 1e7f;  // geometry past this is treated as bad input

}  // namespace engine::canvas_limits
