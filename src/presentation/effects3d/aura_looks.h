#pragma once
// The looks that stay a while with a creature or a place: an aura of particles that beats
// around a creature (`AuraLook`), a poison storm with its middle, stain and vines (`BlightStorm`),
// a funnel walking from its caster to the struck tile (`Hurricane`), a shield that rises, holds
// and shows each blow on its side (`ManaShield`) and a healing column of light (`Mend`). Every
// piece is made at construction (but the blows and the struck marks, which come with `cut`); a
// pose only shows, hides, moves and sets ages. Drawing orders computed from the art are held to
// the flipbooks' 0 to 126, and a shield shows at most MOST_BLOWS blows at once.
//
// Sections: aura · blight storm · hurricane · mana shield · mend

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "content/aura_art.h"
#include "engine/scene3d.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "presentation/effects3d/spray_batches.h"

// --- aura ----------------------------------------------------------------------------------

class AuraLook : public EffectLook {
public:
    AuraLook(std::shared_ptr<const AuraLookArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "AuraLook"; }

    int ends_at() const { return _ends_at; }
    const SprayBatches& beat() const { return _beat; }
    bool has_once() const { return _once.has_value(); }
    // The age the beat's batches were last set to; -1 while hidden.
    int beat_age() const { return _beat_age; }
    bool once_shown() const { return _once_shown; }

private:
    std::shared_ptr<const AuraLookArt> _art;
    SprayBatches _beat;
    std::optional<SprayBatches> _once;
    int _ends_at = 0;
    std::vector<engine::Node3D*> _beat_nodes, _once_nodes;
    int _beat_age = -1;
    bool _once_shown = false;
};

// --- blight storm --------------------------------------------------------------------------

class BlightStorm : public EffectLook {
public:
    static constexpr int MIDDLE_ORDER = 0;
    static constexpr int STAIN_ORDER = 1;
    static constexpr int VINE_ORDER = 2;

    BlightStorm(std::shared_ptr<const BlightStormArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "BlightStorm"; }

    const FlipbookFrames& middle() const { return *_middle; }
    const std::vector<FlipbookFrames*>& parts() const { return _parts; }
    const FlipbookFrames* vine_at(BlightStormArt::Offset offset) const;
    int vine_order(BlightStormArt::Offset offset) const;

private:
    std::shared_ptr<const BlightStormArt> _art;
    FlipbookFrames* _middle;
    std::vector<FlipbookFrames*> _parts;
    std::vector<std::pair<BlightStormArt::Offset, FlipbookFrames*>> _vines;
};

// --- hurricane -----------------------------------------------------------------------------

class Hurricane : public EffectLook {
public:
    static constexpr int LEAVING_ORDER = 0;
    static constexpr int FUNNEL_ORDER = 1;
    static constexpr int MARK_ORDER = 1;
    static constexpr int STRUCK_ORDER = 8;
    static constexpr int MOST_ORDER = FlipbookFrames::MOST_PARTS - 1;

    Hurricane(std::shared_ptr<const HurricaneArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    bool cut(engine::Vec2 struck, int age_msec) override;
    std::string class_name() const override { return "Hurricane"; }

    static double walked_tiles(const HurricaneArt& art, double age_msec, int tiles);
    static double on_grid_msec(const FlipbookArt& book, double age_msec);
    struct Tile {
        int east = 0;
        int south = 0;
        bool operator==(const Tile&) const = default;
    };
    static std::vector<Tile> line_tiles(Tile to);

    int tiles() const { return _tiles; }
    const FlipbookFrames* funnel() const { return _funnel; }
    const FlipbookFrames* stopped() const { return _stopped; }
    const std::vector<FlipbookFrames*>& parts() const { return _parts; }
    const std::vector<int>& struck_on() const { return _struck_on; }

private:
    engine::Vec3 _at(int k) const { return _his + _line[size_t(k)]; }

    std::shared_ptr<const HurricaneArt> _art;
    std::vector<FlipbookFrames*> _parts;
    FlipbookFrames* _funnel = nullptr;
    FlipbookFrames* _stopped = nullptr;
    engine::Vec3 _his;
    int _tiles = 0;
    std::vector<engine::Vec3> _line;
    std::vector<int> _struck_on;
};

// --- mana shield ---------------------------------------------------------------------------

class ManaShield : public EffectLook {
public:
    static constexpr int LASTS_MSEC = 200000;
    static constexpr int BLOW_ORDER = 1;
    static constexpr size_t MOST_BLOWS = 8;  // a flood of blows replaces the oldest

    ManaShield(std::shared_ptr<const ManaShieldArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    bool cut(engine::Vec2 striker, int age_msec) override;
    std::string class_name() const override { return "ManaShield"; }

    // The side a blow from that offset (map px) lands on; south for none.
    static Creature::Direction side_of(engine::Vec2 striker);

    const FlipbookFrames& rise() const { return *_rise; }
    const FlipbookFrames& loop() const { return *_loop; }
    size_t blows() const { return _blows.size(); }
    const FlipbookFrames& blow(size_t i) const { return *_blows[i].first; }

private:
    std::shared_ptr<const ManaShieldArt> _art;
    FlipbookFrames* _rise;
    FlipbookFrames* _loop;
    std::vector<std::pair<FlipbookFrames*, int>> _blows;
};

// --- mend ----------------------------------------------------------------------------------

class Mend : public EffectLook {
public:
    static constexpr double TILE = 32.0;
    static constexpr int GROUND_PRIORITY = 0;
    static constexpr int COLUMN_PRIORITY = 0;
    static constexpr int MOTE_PRIORITY = 2;
    static constexpr int COLUMN_SEGMENTS = 24;
    static constexpr double RING_SIZE[2] = {0.7, 1.7};
    static constexpr double RING_LINGER = 0.25;
    static constexpr double FLOOR_GLOW_SIZE = 2.3;
    static constexpr double FLOOR_GLOW_DIM = 0.7;
    static constexpr double MOTE_LIFE[2] = {0.28, 0.42};
    static constexpr double MOTE_REACH[2] = {0.75, 1.15};
    static constexpr double MOTE_WIDENING = 0.1;
    static constexpr double MOTE_TURNING[2] = {5.0, 8.5};
    static constexpr double MOTE_SIZE[2] = {0.026, 0.012};
    static constexpr double DUST_SHARE = 0.6;
    static constexpr double DUST_LIFE[2] = {0.18, 0.3};
    static constexpr double DUST_FALL = 0.12;
    static constexpr double DUST_SIZE[2] = {0.014, 0.006};

    Mend(std::shared_ptr<const MendArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "Mend"; }

    // "effect_column": the column's shader, the unit cylinder widened and raised by its node.
    static engine::Shader& column_shader();
    static std::shared_ptr<engine::Mesh> cylinder();

    const std::vector<std::unique_ptr<EffectParticles>>& batches() const { return _batches; }
    bool has_sprays() const { return _sprays.has_value(); }
    const engine::Material& column() const { return *_column.material; }

private:
    std::shared_ptr<const MendArt> _art;
    std::vector<std::unique_ptr<EffectParticles>> _batches;
    std::optional<SprayBatches> _sprays;
    PieceMaterial _column;
};
