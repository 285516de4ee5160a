/*
 * Loads the HUD's shared content, the texts in the TABS stage and the theme, font, icons and map
 * regions in the HUD stage; other stages do nothing. load() returns a problem text, empty on
 * success.
 */
#include "presentation/ui/hud_content.h"

#include "engine/log.h"

std::string HudContent::load(const engine::Paths& paths, Stage stage) {
    if (stage == Stage::TABS) {
        texts = HudTexts::load_from(paths);
        if (texts->problem.empty()) return {};
        engine::Log::error("HUD texts: " + texts->problem);
        return texts->problem;
    }
    if (stage != Stage::HUD) return {};
    std::string problem;
    theme = FrameTheme::load_from(paths);
    if (theme) {
        login_theme = FrameTheme::for_login(*theme, paths);
        if (!login_theme) problem = "no login theme";
    } else {
        // The later loads still run after a failure, so one start can log several faults, while
        // `problem` keeps the first one.
        problem = "no theme";  // its reasons are logged
    }
    font = BitmapFont::load_from(paths.data(BitmapFont::PATH));
    if (!font.problem.empty()) engine::Log::error("Bitmap font: " + font.problem);
    icons = HudIcons::load_from(paths);
    if (!icons->problem.empty()) {
        engine::Log::error("HUD icons: " + icons->problem);
        if (problem.empty()) problem = icons->problem;
    }
    regions = MapRegions::load_from(paths);  // logs its own problem
    if (!regions && problem.empty()) problem = "no map regions";
    return problem;
}

void HudContent::apply_phone(const engine::Paths& paths) {
    if (!theme) return;
    FrameTheme::zoom_for_phone(*theme, paths);
    // The login theme is derived from the main one, so it has to be rebuilt after the zoom to get
    // the larger fonts.
    login_theme = FrameTheme::for_login(*theme, paths);
}
