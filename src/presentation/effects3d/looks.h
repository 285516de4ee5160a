#pragma once
// The look classes this build plays, and the table of their factories by class name that the
// effect stage starts from.
//
// Sections: particle looks · flipbook looks · the classes

#include <memory>

#include "content/flipbook_art.h"
#include "content/particle_look_art.h"
#include "content/ways_art.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/effects3d/flipbook_frames.h"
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

// --- flipbook looks ------------------------------------------------------------------------

// One flipbook played once, turned toward the cue's way or facing.
class Flipbook : public EffectLook {
public:
    static constexpr double STILL_DEGREES = 0.001;

    Flipbook(std::shared_ptr<const FlipbookArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "Flipbook"; }
    FlipbookFrames& frames() { return *_frames; }

    // The turn (radians, counter-clockwise from above with north up) that points a model aimed
    // along `aim` along the forward step of a straight facing; 0 for a diagonal facing.
    static double turn(engine::Vec2 aim, Creature::Direction facing);
    // The turn that points `aim` along `way`, wrapped into -pi to pi; under 0.001 degrees, 0.
    static double turn_to(engine::Vec2 aim, engine::Vec2 way);
    static engine::Quat about_up(double radians);

private:
    std::shared_ptr<const FlipbookArt> _art;
    FlipbookFrames* _frames;
};

// The flipbook of the cue's facing, shown unturned.
class WaysFlipbook : public EffectLook {
public:
    WaysFlipbook(std::shared_ptr<const WaysFlipbookArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "WaysFlipbook"; }

private:
    std::shared_ptr<const WaysFlipbookArt> _art;
    FlipbookFrames* _frames;
};

// An endless flipbook at a creature's live staff tip by its live facing, looping until `end`.
class WandAura : public EffectLook {
public:
    static constexpr int ENDLESS_MSEC = 1 << 30;
    static constexpr std::string_view LOOK = "wand_aura_%s";  // the look name of a wand element
    WandAura(std::shared_ptr<const WaysFlipbookArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    void end() { duration_msec = 0; }
    std::string class_name() const override { return "WandAura"; }
    // The looping frame of a card at an age: it loops over all frames but the last (a card of
    // one frame shows frame 0).
    static int round_frame(const FlipbookArt& art, int age_msec);

private:
    std::shared_ptr<const WaysFlipbookArt> _art;
    EffectCue::Points _tip;
    std::function<Creature::Direction()> _faces;
    Creature::Direction _facing;
    std::array<FlipbookFrames*, 4> _ways{};
};

// One mark of a crown over its tile, chosen by the cue's number among its kind.
class TargetCrown : public EffectLook {
public:
    TargetCrown(std::shared_ptr<const CrownArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "TargetCrown"; }

private:
    std::shared_ptr<const CrownArt> _art;
    const FlipbookArt* _mark;
    FlipbookFrames* _frames;
};

// An aura's start, a looping middle and an end, for as long as the aura lasts.
class AuraFlipbook : public EffectLook {
public:
    AuraFlipbook(std::shared_ptr<const AuraFlipbookArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "AuraFlipbook"; }

private:
    std::shared_ptr<const AuraFlipbookArt> _art;
    FlipbookFrames* _start;
    FlipbookFrames* _loop;
    FlipbookFrames* _end;
};

// --- the classes ---------------------------------------------------------------------------

std::map<std::string, EffectStage::Factory, std::less<>> built_look_classes();
