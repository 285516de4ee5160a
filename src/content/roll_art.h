#pragma once
// The art of a dodge roll (`RollArt`: its cards, one played a roll, the one aimed nearest the
// roll's direction) and of a shot fired in the middle of one (`RollShotArt`: a kind of shot for
// each held piece that can shoot, with its missile, mouth flash and hit). Points are in tiles,
// x east, y up, z south. The look reader contract is that of look_entry.h.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "engine/json.h"
#include "engine/math3d.h"

class RollArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Roll art: %s";
    static constexpr std::string_view COUNTS[] = {"head_points", "head_step_msec"};

    int head_points = 0;     // read and checked; nothing shown depends on it
    int head_step_msec = 0;  // the same
    LookSpan tumble_msec;    // the same
    std::vector<std::shared_ptr<const FlipbookArt>> cards;  // never empty

    // The card whose aim is nearest the way in angle, the first of equals.
    const FlipbookArt& card_for(engine::Vec2 way) const;

    static std::shared_ptr<const RollArt> from_entry(const engine::Json& entry, LookFiles& files);
};

class RollShotArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Roll shot art: %s";
    struct Shot {
        std::shared_ptr<const FlipbookArt> missile;  // its frames follow the flight's progress
        std::shared_ptr<const FlipbookArt> mouth;
        std::shared_ptr<const FlipbookArt> hit;
        engine::Vec3 mouth_south;      // tiles from the shooter, shooting south
        double progress_per_frame = 1;  // above 0
        double final_progress = 2;      // above 1
    };

    double speed_tiles = 1;  // tiles a second, above 0
    double chest_tiles = 0;
    std::vector<std::pair<std::string, Shot>> shafts;  // by held piece, in the entry's order

    // The shot of a held piece; null for a piece that has none.
    const Shot* shot_of(std::string_view piece) const;

    static std::shared_ptr<const RollShotArt> from_entry(const engine::Json& entry, LookFiles& files);
};
