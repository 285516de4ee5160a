/*
 * Draws pill-shaped bars as a full-width well with a shorter fill laid over it, and picks the
 * colours that mark creatures by id. The bars share one rule for the fill's width and differ in
 * colours and edge. The marks keep no state: they compare an id with the combat targets and the
 * hovered id handed in, and take 0 as no creature.
 */
#include "presentation/creature_marks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "presentation/frame_painter.h"

// ---- bars ----

HealthBar::HealthBar(const Theme& theme) {
    const std::string tone = std::to_string(FramePainter::FILL_TONE);
    _well = {theme.colour("empty_1"), theme.colour("empty_0")};
    _life = {theme.colour("life_" + tone), theme.colour("life_0")};
    _mana = {theme.colour("mana_" + tone), theme.colour("mana_0")};
    // The edge can be clear because draw_barrier passes an edge of 0.
    _barrier = {theme.colour("barrier_" + tone), {0, 0, 0, 0}};
}

// A fill above zero is at least as wide as the bar is high, so its round ends still fit. In a 40
// by 6 area 50 percent gives 20, while 2 percent gives 0.8, rounded to 1 and raised to 6.
engine::RectF HealthBar::fill_of(const engine::RectF& area, int percent) {
    if (percent <= 0) return {area.x, area.y, 0, area.h};
    const float w = std::max(float(std::round(area.w * float(std::min(percent, 100)) / 100.0f)),
                             area.h);
    return {area.x, area.y, std::min(w, area.w), area.h};
}

void HealthBar::pill(engine::CanvasItem& item, const engine::RectF& r, const Pill& p, int edge) {
    const float radius = std::floor(r.h / 2);
    item.rounded_box(r, radius, p.fill, edge > 0 ? p.edge : engine::Color{}, float(edge));
}

// The well goes first because the fill is painted over it; at 0 percent the well stands alone.
void HealthBar::draw(engine::CanvasItem& item, const engine::RectF& area, int percent,
                     int edge) const {
    pill(item, area, _well, edge);
    const engine::RectF f = fill_of(area, percent);
    if (f.w > 0) pill(item, f, _life, edge);
}

void HealthBar::draw_mana(engine::CanvasItem& item, const engine::RectF& area, int percent) const {
    pill(item, area, _well, 1);
    const engine::RectF f = fill_of(area, percent);
    if (f.w > 0) pill(item, f, _mana, 1);
}

void HealthBar::draw_barrier(engine::CanvasItem& item, const engine::RectF& area,
                             int percent) const {
    pill(item, area, _well, 0);
    const engine::RectF f = fill_of(area, percent);
    if (f.w > 0) pill(item, f, _barrier, 0);
}

// ---- marks ----

engine::Color CreatureMarks::colour_of(uint32_t id, const CombatTargets& targets,
                                       uint32_t hovered) {
    // Without the zero test an id of 0 would match an unset hovered id.
    const bool hover = id != 0 && id == hovered;
    // Attacking is asked before following, so a creature that is both turns red.
    if (id != 0 && id == targets.attacking) {
        return hover ? engine::Color{0xFF, 0x88, 0x88, 255} : engine::Color{0xFF, 0, 0, 255};
    }
    if (id != 0 && id == targets.following) {
        return hover ? engine::Color{0x88, 0xFF, 0x88, 255} : engine::Color{0, 0xFF, 0, 255};
    }
    return hover ? engine::Color{0xFF, 0xFF, 0xFF, 255} : engine::Color{0x88, 0x88, 0x88, 255};
}

bool CreatureMarks::is_marked(uint32_t id, const CombatTargets& targets, uint32_t hovered) {
    return id != 0 && (id == targets.attacking || id == targets.following || id == hovered);
}

std::map<uint32_t, engine::Color> CreatureMarks::squares(const CombatTargets& targets,
                                                         uint32_t hovered) {
    std::map<uint32_t, engine::Color> out;
    // A creature in two roles gets one entry, and its colour is the same whichever role wrote it
    // last.
    for (uint32_t id : {hovered, targets.following, targets.attacking}) {
        if (id != 0) out[id] = colour_of(id, targets, hovered);
    }
    return out;
}

std::optional<engine::Color> CreatureMarks::skull_colour(Creature::Skull skull) {
    switch (skull) {
        case Creature::Skull::WHITE: return SKULL_WHITE;
        case Creature::Skull::RED: return SKULL_RED;
        case Creature::Skull::YELLOW: return SKULL_YELLOW;
        default: return std::nullopt;
    }
}
