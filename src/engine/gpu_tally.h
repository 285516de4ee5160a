#pragma once
// What the renderers hold on the GPU and how often they draw, counted as they allocate and draw,
// for the memory line of the measurement logs. One tally for the process: every renderer of
// every context adds to it, as a driver's own monitor would. Counts are in bytes of the storage
// asked for (the driver may round or pad it).

#include <cstdint>

namespace engine {

class GpuTally {
public:
    static int64_t texture_bytes();  // texture storage: pictures, atlas pages, 3D textures, targets
    static int64_t video_bytes();    // the textures and every other storage: buffers, renderbuffers
    static int64_t draws();          // draw calls of the last finished frame

    // For the renderers: `held` is what an object was counted at, made `bytes` now.
    static void hold_texture(int64_t& held, int64_t bytes);
    static void hold_other(int64_t& held, int64_t bytes);
    static void drew(int64_t calls = 1);
    static void frame_shown();  // the draws counted so far become the last frame's
};

}  // namespace engine
