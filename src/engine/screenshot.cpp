/*
 * Takes a picture from a display or a render target and hands it to the PNG writer, unless the
 * picture is empty.
 */
#include "engine/screenshot.h"

#include "engine/png.h"

namespace engine {

namespace {

bool write(const Image& image, const std::string& path, std::string* problem) {
    if (image.empty()) {
        if (problem) *problem = "Screenshot: there is no picture to save (nothing is drawn).";
        return false;
    }
    return Png::save(image, path, problem);
}

}  // namespace

bool Screenshot::save(VideoDisplay& display, const std::string& path, std::string* problem) {
    return write(display.screenshot(), path, problem);
}

bool Screenshot::save(RenderTarget& target, const std::string& path, std::string* problem) {
    Image image = target.read_back();
    // PNG stores straight alpha, so the premultiplied colours read back are converted first.
    image.unpremultiply();
    return write(image, path, problem);
}

}  // namespace engine
