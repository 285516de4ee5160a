#pragma once
// The charge and crystal arrow looks, made only of flipbooks. `Charge` plays a creature's run
// from the tile where it sets off: the leaving, trail, body and dust of a run, the body sliding
// forward as the runner runs; the first blow it takes ahead of it turns the run toward the
// struck tile, redraws it for the right number of tiles and adds the blow there. `ChargeHit` is
// a blow alone. `CrystalArrow` is an arrow loosed from the caster's tile toward its own tile,
// leaving trails and a growing tail; it misses where it lands unless a hit cuts it, and a struck
// arrow may be held (its loop plays) for as long as an aura lasts. None gives light.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/charge_art.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/flipbook_frames.h"

class Charge : public EffectLook {
public:
    static constexpr int MOST_BLOW_TILES = ChargeArt::MOST_TILES + 1;
    static constexpr double TILE_PX = 32.0;
    static int order_of(std::string_view part);  // "leaving" 0 ... "blow" 4

    Charge(std::shared_ptr<const ChargeArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    bool cut(engine::Vec2 struck, int age_msec) override;
    std::string class_name() const override { return "Charge"; }

    int tiles() const { return _tiles; }
    int blow_tiles() const { return _blow_tiles; }
    engine::Vec2 way() const { return _way; }
    double blow_reach() const { return _reach; }
    engine::Node3D& holder() const { return *_holder; }
    FlipbookFrames* part(const std::string& name) const;

private:
    void _build();
    void _turn();

    std::shared_ptr<const ChargeArt> _art;
    int _tiles = ChargeArt::MOST_TILES;
    int _blow_tiles = 0;
    engine::Vec2 _way{0, 1};
    engine::Vec2 _aim{0, 1};
    double _reach = 0;
    engine::Node3D* _holder = nullptr;
    std::map<std::string, FlipbookFrames*, std::less<>> _parts;
};

class ChargeHit : public EffectLook {
public:
    ChargeHit(std::shared_ptr<const ChargeArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "ChargeHit"; }
    int start_msec() const { return _start; }
    const FlipbookFrames& frames() const { return *_frames; }

private:
    std::shared_ptr<const ChargeArt> _art;
    FlipbookFrames* _frames = nullptr;
    int _start = 0;
};

class CrystalArrow : public EffectLook {
public:
    enum Order { LEAVES, FLIES, TAIL, TRAILS, STRIKE };

    CrystalArrow(std::shared_ptr<const CrystalArrowArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    bool cut(engine::Vec2 struck, int age_msec) override;
    bool hold(engine::Vec2 at, int msec, int age_msec) override;
    std::string class_name() const override { return "CrystalArrow"; }

    bool flies() const { return _flight > 0; }
    double struck_age() const { return _struck; }
    int held_msec() const { return _held_msec; }
    const std::vector<double>& trail_births() const { return _trail_births; }
    const std::vector<FlipbookFrames*>& trails() const { return _trails; }
    FlipbookFrames* leaves() const { return _leaves; }
    FlipbookFrames* flies_part() const { return _flies; }
    FlipbookFrames* tail() const { return _tail; }
    FlipbookFrames* miss() const { return _miss; }
    FlipbookFrames& strike() const { return *_strike; }
    FlipbookFrames& held() const { return *_held; }

private:
    FlipbookFrames* _make(const std::shared_ptr<const FlipbookArt>& book, Order order, engine::Vec3 at);
    void _set_duration();

    std::shared_ptr<const CrystalArrowArt> _art;
    const CrystalArrowArt::Card* _card = nullptr;
    engine::Vec2 _way{0, 1};
    double _flight = 0;
    engine::Vec3 _tip_start, _tip_end;
    std::vector<double> _trail_births;
    double _struck = -1;
    int _held_msec = 0;
    bool _was_held = false;
    FlipbookFrames* _leaves = nullptr;
    FlipbookFrames* _flies = nullptr;
    FlipbookFrames* _tail = nullptr;
    FlipbookFrames* _miss = nullptr;
    FlipbookFrames* _strike = nullptr;
    FlipbookFrames* _held = nullptr;
    std::vector<FlipbookFrames*> _trails;
};
