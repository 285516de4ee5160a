// A real window on a virtual X server started for the test (skipped only if none can start).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "display_fixture.h"
#include "engine/display_video.h"
#include "engine/process.h"

using namespace engine;

namespace {

// Any stat failure counts as absent, a path that cannot be reached included.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// An X server on the first free display number from 90, ended with the test.
class VirtualScreen {
public:
    VirtualScreen() {
        // The process id spreads the start over 90 to 139, so test processes running side by side
        // seldom try the same number: pid 1234 gives 1234 % 50 = 34 and starts at 124.
        for (int n = 90 + int(::getpid() % 50); n < 400; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            // Either trace marks the number as taken, even one left behind by a server that has
            // ended.
            if (exists(lock) || exists(socket)) continue;
            int pid = 0;
            std::string problem = Process::start({"Xvfb", ":" + std::to_string(n), "-screen", "0",
                                                  "1280x720x24", "-nolisten", "tcp", "-noreset"},
                                                 &pid);
            // A server that cannot be started ends the search at once; the text ends up in the
            // skip message.
            if (!problem.empty()) {
                _problem = problem;
                return;
            }
            _pid = pid;
            // The socket appearing is the sign that the server listens; 200 waits of 25 ms give it
            // about 5 seconds.
            for (int i = 0; i < 200 && !exists(socket); ++i) {
                int status = 0;
                // This call also reaps the ended child, so _pid is cleared to keep stop() from
                // signalling a number that is no longer ours.
                if (::waitpid(_pid, &status, WNOHANG) == _pid) {  // lost the race for n
                    _pid = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            // The socket alone proves nothing, since it may belong to the server that won the
            // race; our own child must still be running.
            if (_pid && exists(socket)) {
                _display = ":" + std::to_string(n);
                return;
            }
            // Ends a child that runs but showed no socket in time, before the next number is
            // tried; after a lost race it does nothing.
            stop();
        }
        if (_problem.empty()) _problem = "no display number was free";
    }
    ~VirtualScreen() { stop(); }
    const std::string& display() const { return _display; }
    const std::string& problem() const { return _problem; }

private:
    void stop() {
        // A pid of 0 would make kill signal the whole process group, the test included.
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = 0;
    }
    int _pid = 0;
    std::string _display;
    std::string _problem;
};

TEST(Window, OpensARealWindowUnderAVirtualXServer) {
    VirtualScreen screen;
    if (screen.display().empty()) GTEST_SKIP() << "Xvfb cannot start: " << screen.problem();
    // The environment must be set before the display is opened, because SDL picks its driver and X
    // server when video starts.
    setenv("DISPLAY", screen.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The last argument 0 keeps a thread count that the caller has already set.
    setenv("LP_NUM_THREADS", "2", 0);
    WindowOptions o;
    o.title = "Window test";
    o.width = 320;
    o.height = 200;
    o.min_width = 200;
    o.min_height = 100;
    o.borderless = true;
    std::string problem;
    auto d = VideoDisplay::open(DisplayMode::WINDOW, o, &problem);
    ASSERT_TRUE(d) << problem;
    EXPECT_EQ(d->name(), "window");
    EXPECT_NE(d->gl_renderer(), "");
    EXPECT_NE(d->display_name(), "");
    EXPECT_EQ(d->width(), 320);

    d->canvas().clear_color = {0, 0, 0, 255};
    d->canvas().root().rect({0, 0, 100, 50}, {0, 200, 0, 255});
    Image shot = d->screenshot();
    ASSERT_EQ(shot.width(), 320);
    // (10, 10) lies inside the 100 by 50 rectangle and (200, 150) outside it, where the clear
    // colour shows.
    EXPECT_EQ(shot.pixel(10, 10), (Color{0, 200, 0, 255}));
    EXPECT_EQ(shot.pixel(200, 150), (Color{0, 0, 0, 255}));

    d->set_size(400, 300);
    EXPECT_EQ(d->width(), 400);
    EXPECT_EQ(d->canvas().width(), 400);
    d->set_clipboard("mire clip");
    EXPECT_EQ(d->clipboard(), "mire clip");
    d->set_cursor(SystemCursor::HAND);
    d->set_cursor(SystemCursor::RESIZE_HORIZONTAL);
    EXPECT_TRUE(d->set_cursor(Image::make(16, 16, PixelFormat::RGBA8, {255, 0, 0, 255}), 8, 8));
    EXPECT_FALSE(d->set_cursor(Image(), 0, 0));
    d->set_drag_area({0, 0, 400, 36});
    EXPECT_TRUE(d->in_drag_area(100, 10));
    EXPECT_FALSE(d->in_drag_area(100, 40));
    d->request_virtual_keyboard(true);  // nothing on a desktop
    EXPECT_TRUE(d->virtual_keyboard_requested());
    EXPECT_EQ(d->virtual_keyboard_height(), 0);

    // Frames go through the loop; the window stays usable when made full screen and back.
    struct Idle : Screen {
        void update(const FrameTime&) override {}
    };
    FakeClock clock;
    // The loop takes ownership in the next line and leaves d null, so the display is reached
    // through this reference, valid as long as the loop lives.
    VideoDisplay& display = *d;
    FrameLoop loop(clock, std::move(d));
    loop.set_screen_factory([](FrameLoop&) { return std::make_unique<Idle>(); });
    EXPECT_EQ(loop.run_frames(3), 3);
    display.set_fullscreen(true);
    loop.run_frames(1);
    EXPECT_TRUE(display.fullscreen());
    display.set_fullscreen(false);
    display.minimise();
    display.restore();
    loop.run_frames(1);
    EXPECT_FALSE(display.fullscreen());
}

}  // namespace
