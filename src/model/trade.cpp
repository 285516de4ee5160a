/*
 * Matches offered items to container cells by type id and count, not by identity; an offer without
 * a match adds no cell.
 */
#include "model/trade.h"

#include <algorithm>

std::vector<int> Trade::offered_cells(const ItemContainer& container) const {
    std::vector<int> cells;
    for (const ItemPtr& offered : own_offer.items) {
        if (!offered) continue;
        for (int cell = 0; cell < int(container.items.size()); cell++) {
            const ItemPtr& held = container.items[size_t(cell)];
            if (!held || held->type->id != offered->type->id || held->count != offered->count) {
                continue;
            }
            // With equal items in cells 1 and 4, a second equal offer passes 1 and takes 4.
            if (std::find(cells.begin(), cells.end(), cell) != cells.end()) continue;
            cells.push_back(cell);
            break;
        }
    }
    return cells;
}
