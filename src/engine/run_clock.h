#pragma once
// The clock a run's frames read. Without a step it is the real clock, read live. With a step it
// moves only when a frame begins, by the real time that passed since the frame before but never
// by more than the step: a scripted run then shows at each frame what the frames drawn before
// it lead to, however slowly a loaded machine draws them. Read from any thread; moved by the
// frame loop on the main thread.

#include <atomic>
#include <cstdint>

#include "engine/clock.h"

namespace engine {

class RunClock : public Clock {
public:
    explicit RunClock(const Clock& real) : _real(real) {}

    void set_step_usec(int64_t usec);  // 0: the real clock's time; from now on, from its time
    int64_t step_usec() const { return _step.load(std::memory_order_acquire); }
    void frame_begins();  // the frame loop's call: the time moves here, when it steps
    // While it steps: the next frame's time goes no further than `usec` (a moment a frame is
    // due at), however long the frame before took; once, for that frame.
    void stop_at_usec(int64_t usec) { _stop_usec = usec; }
    const Clock& real() const { return _real; }

    int64_t now_msec() const override { return now_usec() / 1000; }
    int64_t now_usec() const override;
    int64_t unix_sec() const override { return _real.unix_sec(); }

private:
    const Clock& _real;
    std::atomic<int64_t> _step{0};
    std::atomic<int64_t> _usec{0};  // the run's time while it steps
    int64_t _real_seen_usec = 0;    // the real time at the last frame's start
    int64_t _stop_usec = -1;        // the next frame's time at most; none when negative
};

}  // namespace engine
