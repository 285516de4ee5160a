#pragma once
// The small square pixel-art icons of the HUD's fixed places (the tab rows, the minimap's
// buttons, the footer and the phone's loot, attack and battle keys): where each lies in a
// layout and how large it shows on the screen, every picture px becoming the same whole number
// of screen px. Loading stops at the first problem; every picture is checked, shown or not.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/json.h"

class HudIcons {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/ui/icons.json";
    static constexpr std::string_view PLACE_NAMES[] = {
        "tabs", "minimap_marks", "minimap_zoom", "footer", "loot", "attack", "battle_key"};

    // One icon at its place in a layout.
    struct Place {
        std::string name;
        const engine::Image* texture = nullptr;  // the icon's picture
        engine::RectF rect;                      // the place, interface px
        int size = 0;                            // the size it shows at, interface px
    };

    int pixels = 0;
    std::string problem;

    static std::unique_ptr<HudIcons> load_from(const engine::Paths& paths,
                                               std::string_view path = DEFAULT_PATH);
    // The icon places of a layout record, in the order of PLACE_NAMES (those present).
    std::vector<Place> places(const engine::Json& layout) const;
    engine::RectF on_screen(const Place& place, double scale) const;
    static engine::RectF centred(int side, double size, engine::Vec2 centre, double scale);
    static engine::RectF pixel_art(engine::Vec2 picture_size, double per_picture_px,
                                   engine::Vec2 centre, double scale);
    const engine::Image* texture_of(std::string_view name) const;
    size_t icon_count() const { return _pictures.size(); }

private:
    std::map<std::string, engine::Image, std::less<>> _pictures;
    engine::Json _places = engine::Json::object();
};
