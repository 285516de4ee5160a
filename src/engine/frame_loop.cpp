/*
 * Runs a game frame by frame: step reads the clock, runs waiting calls, timers and tweens, updates
 * and shows the screen, then runs deferred calls, waits for the frame cap and carries out a
 * reload. Lists are emptied or split before their calls run, so a call can schedule more work
 * without disturbing the walk. Handles share a flag with their timer or tween, and clearing it is
 * all that cancelling does.
 */
#include "engine/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/worker_pool.h"

namespace engine {

// The entry itself stays listed until the next run drops it. Once the entry is gone this does
// nothing.
void LoopHandle::cancel() {
    if (std::shared_ptr<State> s = _state.lock()) s->active = false;
}

bool LoopHandle::active() const {
    std::shared_ptr<State> s = _state.lock();
    return s && s->active;
}

FrameLoop::FrameLoop(Clock& clock, std::unique_ptr<Display> display, Sleeper sleeper)
    : _clock(clock), _run(clock), _display(std::move(display)), _sleeper(std::move(sleeper)) {
    if (!_display) _display = std::make_unique<HeadlessDisplay>();
    if (!_sleeper) {
        _sleeper = [](int64_t usec) {
            std::this_thread::sleep_for(std::chrono::microseconds(usec));
        };
    }
}

FrameLoop::~FrameLoop() {
    // The screen goes first: it may still cancel what it scheduled.
    _screen.reset();
    drop_scheduled();
}

void FrameLoop::set_screen_factory(ScreenFactory factory) {
    _factory = std::move(factory);
}

// The pool is not owned and must live as long as frames are run with it; null turns its calls off.
void FrameLoop::use_worker_pool(WorkerPool* pool) {
    _pool = pool;
}

void FrameLoop::quit(int exit_code) {
    if (_quit) return;  // the first quit decides the code
    _quit = true;
    _exit_code = exit_code;
}

// Just a note: the screen is replaced at the end of the step, so a screen can ask for it from its
// own update.
void FrameLoop::reload() {
    _reload = true;
}

void FrameLoop::defer(Call call) {
    if (call) _deferred.push_back(std::move(call));
}

void FrameLoop::next_frame(Call call) {
    if (call) _next_frame.push_back(std::move(call));
}

LoopHandle FrameLoop::after(int64_t msec, Call call) {
    auto state = std::make_shared<LoopHandle::State>();
    _timers.push_back({state, _run.now_msec() + std::max<int64_t>(0, msec), 0, std::move(call)});
    return LoopHandle(state);
}

LoopHandle FrameLoop::every(int64_t msec, Call call) {
    auto state = std::make_shared<LoopHandle::State>();
    // A period of 0 marks a one-shot timer, so a repeating one needs at least 1.
    int64_t period = std::max<int64_t>(1, msec);  // at most once a frame in any case
    _timers.push_back({state, _run.now_msec() + period, period, std::move(call)});
    return LoopHandle(state);
}

LoopHandle FrameLoop::tween(double from, double to, int64_t msec, std::function<void(double)> each,
                            Call done) {
    auto state = std::make_shared<LoopHandle::State>();
    _tweens.push_back({state, from, to, _run.now_msec(), std::max<int64_t>(0, msec),
                       std::move(each), std::move(done)});
    return LoopHandle(state);
}

void FrameLoop::set_fps_cap(int fps) {
    _fps_cap = std::max(0, fps);
    // Forgets the old deadline, so the new pace starts with the next wait.
    _next_frame_usec = 0;
}

void FrameLoop::set_focus(bool focused) {
    if (focused == _focused) return;
    _focused = focused;
    focus_changed.emit(focused);
}

int FrameLoop::run() {
    while (step()) {
    }
    return _exit_code;
}

// A frame in which quit is called is not counted, as step then gives false.
int FrameLoop::run_frames(int count) {
    int ran = 0;
    while (ran < count && step()) ran++;
    return ran;
}

bool FrameLoop::step() {
    if (_quit) return false;
    _run.frame_begins();
    const int64_t start_usec = _clock.now_usec();
    const int64_t now = _run.now_msec();
    // The first frame has no predecessor, so its delta is 0 and the frame number stays as it was.
    _time.delta_msec = _started ? now - _time.now_msec : 0;
    _time.now_msec = now;
    if (_started) _time.frame++;
    // Made at the first step, so the factory can be set after construction.
    if (!_started && _factory) _screen = _factory(*this);
    _started = true;

    _display->begin_frame(*this);
    std::vector<Call> calls;
    // Swapped out first: what these calls pass to next_frame waits for the following frame.
    calls.swap(_next_frame);
    for (Call& c : calls) c();
    if (_pool) _pool->run_main_posts();
    run_timers();
    run_tweens();
    if (_screen) _screen->update(_time);
    if (_screen) _display->end_frame(*_screen);
    // Calls deferred by these calls wait for the end of the next frame, so none can spin.
    calls.clear();
    calls.swap(_deferred);
    for (Call& c : calls) c();

    // The deferred calls of the last frame have run by now; the wait and a pending reload are left
    // out.
    if (_quit) return false;
    wait_for_cap(start_usec);
    if (_reload) replace_screen();
    return true;
}

void FrameLoop::run_timers() {
    const int64_t now = _time.now_msec;
    std::vector<Timer> due;
    std::vector<Timer> later;
    for (Timer& t : _timers) {
        if (!t.state->active) continue;
        (t.due_msec <= now ? due : later).push_back(std::move(t));
    }
    _timers = std::move(later);  // timers made by the calls below join these
    // Timers that missed their time run in the order they were due; those due together keep the
    // order of the list.
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer& a, const Timer& b) { return a.due_msec < b.due_msec; });
    for (Timer& t : due) {
        if (!t.state->active) continue;  // cancelled by an earlier call of this frame
        // Cleared before the call, so the handle already reads as inactive inside it.
        if (t.period_msec == 0) t.state->active = false;
        t.call();
        if (t.period_msec == 0 || !t.state->active) continue;
        t.due_msec += t.period_msec;
        // With a period of 100 and a turn due at 1000, a frame at 1030 sets the next to 1100; one
        // at 1250 finds 1100 past and sets 1350.
        if (t.due_msec <= now) t.due_msec = now + t.period_msec;  // missed turns are skipped
        _timers.push_back(std::move(t));
    }
}

