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

#include "engine/display_video.h"
#include "engine/engine_options.h"
#include "engine/files.h"
#include "kit_scene.h"
#include "picture_tool.h"

using namespace engine;

int main(int argc, char** argv) {
    EngineOptionsParse parsed = EngineArgs::parse(argc, argv);
    if (!parsed.ok) return EngineArgs::fail(argv[0], parsed.problem);
    const std::string out =
        parsed.options.user_args.empty() ? "kit_view.png" : parsed.options.user_args[0];
    std::unique_ptr<VideoDisplay> display =
        PictureTool::open(argv[0], parsed.options, "Kit view", kit_view::WIDTH, kit_view::HEIGHT);
    if (!display) return 1;
    // The packaged data given, else the source tree's.
    const bool packaged = Files::exists(Files::join(parsed.options.data_dir, "data/ui/theme.json"));
    const std::string data = packaged ? parsed.options.data_dir : std::string(GAME_SOURCE_DIR);
    kit_view::Scene scene;
    const std::string problem =
        kit_view::build(display->canvas(), Paths(data, parsed.options.user_dir), scene);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: the kit's content did not load: %s\n", argv[0], problem.c_str());
        return 1;
    }
    return PictureTool::finish(argv[0], std::move(display), out);
}
