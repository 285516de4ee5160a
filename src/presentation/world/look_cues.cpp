/*
 * Answers timing and placement questions for effects by asking the figure stage or comparing held
 * pieces and tiles. Nothing is stored between calls: results come back as values or are written
 * into the caller's cue. The live points differ, as they are functions that ask the stage again
 * each time they are called.
 */
#include "presentation/world/look_cues.h"

#include <algorithm>

bool LookCues::is_timed(std::string_view gesture) {
    return std::find(TIMED_GESTURES.begin(), TIMED_GESTURES.end(), gesture) != TIMED_GESTURES.end();
}

int64_t LookCues::gesture_lead(const OutfitModel* shown_model, const std::vector<FigureStage::Held>& held,
                               const std::string& gesture, const Position& caster_tile, int64_t start_msec) {
    if (!shown_model || gesture.empty() || is_timed(gesture)) return 0;
    // A throwaway strike, used only to ask the stage which entry would play and when it releases.
    // Started at 1000 and released at 1350, it gives 350; a release before the start gives 0.
    const CreatureStrike strike(start_msec, gesture, caster_tile);
    const engine::Json* played = FigureStage::played_for(*shown_model, &strike, held);
    if (!played) return 0;
    return std::max<int64_t>(0, FigureStage::release_msec(played, strike) - start_msec);
}

engine::Vec2 LookCues::leaving_point(std::optional<FigureStage::Point> tip, engine::Vec2 drawn_corner) {
    if (!tip) return {};
    const float half = float(TILE) / 2;
    // With the corner at (0, 0) and the tip at (20, 10), the result is (4, -6).
    return {drawn_corner.x - half + float(tip->x), drawn_corner.y - half + float(tip->y)};
}

namespace {

// The returned function keeps the addresses of the stage and the model, so both must outlive the
// cue that holds it.
EffectCue::Points live(const FigureStage& figures, uint32_t creature_id, const OutfitModel& model,
                       std::optional<engine::Vec3> (FigureStage::*point)(uint32_t, const OutfitModel&) const) {
    const FigureStage* stage = &figures;
    const OutfitModel* shown = &model;
    return [stage, creature_id, shown, point]() -> std::vector<engine::Vec3> {
        const std::optional<engine::Vec3> at = (stage->*point)(creature_id, *shown);
        if (!at) return {};
        return {*at};
    };
}

}  // namespace

EffectCue::Points LookCues::staff_tip(const FigureStage& figures, uint32_t creature_id, const OutfitModel& model) {
    return live(figures, creature_id, model, &FigureStage::tip_3d_of);
}

EffectCue::Points LookCues::hand(const FigureStage& figures, uint32_t creature_id, const OutfitModel& model) {
    return live(figures, creature_id, model, &FigureStage::hand_3d_of);
}

bool LookCues::shield_hit(const EffectCatalog::EffectArt& art, Creature::Direction bearer_facing,
                          const std::vector<std::string>& bearer_holds, std::string& look, EffectCue& cue) {
    if (art.shields.empty() || art.shielded.empty()) return false;
    using D = Creature::Direction;
    // Diagonal facings are refused, even with a listed shield in hand.
    if (bearer_facing != D::NORTH && bearer_facing != D::EAST && bearer_facing != D::SOUTH &&
        bearer_facing != D::WEST) {
        return false;
    }
    const bool holds = std::any_of(art.shields.begin(), art.shields.end(), [&](const std::string& shield) {
        return std::find(bearer_holds.begin(), bearer_holds.end(), shield) != bearer_holds.end();
    });
    if (!holds) return false;
    // Written only after every check has passed, so a false result leaves both outputs as they
    // were.
    look = art.shielded;
    cue.facing = bearer_facing;
    return true;
}

// Floors are ignored. A striker at x 10 hitting a target at x 11 in the same row gives (-32, 0).
void LookCues::blow_from(const Position& striker, const Position& struck, EffectCue& cue) {
    cue.caster = {float((striker.x - struck.x) * TILE), float((striker.y - struck.y) * TILE)};
}
