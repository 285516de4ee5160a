#pragma once
// The art of beams and of the blessing, read from their entries of "data/effect_looks.json".
// `BeamArt` is a straight band of light shot from just ahead of the caster to the farthest
// struck tile, wound about by strands, with particle parts at the hand, on every struck tile
// and at the far end; its times are a reach (the front leaves the hand, then reaches the far
// tile), a thinning (the band and its light fade) and an end. `BlessingArt` is a healed circle:
// a ground glow and ring, a heart and petals that bloom, swirling leaves and motes, and one
// light that swells with the bloom and is out when the mark ends.
//
// Readers refuse what would later divide by zero or give no picture: a thinning whose two ends
// are equal, a mark that ends no later than the bloom, times out of order, a band of no width.
// The look reader contract is that of look_entry.h.

#include <memory>
#include <string_view>

#include "content/look_entry.h"
#include "content/particle_look_art.h"
#include "engine/json.h"

class BeamArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Beam art: %s";
    static constexpr std::string_view PARTS[] = {"hand", "tile", "end"};
    static constexpr std::string_view COLOR_NAMES[] = {"core", "body", "strand"};
    static constexpr int AIR = 1;
    static constexpr int GROUND = 2;
    struct Layer {
        std::string_view name;
        int layer;
    };
    static constexpr Layer LAYERS[] = {{"air", AIR}, {"ground", GROUND}};
    static constexpr int MOST_STRANDS = 4;

    int msec = 0;
    int strands = 0;
    LookSpan reach_msec;
    LookSpan thin_msec;
    LookSpan width_tiles;
    double hand_tiles = 0;
    double height_tiles = 0;
    double core_share = 0;
    double flow_tiles = 0;
    double strength = 0;
    double strand_tiles = 0;
    double stray_tiles = 0;
    int layer = AIR;
    std::shared_ptr<const ParticleLookArt> hand;  // may be null
    std::shared_ptr<const ParticleLookArt> tile;  // never null
    std::shared_ptr<const ParticleLookArt> end;   // may be null
    LookLight light;
    LookColor hot;  // transparent: none
    LookEntry::Colors colors;

    // The share of the beam and its light left at an age: 1 until the thinning starts, 0 from
    // its end on.
    double left_at(double age_msec) const;

    static std::shared_ptr<const BeamArt> from_entry(const engine::Json& entry, LookFiles& files);
};

class BlessingArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Blessing art: %s";
    static constexpr std::string_view COLOR_NAMES[] = {"mark", "glow", "petal", "leaf",
                                                       "vein", "mote", "hot"};
    static constexpr int MOST_PARTICLES = 150;
    static constexpr double MOST_RADIUS = 2.5;

    double radius_tiles = 0;
    int mark_msec = 0;
    int ends_msec = 0;
    int petals = 0;
    int leaves = 0;
    int motes = 0;
    LookSpan bloom_msec;
    LookSpan swirl_msec;
    LookSpan life_msec;
    LookLight light;
    LookEntry::Colors colors;

    // The light's intensity at an age: rising from 0 to full over the bloom, falling to 0 at
    // the mark's end.
    int intensity_at(double age_msec) const;

    static std::shared_ptr<const BlessingArt> from_entry(const engine::Json& entry,
                                                         LookFiles& files);
};
