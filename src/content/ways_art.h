#pragma once
// Three small look readers that group flipbooks under one look name: a flipbook for each
// straight way a caster can face (`WaysFlipbookArt`), the start, loop and end of an aura that
// lasts as long as the server says (`AuraFlipbookArt`), and the marks shown over a struck
// creature, one chosen a play (`CrownArt`). The look reader contract is that of look_entry.h;
// a flipbook that fails inside them logs its own line first.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "content/flipbook_art.h"
#include "content/look_entry.h"
#include "engine/json.h"
#include "model/creature.h"

class WaysFlipbookArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Ways flipbook art: %s";
    // The way names, in reading order, with their directions and forward steps; also the way
    // vocabulary of other readers.
    static constexpr const FlipbookArt::Aim (&WAYS)[4] = FlipbookArt::AIMS;
    static constexpr double AIM_SLACK = 0.001;  // how far an aim may lie from its way

    std::array<std::shared_ptr<const FlipbookArt>, 4> ways;  // by WAYS order

    // The flipbook of a facing; the "south" one for the four diagonal facings.
    const FlipbookArt& of(Creature::Direction facing) const;

    static std::shared_ptr<const WaysFlipbookArt> from_entry(const engine::Json& entry,
                                                             LookFiles& files);
};

class AuraFlipbookArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Aura flipbook art: %s";

    std::shared_ptr<const FlipbookArt> start;
    std::shared_ptr<const FlipbookArt> loop;
    std::shared_ptr<const FlipbookArt> end;
    int loop_frames = 1;  // 1 to the loop's frames: how many of its first frames repeat

    // loop_frames x 1000 / the loop's fps.
    double loop_msec() const;
    // The start's msec + 2 x loop_msec() rounded + the end's msec: the aura's length when the
    // cue gives none.
    int own_msec() const;

    static std::shared_ptr<const AuraFlipbookArt> from_entry(const engine::Json& entry,
                                                             LookFiles& files);
};

class CrownArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Crown art: %s";
    // The highest part order: the flipbook materials take orders 0 to 126 within a layer word.
    static constexpr int MOST_ORDER = 126;

    std::vector<std::shared_ptr<const FlipbookArt>> marks;  // never empty
    std::vector<int> orders;  // one a mark, 0 to MOST_ORDER
    bool turned = false;      // the mark is turned toward the caster

    // The index of the mark a play shows: `among` modulo the number of marks (never negative).
    size_t mark_of(int among) const;

    static std::shared_ptr<const CrownArt> from_entry(const engine::Json& entry, LookFiles& files);
};
