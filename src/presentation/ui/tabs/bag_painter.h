#pragma once
// Paints the bag tab into the tab panel's region picture: the bag buttons, the wells of the
// backpack's cells, its items with their rarity marks and counts, and a mark on each cell the
// player has offered in the open trade. The free capacity under the grid is the panel's.

#include <cstdint>
#include <string>
#include <vector>

#include "content/item_pictures.h"
#include "engine/json.h"
#include "model/item.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/panel_pictures.h"
#include "presentation/ui/tabs/rarity_marks.h"

class BagPainter {
public:
    static constexpr double OFFERED_SHADE = 0.55;
    static constexpr double MARK_HALF = 3;
    static constexpr double MARK_INSET = 6;

    BagPainter(FramePainter& painter, const ItemPictures& pictures)
        : _painter(painter), _pictures(pictures), _panel(painter), _marks(painter) {}

    // layout: the whole frame layout; container: the shown backpack or none.
    void paint(const engine::Json& layout, const ItemContainer* container,
               const std::vector<int>& offered, int64_t now_msec = 0);
    const std::vector<std::string>& problems() const { return _panel.problems; }
    size_t cached() const { return _panel.cached(); }

private:
    FramePainter& _painter;
    const ItemPictures& _pictures;
    PanelPictures _panel;
    RarityMarks _marks;
};
