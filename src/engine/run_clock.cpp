#include "engine/run_clock.h"

#include <algorithm>

namespace engine {

void RunClock::set_step_usec(int64_t usec) {
    const int64_t now = now_usec();  // the time goes on from where it is, with no jump
    _real_seen_usec = _real.now_usec();
    _usec.store(now, std::memory_order_relaxed);
    _step.store(std::max<int64_t>(0, usec), std::memory_order_release);  // the time is set first
}

void RunClock::frame_begins() {
    const int64_t step = step_usec();
    if (step <= 0) return;
    const int64_t real = _real.now_usec();
    int64_t passed = std::clamp<int64_t>(real - _real_seen_usec, 0, step);
    _real_seen_usec = real;
    const int64_t now = _usec.load(std::memory_order_relaxed);
    if (_stop_usec >= now) passed = std::min(passed, _stop_usec - now);
    _stop_usec = -1;
    _usec.store(now + passed, std::memory_order_relaxed);
}

int64_t RunClock::now_usec() const {
    if (step_usec() <= 0) return _real.now_usec();
    return _usec.load(std::memory_order_relaxed);
}

}  // namespace engine
