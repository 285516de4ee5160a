/*
 * Reads the layout at the HUD stage alone and returns "" at others; a failed read leaves layout
 * empty.
 */
#include "presentation/ui/frame/frame_content.h"

#include "engine/files.h"

std::string FrameContent::load(const engine::Paths& paths, Stage stage) {
    if (stage != Stage::HUD) return "";
    std::string problem;
    layout = FrameLayout::load_from(paths.data(std::string(FrameLayout::DEFAULT_PATH)), &problem);
    return layout ? "" : "the frame layout: " + problem;
}
