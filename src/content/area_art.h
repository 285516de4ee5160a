#pragma once
// The art of area spells: the nova around its caster (a charge at the hand, an area flipbook
// and many timed cells, each a small flipbook on its own tile, and a flipbook where a
// follow-up effect strikes it), the meteor rain (burning rocks falling from the north-west
// sky), the sky rain (an elemental rain over the struck tile, with the caster's charge and an
// optional ribbon from the hand) and the storm nova (bolts leaping out and sprays on every
// struck tile). The look reader contract is that of look_entry.h; a flipbook or particle part
// that fails inside them logs its own line first.
//
// Sections: nova · meteor rain · sky rain · storm

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "content/particle_look_art.h"
#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/math3d.h"
#include "model/creature.h"

// --- nova ----------------------------------------------------------------------------------

class NovaArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Nova art: %s";

    struct Cell {
        engine::Vec2 at;  // tiles, x east, y south
        int variant = 0;
        double start_msec = 0;
    };

    std::array<std::shared_ptr<const FlipbookArt>, 4> charges{};  // by way; all empty: none
    std::array<engine::Vec3, 4> tips{};
    std::shared_ptr<const FlipbookArt> area;
    std::vector<std::shared_ptr<const FlipbookArt>> variants;
    std::vector<Cell> tiles;
    int cut_msec = 0;
    std::vector<std::vector<Cell>> cells_of;  // a variant's cells, earliest start first
    bool windowed = false;
    std::vector<int> window_ages;
    std::vector<int> window_variants;
    std::vector<int> window_shown;
    std::shared_ptr<const FlipbookArt> target;
    int target_reach = 0;
    int target_until_msec = 0;

    // The charge of a facing, the south one when it has none; null without charges.
    const FlipbookArt* charge_of(Creature::Direction facing) const;
    engine::Vec3 tip_of(Creature::Direction facing) const;
    // A follow-up effect at `offset` tiles from the nova's tile at that age is the nova's.
    bool strikes(engine::Vec2 offset, double age_msec) const;

    static std::shared_ptr<const NovaArt> from_entry(const engine::Json& entry, LookFiles& files);
};

// --- meteor rain ---------------------------------------------------------------------------

class MeteorRainArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Meteor rain art: %s";
    static constexpr std::string_view COLOR_NAMES[] = {"crust", "lava",  "lava_hot", "fire",
                                                       "fire_hot", "smoke", "ring", "glow",
                                                       "scorch", "mark"};

    int land_msec = 0, landing_window_msec = 0, meteors = 1, crater_msec = 0;
    int trail = 0, trail_smoke = 0, embers = 0, debris = 0, puffs = 0;
    std::pair<int, int> fall_msec{1, 1};
    double radius_tiles = 0, height_tiles = 0, drift = 0, big_rock_px = 0;
    std::pair<double, double> rock_px{1, 1};
    int light_intensity = 1, light_color = 0;
    LookEntry::Colors colors;

    static std::shared_ptr<const MeteorRainArt> from_entry(const engine::Json& entry,
                                                           LookFiles& files);
};

// --- sky rain ------------------------------------------------------------------------------

class SkyRainArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Sky rain art: %s";

    std::shared_ptr<const FlipbookArt> area;
    std::array<std::shared_ptr<const FlipbookArt>, 4> charges{};
    std::array<engine::Vec3, 4> tips{};
    std::array<std::shared_ptr<const FlipbookArt>, 4> ribbons{};  // all empty: no ribbon
    std::array<engine::Vec3, 4> ribbon_ends{};
    engine::Vec3 ribbon_end_over_aim{};

    bool has_ribbon() const { return ribbons[0] != nullptr; }
    // The way (0 north, 1 east, 2 south, 3 west) whose step is nearest in angle to the
    // direction, the first of equals; (0, 0) gives east.
    static int way_of(engine::Vec2 direction);

    static std::shared_ptr<const SkyRainArt> from_entry(const engine::Json& entry,
                                                        LookFiles& files);
};

// --- storm ---------------------------------------------------------------------------------

class StormArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Storm art: %s";
    static constexpr std::string_view PARTS[] = {"middle", "tile", "after"};
    static constexpr std::string_view COLOR_NAMES[] = {"bolt"};

    int msec = 0;
    int bolts = 1;
    LookSpan reach_msec, after_msec, bolt_msec, bolt_life_msec, light_msec;
    double after_share = 0, bolt_tiles = 0, bolt_reach = 0, bolt_jag = 0;
    std::shared_ptr<const ParticleLookArt> middle, tile, after;  // `after` may be missing
    std::optional<LookLight> light;
    LookColor hot;  // transparent: none
    LookEntry::Colors colors;

    static std::shared_ptr<const StormArt> from_entry(const engine::Json& entry, LookFiles& files);
};
