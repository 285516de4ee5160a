#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/worker_pool.h"

using engine::FakeClock;
using engine::FrameLoop;
using engine::FrameTime;
using engine::LoopHandle;
using engine::Screen;

namespace {

// A screen that records its frames and may spend time in each.
class TestScreen : public Screen {
public:
    TestScreen(FakeClock& clock, std::vector<std::string>& log, int serial)
        : _clock(clock), _log(log), _serial(serial) {
        _log.push_back("make " + std::to_string(serial));
    }
    ~TestScreen() override { _log.push_back("end " + std::to_string(_serial)); }
    void update(const FrameTime& t) override {
        times.push_back(t);
        _log.push_back("update " + std::to_string(_serial));
        if (on_update) on_update(t);
        _clock.advance_msec(work_msec);
    }
    std::vector<FrameTime> times;
    std::function<void(const FrameTime&)> on_update;
    int64_t work_msec = 0;

private:
    FakeClock& _clock;
    std::vector<std::string>& _log;
    int _serial;
};

// A loop on a fake clock whose waits move the clock; each frame takes `frame_msec` unless the
// screen says otherwise.
struct Rig {
    FakeClock clock{1000};
    std::vector<std::string> log;
    std::vector<int64_t> sleeps;
    int made = 0;
    FrameLoop loop{clock, nullptr, [this](int64_t usec) {
                       sleeps.push_back(usec);
                       clock.advance_msec(usec / 1000);
                   }};
    Rig() {
        loop.set_screen_factory(
            [this](FrameLoop&) { return std::make_unique<TestScreen>(clock, log, ++made); });
    }
    TestScreen& screen() { return static_cast<TestScreen&>(*loop.screen()); }
    void frames(int n, int64_t msec_between) {
        for (int i = 0; i < n; i++) {
            loop.step();
            clock.advance_msec(msec_between);
        }
    }
};

}  // namespace

TEST(FrameLoop, UpdatesGetTheFrameTime) {
    Rig r;
    EXPECT_EQ(r.loop.display().name(), "headless");
    r.frames(3, 16);
    ASSERT_EQ(r.screen().times.size(), 3u);
    EXPECT_EQ(r.screen().times[0].now_msec, 1000);
    EXPECT_EQ(r.screen().times[0].delta_msec, 0);
    EXPECT_EQ(r.screen().times[2].now_msec, 1032);
    EXPECT_EQ(r.screen().times[2].delta_msec, 16);
    EXPECT_EQ(r.screen().times[2].frame, 2);
}

TEST(FrameLoop, TimersFireOnceOrRepeatUntilCancelled) {
    Rig r;
    r.loop.step();
    std::vector<std::string> fired;
    LoopHandle once = r.loop.after(50, [&] { fired.push_back("once"); });
    LoopHandle cancelled = r.loop.after(10, [&] { fired.push_back("cancelled"); });
    LoopHandle repeat;
    int repeats = 0;
    repeat = r.loop.every(30, [&] {
        fired.push_back("every");
        if (++repeats == 3) repeat.cancel();  // from inside its own call
    });
    cancelled.cancel();
    EXPECT_TRUE(once.active());
    r.clock.advance_msec(20);
    r.frames(10, 10);  // frames at +20, +30, ... +110
    EXPECT_EQ(fired, (std::vector<std::string>{"every", "once", "every", "every"}));
    EXPECT_FALSE(once.active());
    EXPECT_FALSE(repeat.active());
    EXPECT_FALSE(cancelled.active());

    // A repeating timer that fell far behind runs once, not once per missed turn.
    int late = 0;
    LoopHandle busy = r.loop.every(10, [&] { late++; });
    r.clock.advance_msec(1000);
    r.loop.step();
    EXPECT_EQ(late, 1);
    busy.cancel();
    LoopHandle().cancel();  // an empty handle is harmless
}

TEST(FrameLoop, TimersDueInOneFrameRunInDueOrder) {
    Rig r;
    std::vector<int> order;
    r.loop.after(30, [&] { order.push_back(30); });
    r.loop.after(10, [&] {
        order.push_back(10);
        r.loop.after(0, [&] { order.push_back(0); });  // made now: waits for the next frame
    });
    r.loop.after(20, [&] { order.push_back(20); });
    r.clock.advance_msec(40);
    r.loop.step();
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
    r.loop.step();
    EXPECT_EQ(order.back(), 0);
}

TEST(FrameLoop, DeferredCallsRunAtTheEndOfTheFrameOrTheStartOfTheNext) {
    Rig r;
    r.loop.step();
    r.screen().on_update = [&](const FrameTime&) {
        r.loop.defer([&] {
            r.log.push_back("end of frame");
            r.loop.defer([&] { r.log.push_back("deferred from a deferred call"); });
        });
        r.loop.next_frame([&] { r.log.push_back("start of next"); });
        r.screen().on_update = nullptr;
    };
    r.log.clear();
    r.loop.step();
    EXPECT_EQ(r.log, (std::vector<std::string>{"update 1", "end of frame"}));
    r.loop.step();
    EXPECT_EQ(r.log, (std::vector<std::string>{"update 1", "end of frame", "start of next",
                                               "update 1", "deferred from a deferred call"}));
}

