#pragma once
// The rules of effect cueing that hang on the creatures' 3D figures and on what they hold: how
// long a look waits for the gesture that releases it, where a shot leaves a figure, the live
// staff tip and right fist handed to a look's cue, and the cue changes of a hit on a shield
// bearer (the shielded look and its facing) and of a blow on a shield (where the striker stands).
// Plain functions over the figure stage and the effect art; the world view's overlays call them.
// Main thread only (the live points read the figure stage when a look poses).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/effect_catalog.h"
#include "content/outfit_model.h"
#include "engine/canvas.h"
#include "model/creature.h"
#include "model/position.h"
#include "presentation/world/effect_cue.h"
#include "presentation/world/figure_stage.h"

class LookCues {
public:
    static constexpr int TILE = 32;
    // The gestures whose looks never wait for the gesture's release.
    static constexpr std::array<std::string_view, 4> TIMED_GESTURES = {"ground_slam", "shout", "shield_wall",
                                                                       "whirlwind"};
    static bool is_timed(std::string_view gesture);
    // The look name of a wand element's aura, filled in with the element.
    static constexpr std::string_view WAND_AURA = "wand_aura_%s";

    // The time from a gesture's start to its release: the release of the strike entry that the
    // caster's shown model plays for a strike of the gesture started at `start_msec` and aimed at
    // the caster's own tile, with the pieces it holds, less the start. 0 without a gesture, for
    // the timed gestures, without a shown model (null) or when the model plays no such strike.
    static int64_t gesture_lead(const OutfitModel* shown_model, const std::vector<FigureStage::Held>& held,
                                const std::string& gesture, const Position& caster_tile, int64_t start_msec);

    // Where a shot leaves a figure, in px from the middle of the shot's tile: the figure's drawn
    // corner from that tile's own corner (`drawn_corner`), less half a tile, plus the tip of what
    // it holds (map px from its drawn corner); (0, 0) without a tip.
    static engine::Vec2 leaving_point(std::optional<FigureStage::Point> tip, engine::Vec2 drawn_corner);

    // Live points of a creature's figure, for a cue: its staff tip and its right fist, each one
    // point in tiles from its feet while the stage poses it, none otherwise.
    static EffectCue::Points staff_tip(const FigureStage& figures, uint32_t creature_id, const OutfitModel& model);
    static EffectCue::Points hand(const FigureStage& figures, uint32_t creature_id, const OutfitModel& model);

    // A hit on a creature that bears a shield the art lists: facing north, east, south or west
    // and holding one of the art's shields (piece names). The look becomes the art's shielded
    // look and the cue faces the bearer's way; false (nothing changed) otherwise.
    static bool shield_hit(const EffectCatalog::EffectArt& art, Creature::Direction bearer_facing,
                           const std::vector<std::string>& bearer_holds, std::string& look, EffectCue& cue);
    // A blow on a shield: the cue's caster is the striker's tile from the struck tile, in px.
    static void blow_from(const Position& striker, const Position& struck, EffectCue& cue);
};
