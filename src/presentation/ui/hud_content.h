#pragma once
// The HUD kit's share of the content bundle, loaded once per process with the session's
// content steps and kept for every main screen: the theme and its login copy, the bitmap font
// of the world's names, the HUD icons, the map regions and the HUD texts. A theme, icons, map
// regions or texts that do not load fail the bundle; a bitmap font that does not load is logged, and the names it would
// have written stay empty, as the world view does without it.

#include <memory>
#include <string>

#include "content/map_regions.h"
#include "presentation/bitmap_font.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/hud_texts.h"
#include "session/session_content.h"

class HudContent : public ContentPart {
public:
    std::unique_ptr<Theme> theme;
    std::unique_ptr<Theme> login_theme;
    BitmapFont font;
    std::unique_ptr<HudIcons> icons;
    std::unique_ptr<HudTexts> texts;
    std::unique_ptr<MapRegions> regions;  // the named places, for the map and the place name

    std::string load(const engine::Paths& paths, Stage stage) override;
    // Enlarges the fonts for a phone, once per process, before any reader is set up; the
    // login copy is made again over the enlarged theme.
    void apply_phone(const engine::Paths& paths);
};
