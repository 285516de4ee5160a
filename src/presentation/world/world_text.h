#pragma once
// The font of one theme role as the overlays over the world draw it: its size in whole px
// (the theme constant "font_<role>_tenths"), its measures, and outlined text at a baseline.
// Shaped texts are kept per text, so a text drawn every frame is shaped once. Main thread only.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/canvas.h"
#include "presentation/frame_theme.h"

class WorldFont {
public:
    static constexpr size_t KEPT_SHAPES = 512;  // shaped texts kept before the cache starts over

    WorldFont() = default;
    WorldFont(const Theme& theme, std::string_view role);

    bool usable() const { return _font != nullptr && _style.size > 0; }
    float width(std::string_view text) const;
    float ascent() const { return _ascent; }
    float line_height() const { return _line_height; }
    int size_px() const { return int(_style.size); }
    // Outline first (in black), then the text itself, both at `opacity`.
    void draw(engine::CanvasItem& item, std::string_view text, float x, float baseline,
              engine::Color colour, int outline_px, float opacity = 1.0f) const;

private:
    const engine::ShapedText& _shaped(std::string_view text) const;

    engine::Font* _font = nullptr;
    engine::FontStyle _style;
    float _word_gap = 0;
    float _ascent = 0;
    float _line_height = 0;
    mutable std::unordered_map<std::string, engine::ShapedText> _shapes;
};
