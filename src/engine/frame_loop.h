#pragma once
// The frame loop: one main screen, updated once a frame with the frame's time, and the calls
// that code schedules on the loop (deferred calls, timers, tweens). The screen is made by a
// factory, so the loop can reload it: a reload asked at any time happens between frames, never
// inside a call of the screen, and cancels every call scheduled so far (they belong to the
// screen that goes). quit() ends the loop after the current frame. Time comes from the Clock
// and waiting from a Sleeper, so tests drive frames with a FakeClock. Main thread only.
//
// The loop's clock() is the time its frames, timers and tweens read: the real clock, or with a
// frame step a clock that moves at most the step a frame (RunClock). The frame cap paces by the
// real clock.
//
// Order within one frame: the display's events (input, focus), the calls queued for the start
// of this frame, the main-thread posts of the worker pool, due timers, tweens, the screen's
// update, drawing, the calls deferred to the end of this frame; then the quit check, the frame
// cap's wait, and a pending reload.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/run_clock.h"
#include "engine/signal.h"

namespace engine {

class FrameLoop;
class WorkerPool;

struct FrameTime {
    int64_t now_msec = 0;    // the loop's clock at the start of the frame
    int64_t delta_msec = 0;  // since the start of the previous frame (0 for the first)
    int64_t frame = 0;       // frames begun before this one
};

// What the loop shows. Made anew by the factory at each reload.
class Screen {
public:
    virtual ~Screen() = default;
    virtual void update(const FrameTime& time) = 0;  // once a frame
};

// Where frames go. The window and the off-screen picture plug in here; headless draws nothing.
class Display {
public:
    virtual ~Display() = default;
    virtual std::string name() const = 0;
    virtual void begin_frame(FrameLoop& loop) { (void)loop; }  // polls events into the loop
    virtual void end_frame(Screen& screen) { (void)screen; }   // draws and shows the frame
};

class HeadlessDisplay : public Display {
public:
    std::string name() const override { return "headless"; }
};

// Waits a number of microseconds; tests pass one that moves a FakeClock instead.
using Sleeper = std::function<void(int64_t usec)>;

// A scheduled timer or tween. Copyable; cancelling twice, after it ended or after the loop
// died is fine.
class LoopHandle {
public:
    LoopHandle() = default;
    void cancel();
    bool active() const;  // still to run (a repeating timer stays active until cancelled)

private:
    friend class FrameLoop;
    struct State {
        bool active = true;
    };
    explicit LoopHandle(std::weak_ptr<State> s) : _state(std::move(s)) {}
    std::weak_ptr<State> _state;
};

class FrameLoop {
public:
    using Call = std::function<void()>;
    using ScreenFactory = std::function<std::unique_ptr<Screen>(FrameLoop&)>;

    FrameLoop(Clock& clock, std::unique_ptr<Display> display, Sleeper sleeper = {});
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    void set_screen_factory(ScreenFactory factory);  // the first frame makes the first screen
    void use_worker_pool(WorkerPool* pool);          // its main-thread posts run every frame
    int run();                                       // frames until quit; gives the exit code
    bool step();                                     // one frame; false once the loop has quit
    int run_frames(int count);                       // up to `count` frames; gives how many ran

    void quit(int exit_code = 0);  // the loop ends after the current frame
    bool quitting() const { return _quit; }
    int exit_code() const { return _exit_code; }
    void reload();  // the screen is made anew between this frame and the next

    void defer(Call call);       // runs at the end of this frame (or of the next, if asked then)
    void next_frame(Call call);  // runs at the start of the next frame
    LoopHandle after(int64_t msec, Call call);  // once, msec from now
    LoopHandle every(int64_t msec, Call call);  // each msec from now until cancelled
    // Calls `each` every frame with a value going from `from` to `to` over `msec`, ending on
    // `to` exactly; then `done` (when given).
    LoopHandle tween(double from, double to, int64_t msec, std::function<void(double)> each,
                     Call done = {});

    void set_fps_cap(int fps);  // frames a second at most; 0: no cap
    int fps_cap() const { return _fps_cap; }
    int64_t last_sleep_usec() const { return _last_sleep_usec; }  // the cap's last wait

    void set_focus(bool focused);  // from the display (or a test): announces changes only
    bool focused() const { return _focused; }
    Signal<bool> focus_changed;

    Screen* screen() { return _screen.get(); }
    Display& display() { return *_display; }
    // The most the clock moves from one frame to the next, us; 0 (the start): the real time.
    void set_frame_step_usec(int64_t usec) { _run.set_step_usec(usec); }
    int64_t frame_step_usec() const { return _run.step_usec(); }
    // While the frames step the clock: the next frame begins no later than `msec` on it.
    void stop_clock_at(int64_t msec) { _run.stop_at_usec(msec * 1000); }
    Clock& clock() { return _run; }         // the frames' time
    Clock& real_clock() { return _clock; }  // the time that really passes, for deadlines
    const FrameTime& time() const { return _time; }

private:
    struct Timer {
        std::shared_ptr<LoopHandle::State> state;
        int64_t due_msec = 0;
        int64_t period_msec = 0;  // 0: once
        Call call;
    };
    struct Tween {
        std::shared_ptr<LoopHandle::State> state;
        double from = 0;
        double to = 0;
        int64_t start_msec = 0;
        int64_t msec = 0;
        std::function<void(double)> each;
        Call done;
    };
    void run_timers();
    void run_tweens();
    void wait_for_cap(int64_t frame_start_usec);
    void replace_screen();
    void drop_scheduled();

    Clock& _clock;
    RunClock _run;
    std::unique_ptr<Display> _display;
    Sleeper _sleeper;
    ScreenFactory _factory;
    std::unique_ptr<Screen> _screen;
    WorkerPool* _pool = nullptr;
    FrameTime _time;
    bool _started = false;
    bool _quit = false;
    int _exit_code = 0;
    bool _reload = false;
    bool _focused = true;
    int _fps_cap = 0;
    int64_t _next_frame_usec = 0;  // when the next frame may start under the cap
    int64_t _last_sleep_usec = 0;
    std::vector<Call> _deferred;
    std::vector<Call> _next_frame;
    std::vector<Timer> _timers;
    std::vector<Tween> _tweens;
};

}  // namespace engine
