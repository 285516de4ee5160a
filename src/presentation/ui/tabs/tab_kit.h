#pragma once
// Layout readings the tab views share (rectangles, points, the grid's cell count) and the one
// frame piece the frame painter paints only from its own layout row: the button row with
// another button marked. Every other frame piece (cells, counts, the neutral mark, capacity,
// tab row, drawer) is the frame painter's own, so the tabs look like the rest of the frame.

#include <string_view>

#include "engine/canvas.h"
#include "engine/json.h"
#include "presentation/frame_painter.h"

class TabKit {
public:
    static engine::RectF rect(const engine::Json& quad);  // [x, y, w, h]; empty when not 4 numbers
    static engine::Vec2 point(const engine::Json& pair);  // [x, y]
    static int cells(const engine::Json& grid);           // rows x columns, never below 0
    static engine::RectF cell_rect(const engine::Json& grid, int index) {
        return FramePainter::cell_rect(grid, index);
    }
    // The row's buttons with `active` marked instead of the row's own.
    static void paint_buttons(FramePainter& painter, const engine::Json& row, int active);
};
