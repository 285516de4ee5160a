#pragma once
// The art of a knight's rampart and taunt: the shout that raises the rampart (`RampartArt`), the
// wall of plates standing around him while it lasts (`RampartWallArt`), the answer it gives to a
// blow (`RampartBlowArt`, with its frame runs laid out by the blow's direction) and the taunting
// shout (`TauntArt`). A frame run is a stretch of `each` consecutive frames of one flipbook that
// a look plays instead of the whole book: run r holds frames r x each to r x each + each - 1.
// The look reader contract is that of look_entry.h.

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "engine/json.h"

class RampartArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Rampart art: %s";
    std::shared_ptr<const FlipbookArt> shout;  // turned to the caster's facing
    std::shared_ptr<const FlipbookArt> dust;   // unturned, over the shout

    static std::shared_ptr<const RampartArt> from_entry(const engine::Json& entry, LookFiles& files);
};

class RampartWallArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Rampart wall art: %s";
    static constexpr int PLATES = 8;
    std::shared_ptr<const FlipbookArt> plate;
    std::shared_ptr<const FlipbookArt> ring;
    std::shared_ptr<const FlipbookArt> flash;  // plate frames x flash_frames frames
    int flash_frames = 1;                      // flash frames for each frame of the plate

    static std::shared_ptr<const RampartWallArt> from_entry(const engine::Json& entry,
                                                            LookFiles& files);
};

class RampartBlowArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Rampart blow art: %s";
    static constexpr std::string_view PLACED[] = {"block", "block_arrow", "back"};
    struct Offset {
        int east = 0;
        int south = 0;
        bool operator==(const Offset&) const = default;
    };

    std::shared_ptr<const FlipbookArt> block;        // reach x (reach + 1) runs
    std::shared_ptr<const FlipbookArt> block_arrow;  // the same, answering an arrow
    std::shared_ptr<const FlipbookArt> back;         // the same, drawn over the block
    std::shared_ptr<const FlipbookArt> burst;        // one run a way
    std::vector<int> arrows;                         // missile kinds answered with block_arrow
    int reach = 1;
    int each = 1;
    std::vector<Offset> ways;  // every offset within reach no shorter offset repeats

    // [variant, quarter turns] of an offset from the knight to the attacker. The offset (0, 0),
    // an attacker on the knight's own tile, has no direction: it gives [0, 0].
    std::pair<int, int> variant_of(Offset offset) const;
    // The index in `ways` of the way nearest in direction (the first of equals; (0, 0): 0).
    int way_of(Offset offset) const;
    bool answers(int missile_kind) const;
    // The ways of a reach, in their order.
    static std::vector<Offset> ways_of(int reach);

    static std::shared_ptr<const RampartBlowArt> from_entry(const engine::Json& entry,
                                                            LookFiles& files);
};

class TauntArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Taunt art: %s";
    std::shared_ptr<const FlipbookArt> shout;

    static std::shared_ptr<const TauntArt> from_entry(const engine::Json& entry, LookFiles& files);
};
