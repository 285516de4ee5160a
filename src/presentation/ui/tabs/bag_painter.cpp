#include "presentation/ui/tabs/bag_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Json;
using engine::RectF;

void BagPainter::paint(const Json& layout, const ItemContainer* container,
                       const std::vector<int>& offered, int64_t now_msec) {
    if (!container) {
        _painter.paint_bag(layout);
        return;
    }
    _panel.follow_detail();
    _painter.paint_buttons(layout["bags"]);
    const Json& grid = layout["inventory"];
    const int cells = TabKit::cells(grid);
    for (int i = 0; i < std::min(container->capacity, cells); ++i)
        _painter.paint_cell(grid, i, "well_edge");
    const double side = grid["item"].as_real();
    const int item_px = _painter.px(side);
    const int shown = std::min(int(container->items.size()), cells);
    for (int i = 0; i < shown; ++i) {
        const ItemPtr& item = container->items[size_t(i)];
        if (!item) continue;
        const RectF cell = TabKit::cell_rect(grid, i);
        const engine::Vec2 centre = {cell.x + cell.w / 2, cell.y + cell.h / 2};
        _marks.under(cell, item->rarity);
        const engine::Image* picture = _pictures.picture_of(item->type->id, item->count, now_msec);
        if (!picture) {
            _painter.paint_neutral(centre);
        } else {
            const std::string key = engine::Text::format(
                "item %d", int64_t(reinterpret_cast<uintptr_t>(picture) & 0x7fffffffffffll));
            _panel.place(_panel.reduced(key, *picture, {0, 0, item_px, item_px}),
                         PanelPictures::placed_centre(centre, side, _painter.detail));
        }
        _marks.over(cell, item->rarity);
        if (item->type->has(ItemType::STACKABLE)) _painter.paint_count(cell, item->count);
    }
    engine::Color shade = _painter.colour_of("well");
    shade.a = uint8_t(std::lround(OFFERED_SHADE * 255));
    const engine::Color gold = _painter.colour_of("gold_light");
    for (int index : offered) {
        if (index < 0 || index >= cells) continue;
        const RectF cell = TabKit::cell_rect(grid, index);
        _painter.shade(cell, shade);
        _painter.diamond({float(cell.x + cell.w - MARK_INSET), float(cell.y + MARK_INSET)},
                         MARK_HALF, gold);
    }
}
