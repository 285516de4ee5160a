// kit_view: paints a sample of every element of the HUD drawing kit with the shipped theme and
// content (the frame painter's primitives at two details, pen texts in every common role, the
// window chrome and its buttons, the page look with fields, caret and placeholder, the signup
// form, the HUD icons and the names font) off screen, and writes its picture as PNG, so anyone
// can look at the kit.
//
//   kit_view [--offscreen] [--data DIR] [-- OUT.png]      (default OUT: kit_view.png)
//
// With --offscreen it writes the picture and ends; in a window it writes it too, then shows
// the scene until the window is closed.

#include <cstdio>
#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/display_video.h"
#include "engine/engine_options.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/screenshot.h"
#include "kit_scene.h"

using namespace engine;

namespace {

struct Idle : Screen {
    void update(const FrameTime&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    EngineOptionsParse parsed = EngineArgs::parse(argc, argv);
    if (!parsed.ok) return EngineArgs::fail(argv[0], parsed.problem);
    const std::string out =
        parsed.options.user_args.empty() ? "kit_view.png" : parsed.options.user_args[0];
    DisplayMode mode = VideoDisplay::mode_for(parsed.options);
    if (mode == DisplayMode::HEADLESS) {
        std::fprintf(stderr, "%s: a headless run draws nothing to write\n", argv[0]);
        return 1;
    }
    WindowOptions options;
    options.title = "Kit view";
    options.width = kit_view::WIDTH;
    options.height = kit_view::HEIGHT;
    options.resizable = false;
    std::string problem;
    std::unique_ptr<VideoDisplay> display = VideoDisplay::open(mode, options, &problem);
    if (!display) {
        std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        return 1;
    }
    // The packaged data given, else the source tree's.
    const bool packaged = Files::exists(Files::join(parsed.options.data_dir, "data/ui/theme.json"));
    const std::string data = packaged ? parsed.options.data_dir : std::string(GAME_SOURCE_DIR);
    kit_view::Scene scene;
    problem = kit_view::build(display->canvas(), Paths(data, parsed.options.user_dir), scene);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: the kit's content did not load: %s\n", argv[0], problem.c_str());
        return 1;
    }
    if (!Screenshot::save(*display, out, &problem)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        return 1;
    }
    std::printf("%s: wrote %s (%s)\n", argv[0], out.c_str(), display->gl_renderer().c_str());
    if (mode == DisplayMode::OFFSCREEN) return 0;
    SystemClock clock;
    FrameLoop loop(clock, std::move(display));
    loop.set_fps_cap(60);
    loop.set_screen_factory([](FrameLoop&) { return std::make_unique<Idle>(); });
    return loop.run();
}
