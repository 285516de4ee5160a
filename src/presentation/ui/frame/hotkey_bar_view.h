#pragma once
// The view over the hotkey cells beside the world: it uses a cell when the cell is clicked or
// its combo is pressed, asks for a cell's context menu on a right click and tells which cell
// lies under a point (for drops). The cells themselves live in the hotkey action.

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"

class HotkeyAction;

class HotkeyBarView {
public:
    static constexpr int NO_CELL = -1;
    static constexpr double INSET = 2;  // interface px between a cell's edge and its picture

    bool every_cell_has_a_menu = false;  // the phone layout sets it
    bool chat_on = true;                 // while on, keys that write a character fire nothing

    engine::Signal<int, engine::Vec2> menu_requested;  // (cell, point in window px)

    void use_hotkeys(HotkeyAction& hotkeys);
    bool has_hotkeys() const { return _hotkeys != nullptr; }
    // The cells in interface px, in the hotkeys' cell order, and the frame scale.
    void place(std::vector<engine::RectF> cells, double scale);
    int cell_count() const { return int(_cells.size()); }
    engine::RectF hit_area(int cell) const;   // window px
    engine::RectF well_of(int cell) const;    // window px: the cell less INSET on each side

    std::string label_of(int cell) const;
    int cell_at(engine::Vec2 point) const;

    // A key press that nothing else took: true when it fired a cell.
    bool key(const engine::InputEvent& event);
    // Left or right press and release on the cells: true when taken.
    bool pointer(const engine::InputEvent& event);
    void cancel_press() { _pressed.reset(); }

private:
    struct Press {
        int cell;
        engine::MouseButton button;
    };
    HotkeyAction* _hotkeys = nullptr;
    std::vector<engine::RectF> _cells;  // interface px
    double _scale = 1.0;
    std::optional<Press> _pressed;
};
