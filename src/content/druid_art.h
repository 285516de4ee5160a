#pragma once
// The art of a druid's spells that bind, grow and change: roots that hold a foe (`RootsArt`),
// thorns that burst from a row of tiles ahead of the caster (`SproutArt`), the change into
// another shape (`ShapeshiftArt`, whose swap time the world view also reads) and the thread that
// leeches a creature's soul (`SoulThreadArt`). Points are in tiles, x east, y up, z south; tile
// offsets are (east, south). The look reader contract is that of look_entry.h.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "engine/json.h"
#include "engine/math3d.h"
#include "model/creature.h"

class RootsArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Roots art: %s";
    std::shared_ptr<const FlipbookArt> leaves;  // on the caster's tile, turned toward the foe
    // "F_N": the crack toward a foe F tiles away along the farther axis, N along the nearer.
    std::map<std::string, std::shared_ptr<const FlipbookArt>, std::less<>> cracks;
    std::map<int, std::shared_ptr<const FlipbookArt>> held;  // by hold time in ms

    // The crack for a tile offset from the caster to the foe; null when there is none.
    const FlipbookArt* crack_for(int east, int south) const;
    static std::string crack_key(int east, int south);

    static std::shared_ptr<const RootsArt> from_entry(const engine::Json& entry, LookFiles& files);
};

class SproutArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Sprout art: %s";
    static constexpr int MOST_SPROUTS = 12;
    static constexpr int MOST_TILES = 8;
    static constexpr double MOST_SPREAD = 0.4;
    static constexpr std::string_view COLOR_NAMES[] = {"bark", "tip", "venom", "dry",
                                                       "dust", "clod", "crack"};

    int tiles = 1, tile_msec = 0, sway_msec = 0, sink_msec = 0, ends_msec = 0;
    int dust = 0, clods = 0, chips = 0, motes = 0;
    LookSpan sprouts, length_tiles, tilt_degrees, grow_msec, recede_msec;
    double spread_tiles = 0;
    LookEntry::Colors colors;

    static std::shared_ptr<const SproutArt> from_entry(const engine::Json& entry, LookFiles& files);
};

class ShapeshiftArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Shapeshift art: %s";
    static constexpr std::string_view COLOR_NAMES[] = {"glow", "white", "green", "gold", "lion_light"};

    std::shared_ptr<const FlipbookArt> swap;
    double swap_msec = 0;
    std::vector<engine::Vec2> gaits;       // (pace in tiles a second, stride in tiles)
    std::vector<engine::Vec4> wisps;       // angle, distance, phase, rising speed
    std::vector<engine::Vec4> leaves;      // place, side offset, size, starting angle
    std::vector<LookColor> leaf_colors;    // one a leaf
    LookEntry::Colors colors;

    // The gait whose pace is nearest; of equals the first.
    engine::Vec2 gait_for(double pace) const;

    static std::shared_ptr<const ShapeshiftArt> from_entry(const engine::Json& entry,
                                                           LookFiles& files);
};

class SoulThreadArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Soul thread art: %s";
    static constexpr double CHEST_TILES = 0.8;

    std::shared_ptr<const FlipbookArt> thread;
    std::map<Creature::Direction, engine::Vec3> tips;  // by the four straight ways
    double chest_tiles = CHEST_TILES;

    // The tip of a facing; the south one for a facing without one.
    engine::Vec3 tip_of(Creature::Direction facing) const;

    static std::shared_ptr<const SoulThreadArt> from_entry(const engine::Json& entry,
                                                           LookFiles& files);
};
