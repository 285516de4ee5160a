#pragma once
// The pieces the tab painters share on the frame painter: reading rectangles and points of a
// layout, the grid of cells, the rounded button row, empty wells, the neutral mark of an item
// without a picture, item counts and the free capacity. All lengths are interface px.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/canvas.h"
#include "engine/json.h"
#include "presentation/frame_painter.h"

class TabKit {
public:
    static constexpr double NEUTRAL_SIDE = 24;  // the neutral mark's square

    static engine::RectF rect(const engine::Json& quad);  // [x, y, w, h]; empty when not 4 numbers
    static engine::Vec2 point(const engine::Json& pair);  // [x, y]
    // Cell i of a grid (`at`, `cell`, `pitch`, `columns`, `rows`): column i mod columns, row i
    // div columns.
    static engine::RectF cell_rect(const engine::Json& grid, int index);
    static int cells(const engine::Json& grid);  // rows x columns, never below 0

    static void paint_cell(FramePainter& painter, const engine::Json& grid, int index,
                           std::string_view edge);
    // Each button a rounded box "bag" edged "bag_edge" with its label centred in "text_tab";
    // the active one "bag_active" edged "gold" with its label in "text_name".
    static void paint_buttons(FramePainter& painter, const engine::Json& row, int active);
    static void paint_buttons(FramePainter& painter, const engine::Json& row);  // row's active
    static void paint_bag(FramePainter& painter, const engine::Json& layout);
    static void paint_neutral(FramePainter& painter, engine::Vec2 centre);
    static std::string count_text(int64_t count);  // below 1000 the number, else "%dk"
    static void paint_count(FramePainter& painter, const engine::RectF& cell, int64_t count);
    // Each tab button a rounded box "box" edged "box_edge", the open one edged "gold_light"
    // (active -1: none); no labels.
    static void paint_tab_row(FramePainter& painter, const engine::Json& buttons, int active);
    // A drawer's ground: "panel_top" to "panel_bottom" downward inside a "groove_gold" line.
    static void paint_drawer(FramePainter& painter, const engine::RectF& rect);
    static void paint_capacity(FramePainter& painter, const engine::RectF& area, int64_t free,
                               std::string_view label = "Capacity");
};
