#pragma once
// Four card looks of knights and druids: the rampart's wall of plates around the knight
// (`RampartWall`, whose plate on a blow's side flashes when a blow is told to it), the
// rampart's answer to one blow (`RampartBlow`), a shot fired in the middle of a dodge roll
// (`RollShot`, its line laid from the weapon's mouth to the target's chest) and roots that hold
// a foe (`Roots`: a leaving and a crack from the caster, the held roots on the foe's tile).
// Units are those of every look: 0.01 a map px, x east, y up, z south, the origin on the ground
// at the middle of the look's tile.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/druid_art.h"
#include "content/effect_looks.h"
#include "content/rampart_art.h"
#include "content/roll_art.h"
#include "model/position.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/effects3d/flipbook_frames.h"

class RampartWall : public EffectLook {
public:
    static constexpr int PLATES_ORDER = 1;
    static constexpr int RING_ORDER = 9;
    static constexpr std::array<int, 3> FRONT = {5, 6, 7};  // the plates toward the viewer

    RampartWall(std::shared_ptr<const RampartWallArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    // A blow from `struck` (map px from the knight's tile): the plate nearest its direction
    // flashes from `age_msec`; a zero offset is not taken.
    bool cut(engine::Vec2 struck, int age_msec) override;
    std::string class_name() const override { return "RampartWall"; }

    // The plate (0 east, counted in eighths toward north) nearest the direction of an offset.
    static int plate_of(engine::Vec2 struck);
    int struck_at(int plate) const { return _struck[size_t(plate)]; }
    // The flash frame the plate shows at that age; -1 for none.
    int flash_frame(int plate, int age_msec) const;

private:
    std::shared_ptr<const RampartWallArt> _art;
    FlipbookFrames* _behind;
    FlipbookFrames* _front;
    FlipbookFrames* _ring;
    std::array<FlipbookFrames*, RampartWallArt::PLATES> _flashes{};
    std::array<int, RampartWallArt::PLATES> _struck;
};

class RampartBlow : public EffectLook {
public:
    static constexpr int BLOCK_ORDER = 12;
    static constexpr int BACK_ORDER = 13;
    static constexpr int BURST_ORDER = 14;
    static constexpr float TILE = 32.0f;

    RampartBlow(std::shared_ptr<const RampartBlowArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    bool cut(engine::Vec2 struck, int age_msec) override;
    std::string class_name() const override { return "RampartBlow"; }

    // The whole-tile step from the knight to the look's tile; (0, 0) for none.
    static RampartBlowArt::Offset step_of(engine::Vec2 knight);
    struct Part {
        FlipbookFrames* frames = nullptr;
        int first = 0;  // the first frame of its run
    };
    const std::vector<Part>& parts() const { return _parts; }

private:
    std::shared_ptr<const RampartBlowArt> _art;
    engine::Vec2 _knight;
    std::vector<Part> _parts;
};

class RollShot : public EffectLook {
public:
    static constexpr int MISSILE_ORDER = 0;
    static constexpr int MOUTH_ORDER = 1;
    static constexpr int HIT_ORDER = 2;
    static constexpr engine::Vec3 TOWARD_CAMERA = {0.0f, 0.809017f, 0.587785f};

    RollShot(std::shared_ptr<const RollShotArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    // Chooses the shot of the piece in the shooter's hand; the mouth is the art's, turned.
    void aim(engine::Vec3 mouth, const std::string& piece_name);
    std::string class_name() const override { return "RollShot"; }

    // A roll's shot from `start` at `destination`: the look "roll_shot" added on the stage at
    // the destination from now, shot from the start and aimed for the held piece. Whether the
    // stage took it: when the look table has no such art or no shot for the piece, or the stage
    // refuses the look, nothing plays and the missile is not taken (it is drawn as any other).
    static bool shoot(EffectStage& stage, const EffectLooks& looks, const Position& start,
                      const Position& destination, const std::string& piece, int64_t now);

    const std::string& piece() const { return _piece; }
    engine::Vec3 leaves() const { return _leaves; }
    engine::Vec3 reaches() const { return _reaches; }
    double flight_msec() const { return _flight_msec; }
    // The missile frame shown at an age; -1 for none.
    int missile_frame(int age_msec) const;
    // `mouth_south` turned from south onto the way (x east, y south on the ground).
    static engine::Vec3 turned_mouth(engine::Vec3 mouth_south, engine::Vec2 way);
    // The transform that lays a card's x from 0 to 1 along the ray from `from` to `to`, a card
    // unit across staying a tile. A ray of no length, or one seen end on, still gives a sound
    // transform (never a division by zero).
    static engine::Mat4 line_space(engine::Vec3 from, engine::Vec3 to, engine::Vec3 towards_camera,
                                   float tile);

private:
    void _build(const std::string& piece);

    std::shared_ptr<const RollShotArt> _art;
    engine::Vec3 _shooter;
    engine::Vec2 _way;
    std::string _piece;
    const RollShotArt::Shot* _shot = nullptr;
    engine::Vec3 _leaves, _reaches;
    double _flight_tiles = 0, _flight_msec = 0;
    FlipbookFrames* _missile = nullptr;
    FlipbookFrames* _mouth = nullptr;
    FlipbookFrames* _hit = nullptr;
};

class Roots : public EffectLook {
public:
    static constexpr int LEAVES_ORDER = 0;
    static constexpr int CRACK_ORDER = 1;
    static constexpr int HELD_ORDER = 2;

    Roots(std::shared_ptr<const RootsArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "Roots"; }
    size_t parts() const { return _parts.size(); }

private:
    std::shared_ptr<const RootsArt> _art;
    std::vector<FlipbookFrames*> _parts;
};
