#include "presentation/ui/tabs/tab_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/text.h"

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
    if (columns <= 0 || rows <= 0 || columns > 1000 || rows > 1000) return 0;
    return int(columns * rows);
}

RectF TabKit::cell_rect(const Json& grid, int index) {
    const int columns = int(std::max<int64_t>(1, grid["columns"].as_int()));
    const Vec2 at = point(grid["at"]), cell = point(grid["cell"]), pitch = point(grid["pitch"]);
    return {at.x + float(index % columns) * pitch.x, at.y + float(index / columns) * pitch.y,
            cell.x, cell.y};
}

void TabKit::paint_cell(FramePainter& painter, const Json& grid, int index, std::string_view edge) {
    painter.rounded(cell_rect(grid, index), painter.theme_constant("radius_cell"),
                    painter.colour_of("well"), painter.colour_of(edge));
}

void TabKit::paint_buttons(FramePainter& painter, const Json& row) {
    paint_buttons(painter, row, int(row["active"].as_int()));
}

void TabKit::paint_buttons(FramePainter& painter, const Json& row, int active) {
    const Json& buttons = row["buttons"];
    const Json& labels = row["labels"];
    for (size_t i = 0; i < buttons.size(); ++i) {
        const RectF r = rect(buttons.at(i));
        const bool lit = int(i) == active;
        painter.rounded(r, painter.theme_constant("radius_button"),
                        painter.colour_of(lit ? "bag_active" : "bag"),
                        painter.colour_of(lit ? "gold" : "bag_edge"));
        const std::string& label = labels.at(i).as_string();
        if (label.empty()) continue;
        const double width = painter.text_extent(label, "small");
        const int top = int(std::floor(r.y + (r.h - painter.line_height("small")) / 2.0));
        painter.write_from(r.x + (r.w - width) / 2.0, top, label,
                           painter.colour_of(lit ? "text_name" : "text_tab"), "small");
    }
}

void TabKit::paint_bag(FramePainter& painter, const Json& layout) {
    paint_buttons(painter, layout["bags"]);
    const Json& grid = layout["inventory"];
    for (int i = 0; i < cells(grid); ++i) paint_cell(painter, grid, i, "well_edge");
}

void TabKit::paint_neutral(FramePainter& painter, Vec2 centre) {
    // The world's neutral item: a grey box with a lit top-left and a dark bottom-right rim.
    const double h = NEUTRAL_SIDE / 2;
    const RectF box = {float(centre.x - h), float(centre.y - h), float(NEUTRAL_SIDE),
                       float(NEUTRAL_SIDE)};
    painter.fill_rect(box, {96, 96, 106, 255});
    painter.fill_rect({box.x, box.y, box.w, 2}, {178, 174, 166, 255});
    painter.fill_rect({box.x, box.y, 2, box.h}, {178, 174, 166, 255});
    painter.fill_rect({box.x, box.y + box.h - 2, box.w, 2}, {30, 30, 44, 255});
    painter.fill_rect({box.x + box.w - 2, box.y, 2, box.h}, {30, 30, 44, 255});
}

std::string TabKit::count_text(int64_t count) {
    if (count < 1000) return std::to_string(count);
    return engine::Text::format("%dk", count / 1000);
}

void TabKit::paint_count(FramePainter& painter, const RectF& cell, int64_t count) {
    if (count <= 1) return;
    const std::string text = count_text(count);
    const double width = painter.text_extent(text, "count");
    const int top = int(std::floor(cell.y + cell.h - painter.line_height("count") - 1));
    painter.write_from(cell.x + cell.w - width - 2, top, text, painter.colour_of("text_number"),
                       "count");
}

void TabKit::paint_capacity(FramePainter& painter, const RectF& area, int64_t free,
                            std::string_view label) {
    const std::string head = std::string(label) + " ";
    const std::string number = std::to_string(free);
    const double w1 = painter.text_extent(head, "small"), w2 = painter.text_extent(number, "small");
    const int top = int(std::floor(area.y + (area.h - painter.line_height("small")) / 2.0));
    const double x = area.x + area.w - w1 - w2;
    painter.write_from(x, top, head, painter.colour_of("text_tab"), "small");
    painter.write_from(x + w1, top, number, painter.colour_of("text_name"), "small");
}

void TabKit::paint_tab_row(FramePainter& painter, const Json& buttons, int active) {
    for (size_t i = 0; i < buttons.size(); ++i)
        painter.rounded(rect(buttons.at(i)), painter.theme_constant("radius_tab"), painter.colour_of("box"),
                        painter.colour_of(int(i) == active ? "gold_light" : "box_edge"));
}

void TabKit::paint_drawer(FramePainter& painter, const RectF& area) {
    painter.fill_rect(area, painter.colour_of("groove_gold"));
    const float w = float(1.0 / std::max(1.0, painter.detail) * painter.line_width());
    painter.gradient({area.x + w, area.y + w, area.w - 2 * w, area.h - 2 * w}, painter.colour_of("panel_top"),
                     painter.colour_of("panel_bottom"));
}
