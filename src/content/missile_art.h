#pragma once
// The art of the 3D missile looks: particles streaming along a flight (`MissileFlightArt`),
// flipbooks carried or stretched from a caster or a previous target to the next target's chest
// (`ChainMissileArt`, one book a hop of a chain), a flipbook flying from the caster's hand
// (`HandMissileArt`), and thrown pieces, a modelled weapon or a made rock or ball with a streak
// behind it (`ThrownArt`). Distances are tiles, times ms, speeds tiles a second. The look reader
// contract is that of look_entry.h; a flipbook that fails inside them logs its own line first.
//
// Sections: flights · chains · hand missiles · thrown pieces

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "content/particle_look_art.h"
#include "engine/json.h"
#include "engine/math3d.h"
#include "model/creature.h"

// --- flights -------------------------------------------------------------------------------

class MissileFlightArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Missile flight art: %s";
    static constexpr int MOST_PARTICLES = 64;
    static constexpr std::string_view COLOR_FIELDS[] = {"hot", "lava"};

    struct Part {
        ParticleKind kind = ParticleKind::GLOW;
        int count = 0;
        LookSpan life_msec;
        std::array<double, 2> size_tiles{};  // at birth, at death
        std::array<LookColor, 2> colors{};
        LookSpan spin;
        LookSpan out_tiles;
        LookSpan up_tiles;
        double stretch = 0;
        double scatter_tiles = 0;
        double gravity_tiles = 0;
        bool rides = false;
        bool grounded = false;

        bool glows() const { return ParticleKinds::glows(kind); }
    };

    double launch_tiles = 0;
    LookColor hot;   // transparent: not set
    LookColor lava;  // transparent: not set
    std::optional<LookLight> flight_light;
    std::vector<Part> parts;

    int particles() const;

    static std::shared_ptr<const MissileFlightArt> from_entry(const engine::Json& entry,
                                                              LookFiles& files);
};

// --- chains --------------------------------------------------------------------------------

class ChainMissileArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Chain missile art: %s";
    static constexpr std::string_view KINDS[] = {"ray", "flight"};

    std::string kind = "ray";
    std::vector<std::shared_ptr<const FlipbookArt>> hops;  // never empty
    std::vector<double> thin;                              // one a hop, or empty (all 1)
    std::array<engine::Vec3, 4> tips{};                    // by the ways north, east, south, west
    double chest_tiles = 0.8;
    double tiles_per_s = 0;

    bool flies() const { return kind == "flight"; }
    // The tip of a facing; the south tip for the diagonal facings.
    engine::Vec3 tip_of(Creature::Direction facing) const;
    // The book of a hop, clamped to the list.
    const std::shared_ptr<const FlipbookArt>& hop_art(int hop) const;
    // A copy of the book whose meshes are thinned to `width`: each vertex's distance from the
    // ray's centre line (its texture coordinates, u its z and v its y) scaled by the width, the
    // line's swing off straight by (0.8 + 0.4 width) / 1.2. The book's own meshes stay.
    static std::shared_ptr<FlipbookArt> thinned(const FlipbookArt& book, double width);

    static std::shared_ptr<const ChainMissileArt> from_entry(const engine::Json& entry,
                                                             LookFiles& files);
};

// --- hand missiles -------------------------------------------------------------------------

class HandMissileArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Hand missile art: %s";

    std::shared_ptr<const FlipbookArt> flight;
    double chest_tiles = 0;
    double tiles_per_s = 0;
    std::vector<int> hits;  // magic effect kinds the landing brings

    static std::shared_ptr<const HandMissileArt> from_entry(const engine::Json& entry,
                                                            LookFiles& files);
};

// --- thrown pieces -------------------------------------------------------------------------

class ThrownArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Thrown art: %s";
    static constexpr std::string_view PIECES[] = {"adaga", "estrela", "lanca", "rock", "ball"};
    static constexpr std::string_view SHAPES[] = {"rock", "ball"};
    static constexpr std::string_view COLOR_NAMES[] = {"tint", "streak"};

    std::string piece;
    double length_tiles = 0;
    double launch_tiles = 0;
    double spin_turns = 0;
    engine::Vec3 spin_axis{0, 1, 0};  // unit length
    int fade_msec = 1;
    LookEntry::Colors colors;

    bool made() const { return piece == "rock" || piece == "ball"; }

    static std::shared_ptr<const ThrownArt> from_entry(const engine::Json& entry, LookFiles& files);
};
