#pragma once
// Blood thrown from a struck creature when the server shows an effect of a kind that bleeds:
// for each such effect the splash profile (how the blood is thrown), its way, the wound point
// and its random seed, kept until the splash is over. The blood splash painter turns a splash
// into drops and draws it. Main thread only.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/blood_splashes.h"
#include "content/outfit_catalog.h"
#include "engine/canvas.h"
#include "model/local_player.h"
#include "presentation/world/creature_strikes.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/world_effects.h"

class BloodSplashes {
public:
    struct Splash {
        WorldEffects::EffectPtr effect;
        const BloodSplashTable::Profile* profile = nullptr;
        BloodSplashTable::Bleed bleed;
        engine::Vec2 way = {0, 1};
        engine::Vec2 wound;  // world px from the middle of the effect's tile
        uint32_t seed = 0;
        std::vector<float> drops;  // ten numbers a drop, made on first painting

        int64_t start() const { return effect->drawn_from; }
        double share_at(int64_t now) const;
    };
    using WoundAt = std::function<engine::Vec2(const Position& tile, uint32_t pick)>;

    explicit BloodSplashes(const BloodSplashTable& table) : _table(table) {}

    std::vector<Splash> splashes;

    bool bleeds(MagicEffect::Kind kind) const { return _table.bleed_of(kind) != nullptr; }
    void add_effect(const WorldEffects::EffectPtr& effect);
    void add_shot(const Position& from, const Position& to, Missile::Kind kind);
    // `player`: the character, whose pieces in hand are its inventory's (the server tells the
    // worn pieces of others only).
    void take_blows(const std::vector<Blow>& blows, OutfitCatalog* outfits, const WoundAt& wound_at,
                    const LocalPlayer* player = nullptr);
    bool expire(int64_t now);
    const BloodSplashTable::Profile* profile_of_striker(const Creature& striker, OutfitCatalog* outfits,
                                                        const LocalPlayer* player = nullptr) const;
    // The wound of a creature from its drawn corner (world px): a creature shown as a 3D
    // figure bleeds from its model's wound bone where the figure holds it now; one drawn from a
    // 2D sheet from the table's points for its facing.
    engine::Vec2 wound_on(const Creature& creature, Creature::Direction direction,
                          OutfitCatalog* outfits, uint32_t pick,
                          const FigureStage* figures = nullptr) const;
    // The bone of the model that its wound part names (the rig's entry for the table's part of
    // the model, else its torso); empty without one.
    std::string wound_bone_of(const OutfitModel& model, const std::string& model_name) const;
    static engine::Vec2 way_between(const Position& from, const Position& to);
    static uint32_t seed_of(const Position& tile, int64_t since);
    size_t queued() const { return _queued.size(); }

private:
    struct Shot {
        Position from, to;
        Missile::Kind kind;
    };
    const BloodSplashTable& _table;
    std::vector<WorldEffects::EffectPtr> _queued;
    std::vector<Shot> _shots;
    std::set<std::string> _missing_logged;
};
