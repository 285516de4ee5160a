#pragma once
// The look classes this build plays, and the table of their factories by class name that the
// effect stage starts from.
//
// Sections: particle looks · the classes

#include <memory>

#include "content/particle_look_art.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/effects3d/spray_batches.h"

// --- particle looks ------------------------------------------------------------------------

// A short burst of particles on its tile, with its fading light at the tile's middle.
class ParticleLook : public EffectLook {
public:
    ParticleLook(std::shared_ptr<const ParticleLookArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "ParticleLook"; }
    const SprayBatches& sprays() const { return _sprays; }

protected:
    std::shared_ptr<const ParticleLookArt> _art;
    SprayBatches _sprays;
};

// A particle look that plays on the first struck tile of its cue.
class StrikeLook : public ParticleLook {
public:
    StrikeLook(std::shared_ptr<const ParticleLookArt> art, const EffectCue& cue);
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "StrikeLook"; }

private:
    engine::Vec2 _ahead;
};

// --- the classes ---------------------------------------------------------------------------

std::map<std::string, EffectStage::Factory, std::less<>> built_look_classes();
