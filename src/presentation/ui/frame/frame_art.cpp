/*
 * Works at the TABS stage alone. A cursor problem returns before the strip is read; a strip
 * problem still returns "", so loading goes on.
 */
#include "presentation/ui/frame/frame_art.h"

#include "engine/log.h"
#include "presentation/ui/frame/conditions_view.h"

std::string FrameArt::load(const engine::Paths& paths, Stage stage) {
    if (stage != Stage::TABS) return "";
    aim = AimCursor::load_from(paths);
    if (!aim.problem.empty()) {
        engine::Log::error("Aim cursor: " + aim.problem);
        return aim.problem;
    }
    const std::string strip = ConditionsView::load_strip(paths, conditions);
    if (!strip.empty()) engine::Log::error("Condition icons: " + strip);
    return "";
}
