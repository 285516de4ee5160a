#pragma once
// Four looks that play ready-made cards and nothing else: a knight's taunting shout
// (`TauntShout`) and rampart shout (`RampartShout`), both turned to the knight's facing, a dodge
// roll (`Roll`: the card aimed nearest the roll's way, turned onto it) and the thread of a soul
// leech (`SoulThread`: one card stretched from the caster's staff tip to the target's chest,
// facing the camera). Units are those of every look: 0.01 a map px, x east, y up, z south, the
// origin on the ground at the middle of the look's tile.

#include <memory>
#include <string>

#include "content/druid_art.h"
#include "content/rampart_art.h"
#include "content/roll_art.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/flipbook_frames.h"

class TauntShout : public EffectLook {
public:
    static constexpr int SHOUT_ORDER = 0;

    TauntShout(std::shared_ptr<const TauntArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "TauntShout"; }
    const FlipbookFrames& shout() const { return *_shout; }

private:
    std::shared_ptr<const TauntArt> _art;
    FlipbookFrames* _shout;
};

class RampartShout : public EffectLook {
public:
    static constexpr int SHOUT_ORDER = 0;
    static constexpr int DUST_ORDER = 10;

    RampartShout(std::shared_ptr<const RampartArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "RampartShout"; }
    const FlipbookFrames& shout() const { return *_shout; }
    const FlipbookFrames& dust() const { return *_dust; }

private:
    std::shared_ptr<const RampartArt> _art;
    FlipbookFrames* _shout;
    FlipbookFrames* _dust;
};

class Roll : public EffectLook {
public:
    Roll(std::shared_ptr<const RollArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "Roll"; }
    const FlipbookFrames& card() const { return *_card; }
    engine::Vec2 way() const { return _way; }

    // The roll's way: the first landing offset made unit length when there is one that is not
    // zero, else the forward step of the facing (south's for a diagonal facing).
    static engine::Vec2 way_of(const EffectCue& cue);

private:
    std::shared_ptr<const RollArt> _art;
    engine::Vec2 _way;
    FlipbookFrames* _card = nullptr;
};

class SoulThread : public EffectLook {
public:
    static constexpr int THREAD_ORDER = 0;
    // The direction toward the effect camera before a camera is known.
    static constexpr engine::Vec3 VIDEO_CAMERA = {0.0f, 0.809017f, 0.587785f};

    // A cue without caster builds nothing and ends at once.
    SoulThread(std::shared_ptr<const SoulThreadArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "SoulThread"; }
    const FlipbookFrames* thread() const { return _thread; }
    engine::Vec3 tip() const { return _tip; }
    engine::Vec3 chest() const { return _chest; }

    // The transform that lays a card's x from 0 to 1 along the ray from the tip to the chest,
    // a card unit across staying a tile (sound for a ray of no length too).
    static engine::Mat4 ray_space(engine::Vec3 tip, engine::Vec3 chest, engine::Vec3 towards_camera,
                                  float tile);

private:
    // The backward axis of the camera that renders the look; VIDEO_CAMERA when there is none.
    engine::Vec3 _towards_camera() const;

    std::shared_ptr<const SoulThreadArt> _art;
    FlipbookFrames* _thread = nullptr;
    engine::Vec3 _tip, _chest;
};
