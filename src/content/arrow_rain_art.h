#pragma once
// The art of an arrow rain: a card for each drawn aim, each with its leaves shown at the
// caster, its area shown on the look's tile, and the falls, the source frames of its arrows.
// Every arrow plays some of the falls' frames from its own birth, landing on its own ground
// point; the look draws them all as one packed flipbook, the rain, whose windows each merge
// every arrow shown in four frames. A model packed by the import hook carries the record of
// the arrows it was packed for, which must match the entry; an unpacked one is composed here.
// The look reader contract is that of look_entry.h.

#include <memory>
#include <string_view>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "engine/json.h"
#include "engine/math3d.h"

class ArrowRainArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Arrow rain art: %s";
    static constexpr double MADE_FOR_SLACK = 0.0001;
    static constexpr std::string_view PART_NAMES[] = {"leaves", "area", "falls"};

    struct Arrow {
        int first = 0;   // the arrow's first frame among the falls' source frames
        int frames = 1;
        double born_msec = 0;
        engine::Vec2 ground;  // tiles east and south of the look's tile where it lands
    };
    struct Card {
        engine::Vec2 aim{0, 1};  // the leaves' aim
        std::shared_ptr<const FlipbookArt> leaves, area, falls;
        std::vector<Arrow> arrows;
        std::shared_ptr<const FlipbookArt> rain;  // every arrow composed and packed
    };

    std::vector<Card> cards;  // never empty

    // The card of the aim nearest the way; the earlier of equally near ones.
    const Card& card_for(engine::Vec2 way) const;
    // The whole grid frames between the falls' grid start at 0 and the one holding the birth.
    static int shift_of(const Card& card, const Arrow& arrow);
    // [fps, phase_msec, then each arrow's first, frames, born_msec, ground east, ground south,
    // shift]: the record a packed falls model carries.
    static std::vector<double> made_for(const Card& card);
    // The rain of a card whose falls came unpacked: every arrow's frames merged window by
    // window; nothing for a one-render card with solid arrows.
    static std::shared_ptr<const FlipbookArt> compose(const Card& card);

    static std::shared_ptr<const ArrowRainArt> from_entry(const engine::Json& entry,
                                                          LookFiles& files);
};
