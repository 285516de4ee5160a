#pragma once
// The art of charges, crystal arrows and fire orbs, read from their entries of
// "data/effect_looks.json".
//
// `ChargeArt` holds four runs, the n-th drawn for a charge over n tiles, each of five flipbooks
// on one frame grid and aim (leaving, trail, body, dust, blow), and the charge's timing: how
// long before the body moves and how long each tile takes. `CrystalArrowArt` holds the timing
// of a loosed arrow, where its tip starts, and cards (one a drawn aim) of flipbooks: the
// leaves at the caster, the flight, the tail, the strike, the held loop, the miss and the
// trails on the ground. `FireOrbArt` holds the counts, sizes, times and colours of a ball of
// fire that flies, bursts and scorches the struck tiles.
//
// Readers refuse what would later divide by zero: a charge of no time a tile, a tail or trail
// step of no length, fireballs thrown out in no time. The look reader contract is that of
// look_entry.h.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "engine/json.h"
#include "engine/math3d.h"

class ChargeArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Charge art: %s";
    static constexpr std::string_view PARTS[] = {"leaving", "trail", "body", "dust", "blow"};
    static constexpr int MOST_TILES = 4;
    static constexpr double PHASE_SLACK = 0.00001;
    static constexpr double AIM_SLACK = 0.0001;

    using Run = std::map<std::string, std::shared_ptr<const FlipbookArt>, std::less<>>;
    std::array<Run, MOST_TILES> runs;
    int set_off_msec = 0;
    int tile_msec = 1;

    // The flipbook of a part in the run of `tiles` tiles, clamped to 1 to 4.
    const FlipbookArt& part_of(int tiles, std::string_view part) const;
    std::shared_ptr<const FlipbookArt> book_of(int tiles, std::string_view part) const;
    // The tiles the body has moved at a frame of the run of `tiles` tiles.
    double body_tiles(int tiles, int frame) const;
    // The moment in the blow flipbook from which a lone blow plays.
    int blow_msec() const { return MOST_TILES * tile_msec; }

    static std::shared_ptr<const ChargeArt> from_entry(const engine::Json& entry, LookFiles& files);
};

class CrystalArrowArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Crystal Arrow art: %s";
    static constexpr int TAIL_FRAMES_SLACK = 1;
    static constexpr std::string_view PART_NAMES[] = {"leaves", "flies", "tail", "strike", "held", "miss"};

    struct Card {
        engine::Vec2 aim{0, 1};
        std::shared_ptr<const FlipbookArt> leaves, flies, tail, strike, held, miss;
        std::vector<std::shared_ptr<const FlipbookArt>> trails;
    };

    double release_msec = 0;
    double tip_ahead_tiles = 0;
    double tail_step_tiles = 0;
    double tail_most_tiles = 0;
    double trail_every_tiles = 0;
    double strike_msec = 0;
    engine::Vec3 tip_from_tiles;  // ahead, up, right
    std::vector<Card> cards;

    const Card& card_for(engine::Vec2 way) const;

    static std::shared_ptr<const CrystalArrowArt> from_entry(const engine::Json& entry,
                                                             LookFiles& files);
};

class FireOrbArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Fire orb art: %s";
    static constexpr std::string_view COLOR_NAMES[] = {"fire", "fire_hot", "glow", "ring",
                                                       "ember", "smoke", "scorch"};

    double head_px = 0;
    double launch_tiles = 0;
    int trail = 0;
    int trail_smoke = 0;
    int trail_embers = 0;
    int flash_msec = 0;
    int swell_msec = 0;
    int burst_fire = 0;
    int tongues = 0;
    int embers = 0;
    int smoke = 0;
    int scorch_msec = 0;
    int ends_msec = 0;
    LookSpan tongue_msec;
    LookLight flight_light;
    LookLight burst_light;
    LookEntry::Colors colors;

    static std::shared_ptr<const FireOrbArt> from_entry(const engine::Json& entry, LookFiles& files);
};
