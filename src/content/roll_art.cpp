/*
 * Reads the cards of a dodge roll and the shots fired during one, and looks up the card or shot to
 * play. Both readers refuse the whole entry at the first bad part, so the lookups can use what was
 * stored without testing it again. Cards are chosen by direction and always give a result, while
 * shots are chosen by piece name and may give none.
 */
#include "content/roll_art.h"

#include "content/json_numbers.h"

using engine::Json;

// --- the roll --------------------------------------------------------------------------------

const FlipbookArt& RollArt::card_for(engine::Vec2 way) const {
    std::vector<engine::Vec2> aims;
    for (const auto& card : cards) aims.push_back(card->aim);
    // The aims are gathered in card order, so the index found among them is also the card's index.
    // This relies on cards being non-empty, which from_entry ensures.
    return *cards[size_t(FlipbookArt::nearest_aim(aims, way))];
}

std::shared_ptr<const RollArt> RollArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = RollArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<RollArt>();
    if (std::string p = LookEntry::counts(
            entry, {{"head_points", &art->head_points}, {"head_step_msec", &art->head_step_msec}});
        !p.empty()) {
        return LookEntry::refused<Self>(p);
    }
    if (std::string p = LookEntry::span(entry, "tumble_msec", art->tumble_msec); !p.empty()) {
        return LookEntry::refused<Self>(p);
    }
    const Json& cards = entry["cards"];
    if (!cards.is_array() || cards.size() == 0) return LookEntry::refused<Self>("no cards");
    for (const Json& card : cards.elements()) {
        auto book = FlipbookArt::from_entry(card, files);
        if (!book) return LookEntry::refused<Self>("a card that is no flipbook");
        art->cards.push_back(std::move(book));
    }
    return art;
}

// --- the shot --------------------------------------------------------------------------------

const RollShotArt::Shot* RollShotArt::shot_of(std::string_view piece) const {
    for (const auto& [name, shot] : shafts) {
        // The pointer leads into this art's own list, so it is good only while the art is held.
        if (name == piece) return &shot;
    }
    return nullptr;
}

std::shared_ptr<const RollShotArt> RollShotArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = RollShotArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<RollShotArt>();
    if (std::string p = LookEntry::lengths(
            entry, {{"speed_tiles", &art->speed_tiles}, {"chest_tiles", &art->chest_tiles}});
        !p.empty()) {
        return LookEntry::refused<Self>(p);
    }
    // Written as a negated comparison so that a NaN would be refused along with zero.
    if (!(art->speed_tiles > 0)) return LookEntry::refused<Self>("a shot that never flies");
    const Json& shafts = entry["shafts"];
    if (!shafts.is_object() || shafts.size() == 0) return LookEntry::refused<Self>("no shafts");
    for (const Json::Member& m : shafts.members()) {
        const Json& s = m.second;
        Shot shot;
        bool good = s.is_object();
        if (good) {
            for (auto [name, book] :
                 {std::pair{"missile", &shot.missile}, std::pair{"mouth", &shot.mouth},
                  std::pair{"hit", &shot.hit}}) {
                *book = FlipbookArt::from_entry(s[name], files);
                if (!*book) {
                    good = false;
                    break;
                }
            }
        }
        // The && chain stops at the first failure, so a shaft that is no table or lacks a flipbook
        // is not read further, and all these faults end in the one refusal below.
        good = good && JsonNumbers::point(s["mouth_south"], shot.mouth_south) &&
               s["progress_per_frame"].is_number() && s["final_progress"].is_number();
        if (good) {
            shot.progress_per_frame = JsonNumbers::real(s["progress_per_frame"]);
            shot.final_progress = JsonNumbers::real(s["final_progress"]);
            // Both bounds are strict: a progress_per_frame of 0 or a final_progress of exactly 1
            // refuses the entry.
            good = shot.progress_per_frame > 0 && shot.final_progress > 1;
        }
        if (!good) return LookEntry::refused<Self>("the shot of " + m.first + " is malformed");
        art->shafts.emplace_back(m.first, std::move(shot));
    }
    return art;
}
