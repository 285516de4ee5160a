/*
 * Reads three kinds of effect art from Json entries and checks them hard at load, so that the
 * lookups can index and divide without testing again. Each from_entry fills a fresh art step by
 * step and leaves through LookEntry::refused at the first fault, dropping the half-filled art.
 * Charges are looked up by length in tiles and part name, crystal arrows by the card whose aim
 * lies nearest the flight. Fire orbs are made of numbers, colours and lights, with no flipbooks.
 */
#include "content/charge_art.h"

#include <algorithm>
#include <cmath>

using engine::Json;

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
long rounded(double v) { return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// --- charges ---------------------------------------------------------------------------------

std::shared_ptr<const FlipbookArt> ChargeArt::book_of(int tiles, std::string_view part) const {
    // Runs are stored by length less one, so a charge of 1 tile reads runs[0]. Lengths outside 1
    // to MOST_TILES take the nearest run.
    const Run& run = runs[size_t(std::clamp(tiles, 1, MOST_TILES) - 1)];
    const auto it = run.find(part);
    return it == run.end() ? nullptr : it->second;
}

// Falls back to the first part of the shortest run, so runs[0] must not be empty; from_entry fills
// it. The reference stays good after the local pointer goes because the art's own runs still hold
// the book.
const FlipbookArt& ChargeArt::part_of(int tiles, std::string_view part) const {
    const auto book = book_of(tiles, part);
    return book ? *book : *runs[0].begin()->second;
}

// How many tiles the body has covered at a frame: 0 until set_off_msec, then evenly up to the full
// length. With 20 fps, set_off_msec 100 and tile_msec 200, frame 8 of a 3 tile charge is at 400
// msec, so (400 - 100) / 600 = 0.5 and the body stands at 1.5 tiles.
double ChargeArt::body_tiles(int tiles, int frame) const {
    tiles = std::clamp(tiles, 1, MOST_TILES);
    const double t = frame * 1000.0 / part_of(tiles, "body").fps;
    return tiles * std::clamp((t - set_off_msec) / (double(tile_msec) * tiles), 0.0, 1.0);
}

std::shared_ptr<const ChargeArt> ChargeArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = ChargeArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<ChargeArt>();
    const std::string problem =
        LookEntry::counts(entry, {{"set_off_msec", &art->set_off_msec}, {"tile_msec", &art->tile_msec}});
    if (!problem.empty()) return LookEntry::refused<Self>(problem);
    // body_tiles divides by this time.
    if (art->tile_msec < 1) return LookEntry::refused<Self>("no time a tile");
    const Json& runs = entry["runs"];
    // book_of picks a run by length alone, so there must be exactly one for each length.
    if (!runs.is_array() || runs.size() != size_t(MOST_TILES)) {
        return LookEntry::refused<Self>("not " + std::to_string(MOST_TILES) + " runs");
    }
    for (size_t r = 0; r < runs.size(); r++) {
        const Json& run = runs.at(r);
        if (!run.is_object()) return LookEntry::refused<Self>("a run that is no table");
        for (std::string_view part : PARTS) {
            auto book = FlipbookArt::from_entry(run[part], files);
            if (!book) {
                return LookEntry::refused<Self>("the part " + std::string(part) + " of the run " +
                                    std::to_string(r + 1) + " is no flipbook");
            }
            art->runs[r][std::string(part)] = std::move(book);
        }
    }
    // One book is the yardstick for all the others. It can be read here because the loop above has
    // filled every part of every run.
    const FlipbookArt& first = *art->runs[0]["leaving"];
    for (const Run& run : art->runs) {
        for (const auto& [name, book] : run) {
            // The phase may differ by a share of its own size. The floor of 1 keeps that allowance
            // above zero when the phase is 0, where it becomes PHASE_SLACK msec. The frame rate
            // gets no allowance at all.
            const double size = std::max(std::abs(first.phase_msec), 1.0);
            if (book->fps != first.fps || std::abs(book->phase_msec - first.phase_msec) > PHASE_SLACK * size ||
                std::abs(book->aim.x - first.aim.x) > AIM_SLACK || std::abs(book->aim.y - first.aim.y) > AIM_SLACK) {
                return LookEntry::refused<Self>("a part off the others' grid or aim");
            }
        }
    }
    return art;
}

// --- crystal arrows --------------------------------------------------------------------------

const CrystalArrowArt::Card& CrystalArrowArt::card_for(engine::Vec2 way) const {
    std::vector<engine::Vec2> aims;
    for (const Card& c : cards) aims.push_back(c.aim);
    return cards[size_t(std::clamp(FlipbookArt::nearest_aim(aims, way), 0, int(cards.size()) - 1))];
}