TEST(FrameLoop, TweensGoFromAToBAndCanBeCancelled) {
    Rig r;
    r.loop.step();
    std::vector<double> values;
    bool done = false;
    r.loop.tween(
        10, 20, 100, [&](double v) { values.push_back(v); }, [&] { done = true; });
    std::vector<double> stopped;
    LoopHandle cut = r.loop.tween(0, 1, 100, [&](double v) { stopped.push_back(v); });
    for (int i = 0; i < 5; i++) {
        r.clock.advance_msec(30);
        r.loop.step();
        if (i == 1) cut.cancel();
    }
    EXPECT_EQ(values, (std::vector<double>{13, 16, 19, 20}));
    EXPECT_TRUE(done);
    EXPECT_EQ(stopped, (std::vector<double>{0.3, 0.6}));
    EXPECT_FALSE(cut.active());
    std::vector<double> instant;
    r.loop.tween(1, 2, 0, [&](double v) { instant.push_back(v); });
    r.loop.step();
    EXPECT_EQ(instant, std::vector<double>{2});
}

TEST(FrameLoop, QuitEndsAfterTheCurrentFrameWithItsCode) {
    Rig r;
    int deferred = 0;
    r.loop.after(25, [&] {
        r.loop.quit(7);
        r.loop.quit(9);  // the first quit decides
        r.loop.defer([&] { deferred++; });
    });
    r.loop.step();
    r.screen().work_msec = 10;  // frames at 1000, 1000, 1010, 1020, 1030
    EXPECT_EQ(r.loop.run(), 7);
    EXPECT_EQ(deferred, 1);  // the frame that quit still ended
    EXPECT_EQ(r.screen().times.size(), 5u);
    EXPECT_FALSE(r.loop.step());
    EXPECT_EQ(r.screen().times.size(), 5u);
}

TEST(FrameLoop, ReloadHappensBetweenFramesAndDropsTheOldScreensCalls) {
    Rig r;
    r.loop.step();
    bool stale_timer = false;
    bool stale_defer = false;
    LoopHandle old_timer = r.loop.after(5, [&] { stale_timer = true; });
    r.screen().on_update = [&](const FrameTime&) {
        r.loop.reload();
        r.log.push_back("still in update");
        r.loop.next_frame([&] { stale_defer = true; });
    };
    r.log.clear();
    r.loop.step();
    EXPECT_EQ(r.log, (std::vector<std::string>{"update 1", "still in update", "end 1", "make 2"}));
    EXPECT_FALSE(old_timer.active());
    r.clock.advance_msec(10);
    r.loop.step();
    EXPECT_FALSE(stale_timer);
    EXPECT_FALSE(stale_defer);
    EXPECT_EQ(r.screen().times.size(), 1u);

    // Calls scheduled by a new screen as it is made survive the reload.
    bool kept = false;
    r.loop.set_screen_factory([&](FrameLoop& loop) {
        loop.next_frame([&] { kept = true; });
        return std::make_unique<TestScreen>(r.clock, r.log, ++r.made);
    });
    r.loop.reload();
    r.loop.step();  // ends with the reload
    EXPECT_FALSE(kept);
    r.loop.step();
    EXPECT_TRUE(kept);
}

TEST(FrameLoop, FrameCapSleepsTheRestOfTheFrame) {
    Rig r;
    r.loop.set_fps_cap(50);  // 20 ms a frame
    r.loop.step();
    r.screen().work_msec = 5;
    r.sleeps.clear();
    r.loop.run_frames(3);
    EXPECT_EQ(r.sleeps, (std::vector<int64_t>{15000, 15000, 15000}));
    EXPECT_EQ(r.screen().times[3].now_msec - r.screen().times[2].now_msec, 20);
    EXPECT_EQ(r.loop.last_sleep_usec(), 15000);

    r.screen().work_msec = 30;  // slower than the cap: no wait
    r.sleeps.clear();
    r.loop.run_frames(2);
    EXPECT_TRUE(r.sleeps.empty());

    r.loop.set_fps_cap(0);
    r.screen().work_msec = 1;
    r.loop.run_frames(2);
    EXPECT_TRUE(r.sleeps.empty());
    EXPECT_EQ(r.loop.last_sleep_usec(), 0);
}

