#pragma once
// What the world's name plates and the HUD's creature lists share: the pill-shaped bars
// (HealthBar, in the theme's life, mana and barrier colours) and the marks (CreatureMarks: the
// colours of attacked, followed and hovered creatures, the skull colours of names, and which
// creatures talk). Main thread only.

#include <cstdint>
#include <map>
#include <optional>

#include "engine/canvas.h"
#include "model/creature.h"
#include "model/game_state.h"
#include "presentation/frame_theme.h"

class HealthBar {
public:
    static constexpr float BLEND = 0.5f;

    explicit HealthBar(const Theme& theme);
    void draw(engine::CanvasItem& item, const engine::RectF& area, int percent, int edge = 1) const;
    void draw_mana(engine::CanvasItem& item, const engine::RectF& area, int percent) const;
    void draw_barrier(engine::CanvasItem& item, const engine::RectF& area, int percent) const;
    static engine::RectF fill_of(const engine::RectF& area, int percent);

private:
    struct Pill {
        engine::Color fill, edge;
    };
    static void pill(engine::CanvasItem& item, const engine::RectF& r, const Pill& p, int edge);
    Pill _well, _life, _mana, _barrier;
};

class CreatureMarks {
public:
    static engine::Color colour_of(uint32_t creature_id, const CombatTargets& targets,
                                   uint32_t hovered);
    static bool is_marked(uint32_t creature_id, const CombatTargets& targets, uint32_t hovered);
    static std::map<uint32_t, engine::Color> squares(const CombatTargets& targets,
                                                     uint32_t hovered);
    static bool talks(const Creature& creature) { return creature.kind == Creature::Kind::NPC; }
    // The colour a name takes for its skull (white, red and yellow skulls); none for the rest.
    static std::optional<engine::Color> skull_colour(Creature::Skull skull);
    static constexpr engine::Color SKULL_WHITE = {240, 240, 235, 255};
    static constexpr engine::Color SKULL_RED = {158, 14, 18, 255};
    static constexpr engine::Color SKULL_YELLOW = {245, 210, 60, 255};
};
