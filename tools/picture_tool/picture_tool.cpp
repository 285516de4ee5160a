/*
 * Opens the display on which a picture program draws its one scene, and saves what that display
 * shows once the scene is drawn. A run goes through open, the caller's own drawing and then
 * finish, which takes the display over. In a window, a frame loop then keeps running with a screen
 * that does nothing on update.
 */
#include "picture_tool.h"

#include <cstdio>

#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/screenshot.h"

using namespace engine;

namespace {

// The loop needs a screen to run; this one leaves the scene as it was drawn.
struct Idle : Screen {
    void update(const FrameTime&) override {}
};

}  // namespace

std::unique_ptr<VideoDisplay> PictureTool::open(const char* program, const EngineOptions& options,
                                                const char* title, int width, int height) {
    const DisplayMode mode = VideoDisplay::mode_for(options);
    if (mode == DisplayMode::HEADLESS) {
        std::fprintf(stderr, "%s: a headless run draws nothing to write\n", program);
        return nullptr;
    }
    WindowOptions window;
    window.title = title;
    window.width = width;
    window.height = height;
    window.resizable = false;
    std::string problem;
    std::unique_ptr<VideoDisplay> display = VideoDisplay::open(mode, window, &problem);
    if (!display) std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    return display;
}

int PictureTool::finish(const char* program, std::unique_ptr<VideoDisplay> display,
                        const std::string& out) {
    std::string problem;
    if (!Screenshot::save(*display, out, &problem)) {
        std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return 1;
    }
    std::printf("%s: wrote %s (%s)\n", program, out.c_str(), display->gl_renderer().c_str());
    // The mode has to be read here, before the move below hands the display to the loop.
    if (display->mode() == DisplayMode::OFFSCREEN) return 0;
    SystemClock clock;
    FrameLoop loop(clock, std::move(display));
    loop.set_fps_cap(60);
    loop.set_screen_factory([](FrameLoop&) { return std::make_unique<Idle>(); });
    return loop.run();
}