std::shared_ptr<const CrystalArrowArt> CrystalArrowArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = CrystalArrowArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<CrystalArrowArt>();
    const std::string problem = LookEntry::lengths(entry, {{"release_msec", &art->release_msec},
                                                           {"tip_ahead_tiles", &art->tip_ahead_tiles},
                                                           {"tail_step_tiles", &art->tail_step_tiles},
                                                           {"tail_most_tiles", &art->tail_most_tiles},
                                                           {"trail_every_tiles", &art->trail_every_tiles},
                                                           {"strike_msec", &art->strike_msec}});
    if (!problem.empty()) return LookEntry::refused<Self>(problem);
    const Json& tip = entry["tip_from_tiles"];
    if (!tip.is_array() || tip.size() != 3 || !tip.at(0).is_number() || !tip.at(1).is_number() ||
        !tip.at(2).is_number()) {
        return LookEntry::refused<Self>("no tip_from_tiles [ahead, up, right]");
    }
    art->tip_from_tiles = {float(tip.at(0).as_real()), float(tip.at(1).as_real()), float(tip.at(2).as_real())};
    // The tail step is a divisor further down, when the tail's frames are counted.
    if (art->tail_step_tiles <= 0 || art->trail_every_tiles <= 0) return LookEntry::refused<Self>("a step of no length");
    const Json& cards = entry["cards"];
    if (!cards.is_array() || cards.size() == 0) return LookEntry::refused<Self>("no cards");
    for (const Json& c : cards.elements()) {
        if (!c.is_object() || !c["aim_degrees"].is_number() || !c["phase_msec"].is_number()) {
            return LookEntry::refused<Self>("a card with no aim_degrees or phase_msec");
        }
        const Json& parts = c["parts"];
        if (!parts.is_object()) return LookEntry::refused<Self>("no parts");
        Card card;
        // The slots stand in the order of PART_NAMES, since the loop pairs them by index. A change
        // to one order needs the same change in the other, or books land in the wrong fields.
        std::shared_ptr<const FlipbookArt>* slots[] = {&card.leaves, &card.flies, &card.tail,
                                                       &card.strike, &card.held, &card.miss};
        for (size_t i = 0; i < std::size(PART_NAMES); i++) {
            const std::string name(PART_NAMES[i]);
            auto book = FlipbookArt::from_entry(FlipbookArt::on_card(parts[name], c), files);
            if (!book) return LookEntry::refused<Self>("the part " + name + " is no flipbook");
            *slots[i] = std::move(book);
        }
        const Json& trails = parts["trails"];
        if (!trails.is_array() || trails.size() == 0) return LookEntry::refused<Self>("no trails");
        for (const Json& t : trails.elements()) {
            auto book = FlipbookArt::from_entry(FlipbookArt::on_card(t, c), files);
            if (!book) return LookEntry::refused<Self>("a trail is no flipbook");
            card.trails.push_back(std::move(book));
        }
        // The tail needs a frame for each step up to its greatest length, plus the slack. With
        // tail_most_tiles 6 and tail_step_tiles 0.25 that is 24 + TAIL_FRAMES_SLACK. Rounding
        // keeps a quotient such as 23.9999 from losing a frame.
        const long needed = rounded(art->tail_most_tiles / art->tail_step_tiles) + TAIL_FRAMES_SLACK;
        if (card.tail->frames < needed) {
            return LookEntry::refused<Self>("a tail of " + std::to_string(card.tail->frames) + " frames, short of " +
                                LookEntry::number_text(art->tail_most_tiles) + " tiles");
        }
        if (card.held->frames < 2) return LookEntry::refused<Self>("a held loop of one frame");
        // The leaving book's aim stands for the whole card; card_for compares against it.
        card.aim = card.leaves->aim;
        art->cards.push_back(std::move(card));
    }
    return art;
}

// --- fire orbs -------------------------------------------------------------------------------

std::shared_ptr<const FireOrbArt> FireOrbArt::from_entry(const Json& entry, LookFiles&) {
    using Self = FireOrbArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<FireOrbArt>();
    std::string problem = LookEntry::counts(entry, {{"trail", &art->trail},
                                                    {"trail_smoke", &art->trail_smoke},
                                                    {"trail_embers", &art->trail_embers},
                                                    {"flash_msec", &art->flash_msec},
                                                    {"swell_msec", &art->swell_msec},
                                                    {"burst_fire", &art->burst_fire},
                                                    {"tongues", &art->tongues},
                                                    {"embers", &art->embers},
                                                    {"smoke", &art->smoke},
                                                    {"scorch_msec", &art->scorch_msec},
                                                    {"ends_msec", &art->ends_msec}});
    // Each reading step runs only while no problem is known, so the first fault is the one
    // reported.
    if (problem.empty()) {
        problem = LookEntry::lengths(entry, {{"head_px", &art->head_px}, {"launch_tiles", &art->launch_tiles}});
    }
    if (problem.empty()) problem = LookEntry::span(entry, "tongue_msec", art->tongue_msec);
    if (problem.empty()) {
        problem = LookEntry::colors(entry, {"fire", "fire_hot", "glow", "ring", "ember", "smoke", "scorch"},
                                    art->colors);
    }
    if (!problem.empty()) return LookEntry::refused<Self>(problem);
    const std::optional<LookLight> flight = LookEntry::light(entry, "flight_light");
    const std::optional<LookLight> burst = LookEntry::light(entry, "burst_light");
    if (!flight || !burst) return LookEntry::refused<Self>("no flight_light or burst_light");
    art->flight_light = *flight;
    art->burst_light = *burst;
    // The longest tongue has to finish before ends_msec, while the scorch may last right up to it:
    // with ends_msec 900, a tongue of 900 is refused and a scorch of 900 passes.
    if (art->tongue_msec.biggest >= art->ends_msec || art->scorch_msec > art->ends_msec) {
        return LookEntry::refused<Self>("tongues or a scorch past its end");
    }
    // The burst's fireballs are thrown out over swell_msec: none would divide by zero.
    if (art->burst_fire > 0 && art->swell_msec < 1) return LookEntry::refused<Self>("a burst that swells in no time");
    return art;
}
