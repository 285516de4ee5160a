/*
 * Turns layout JSON into the rectangles, points and cell counts the tabs measure with.
 */
#include "presentation/ui/tabs/tab_kit.h"

using engine::Json;
using engine::RectF;
using engine::Vec2;

RectF TabKit::rect(const Json& quad) {
    if (!quad.is_array() || quad.size() < 4) return {};
    return {float(quad.at(0).as_real()), float(quad.at(1).as_real()), float(quad.at(2).as_real()),
            float(quad.at(3).as_real())};
}

Vec2 TabKit::point(const Json& pair) {
    return {float(pair.at(0).as_real()), float(pair.at(1).as_real())};
}

int TabKit::cells(const Json& grid) {
    const int64_t columns = grid["columns"].as_int(), rows = grid["rows"].as_int();
    // Capping both sides at 1000 keeps the product at 1,000,000 or less, so it fits an int; 4
    // columns by 5 rows give 20.
    if (columns <= 0 || rows <= 0 || columns > 1000 || rows > 1000) return 0;
    return int(columns * rows);
}

void TabKit::paint_buttons(FramePainter& painter, const Json& row, int active) {
    Json marked = row;
    marked.set("active", Json::integer(active));
    painter.paint_buttons(marked);
}
