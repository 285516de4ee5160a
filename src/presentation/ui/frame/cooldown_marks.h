#pragma once
// A see-through overlay over a grid's cells (the hotkey bar, the spells tab's grid, the bag
// tab) that marks each cell whose action is cooling down: it darkens the part of the cell
// still to run, as a wipe that clears clockwise from twelve o'clock, and writes the seconds
// left in the cell's middle. The owner tells it where each cell lies and how to ask for its
// cooldown. It is awake (redrawn every frame) while a watched cell cools and from a change of
// the cells or the cooldowns until the frame after the last one ends; asleep it costs nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/signal.h"
#include "model/cooldowns.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"

class GameState;

class CooldownMarks {
public:
    static constexpr std::string_view ROLE = "cooldown";
    static constexpr std::string_view SHADE = "cooldown_shade";
    static constexpr std::string_view INK = "text_cooldown";
    static constexpr std::string_view OUTLINE = "text_shadow";
    static constexpr double CORNER_PARTS[4] = {0.125, 0.375, 0.625, 0.875};
    static constexpr int64_t TEN_SECONDS = 10000;
    static constexpr int64_t SECOND = 1000;

    // The running block of a cell at a time, or nothing.
    using Wait = std::function<std::optional<Cooldowns::Block>(int64_t now)>;

    void setup(const Theme& theme, GameState& state);
    void set_interface_scale(double scale);
    void watch(int index, const engine::RectF& area, Wait wait);  // area: the overlay's px
    void keep(int count);
    int cells() const { return int(_cells.size()); }
    std::optional<Cooldowns::Block> block_of(int index, int64_t now) const;
    bool awake() const { return _awake; }

    static std::string text_of(int64_t left);
    // The triangles of the wipe for the share `done` of the time gone: three points each.
    static std::vector<engine::Vec2> shade(const engine::RectF& area, double done);

    // The frame step: while awake, redraws into the item and stays awake while a cell cools.
    void update(engine::CanvasItem& item, int64_t now);
    void draw(engine::CanvasItem& item, int64_t now);

private:
    struct Cell {
        engine::RectF area{};
        Wait wait;
    };
    std::optional<ScreenPen> _pen;
    std::vector<Cell> _cells;
    bool _awake = false;
    engine::ScopedConnection _listening;
};