void FrameLoop::run_tweens() {
    const int64_t now = _time.now_msec;
    std::vector<Tween> now_running;
    // Tweens started by the calls below land in the emptied list and first run in the next frame.
    now_running.swap(_tweens);
    for (Tween& t : now_running) {
        if (!t.state->active) continue;
        int64_t gone = now - t.start_msec;
        bool ended = t.msec == 0 || gone >= t.msec;
        double share = ended ? 1.0 : std::max(0.0, double(gone) / double(t.msec));
        // From 10 to 20 over 200 ms, 50 ms in gives 12.5. The last value is `to` itself, free of
        // rounding.
        double value = ended ? t.to : t.from + (t.to - t.from) * share;
        if (ended) t.state->active = false;
        if (t.each) t.each(value);
        if (ended) {
            // Runs even if the last `each` cancelled the handle, since the flag is not looked at
            // again.
            if (t.done) t.done();
        } else if (t.state->active) {
            _tweens.push_back(std::move(t));
        }
    }
}

void FrameLoop::wait_for_cap(int64_t frame_start_usec) {
    _last_sleep_usec = 0;
    if (_fps_cap <= 0) return;
    const int64_t period = 1'000'000 / _fps_cap;
    // Frames are paced from deadline to deadline, so the waits do not add up drift; a loop that
    // fell more than a frame behind starts pacing afresh instead of racing to catch up.
    if (_next_frame_usec == 0 || frame_start_usec > _next_frame_usec + period) {
        _next_frame_usec = frame_start_usec;
    }
    _next_frame_usec += period;
    // At 60 frames a second the period is 16666; a frame that starts pacing and takes 5000 waits
    // 11666.
    int64_t wait = _next_frame_usec - _clock.now_usec();
    if (wait <= 0) return;
    _last_sleep_usec = wait;
    _sleeper(wait);
}

void FrameLoop::replace_screen() {
    // Cleared first, so a reload asked for while the new screen is made is kept for the next
    // frame.
    _reload = false;
    drop_scheduled();
    _screen.reset();  // the old screen ends before the new one begins
    // Again, for whatever the old screen scheduled while it was ending.
    drop_scheduled();
    if (_factory) _screen = _factory(*this);
}

// Drops everything whoever scheduled it, so no call that refers to the old screen runs after it.
void FrameLoop::drop_scheduled() {
    for (Timer& t : _timers) t.state->active = false;
    for (Tween& t : _tweens) t.state->active = false;
    _timers.clear();
    _tweens.clear();
    _deferred.clear();
    _next_frame.clear();
}

}  // namespace engine
