/*
 * Paints the bag tab in layers: buttons, empty cells, then each item between its rarity marks with
 * its count, and last the veil and diamond on offered cells. The layout supplies the grid, the
 * container its contents, and cell index i means the same cell in the grid, in the items and in
 * `offered`. Without a container the painter's own bag drawing is used instead.
 */
#include "presentation/ui/tabs/bag_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Json;
using engine::RectF;

namespace {

// Item pictures are pixel art of one tile; a cell drawn larger than the picture (a frame scale
// above 1) gets it enlarged by whole steps first, nearest pixel, so the kit only ever reduces.
engine::Image enlarged(const engine::Image& picture, int factor) {
    const engine::Image rgba = picture.converted(engine::PixelFormat::RGBA8);
    engine::Image out = engine::Image::make(rgba.width() * factor, rgba.height() * factor);
    // Integer division repeats each source pixel in a factor by factor block: at factor 3, columns
    // 0 to 2 all read column 0.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.set_pixel(x, y, rgba.pixel(x / factor, y / factor));
    return out;
}

}  // namespace

void BagPainter::paint(const Json& layout, const ItemContainer* container,
                       const std::vector<int>& offered, int64_t now_msec) {
    if (!container) {
        _painter.paint_bag(layout);
        return;
    }
    // Has to come before any picture is fetched below, since it may empty the cache that those
    // pointers lead into.
    _panel.follow_detail();
    _painter.paint_buttons(layout["bags"]);
    const Json& grid = layout["inventory"];
    const int cells = TabKit::cells(grid);
    for (int i = 0; i < std::min(container->capacity, cells); ++i)
        _painter.paint_cell(grid, i, "well_edge");
    const double side = grid["item"].as_real();
    const int item_px = _painter.px(side);
    // Items beyond the last cell of the grid are not drawn.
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
            const int least = std::max(1, std::min(picture->width(), picture->height()));
            // Rounds up so that the shorter side reaches the wanted size: 48 px from a 32 px
            // picture gives (48 + 31) / 32 = 2, enlarged to 64 and then reduced to 48. The lower
            // bound of 1 on `least` prevents a division by zero.
            const int factor = std::max(1, (item_px + least - 1) / least);
            // The picture's address stands in for a name, so each distinct picture gets its own
            // entry. This holds only while the picture stays at that address.
            const std::string key = engine::Text::format(
                "item %d x%d", int64_t(reinterpret_cast<uintptr_t>(picture) & 0x7fffffffffffll), factor);
            const engine::Rect size = {0, 0, item_px, item_px};
            // Enlarging is wrapped in a maker so that it runs only on a cache miss, not in each
            // paint.
            const engine::Image* fitted = factor == 1 ? _panel.reduced(key, *picture, size)
                                                     : _panel.made(key, [&] {
                                                           return std::optional<engine::Image>(enlarged(*picture, factor));
                                                       }, size);
            _panel.place(fitted, PanelPictures::placed_centre(centre, side, _painter.detail));
        }
        _marks.over(cell, item->rarity);
        if (item->type->has(ItemType::STACKABLE)) _painter.paint_count(cell, item->count);
    }
    engine::Color shade = _painter.colour_of("well");
    shade.a = uint8_t(std::lround(OFFERED_SHADE * 255));
    const engine::Color gold = _painter.colour_of("gold_light");
    for (int index : offered) {
        // Only the grid's bounds are checked, so an offered index may also mark an empty cell. An
        // index listed twice is shaded twice.
        if (index < 0 || index >= cells) continue;
        const RectF cell = TabKit::cell_rect(grid, index);
        _painter.shade(cell, shade);
        _painter.diamond({float(cell.x + cell.w - MARK_INSET), float(cell.y + MARK_INSET)},
                         MARK_HALF, gold);
    }
}
