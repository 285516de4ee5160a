/*
 * Reads the cards of an arrow rain, each made of three flipbooks and a list of arrows, and picks
 * the card whose aim is nearest to a shot. Each arrow shows a run of frames from the falls, moved
 * in time by its birth. When the falls come in packed, their stored numbers must match the card's
 * arrows and they serve as the rain themselves. Otherwise compose builds the rain at load time
 * from the pieces of the falls, which are then dropped. shift_of and made_for are shared by both
 * paths, so the timing is worked out in one way.
 */
#include "content/arrow_rain_art.h"

#include <algorithm>
#include <cmath>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;

namespace {

// Yields null, so that a reader can report and leave in a single return.
std::shared_ptr<const ArrowRainArt> refuse(std::string_view reason) {
    LookEntry::refuse(ArrowRainArt::FORM, reason);
    return nullptr;
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
long rounded(double v) { return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

std::string scene_text(const Json& part) {
    const Json& scene = part["scene"];
    return scene.is_string() ? scene.as_string() : scene.dump();
}

// An arrow of the entry, or a problem; `source_frames` bounds its frames.
std::string read_arrow(const Json& a, int source_frames, ArrowRainArt::Arrow& arrow) {
    if (!a.is_object() || !a["born_msec"].is_number() || !a["first"].is_number() ||
        !a["frames"].is_number()) {
        return "an arrow with no born_msec, first or frames";
    }
    const Json& ground = a["ground_tiles"];
    if (!ground.is_array() || ground.size() != 2 || !ground.at(0).is_number() ||
        !ground.at(1).is_number()) {
        return "an arrow with no ground_tiles [east, south]";
    }
    const int64_t first = JsonNumbers::whole(a["first"]);
    const int64_t frames = JsonNumbers::whole(a["frames"]);
    // The sum is the frame after the last one, so it may equal source_frames: of 40 frames, first
    // 30 with 10 frames passes and with 11 is refused.
    if (first < 0 || frames < 1 || first + frames > source_frames) {
        return engine::Text::format("an arrow's frames %d to %d, past the %d of its falls", first,
                            first + frames, source_frames);
    }
    arrow.first = int(first);
    arrow.frames = int(frames);
    arrow.born_msec = JsonNumbers::real(a["born_msec"]);
    arrow.ground = {float(JsonNumbers::real(ground.at(0))),
                    float(JsonNumbers::real(ground.at(1)))};
    return {};
}

bool matches(const std::vector<double>& stored, const std::vector<double>& wanted) {
    if (stored.size() != wanted.size()) return false;
    for (size_t i = 0; i < stored.size(); i++) {
        // Written as a negated "within the slack", so that a NaN on either side counts as a
        // mismatch.
        if (!(std::abs(stored[i] - wanted[i]) <= ArrowRainArt::MADE_FOR_SLACK)) return false;
    }
    return true;
}

}  // namespace

// Needs at least one card, which from_entry ensures; with none the upper bound of the clamp would
// be -1. The clamp keeps the result of nearest_aim inside the list.
const ArrowRainArt::Card& ArrowRainArt::card_for(engine::Vec2 way) const {
    std::vector<engine::Vec2> aims;
    for (const Card& c : cards) aims.push_back(c.aim);
    return cards[size_t(std::clamp(FlipbookArt::nearest_aim(aims, way), 0, int(cards.size()) - 1))];
}

// Whole frames between the grid step of the arrow's birth and that of time 0. Steps 150 msec apart
// at 20 fps give 150 * 20 / 1000 = 3. The result is negative for an earlier step, and the clamp
// keeps it within an int.
int ArrowRainArt::shift_of(const Card& card, const Arrow& arrow) {
    const FlipbookArt& falls = *card.falls;
    const double between = falls.grid_start(arrow.born_msec) - falls.grid_start(0);
    return int(rounded(std::clamp(between * falls.fps / 1000.0, -1e9, 1e9)));
}

// The fingerprint of a packing: two numbers for the falls, then six for each arrow, so 14 for two
// arrows. Stored lists are compared by position, so a new order or field here makes glbs that are
// already packed fail the match.
std::vector<double> ArrowRainArt::made_for(const Card& card) {
    std::vector<double> out = {double(card.falls->fps), card.falls->phase_msec};
    for (const Arrow& a : card.arrows) {
        out.insert(out.end(), {double(a.first), double(a.frames), a.born_msec, double(a.ground.x),
                               double(a.ground.y), double(shift_of(card, a))});
    }
    return out;
}

// Merges the arrows into one flipbook. Its length is the latest end of an arrow: shift 3 with 5
// frames ends at 8, so that arrow shows on rain frames 3 to 7.
std::shared_ptr<const FlipbookArt> ArrowRainArt::compose(const Card& card) {
    const FlipbookArt& falls = *card.falls;
    std::vector<int> shifts;
    int count = 0;
    for (const Arrow& a : card.arrows) {
        shifts.push_back(shift_of(card, a));
        count = std::max(count, shifts.back() + a.frames);
    }
    // An arrow born before the falls' first grid step would fall into negative frames; its
    // frames before the rain's first are not shown.
    std::vector<std::vector<FlipbookPack::FramePiece>> frames(size_t(std::max(count, 1)));
    for (int f = 0; f < count; f++) {
        for (size_t i = 0; i < card.arrows.size(); i++) {
            const Arrow& a = card.arrows[i];
            // k counts within the arrow's own run. With first 10 and shift 3, rain frame 5 gives k
            // = 2 and shows frame 12 of the falls. With shift -2, rain frame 0 already starts at k
            // = 2.
            const int k = f - shifts[i];
            if (k < 0 || k >= a.frames) continue;
            for (const FlipbookArt::Piece& p : falls.pieces[size_t(a.first + k)]) {
                if (falls.one_render && p.solid) return nullptr;
                // The last value is the arrow's index. The pivots below are added in the same
                // order, so the index also finds the arrow's ground point.
                frames[size_t(f)].push_back(
                    {p.mesh, p.at, p.layer, p.mesh->surface(0).material, int(i)});
            }
        }
    }
    auto windows = FlipbookPack::pack(frames, FlipbookPack::FRAMES, FlipbookPack::FRAMES);
    if (!windows) return nullptr;
    auto rain = std::make_shared<FlipbookArt>();
    rain->scene = falls.scene;
    rain->fps = falls.fps;
    rain->aim = falls.aim;
    rain->phase_msec = falls.phase_msec;
    rain->one_render = falls.one_render;
    rain->shown_colors = falls.shown_colors;
    rain->under_figures = falls.under_figures;
    rain->pack = rain->stride = FlipbookPack::FRAMES;
    rain->frames = std::max(count, 1);
    rain->source_frames = falls.source_frames;
    // Rounded up so that the last frame is not cut short: 8 frames at 30 fps take 267 msec.
    rain->msec = int(std::ceil(double(rain->frames) * 1000.0 / rain->fps));
    for (const Arrow& a : card.arrows) rain->pivots.push_back(a.ground);
    rain->made_for = made_for(card);
    for (std::vector<FlipbookPack::Laid>& window : *windows) {
        std::vector<FlipbookArt::Piece> list;
        for (FlipbookPack::Laid& laid : window) {
            // The place of each source piece went into the pack, so the laid mesh gets an identity
            // matrix.
            list.push_back({laid.mesh, engine::Mat4(), laid.layer, FlipbookPack::solid(laid.material.get())});
        }
        rain->most_pieces = std::max(rain->most_pieces, int(list.size()));
        rain->pieces.push_back(std::move(list));
    }
    return rain;
}

std::shared_ptr<const ArrowRainArt> ArrowRainArt::from_entry(const Json& entry, LookFiles& files) {
    if (!entry.is_object()) return refuse("not a table");
    const Json& cards = entry["cards"];
    if (!cards.is_array() || cards.size() == 0) return refuse("no cards");
    auto art = std::make_shared<ArrowRainArt>();
    for (const Json& c : cards.elements()) {
        if (!c.is_object() || !c["aim_degrees"].is_number() || !c["phase_msec"].is_number()) {
            return refuse("a card with no aim_degrees or phase_msec");
        }
        const Json& parts = c["parts"];
        if (!parts.is_object()) return refuse("no parts");
        Card card;
        // The slots must stay in the order of PART_NAMES, as the two are walked by one index.
        std::shared_ptr<const FlipbookArt>* slots[] = {&card.leaves, &card.area, &card.falls};
        for (size_t i = 0; i < std::size(PART_NAMES); i++) {
            const std::string name(PART_NAMES[i]);
            *slots[i] = FlipbookArt::from_entry(FlipbookArt::on_card(parts[name], c), files);
            if (!*slots[i]) return refuse("the part " + name + " is no flipbook");
        }
        card.aim = card.leaves->aim;
        const Json& arrows = c["arrows"];
        if (!arrows.is_array() || arrows.size() == 0) return refuse("no arrows");
        // Comes after the parts, because the arrows' frames are checked against the length of the
        // falls.
        for (const Json& a : arrows.elements()) {
            Arrow arrow;
            if (std::string p = read_arrow(a, card.falls->source_frames, arrow); !p.empty()) {
                return refuse(p);
            }
            card.arrows.push_back(arrow);
        }
        const std::string falls_scene = scene_text(parts["falls"]);
        if (card.falls->pack > 0) {
            // A glb packed for other arrows would show them at the wrong times or places, so a
            // mismatch refuses the whole art.
            if (!matches(card.falls->made_for, made_for(card))) {
                return refuse("its arrows' glb was packed for other arrows (" + falls_scene +
                              "): reimport it");
            }
            card.rain = card.falls;
        } else {
            engine::Log::warning(engine::Text::format(
                "Arrow rain art: its arrows' glb came in unpacked (%s): packed now, reading its "
                "meshes back",
                falls_scene));
            card.rain = compose(card);
            if (!card.rain) return refuse("a one_render rain of solid arrows");
            // Only the rain is drawn: the falls keep their timing, not their frames' pieces.
            auto dropped = std::make_shared<FlipbookArt>(*card.falls);
            // Only after compose, which reads these pieces. The falls are shared and const, so a
            // copy is emptied and put in their place; its fps and phase stay for shift_of.
            dropped->pieces.clear();
            dropped->most_pieces = 0;
            card.falls = std::move(dropped);
        }
        art->cards.push_back(std::move(card));
    }
    return art;
}
