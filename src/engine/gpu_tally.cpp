/*
 * Keeps process-wide atomic totals of GPU storage and draw calls: renderers report changes, and
 * the getters read the totals from any thread.
 */
#include "engine/gpu_tally.h"

#include <atomic>

namespace engine {

namespace {

// Atomic because objects holding GPU storage may be dropped on a worker thread.
std::atomic<int64_t> g_texture_bytes{0};
std::atomic<int64_t> g_other_bytes{0};
std::atomic<int64_t> g_draws_now{0};
std::atomic<int64_t> g_draws_shown{0};

// Adds only the difference to the total, so an object at 100 bytes set to 40 adds -60. Passing 0
// gives its storage back.
void hold(std::atomic<int64_t>& total, int64_t& held, int64_t bytes) {
    if (bytes < 0) bytes = 0;
    total += bytes - held;
    held = bytes;
}

}  // namespace

int64_t GpuTally::texture_bytes() {
    return g_texture_bytes.load();
}
int64_t GpuTally::video_bytes() {
    return g_texture_bytes.load() + g_other_bytes.load();
}
int64_t GpuTally::draws() {
    return g_draws_shown.load();
}

void GpuTally::hold_texture(int64_t& held, int64_t bytes) {
    hold(g_texture_bytes, held, bytes);
}
void GpuTally::hold_other(int64_t& held, int64_t bytes) {
    hold(g_other_bytes, held, bytes);
}
void GpuTally::drew(int64_t calls) {
    g_draws_now += calls;
}
void GpuTally::frame_shown() {
    // Reading and zeroing are one step, so no draw is lost between two frames.
    g_draws_shown = g_draws_now.exchange(0);
}

}  // namespace engine
