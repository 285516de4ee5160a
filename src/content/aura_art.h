#pragma once
// The art of five looks that stay with a creature or a place for a while: an aura that beats
// around a creature (`AuraLookArt`), a poison storm around its caster with vines on the struck
// tiles and the marks and later hits on struck creatures (`BlightStormArt`), a funnel that walks
// from its caster to the struck tile (`HurricaneArt`), a shield that rises, holds and shows its
// blows (`ManaShieldArt`), and a healing column of light (`MendArt`). Each checks its whole entry
// when the look table is read, so a look never meets a missing or inconsistent value while it
// plays; beyond the plain checks they refuse what would later divide by zero or show nothing (a
// storm whose hits are 0 or whose mark looks are not named). The look reader contract is that of
// look_entry.h; a flipbook or particle look that fails inside them logs its own line first.
//
// Sections: aura · blight storm · hurricane · mana shield · mend

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "content/particle_look_art.h"
#include "content/ways_art.h"
#include "engine/json.h"
#include "model/creature.h"
#include "model/kinds.h"

// --- aura ----------------------------------------------------------------------------------

class AuraLookArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Aura look art: %s";
    static constexpr std::string_view PARTS[] = {"start", "beat", "end"};

    std::shared_ptr<const ParticleLookArt> start;  // may be missing
    std::shared_ptr<const ParticleLookArt> beat;
    std::shared_ptr<const ParticleLookArt> end;    // may be missing
    int every_msec = 1;

    // start's msec + 2 x every_msec + end's msec: the length when a cue gives none.
    int own_msec() const;

    static std::shared_ptr<const AuraLookArt> from_entry(const engine::Json& entry, LookFiles& files);
};

// --- blight storm --------------------------------------------------------------------------

class BlightStormArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Blight Storm art: %s";

    struct Offset {  // whole tiles east and south of the caster
        int east = 0;
        int south = 0;
        bool operator==(const Offset&) const = default;
    };

    std::shared_ptr<const FlipbookArt> middle;
    std::shared_ptr<const FlipbookArt> stain;
    std::vector<std::pair<Offset, std::shared_ptr<const FlipbookArt>>> vines;  // entry order
    double msec = 0;
    int cycle_frames = 1;
    int ring_from = 0;
    std::string target_look;
    double front_from_msec = 0;
    double front_msec = 0;
    double front_tiles = 1;
    std::string tick_look;
    MagicEffect::Kind tick_on = MagicEffect::Kind::POISON;
    int hits = 1;
    double tick_msec = 0;

    // The middle's frame at an age: once through, then its last cycle_frames repeating (never
    // one before ring_from) until msec, then its frame count (nothing shown).
    int middle_frame(double age_msec) const;
    // The front's delay at a distance in tiles, whole ms.
    int front_at(double tiles) const;
    // How many vines lie south of the offset, or on its row and west of it.
    int order_of(Offset offset) const;
    // The vine of an offset, or null.
    const FlipbookArt* vine_of(Offset offset) const;
    std::shared_ptr<const FlipbookArt> vine_shared(Offset offset) const;

    static std::shared_ptr<const BlightStormArt> from_entry(const engine::Json& entry, LookFiles& files);
};

// --- hurricane -----------------------------------------------------------------------------

class HurricaneArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Hurricane art: %s";
    struct Way {
        std::string_view name;
        Creature::Direction direction;
        engine::Vec2 step;  // one tile, x east and y south
    };
    static constexpr Way WAYS[] = {
        {"north", Creature::Direction::NORTH, {0, -1}},
        {"east", Creature::Direction::EAST, {1, 0}},
        {"south", Creature::Direction::SOUTH, {0, 1}},
        {"west", Creature::Direction::WEST, {-1, 0}},
        {"northeast", Creature::Direction::NORTHEAST, {1, -1}},
        {"southeast", Creature::Direction::SOUTHEAST, {1, 1}},
        {"southwest", Creature::Direction::SOUTHWEST, {-1, 1}},
        {"northwest", Creature::Direction::NORTHWEST, {-1, -1}}};
    static constexpr int CARDINALS = 4;  // the first four of WAYS

    double release_msec = 0;
    double tile_msec = 1;
    double least_tiles = 1;
    std::map<Creature::Direction, std::shared_ptr<const FlipbookArt>> leavings;
    std::map<Creature::Direction, std::shared_ptr<const FlipbookArt>> funnels;
    std::map<std::string, std::shared_ptr<const FlipbookArt>, std::less<>> stops;
    std::map<int, double> swaps_msec;  // tile count to the funnel's frame time of the swap
    std::vector<std::shared_ptr<const FlipbookArt>> marks;
    std::vector<std::shared_ptr<const FlipbookArt>> struck;

    // The way whose books play a line of `tiles` toward `toward` (tiles, x east, y south).
    Creature::Direction way_for(engine::Vec2 toward, int tiles) const;
    // The stop of a way and a tile count, or null.
    std::shared_ptr<const FlipbookArt> stop_for(Creature::Direction way, int tiles) const;
    static std::string_view name_of(Creature::Direction way);  // "" for none
    static engine::Vec2 step_of(Creature::Direction way);

    static std::shared_ptr<const HurricaneArt> from_entry(const engine::Json& entry, LookFiles& files);
};

// --- mana shield ---------------------------------------------------------------------------

class ManaShieldArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Mana shield art: %s";
    static constexpr int LOOP_FROM_MSEC = 700;

    std::array<std::shared_ptr<const FlipbookArt>, 4> rises;  // north, east, south, west
    std::shared_ptr<const FlipbookArt> loop;
    int loop_from_msec = LOOP_FROM_MSEC;
    std::shared_ptr<const WaysFlipbookArt> blows;

    // The rise of a facing; the south one for the diagonal facings.
    const std::shared_ptr<const FlipbookArt>& rise_of(Creature::Direction facing) const;

    static std::shared_ptr<const ManaShieldArt> from_entry(const engine::Json& entry, LookFiles& files);
};

// --- mend ----------------------------------------------------------------------------------

class MendArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Mend art: %s";
    static constexpr std::string_view COLOR_NAMES[] = {"light", "heart", "ring", "mote"};

    int ring_msec = 0;
    int ends_msec = 0;
    int motes = 0;
    LookSpan rise_msec;
    LookSpan thin_msec;
    double radius_tiles = 1;
    double height_tiles = 1;
    double strength = 1;
    LookLight light;
    LookEntry::Colors colors;
    std::shared_ptr<const ParticleLookArt> sprays;  // may be missing

    LookColor color(std::string_view name) const;

    static std::shared_ptr<const MendArt> from_entry(const engine::Json& entry, LookFiles& files);
};
