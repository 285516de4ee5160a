/*
 * Lays out the plates over creatures and turns names into pictures. The layout half is static and
 * keeps nothing between calls: each creature's motion gives a point on the map, the scale takes it
 * to the screen, and bars, name and marks are stacked around it and pushed back inside the map
 * rectangle. The name half is stateful: a text is first reduced to what the font can show, and
 * both the measured size and the outlined picture come from that same reduced text, so they agree.
 * Two caches back it, one of reduced texts and one of pictures in order of use.
 */
#include "presentation/world/name_plates.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/log.h"
#include "engine/text.h"
#include "presentation/frame_painter.h"
#include "presentation/text_wrap.h"
#include "presentation/world/world_painter.h"

// ---- plates ----

bool CreatureInformation::Plate::same_as(const Plate& o) const {
    // The creature's id is not compared, so plates of two creatures with equal content count as
    // the same. Positions are compared exactly, so a shift by a fraction of a pixel makes a
    // difference.
    return name == o.name && color == o.color && name_rect == o.name_rect && bar == o.bar &&
           health_shown == o.health_shown && health_percent == o.health_percent &&
           barrier == o.barrier && barrier_percent == o.barrier_percent && mana == o.mana &&
           mana_percent == o.mana_percent && skull == o.skull && talk == o.talk &&
           skull_at == o.skull_at && shield == o.shield && shield_at == o.shield_at;
}

// Moves the rectangle without resizing it. The right and bottom edges are applied last and win
// when it is larger than the parent: 120 wide in a parent from 0 to 100 ends at x = -20.
engine::RectF CreatureInformation::bind(engine::RectF r, const engine::RectF& parent) {
    if (r.x < parent.x) r.x = parent.x;
    if (r.x + r.w > parent.x + parent.w) r.x = parent.x + parent.w - r.w;
    if (r.y < parent.y) r.y = parent.y;
    if (r.y + r.h > parent.y + parent.h) r.y = parent.y + parent.h - r.h;
    return r;
}

// Limits are strict and run downwards: 93 percent takes the first colour, 92 the second, and 3 or
// less falls through to the last, which is why there is one colour more than there are limits.
engine::Color CreatureInformation::health_color(int percent) {
    for (size_t i = 0; i < std::size(HEALTH_LIMITS); i++) {
        if (percent > HEALTH_LIMITS[i]) return HEALTH_COLORS[i];
    }
    return HEALTH_COLORS[std::size(HEALTH_COLORS) - 1];
}

int CreatureInformation::mana_percent(const PlayerStats& stats) {
    // Without a maximum the bar counts as full, which also avoids dividing by zero. The clamp only
    // makes the result fit an int; it does not hold it to 0..100.
    if (stats.max_mana <= 0) return 100;
    return int(std::clamp<int64_t>(stats.mana * 100 / stats.max_mana, INT32_MIN, INT32_MAX));
}

bool CreatureInformation::in_range(const Position& tile, const Position& camera) {
    // Both limits are inclusive, so the range spans 17 by 13 tiles around the camera.
    return tile.z == camera.z && std::abs(tile.x - camera.x) <= RANGE.x &&
           std::abs(tile.y - camera.y) <= RANGE.y;
}

// Each floor up is looked at one tile further along x and y. From (10, 10, 7) with first visible
// floor 5 it checks (11, 11, 6) and (12, 12, 6), then (12, 12, 5) and (13, 13, 5).
bool CreatureInformation::covered(const WorldMap& map, const Position& at, int first_visible) {
    Position p = at;
    while (p.z > 0 && p.z - 1 >= first_visible) {
        p = {p.x + 1, p.y + 1, p.z - 1};
        if (const Tile* t = map.find_tile(p); t && t->is_full_ground()) return true;
        if (const Tile* t = map.find_tile({p.x + 1, p.y + 1, p.z}); t && t->has_top_ground()) {
            return true;
        }
    }
    return false;
}

