// The world painter's share of ground rarity: rare items float over a soft shadow and, above
// the common grade, lie on a halo in their grade's colour.

#include <algorithm>
#include <cmath>

#include "presentation/world/ground_rarity.h"
#include "presentation/world/world_painter.h"

// Puts the shadow's rows into `list` as tinted quads of the white picture and returns the lift in
// px. It returns 0 when no rarity is set or the item's type cannot carry one. The item's own grade
// is not looked at, so common items of such a type float too.
float WorldPainter::_float_rare(const Item& item, engine::Vec2 corner, std::vector<float>& list,
                                TileDraw& record) const {
    if (!rarity || !item.type->has(ItemType::RARITY)) return 0.0f;
    const int lift = GroundRarity::lift_at(_now);
    for (const GroundRarity::Row& row : GroundRarity::shadow_of(corner, lift)) {
        add_quad(list, row.rect, _white, row.colour, 0);
    }
    // The lift follows `_now`, so the record is offered the length of one float step.
    record.offer_phase(GroundRarity::FLOAT_STEP_MS);
    return float(lift);
}

void WorldPainter::_halo_rare(const Item& item, const engine::Texture* texture,
                              const engine::RectF& region, const engine::RectF& target, int ordinal,
                              TileDraw& record) const {
    if (!rarity || !texture || !item.type->has(ItemType::RARITY) || target.w <= 0) return;
    // Texture px per drawn px: a region 64 wide drawn 32 wide gives 2, and one 16 wide drawn 64
    // wide rounds to 0 and is raised to 1. The guard above keeps the divisor positive.
    const int scale = std::max(1, int(std::round(region.w / target.w)));
    const engine::Texture* halo = rarity->halo_of(*texture, region, item.rarity, scale);
    if (!halo) return;
    // The halo sticks out on every side: with a reach of 2, a 32x32 target becomes 36x36, starting
    // 2 px further up and left.
    const float reach = float(GroundRarity::reach_of(item.rarity));
    record.sheets.push_back({ordinal, halo,
                             {target.x - reach, target.y - reach, target.w + 2 * reach,
                              target.h + 2 * reach},
                             {0, 0, float(halo->width()), float(halo->height())},
                             {255, 255, 255, 255},
                             false});
}

// Reads back a quad already in `record.rest`, so that quad must be added first; an ordinal past
// the end is ignored. Floats 0 to 3 are its target, 4 to 7 its texture region and 12 its page.
void WorldPainter::_halo_quad(const Item& item, int ordinal, TileDraw& record) const {
    if (!rarity || !item.type->has(ItemType::RARITY)) return;
    const size_t at = size_t(ordinal) * STRIDE;
    if (at + STRIDE > record.rest.size()) return;
    const float* q = &record.rest[at];
    const int page = int(q[12]);
    if (page < 0) return;  // a flattened model piece: no picture of its own to outline
    _halo_rare(item, page_texture(page), {q[4], q[5], q[6], q[7]}, {q[0], q[1], q[2], q[3]},
               ordinal, record);
}
