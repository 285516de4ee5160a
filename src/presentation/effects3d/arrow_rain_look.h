#pragma once
// The arrow rain: the leaves at the caster turned to the rain's way, the area on the look's
// tile, and the rain of arrows falling onto it, each on its own ground point turned with the
// card. It draws flipbooks only: no light, no cut, no hold.

#include <memory>

#include "content/arrow_rain_art.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "presentation/world/effect_cue.h"

class ArrowRain : public EffectLook {
public:
    static constexpr int LEAVES_ORDER = 0;
    static constexpr int AREA_ORDER = 1;
    static constexpr int ARROWS_ORDER = 2;

    ArrowRain(std::shared_ptr<const ArrowRainArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "ArrowRain"; }

    // From the caster toward the look's tile when a caster is known, else the facing's forward
    // step, south for a diagonal one. Unit length, map x east and y south.
    static engine::Vec2 way_of(const EffectCue& cue);
    const ArrowRainArt::Card& card() const { return *_card; }
    double turn() const { return _turn; }
    FlipbookFrames& leaves() { return *_leaves; }
    FlipbookFrames& area() { return *_area; }
    FlipbookFrames& arrows() { return *_arrows; }

private:
    std::shared_ptr<const ArrowRainArt> _art;
    const ArrowRainArt::Card* _card;
    double _turn = 0;
    FlipbookFrames* _leaves;
    FlipbookFrames* _area;
    FlipbookFrames* _arrows;
};