std::vector<CreatureInformation::Plate> CreatureInformation::plates(
    const GameState& state, const WorldPainter& painter, int first_visible,
    const engine::RectF& map_rect, engine::Vec2 scale, engine::Vec2 view_offset,
    const NameSize& name_size, const NameColour& name_colours) {
    std::vector<Plate> out;
    const Position camera = painter.camera();
    const float top = map_rect.y, bottom = map_rect.y + map_rect.h;
    // Height of what hangs below the health bar: 3 px for a barrier, 4 for the player's own mana
    // bar, which shares one row with the health bar, and 9 for both. It must match the placing of
    // those bars further down.
    auto rows_under = [&](const Creature& c) {
        int rows = 0;
        if (c.barrier_percent > 0) rows += BARRIER_GAP + BARRIER_HEIGHT;
        if (c.id == state.player.id) {
            rows += c.barrier_percent > 0 ? BARRIER_GAP + int(BAR_SIZE.y)
                                          : int(BAR_SIZE.y) - MANA_SHARED_ROWS;
        }
        return rows;
    };
    for (const auto& [id, creature] : state.creatures) {
        if (!creature) continue;
        const Creature& c = *creature;
        const CreatureMotion* motion = painter.motion_of(c);
        if (!motion || c.is_dead() || !c.can_be_seen()) continue;
        if (!in_range(motion->position, camera)) continue;
        const engine::Vec2 corner = painter.corner_in_view(motion->position);
        const float rise = float(WorldPainter::rise_of(motion->draw_elevation(state.map)));
        // The 16 is half a tile, which moves the point from the tile's corner to its middle. Still
        // in map px; the scale is applied in the next step.
        const engine::Vec2 feet = {corner.x - view_offset.x + float(motion->walk_offset.x) + 16,
                                   corner.y - view_offset.y - rise +
                                       float(motion->walk_offset.y) + 16};
        // The anchor is the middle of the health bar's lower edge, in screen px. Everything
        // subtracted from it afterwards is unscaled, so plates keep their size at any zoom.
        engine::Vec2 anchor = {
            map_rect.x + feet.x * scale.x,
            map_rect.y + (feet.y - float(PLATE_HEIGHT * TILE * WorldPainter::RISE_PER_HEIGHT)) *
                             scale.y};
        Plate plate;
        plate.creature_id = c.id;
        plate.name = c.name;
        // The order decides: being covered hides even a skull's colour, a skull beats the colour
        // of the creature's kind, and health only colours the names left over.
        if (covered(state.map, motion->position, first_visible)) {
            plate.color = COVERED;
        } else if (c.skull == Creature::Skull::WHITE) {
            plate.color = SKULL_WHITE;
        } else if (c.skull == Creature::Skull::RED) {
            plate.color = SKULL_RED;
        } else if (c.skull == Creature::Skull::YELLOW) {
            plate.color = SKULL_YELLOW;
        } else if (const std::optional<engine::Color> k = name_colours ? name_colours(c.kind)
                                                                       : std::nullopt) {
            plate.color = *k;
        } else {
            plate.color = health_color(c.health_percent);
        }
        const engine::Vec2 name = name_size(c.name);
        const uint32_t mount = state.mount_of(c.id);
        const CreaturePtr ridden = mount ? state.get_creature(mount) : nullptr;
        // A rider's plate makes room for the mount's rows rather than its own, then climbs past a
        // further bar, gap and name: 21 px for a name 14 px high.
        anchor.y -= float(rows_under(ridden ? *ridden : c));
        if (ridden) anchor.y -= 5 + 1 + name.y + 1;

        engine::RectF bar = {anchor.x - BAR_SIZE.x / 2, anchor.y - BAR_SIZE.y, BAR_SIZE.x,
                             BAR_SIZE.y};
        engine::RectF name_rect = {bar.x + (bar.w - name.x) / 2, bar.y - NAME_GAP - name.y, name.x,
                                   name.y};
        // Clamping each piece on its own can push name and bar into each other at an edge. At the
        // top the bar then moves below the name, at the bottom the name moves above the bar: with
        // top 0 and a name 14 high, the bar lands at 15.
        bar = bind(bar, map_rect);
        name_rect = bind(name_rect, map_rect);
        if (name_rect.y <= top) bar.y = name_rect.y + name_rect.h + NAME_GAP;
        if (bar.y + bar.h >= bottom) name_rect.y = bar.y - NAME_GAP - name_rect.h;
        plate.name_rect = name_rect;
        plate.bar = bar;
        // A talking creature hides its health bar, but the bar's rectangle stays set because the
        // other pieces are placed from it.
        plate.talk = CreatureMarks::talks(c);
        plate.health_shown = !plate.talk;
        plate.health_percent = c.health_percent;
        plate.barrier_percent = c.barrier_percent;
        float lowest = bar.y + bar.h;
        if (c.barrier_percent > 0) {
            plate.barrier = {bar.x, lowest + BARRIER_GAP, BAR_SIZE.x, float(BARRIER_HEIGHT)};
            lowest = plate.barrier.y + plate.barrier.h;
        }
        if (c.id == state.player.id) {
            plate.mana_percent = mana_percent(state.player.stats);
            const float y = c.barrier_percent > 0 ? plate.barrier.y + plate.barrier.h + BARRIER_GAP
                                                  : bar.y + bar.h - MANA_SHARED_ROWS;
            plate.mana = {bar.x, y, BAR_SIZE.x, BAR_SIZE.y};
            lowest = plate.mana.y + plate.mana.h;
        }
        // Only the health bar was clamped, so the rows under it may still stick out. The whole
        // stack is lifted together to keep its spacing; unused bars stay empty rectangles.
        if (lowest > bottom) {
            const float up = lowest - bottom;
            plate.name_rect.y -= up;
            plate.bar.y -= up;
            if (!plate.barrier.empty()) plate.barrier.y -= up;
            if (!plate.mana.empty()) plate.mana.y -= up;
            lowest = bottom;
        }
        plate.skull = c.skull;
        plate.shield = c.shield;
        engine::RectF mark = {plate.name_rect.x + (plate.name_rect.w - SKULL_SIDE) / 2,
                              plate.name_rect.y - SKULL_GAP - SKULL_SIDE, SKULL_SIDE, SKULL_SIDE};
        // With less than 16 px above the name, the mark goes to the left of it.
        if (mark.y < top) mark = {plate.name_rect.x - SKULL_GAP - SKULL_SIDE, plate.name_rect.y,
                                  SKULL_SIDE, SKULL_SIDE};
        mark = bind(mark, map_rect);
        plate.skull_at = {mark.x, mark.y};
        plate.shield_at = {plate.bar.x + plate.bar.w / 2 + SHIELD_FROM_CENTRE,
                           lowest + SHIELD_BELOW};
        out.push_back(std::move(plate));
    }
    return out;
}

