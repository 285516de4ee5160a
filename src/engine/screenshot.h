#pragma once
// Screenshots: the picture of a display (the window or the off-screen picture) or of a render
// target, written as PNG.

#include <string>

#include "engine/display_video.h"
#include "engine/image.h"
#include "engine/render_target.h"

namespace engine {

class Screenshot {
public:
    // Draws the display's canvas now and saves it; false with the problem in *problem
    // (headless displays have no picture).
    static bool save(VideoDisplay& display, const std::string& path,
                     std::string* problem = nullptr);
    // A render target's picture, straight alpha.
    static bool save(RenderTarget& target, const std::string& path, std::string* problem = nullptr);
};

}  // namespace engine
