#pragma once
// The area looks: the storm nova (bolts leaping out from above the middle, sprays at the
// middle, then on every struck tile by distance, and at random after), the meteor rain (a
// warning mark, small meteors falling from the north-west from the middle outward, the big one
// last in the middle, each a spinning rock with its head, trail and landing), the nova (an
// area flipbook, a charge at the caster's hand and many timed cells, each a small flipbook on
// its own tile; a follow-up effect on its floor plays its target flipbook instead) and the sky
// rain (the rain over the aimed tile, the caster's charge at the staff tip and a ribbon from
// it). Everything is laid at construction from the cue's seed; posing only sets ages and shown
// frames (the nova's strikes add targets, at most MOST_BLOWS playing at once).

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/area_art.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "presentation/effects3d/spray_batches.h"

// --- storm ---------------------------------------------------------------------------------

class StormLook : public EffectLook {
public:
    static constexpr double TILE = 32.0;
    static constexpr int BOLT_PRIORITY = 0;
    static constexpr int SPRAY_PRIORITY = 1;
    static constexpr double JOINTS_PER_TILE = 1.0;
    static constexpr double BOLT_FROM_TILES = 0.6;
    static constexpr double BOLT_TO_TILES = 0.05;

    StormLook(std::shared_ptr<const StormArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "StormLook"; }

    const EffectParticles& bolts() const { return *_bolts; }
    const SprayBatches& sprays() const { return *_sprays; }
    const std::vector<int>& tile_births() const { return _tile_births; }
    const std::vector<int>& after_births() const { return _after_births; }

private:
    std::shared_ptr<const StormArt> _art;
    std::unique_ptr<EffectParticles> _bolts;
    std::unique_ptr<SprayBatches> _sprays;
    std::vector<int> _tile_births, _after_births;
};

// --- meteor rain ---------------------------------------------------------------------------

class MeteorRain : public EffectLook {
public:
    static constexpr int SCORCH_PRIORITY = 0, FLOOR_GLOW_PRIORITY = 1, SMOKE_PRIORITY = 0,
                         FIRE_PRIORITY = 1, ROCK_PRIORITY = 2, DEBRIS_PRIORITY = 3, EMBER_PRIORITY = 4;
    static constexpr double SPREAD = 0.85;
    static constexpr double GOLDEN_ANGLE = 2.39996;
    static constexpr double ANGLE_JITTER = 0.3;
    static constexpr double MARK_REACH = 0.5, MARK_EDGE = 0.95;
    static constexpr double HEAD_LIGHT = 0.5;
    static constexpr double LANDING_LIGHT_LIFE = 0.6;

    struct Meteor {
        double launched = 0, lands = 0;  // seconds
        engine::Vec3 from, to;
        double size = 0;  // units
        engine::Vec3 spin_axis;
        double spin_rate = 0;
    };

    MeteorRain(std::shared_ptr<const MeteorRainArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::vector<EffectLight> lights_at(int age_msec) const override;
    std::string class_name() const override { return "MeteorRain"; }

    const std::vector<Meteor>& meteors() const { return _meteors; }

private:
    std::shared_ptr<const MeteorRainArt> _art;
    std::vector<Meteor> _meteors;
    std::vector<std::unique_ptr<EffectParticles>> _batches;
    engine::InstancedMesh3D* _rocks = nullptr;
};

// --- nova ----------------------------------------------------------------------------------

class Nova : public EffectLook {
public:
    static constexpr int AREA_ORDER = 0, CHARGE_ORDER = 1, TARGET_ORDER = 2;
    static constexpr size_t MOST_BLOWS = 8;  // targets playing at once

    Nova(std::shared_ptr<const NovaArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    bool cut(engine::Vec2 struck, int age_msec) override;
    std::string class_name() const override { return "Nova"; }

    // The floor-based frame of a cell `age_msec` after its start; -1 before, `frames` when over.
    static int cell_frame(const FlipbookArt& book, double age_msec);
    // The shared cells material of a layer word and shown-colours choice.
    static const PieceMaterial& cell_material(const std::string& layer, bool shown_colors);

    size_t targets() const { return _targets.size(); }
    const FlipbookFrames* charge() const { return _charge; }
    // The cells shown at the last pose (unpacked cells), and each variant's shown window.
    size_t cells_shown() const { return _cells_shown; }
    const std::vector<int>& windows_shown() const { return _shown_window; }
    // The range of a packed variant's cells (in cells_of order) its slots draw at the last pose.
    std::pair<size_t, size_t> live_cells(size_t variant) const { return _live[variant]; }

private:
    void _pose_packed(int age_msec);
    void _pose_cells(int age_msec);
    void _show_window(size_t variant, int window);
    void _draw_live_cells(size_t variant, int age_msec);
    void _draw_cell_frames(size_t variant, int age_msec);

    std::shared_ptr<const NovaArt> _art;
    FlipbookFrames* _area = nullptr;
    FlipbookFrames* _charge = nullptr;
    const FlipbookArt* _charge_art = nullptr;
    struct Target {
        FlipbookFrames* frames;
        int struck_msec;
    };
    std::vector<Target> _targets;
    // Packed cells: per variant, one instanced mesh a piece slot.
    std::vector<std::vector<engine::InstancedMesh3D*>> _slots;
    std::vector<int> _shown_window;
    // Per variant, every cell's instance rows (earliest start first) and the range of cells
    // the slots hold now: only cells started and not over draw, so the rest cost no vertices.
    std::vector<std::vector<float>> _cell_rows;
    std::vector<std::pair<size_t, size_t>> _live;
    size_t _next_change = 0;
    int _last_age = -1;
    std::map<std::string, PieceMaterial> _own_materials;
    // Unpacked cells: a pool reused from frame to frame.
    std::vector<engine::InstancedMesh3D*> _pool;
    size_t _cells_shown = 0;
};

// --- sky rain ------------------------------------------------------------------------------

class SkyRain : public EffectLook {
public:
    static constexpr int AREA_ORDER = 0, CHARGE_ORDER = 1;

    SkyRain(std::shared_ptr<const SkyRainArt> art, const EffectCue& cue);
    void pose(int age_msec) override;
    std::string class_name() const override { return "SkyRain"; }

    // The ground turn and stretch that carries the drawn end onto the wanted one's ground place.
    static engine::Mat4 reach(engine::Vec3 drawn, engine::Vec3 wanted);

    const FlipbookFrames* charge() const { return _charge; }
    const FlipbookFrames* ribbon() const { return _ribbon; }

private:
    std::shared_ptr<const SkyRainArt> _art;
    FlipbookFrames* _area = nullptr;
    FlipbookFrames* _charge = nullptr;
    FlipbookFrames* _ribbon = nullptr;
    engine::Vec3 _caster;
    EffectCue::Points _tip;
};
