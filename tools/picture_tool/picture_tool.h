#pragma once
// The frame of a developer program that draws one scene and writes its picture as PNG: the
// display it draws on, opened from the engine options, and its end, which writes the picture
// and, in a window, shows the scene until the window is closed.

#include <memory>
#include <string>

#include "engine/display_video.h"
#include "engine/engine_options.h"

class PictureTool {
public:
    // A display of `width` x `height` titled `title`, off screen or in a window as `options`
    // say; null, said on stderr under `program`'s name, for a headless run or a display that
    // does not open.
    static std::unique_ptr<engine::VideoDisplay> open(const char* program,
                                                      const engine::EngineOptions& options,
                                                      const char* title, int width, int height);
    // Writes what `display` shows to `out`; off screen that ends the run, in a window the scene
    // stays until the window is closed. The program's exit code.
    static int finish(const char* program, std::unique_ptr<engine::VideoDisplay> display,
                      const std::string& out);
};