// ---- names ----

std::string CreatureName::printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: as signed values, bytes from 0x80 up could be negative and be
    // escaped too. A line feed becomes \x0a.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            static constexpr char HEX[] = "0123456789abcdef";
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// The returned reference lasts until a later miss finds the cache full and clears it; a lookup
// that hits never clears.
const std::string& CreatureName::_shown(const std::string& text) {
    auto it = _shown_texts.find(text);
    if (it != _shown_texts.end()) return it->second;
    if (_shown_texts.size() >= KEPT_TEXTS) _shown_texts.clear();
    // One pass over no more characters than a plate can show: those the font lacks are left
    // out (each logged once, with the start of the name), the rest cut to the widest plate.
    const std::string quoted = text.size() > LOGGED_BYTES
                                   ? printable(text.substr(0, LOGGED_BYTES)) + "..."
                                   : printable(text);
    std::string rest;
    std::unordered_set<std::string> logged;
    size_t at = 0, kept = 0, looked = 0;
    while (at < text.size() && kept < MAX_CHARACTERS && looked++ < 4 * MAX_CHARACTERS) {
        const size_t from = at;
        BitmapFont::next_character(text, at);
        const std::string_view one = std::string_view(text).substr(from, at - from);
        if (_font.missing(one).empty()) {
            rest += one;
            ++kept;
            continue;
        }
        const std::string missing = _font.missing(one);
        if (!logged.insert(missing).second) continue;
        engine::Log::error(engine::Text::format("CreatureName: the font has no '%s' (in '%s')",
                                                printable(missing), quoted));
    }
    const std::string_view mark = _font.missing(CUT_MARK).empty() ? CUT_MARK : "";
    const BitmapFont& font = _font;
    std::string shown = TextWrap::cut(
        _font.without_missing(rest), MAX_WIDTH,
        [&font](std::string_view t) { return double(font.width(t)); }, mark);
    // The loop may have stopped before the end of the text while the rest still fitted the width,
    // so the cut is marked here. An empty mark adds nothing.
    if (at < text.size() && !shown.ends_with(mark)) shown += mark;
    return _shown_texts.emplace(text, std::move(shown)).first->second;
}

// The 2 extra px leave one on each side for the outline.
engine::Vec2 CreatureName::size_of(const std::string& text) {
    return {float(_font.width(_shown(text)) + 2), float(_font.height + 2)};
}

CreatureName::Picture CreatureName::picture_of(const std::string& text, engine::Color colour) {
    const Key key = {text, uint32_t(colour.r) << 24 | uint32_t(colour.g) << 16 |
                               uint32_t(colour.b) << 8 | colour.a};
    if (auto it = _pictures.find(key); it != _pictures.end()) {
        // Splicing moves the list node itself, so the iterator stored with the picture stays
        // valid.
        _use_order.splice(_use_order.begin(), _use_order, it->second.used);
        return it->second.texture;
    }
    const std::string& shown = _shown(text);
    const engine::Vec2 size = size_of(text);
    if (shown.empty() || size.x <= 2 || size.y <= 2) return nullptr;
    engine::Image picture = engine::Image::make(int(size.x), int(size.y));
    // Nine black copies, shifted by 0 to 2 px, form the outline; the coloured text then goes over
    // the middle one.
    for (int dy = 0; dy <= 2; dy++) {
        for (int dx = 0; dx <= 2; dx++) _font.stamp(picture, dx, dy, shown, {0, 0, 0, 255});
    }
    _font.stamp(picture, 1, 1, shown, colour);
    // Drop the least recently used pictures that no plate holds; held ones stay where they are.
    auto older = _use_order.end();
    size_t unheld = 0;
    // A use count of 1 means that only the cache holds the picture. Each key in the list must have
    // its entry in the map, or this lookup throws.
    for (const Key& k : _use_order) unheld += _pictures.at(k).texture.use_count() == 1;
    while (unheld >= KEPT_PICTURES && older != _use_order.begin()) {
        --older;
        auto kept = _pictures.find(*older);
        if (kept->second.texture.use_count() > 1) continue;
        _pictures.erase(kept);
        older = _use_order.erase(older);
        unheld--;
    }
    // The key goes in first because the new entry stores the iterator to it.
    _use_order.push_front(key);
    Kept kept{Picture(engine::Texture::from_image(std::move(picture))), _use_order.begin()};
    return _pictures.emplace(key, std::move(kept)).first->second.texture;
}
