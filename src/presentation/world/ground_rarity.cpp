/*
 * Makes rarity visible on items lying on the ground, in two layers. GroundRarity works in picture
 * and world px: it gives the floating lift, the shadow under it and halos cut from a sprite's
 * alpha, which it keeps for later frames. GroundRarityMarks works in view px: marks_of gathers the
 * marked tiles around the camera, and draw turns that list into rings, beams, sparks and stacked
 * names, with colours from GroundRarity. The animation follows from the time passed in, so the
 * same time gives the same picture.
 */
#include "presentation/world/ground_rarity.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "presentation/world/name_plates.h"
#include "presentation/world/world_painter.h"

namespace {

// Moves each channel the share k of its way to 255 and keeps the alpha: 100 at 0.4 becomes 162.
engine::Color whiter(engine::Color c, double k) {
    auto ch = [&](uint8_t v) { return uint8_t(std::lround(v + (255 - v) * k)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Replaces the colour's alpha and does not multiply it, so fades have to be worked into the value
// passed.
engine::Color at_alpha(engine::Color c, double alpha) {
    return {c.r, c.g, c.b, uint8_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 255))};
}

}  // namespace

// ---- ground rarity ----

GroundRarity::GroundRarity(const Theme& theme) {
    // The theme's number is also the index in the array, so the order of the theme's colours has
    // to follow the rarities.
    for (int g = 0; g < 5; g++) _colours[size_t(g)] = theme.colour("rarity_" + std::to_string(g));
}

int GroundRarity::lift_at(int64_t now_msec) {
    // The double remainder keeps the phase in 0..1 for negative times too.
    const double phase = double(((now_msec % FLOAT_MS) + FLOAT_MS) % FLOAT_MS) / FLOAT_MS;
    // The lift is 0 at the start of a turn and FLOAT_PX halfway through. Rounding moves the
    // picture by whole px only.
    return int(std::round(FLOAT_PX * (0.5 - 0.5 * std::cos(2 * M_PI * phase))));
}

std::vector<GroundRarity::Row> GroundRarity::shadow_of(engine::Vec2 corner, int lift) {
    // The higher the item floats, the fainter its shadow; the floor at 0 keeps a large lift from
    // giving a negative opacity.
    const double fade = std::max(0.0, 1 - SHADOW_FADE * lift);
    std::vector<Row> rows;
    // Counted up from the tile's lower edge, so the last row ends SHADOW_BOTTOM px above it
    // however many rows there are.
    float y = corner.y + 32 - SHADOW_BOTTOM - float(std::size(SHADOW_ROWS));
    for (const auto& [w, opacity] : SHADOW_ROWS) {
        rows.push_back({{corner.x + float((32 - w) / 2), y, float(w), 1},
                        at_alpha({0, 0, 0, 255}, opacity * fade)});
        y += 1;
    }
    return rows;
}

int GroundRarity::reach_of(Item::Rarity rarity) {
    switch (rarity) {
        case Item::Rarity::COMMON: return 0;
        case Item::Rarity::UNCOMMON: return GLOW_REACH;
        default: return 1;
    }
}

// The halo is larger than the region by the reach on each side, so it has to be laid that many px
// further left and up. The result is empty for a rarity without a halo or an empty region.
engine::Image GroundRarity::halo_image(const engine::Image& source, const engine::Rect& region,
                                       Item::Rarity rarity, int scale, engine::Color colour) {
    const int r = reach_of(rarity) * std::max(scale, 1);
    if (r <= 0 || region.w <= 0 || region.h <= 0) return {};
    auto solid = [&](int x, int y) {
        // The bounds test comes first, so pixels beside the region, such as a neighbouring sprite
        // on the same sheet, cannot add to the halo.
        return x >= 0 && y >= 0 && x < region.w && y < region.h &&
               source.pixel(region.x + x, region.y + y).a > 127;
    };
    engine::Image halo = engine::Image::make(region.w + 2 * r, region.h + 2 * r);
    for (int y = 0; y < halo.height(); y++) {
        for (int x = 0; x < halo.width(); x++) {
            const int sx = x - r, sy = y - r;
            // Pixels under the sprite's solid part stay clear, so the halo surrounds the picture
            // without covering it.
            if (solid(sx, sy)) continue;
            int distance = 0;
            // Searches square rings from the inside out and stops at the first solid pixel, which
            // makes that ring the shortest distance. Diagonal neighbours count as 1, so outlines
            // have square corners.
            for (int d = 1; d <= r && distance == 0; d++) {
                for (int dy = -d; dy <= d && distance == 0; dy++) {
                    for (int dx = -d; dx <= d; dx++) {
                        if (std::max(std::abs(dx), std::abs(dy)) != d) continue;
                        if (solid(sx + dx, sy + dy)) {
                            distance = d;
                            break;
                        }
                    }
                }
            }
            if (distance == 0) continue;
            // The glow weakens outwards: with a reach of 4, distances 1, 2 and 4 get 1, 0.75 and
            // 0.25 of GLOW_ALPHA. The other rarities get an even outline.
            const double alpha = rarity == Item::Rarity::UNCOMMON
                                     ? GLOW_ALPHA * (1 - double(distance - 1) / r)
                                     : 1.0;
            halo.set_pixel(x, y, at_alpha(colour, alpha));
        }
    }
    return halo;
}

const engine::Texture* GroundRarity::halo_of(const engine::Texture& texture,
                                             const engine::RectF& region, Item::Rarity rarity,
                                             int scale) {
    if (reach_of(rarity) == 0 || texture.image().empty()) return nullptr;
    const engine::Rect px = {int(region.x), int(region.y), int(region.w), int(region.h)};
    // The texture's address is part of the key, so a texture has to stay in place as long as its
    // halos are asked for.
    const auto key = std::make_tuple(&texture, px.x, px.y, px.w, px.h, int(rarity), scale);
    auto it = _halos.find(key);
    if (it != _halos.end()) return it->second.get();
    engine::Image image = halo_image(texture.image(), px, rarity, scale, colour_of(rarity));
    // An empty halo is stored as null, so that it too is worked out only once.
    auto made = image.empty() ? nullptr : engine::Texture::from_image(std::move(image));
    return _halos.emplace(key, std::move(made)).first->second.get();
}

// ---- marks ----

std::string GroundRarityMarks::title_case(const std::string& text) {
    // Raises only the letters a to z at the start or after a space and leaves other bytes alone,
    // so letters of several bytes stay whole: "war-axe of doom" becomes "War-axe Of Doom".
    std::string out = text;
    bool start = true;
    for (char& c : out) {
        if (start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        start = c == ' ';
    }
    return out;
}

double GroundRarityMarks::ring_at(int64_t now_msec) {
    return double(((now_msec % RING_MS) + RING_MS) % RING_MS) / RING_MS;
}

double GroundRarityMarks::breath_at(int64_t now_msec) {
    const double p = double(((now_msec % BREATH_MS) + BREATH_MS) % BREATH_MS) / BREATH_MS;
    // Weakest at the start of a turn, at 1 - BREATH_DEPTH, and full halfway through.
    return 1 - BREATH_DEPTH * (0.5 + 0.5 * std::cos(2 * M_PI * p));
}

// Looks only at the camera's floor and gives at most one mark a tile. The marks hold copies of the
// names, so the list does not depend on the state afterwards.
std::vector<GroundRarityMarks::Mark> GroundRarityMarks::marks_of(const GameState& state,
                                                                 const WorldPainter& painter,
                                                                 const engine::RectF& map_rect,
                                                                 engine::Vec2 scale,
                                                                 engine::Vec2 view_offset) {
    std::vector<Mark> marks;
    const Position camera = painter.camera();
    for (int dy = -CreatureInformation::RANGE.y; dy <= CreatureInformation::RANGE.y; dy++) {
        for (int dx = -CreatureInformation::RANGE.x; dx <= CreatureInformation::RANGE.x; dx++) {
            const Position p = {camera.x + dx, camera.y + dy, camera.z};
            const Tile* tile = state.map.find_tile(p);
            if (!tile) continue;
            const Item* marked = nullptr;
            // The first item in the tile's order that can carry a rarity wins; further ones on the
            // same tile get no mark.
            for (const Thing& t : tile->things) {
                if (t.item && t.item->type->has(ItemType::RARITY)) {
                    marked = t.item.get();
                    break;
                }
            }
            if (!marked) continue;
            // Names are found by the item's type, so two items of one type share a name even when
            // their rarities differ.
            auto named = state.item_names.find(marked->type->id);
            const std::string name = named != state.item_names.end() ? named->second : "";
            // A common item has no effect of its own, so without a name there would be nothing to
            // draw.
            if (marked->rarity == Item::Rarity::COMMON && name.empty()) continue;
            const engine::Vec2 c = painter.corner_in_view(p);
            // The offset is taken away in world px before scaling. A corner at 64 with an offset
            // of 32 and scale 2 lies 64 px right of the map's left edge, before FOOT is added.
            marks.push_back({{map_rect.x + (c.x - view_offset.x + FOOT.x) * scale.x,
                              map_rect.y + (c.y - view_offset.y + FOOT.y) * scale.y},
                             marked->rarity,
                             name});
        }
    }
    return marks;
}

engine::RectF GroundRarityMarks::name_rect(const Mark& mark, engine::Vec2 size, float scale) {
    // Going back up by the scaled FOOT.y reaches the tile's upper edge. The gap and the text's
    // size are view px and do not grow with the scale.
    const float bottom = mark.foot.y - FOOT.y * scale - NAME_GAP;
    // Whole px keep the text's picture from being smeared between pixels.
    return {std::round(mark.foot.x - size.x / 2), std::round(bottom - size.y), size.x, size.y};
}

// Moves overlapping names up until they are apart; the results stay in the order of the input, so
// callers can match them by index.
std::vector<engine::RectF> GroundRarityMarks::stacked_names(const std::vector<engine::RectF>& rects) {
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    // The lowest names are placed first and keep their place, and the ones above give way. Equal
    // heights go from left to right, which keeps the stack steady when the input's order changes.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const float ba = rects[a].y + rects[a].h, bb = rects[b].y + rects[b].h;
        if (ba != bb) return ba > bb;
        return rects[a].x < rects[b].x;
    });
    std::vector<engine::RectF> out = rects;
    std::vector<size_t> placed;
    auto overlaps = [](const engine::RectF& a, const engine::RectF& b) {
        // Rectangles that merely touch do not count as overlapping.
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (size_t i : order) {
        engine::RectF r = rects[i];
        // Starts over after a move, since the new place may hit a name already checked. Moves only
        // go up, so the loop ends. Of two names 12 px high with their bottoms at 100, the second
        // ends with its bottom at 88 - NAME_SPACING.
        for (bool moved = true; moved;) {
            moved = false;
            for (size_t j : placed) {
                if (overlaps(r, out[j])) {
                    r.y = out[j].y - NAME_SPACING - r.h;
                    moved = true;
                }
            }
        }
        out[i] = r;
        placed.push_back(i);
    }
    return out;
}

void GroundRarityMarks::draw(engine::CanvasItem& item, const std::vector<Mark>& marks, float scale,
                             int64_t now) {
    // Each mark in a child of its own, so that what it changes from frame to frame is drawn again
    // around it alone; the names above them all, in the last child.
    if (item.child_count() != marks.size() + 1) {
        // A changed number of marks would leave the names in the wrong child, so the children are
        // all made anew.
        item.remove_children();
        for (size_t i = 0; i < marks.size(); i++) item.add_child(0);
        item.add_child(1);
    }
    for (size_t k = 0; k < marks.size(); k++) {
        const Mark& m = marks[k];
        engine::CanvasItem& mark_item = item.child(k);
        mark_item.clear();
        const engine::Color colour = _rarity.colour_of(m.rarity);
        if (m.rarity == Item::Rarity::RARE) {
            const double p = ring_at(now);
            // The ring widens from RING_FROM to RING_TO while its alpha falls to 0, so the jump
            // back to the start is not seen.
            const double half = (RING_FROM + (RING_TO - RING_FROM) * p) * scale;
            std::vector<engine::Vec2> points;
            // The last point repeats the first, which closes the line.
            for (int i = 0; i <= RING_POINTS; i++) {
                const double a = 2 * M_PI * i / RING_POINTS;
                points.push_back({float(m.foot.x + std::cos(a) * half),
                                  float(m.foot.y + std::sin(a) * half * RING_FLAT)});
            }
            // The line is never thinner than one px, so the ring stays visible when the view is
            // scaled down.
            mark_item.polyline(points, at_alpha(colour, RING_ALPHA * (1 - p)), std::max(scale, 1.0f));
        } else if (m.rarity == Item::Rarity::MYTHIC || m.rarity == Item::Rarity::LEGENDARY) {
            const bool legendary = m.rarity == Item::Rarity::LEGENDARY;
            const double b = legendary ? breath_at(now) : 1.0;
            const float height = float((legendary ? BEAM_LEGENDARY : BEAM_MYTHIC) * scale);
            // The first pass draws the beam, the second the whiter core over it.
            for (int core = 0; core < 2; core++) {
                const float half = float((core ? CORE_HALF : BEAM_HALF) * scale);
                const engine::Color foot =
                    at_alpha(core ? whiter(colour, 0.3) : colour, (core ? CORE_ALPHA : BEAM_ALPHA) * b);
                // The same colour with no alpha, so the beam fades upwards without changing its
                // hue.
                const engine::Color top = at_alpha(foot, 0);
                const engine::Vec2 points[] = {{m.foot.x - half, m.foot.y},
                                               {m.foot.x + half, m.foot.y},
                                               {m.foot.x + half, m.foot.y - height},
                                               {m.foot.x - half, m.foot.y - height}};
                // In the order of the points: the two lower corners, then the two upper ones.
                const engine::Color colours[] = {foot, foot, top, top};
                mark_item.polygon(points, colours);
            }
            if (legendary) {
                for (int i = 0; i < SPARKS; i++) {
                    // Each spark runs 280 ms ahead of the one before it, so they rise one after
                    // another and not as a row.
                    const double p = double((now + i * 280) % SPARK_MS) / SPARK_MS;
                    const double side = std::sin(1.7 * i + 2 * M_PI * p) * SPARK_SWAY;
                    const float s = float(SPARK_SIDE * scale);
                    const float x = float(m.foot.x + side * scale), y = float(m.foot.y - SPARK_RISE * p * scale);
                    // A spark fades as it climbs and is gone when it starts again at the foot.
                    mark_item.rect({x - s / 2, y - s / 2, s, s}, at_alpha(whiter(colour, 0.4), 1 - p));
                }
            }
        }
    }
    std::vector<engine::RectF> rects;
    std::vector<const Mark*> named;
    std::vector<std::string> texts;
    for (const Mark& m : marks) {
        // Skipping nameless marks means these lists do not follow the marks' numbering; they share
        // an index only among themselves.
        if (m.name.empty()) continue;
        texts.push_back(title_case(m.name));
        rects.push_back(name_rect(m, _names.size_of(texts.back()), scale));
        named.push_back(&m);
    }
    const std::vector<engine::RectF> placed = stacked_names(rects);
    engine::CanvasItem& names_item = item.child(marks.size());
    names_item.clear();
    // Let go only after the names' item is cleared, so that no drawn name outlasts the handle to
    // its picture.
    _drawn.clear();
    for (size_t i = 0; i < placed.size(); i++) {
        CreatureName::Picture picture =
            _names.picture_of(texts[i], _rarity.colour_of(named[i]->rarity));
        // Without a picture the name is left out this time, though its place in the stack stays
        // taken.
        if (!picture) continue;
        names_item.whole_texture(*picture, placed[i]);
        _drawn.push_back(std::move(picture));
    }
}