TEST(FrameLoop, FocusChangesAreAnnouncedOnce) {
    Rig r;
    std::vector<bool> seen;
    r.loop.focus_changed.connect([&](bool f) { seen.push_back(f); });
    EXPECT_TRUE(r.loop.focused());
    r.loop.set_focus(true);
    r.loop.set_focus(false);
    r.loop.set_focus(false);
    r.loop.set_focus(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(FrameLoop, WorkerPostsRunOnTheLoopEachFrame) {
    Rig r;
    engine::WorkerPool* pool = engine::WorkerPool::synchronous();
    pool->run_main_posts();
    r.loop.use_worker_pool(pool);
    int got = 0;
    pool->add([&] { pool->post_to_main([&] { got++; }); });
    EXPECT_EQ(got, 0);
    r.loop.step();
    EXPECT_EQ(got, 1);
}

// With a frame step the loop's clock moves by the real time between frames, but never by more
// than the step: a slow frame (a loaded machine) moves it one step, so the frames' timers, tweens
// and times follow the frames drawn. The real clock and the cap's pacing keep the real time.
TEST(FrameLoop, AFrameStepHoldsTheClockToOneStepAFrame) {
    Rig r;
    r.loop.step();  // real 1000
    r.loop.set_frame_step_usec(50'000);
    EXPECT_EQ(r.loop.frame_step_usec(), 50'000);
    EXPECT_EQ(r.loop.clock().now_msec(), 1000);  // no jump where stepping starts
    int64_t tween_value = -1;
    r.loop.tween(0, 1000, 1000, [&](double v) { tween_value = int64_t(v); });
    int fired = 0;
    r.loop.after(120, [&] { fired++; });

    struct Frame {
        int64_t real_msec;   // the real time the frame before took
        int64_t clock_msec;  // the loop's clock at this frame
        int64_t delta_msec;
    };
    const Frame frames[] = {
        {20, 1020, 20},     // quicker than the step: the real time
        {1500, 1070, 50},   // a loaded machine's frame: one step
        {50, 1120, 50},     // exactly a step
        {0, 1120, 0},       // no time at all
        {30000, 1170, 50},  // a frame stuck for half a minute still moves one step
    };
    int64_t real = 1000;
    for (const Frame& f : frames) {
        r.clock.advance_msec(f.real_msec);
        real += f.real_msec;
        r.loop.step();
        const FrameTime& t = r.screen().times.back();
        EXPECT_EQ(t.now_msec, f.clock_msec) << "after a frame of " << f.real_msec << " ms";
        EXPECT_EQ(t.delta_msec, f.delta_msec) << "after a frame of " << f.real_msec << " ms";
        EXPECT_EQ(r.loop.clock().now_msec(), f.clock_msec);  // still within the frame
        EXPECT_EQ(r.loop.real_clock().now_msec(), real);
    }
    EXPECT_EQ(fired, 1);  // due at 1120 on the frames' clock, though 31 s really went by
    EXPECT_EQ(tween_value, 170);

    // The cap paces by the real time: a frame of 5 ms waits the rest of 20 ms.
    r.loop.set_fps_cap(50);
    r.screen().work_msec = 5;
    r.loop.run_frames(2);
    r.sleeps.clear();
    r.loop.run_frames(1);
    EXPECT_EQ(r.sleeps, (std::vector<int64_t>{15000}));

    // Without a step the clock is the real one again, read live.
    r.loop.set_frame_step_usec(0);
    r.clock.advance_msec(7);
    EXPECT_EQ(r.loop.clock().now_msec(), r.clock.now_msec());
}

// The clock a worker thread reads while the main thread steps it is the frame's time.
TEST(RunClock, StepsOnlyWhenAFrameBeginsAndReadsTheRealTimeWithoutAStep) {
    FakeClock real{5000};
    engine::RunClock run(real);
    real.advance_msec(3);
    EXPECT_EQ(run.now_msec(), 5003);  // no step: live
    run.set_step_usec(16'000);
    real.advance_msec(100);
    EXPECT_EQ(run.now_msec(), 5003);  // between frames it stands
    run.frame_begins();
    EXPECT_EQ(run.now_usec(), 5'019'000);
    EXPECT_EQ(run.unix_sec(), real.unix_sec());
    // A frame due at a moment begins at it however long the one before took, once; a moment
    // already passed holds nothing back.
    run.stop_at_usec(5'025'000);
    real.advance_msec(100);
    run.frame_begins();
    EXPECT_EQ(run.now_usec(), 5'025'000);
    real.advance_msec(100);
    run.frame_begins();
    EXPECT_EQ(run.now_usec(), 5'041'000);
    run.stop_at_usec(5'000'000);
    real.advance_msec(100);
    run.frame_begins();
    EXPECT_EQ(run.now_usec(), 5'057'000);
    run.set_step_usec(-5);  // no step
    EXPECT_EQ(run.step_usec(), 0);
    EXPECT_EQ(run.now_msec(), real.now_msec());
}
