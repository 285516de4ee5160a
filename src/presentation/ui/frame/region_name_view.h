#pragma once
// The banner that announces the named region (a city, an area, a stretch of water) that the
// character enters: the name fades in at the top of the world view over a dark band with a gold
// rule and small ornaments, stays, and fades out. It takes no pointer events.

#include <optional>
#include <string>

#include "content/map_regions.h"
#include "engine/canvas.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"

class GameState;

class RegionNameView {
public:
    static constexpr double FADE_IN = 0.4, STAY = 2.0, FADE_OUT = 0.8;  // seconds
    static constexpr double TOP_GAP = 24, RULE_GAP = 7, REACH = 54, FLOURISH_GAP = 8, FLOURISH = 38,
                            DIAMOND = 3, STAR_ARM = 7, STAR_WAIST = 1.5,
                            BAND_MARGIN = 10;  // interface px
    static constexpr double BAND_ALPHA = 0.62;
    static constexpr int OUTLINE = 3;
    static constexpr std::string_view ROLE = "region_name", INK = "gold_light", RULE_INK = "gold",
                                      OUTLINE_INK = "text_shadow";

    void setup(const GameState& state, const MapRegions& regions, const Theme& theme);
    void place(const engine::RectF& world, double scale);  // screen px
    // Once a frame with the frame's time in seconds.
    void update(double seconds);

    const std::string& shown_name() const { return _name; }
    double opacity() const { return _opacity; }
    engine::RectF name_rect();  // screen px; empty when no name is shown
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    const GameState* _state = nullptr;
    const MapRegions* _regions = nullptr;
    const MapRegions::Region* _current = nullptr;
    std::optional<ScreenPen> _pen;
    engine::RectF _world{};
    std::string _name;
    double _age = 0, _opacity = 0;
    bool _dirty = true;
};
