#pragma once
// The art of a particle look: a short burst of 3D particles on one tile (the sparks of a hit, a
// puff, the notes of a sound, the rings of a level gain). A lifetime, sprays of like particles
// with ranges for their birth, life, place, speed, size and colour, an optional fading light,
// two optional colours that heat the particle shaders, and an optional impact: the shader
// parameters of a ground hit. Every particle look stays small: at most MOST_PARTICLES
// particles, none reaching farther than REACH_TILES across the ground from the tile's middle.
//
// Other readers take a particle look for parts of their own art (beams, auras, mends, storms).
// The look reader contract is that of look_entry.h.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/look_entry.h"
#include "engine/json.h"

// The particle kinds, in the order of their values. The kinds before SMOKE are of the glow
// family, SMOKE and after of the haze family.
enum class ParticleKind {
    FIRE, GLOW, FLASH, RING, EMBER, MARK, STAR, NOTE, ARC,
    SMOKE, DEBRIS, SCORCH, DARK_STAR, SHOCKWAVE, IMPACT,
};

class ParticleKinds {
public:
    static constexpr int COUNT = 15;
    static constexpr std::string_view NAMES[COUNT] = {
        "FIRE", "GLOW", "FLASH", "RING", "EMBER", "MARK", "STAR", "NOTE", "ARC",
        "SMOKE", "DEBRIS", "SCORCH", "DARK_STAR", "SHOCKWAVE", "IMPACT"};
    static std::string_view name_of(ParticleKind kind) { return NAMES[int(kind)]; }
    // The kind of a name in any letter case.
    static std::optional<ParticleKind> named(std::string_view name);
    static bool glows(ParticleKind kind) { return int(kind) < int(ParticleKind::SMOKE); }
};

// The shader parameters of a ground hit, set on every particle batch of a look with an impact.
class ImpactArt {
public:
    static constexpr std::string_view FORM = "Impact art: %s";
    static constexpr double REACH_TILES = 1.6;  // the size of an IMPACT particle
    static constexpr int SPARKS = 12;           // rows of the sparks' "ways"
    static constexpr int PUFFS = 12;            // rows of the smoke's "puffs"
    struct MarkForm {
        std::string_view name;
        int number;
        int rows;     // rows of "layout"
        int numbers;  // numbers a row
    };
    static constexpr MarkForm FORMS[] = {
        {"scorch", 1, 0, 0}, {"cracks", 2, 28, 2}, {"puddle", 3, 6, 2}, {"dust", 4, 10, 3}};

    // One parameter: `values` of `components` each (a colour of four has 4, a list of twelve
    // pairs has 2); whole numbers when `whole`.
    struct Parameter {
        std::vector<float> values;
        int components = 1;
        bool whole = false;
        bool operator==(const Parameter&) const = default;
    };
    using Parameters = std::map<std::string, Parameter, std::less<>>;

    // The parameters of an impact entry ("impact_ring", "impact_mark_form", "impact_marks",
    // "impact_halo_color", ... "impact_star_size"); empty after logging "Impact art: <reason>".
    // The optional parts (mark, smoke, stars) give no parameters when absent.
    static Parameters parameters_of(const engine::Json& entry);
    // R0 + R1 of the ring: its outer reach, tiles (0 without a ring).
    static double ring_reach(const Parameters& parameters);
};

class ParticleLookArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Particle look art: %s";
    static constexpr double REACH_TILES = 0.75;
    static constexpr int MOST_PARTICLES = 40;
    // The effect views a spray is drawn in (AIR over the figures, GROUND under them).
    static constexpr int AIR = 1;
    static constexpr int GROUND = 2;
    struct Layer {
        std::string_view name;
        int layer;
    };
    static constexpr Layer LAYERS[] = {{"air", AIR}, {"ground", GROUND}};
    // Turns of a full circle from the look's facing toward which an aimed spray goes.
    struct Aim {
        std::string_view name;
        double turns;
    };
    static constexpr Aim AIMS[] = {{"ahead", 0}, {"left", -0.25}, {"right", 0.25}, {"behind", 0.5}};

    struct Spray {
        ParticleKind kind = ParticleKind::GLOW;
        int layer = AIR;
        int count = 0;
        LookSpan birth_msec;
        LookSpan life_msec;
        LookSpan height_tiles;
        LookSpan spread_tiles;
        LookSpan out_tiles;  // outward speed, tiles a second
        LookSpan up_tiles;   // upward speed, tiles a second
        double gravity_tiles = 0;
        std::array<double, 2> size_tiles{};  // at birth, at death
        LookSpan spin;
        double stretch = 0;
        bool grounded = false;
        double orbit = 0;
        std::string aim;  // a name of AIMS, or empty
        double fan_turns = 1;
        std::array<LookColor, 2> colors{};

        // The farthest a particle can get from the middle, tiles.
        double reach_tiles() const {
            return spread_tiles.biggest + out_tiles.biggest * life_msec.biggest / 1000.0;
        }
        // The aim's turns from the facing (0 when not aimed).
        double aim_turns() const;
    };

    int msec = 0;
    std::vector<Spray> sprays;
    LookColor hot;   // transparent: none
    LookColor lava;  // transparent: none
    ImpactArt::Parameters impact;
    std::optional<LookLight> light;
    int light_msec = 0;

    int particles() const;
    // The fading light at an age: intensity x (1 - age / light_msec), rounded, at least 1,
    // until the age reaches light_msec; nothing after, or without a light.
    std::optional<LookLight> light_at(double age_msec) const;

    static std::shared_ptr<const ParticleLookArt> from_entry(const engine::Json& entry,
                                                             LookFiles& files);
    static std::shared_ptr<const ParticleLookArt> from_entry(const engine::Json& entry);
};
