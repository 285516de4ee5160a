/*
 * Allocates padded rectangles on square pages. A request first looks for an idle slot of its exact
 * size, then for the free rectangle of least area that holds it, and opens a page only when both
 * fail. The padding is added for the search and the cut, but slots and idle keys carry the bare
 * size.
 */
#include "presentation/atlas/atlas_pages.h"

#include <cassert>
#include <cstdint>

bool AtlasPages::fits(int width, int height) {
    // Widened before adding, so a huge int cannot overflow. The area limit is about 367001 px: 600
    // x 600 pads to 364816 and fits, 602 x 602 pads to 367236 and does not.
    const int64_t w = int64_t(width) + 2 * PADDING;
    const int64_t h = int64_t(height) + 2 * PADDING;
    if (w <= 0 || h <= 0 || w > SIDE || h > SIDE) return false;
    return double(w) * double(h) <= double(SIDE) * double(SIDE) * MAX_COVERAGE;
}

AtlasPages::Slot AtlasPages::take(int width, int height) {
    assert(fits(width, height));
    auto idle = _idle.find({width, height});
    if (idle != _idle.end() && !idle->second.empty()) {
        Slot slot = idle->second.back();
        idle->second.pop_back();
        return slot;
    }
    const int pw = width + 2 * PADDING;
    const int ph = height + 2 * PADDING;
    size_t best = _free.size();
    int64_t best_area = 0;
    for (size_t i = 0; i < _free.size(); i++) {
        const engine::Rect& r = _free[i].rect;
        if (r.w < pw || r.h < ph) continue;
        const int64_t area = int64_t(r.w) * r.h;
        if (best == _free.size() || area < best_area) {
            best = i;
            best_area = area;
        }
    }
    if (best == _free.size()) {
        _free.push_back(Free{_page_count, engine::Rect{0, 0, SIDE, SIDE}});
        _page_count++;
        best = _free.size() - 1;
    }
    // A copy, because the erase and the pushes below change the vector it comes from.
    const Free chosen = _free[best];
    _free.erase(_free.begin() + std::ptrdiff_t(best));
    const engine::Rect& c = chosen.rect;
    // The rest is cut into two parts that do not overlap. A 100 x 50 picture on a new page takes
    // 104 x 54, leaving 920 x 54 on the right and 1024 x 970 below; its slot starts at (2, 2).
    const engine::Rect right{c.x + pw, c.y, c.w - pw, ph};
    const engine::Rect below{c.x, c.y + ph, c.w, c.h - ph};
    if (right.w > 0 && right.h > 0) _free.push_back(Free{chosen.page, right});
    if (below.w > 0 && below.h > 0) _free.push_back(Free{chosen.page, below});
    return Slot{chosen.page, engine::Rect{c.x + PADDING, c.y + PADDING, width, height}};
}

// Each slot from take may come back once only; a second return would hand the same area to two
// pictures.
void AtlasPages::give_back(const Slot& slot) {
    _idle[{slot.rect.w, slot.rect.h}].push_back(slot);
}

size_t AtlasPages::idle_count() const {
    size_t n = 0;
    for (const auto& [size, stack] : _idle) n += stack.size();
    return n;
}
