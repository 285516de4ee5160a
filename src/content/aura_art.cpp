/*
 * Turns JSON entries into finished art objects for five effects and answers the timing and picture
 * questions asked of them later. Each from_entry fills a fresh object, loading nested books and
 * particles through the caller's LookFiles, and gives up through LookEntry::refused at the first
 * problem, so a half-read object never gets out. The finished art is handed out as shared and
 * const. The lookups do little checking of their own: they divide, index and dereference on the
 * strength of what from_entry has already refused, so loosening a check there can break a lookup.
 */
#include "content/aura_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/effect_looks.h"
#include "content/json_numbers.h"

using engine::Json;
using engine::Vec2;

namespace {

// An empty string counts as no text, so a look name left blank is refused just like one that is
// missing.
bool is_text(const Json& v) { return v.is_string() && !v.as_string().empty(); }

// A whole number written in decimal, with an optional leading minus.
std::optional<int> whole_text(std::string_view t) {
    // Nine characters at most keep the sum below within an int: the largest value is 999999999. A
    // minus uses up one of the nine.
    if (t.empty() || t.size() > 9) return std::nullopt;
    size_t i = t[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused here; otherwise it would read as 0.
    if (i == t.size()) return std::nullopt;
    int v = 0;
    for (; i < t.size(); i++) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -v : v;
}

// Writes the colour as "#rrggbbaa", each channel clamped to 0..1 and rounded to a byte: 0.5 gives
// 127.5, which rounds to 128 and is written "80". The nine characters and the closing null fit the
// buffer.
std::string color_text(const LookColor& c) {
    const auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return text;
}

}  // namespace

// --- aura ----------------------------------------------------------------------------------

int AuraLookArt::own_msec() const {
    // A missing start or end adds nothing. With a start of 300 msec, a beat every 1000 and an end
    // of 400, this gives 300 + 2000 + 400 = 2700.
    return (start ? start->msec : 0) + 2 * every_msec + (end ? end->msec : 0);
}

std::shared_ptr<const AuraLookArt> AuraLookArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = AuraLookArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<AuraLookArt>();
    if (std::string r = LookEntry::counts(entry, {{"every_msec", &art->every_msec}}); !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    if (art->every_msec == 0) return LookEntry::refused<Self>("a beat every 0 msec");
    if (!entry.has("beat")) return LookEntry::refused<Self>("no beat");
    const Json* hot = entry.find("hot");
    // These run parallel to PARTS, so the two must keep the same order: the name at an index
    // decides which field is filled.
    std::shared_ptr<const ParticleLookArt>* parts[] = {&art->start, &art->beat, &art->end};
    for (size_t i = 0; i < std::size(PARTS); i++) {
        const std::string name(PARTS[i]);
        const Json* part = entry.find(name);
        // Start and end may be left out and then stay null. The beat can't, since its absence was
        // refused above, which is why it is dereferenced after the loop without a test.
        if (!part) continue;
        if (!part->is_object()) return LookEntry::refused<Self>(name + " not a table");
        // The entry is const, so the shared "hot" is set on a copy of the part before the particle
        // reader sees it.
        Json read = *part;
        if (hot) read.set("hot", *hot);
        *parts[i] = ParticleLookArt::from_entry(read, files);
        if (!*parts[i]) return LookEntry::refused<Self>("no good " + name);
    }
    // A beat may live for two intervals at most, the same span own_msec counts between start and
    // end. With a beat every 1000 msec, 2000 passes and 2001 is refused. The product is taken in
    // 64 bits so that a huge interval can't overflow.
    if (art->beat->msec > 2 * int64_t(art->every_msec)) return LookEntry::refused<Self>("a beat living past the next");
    return art;
}

// --- blight storm --------------------------------------------------------------------------

int BlightStormArt::middle_frame(double age) const {
    const int count = middle->frames;
    // Past the storm's end the answer is the frame count, one beyond the last index, which stands
    // for no frame. An age equal to msec still gets a picture.
    if (age > msec) return count;
    const int f = middle->frame_at(age);
    if (f < count) return f;
    // Once the book has played through, its last cycle_frames frames repeat, and those before
    // ring_from are replaced by ring_from. With 10 frames, a cycle of 4 and ring_from 7, f = 10,
    // 11, 12, 13, 14 gives 7, 7, 8, 9, 7.
    const int cycled = count - cycle_frames + (f - count) % cycle_frames;
    return std::max(ring_from, cycled);
}

// The time the front reaches a distance, growing evenly up to front_tiles and constant beyond it.
// With front_from_msec 200, front_msec 600 and front_tiles 4, a tile 2 away gives 500, and one 6
// away gives 800.
int BlightStormArt::front_at(double tiles) const {
    return int(std::lround(front_from_msec + front_msec * std::min(1.0, tiles / front_tiles)));
}

// The tile's rank among the vines, counting those with a greater south first, then those with a
// smaller east in the same row. With vines at (east, south) (0, 1), (-1, 0) and (1, 0), the last
// has rank 2. The tile needn't hold a vine itself.
int BlightStormArt::order_of(Offset t) const {
    int n = 0;
    for (const auto& [o, book] : vines) {
        if (o.south > t.south || (o.south == t.south && o.east < t.east)) n++;
    }
    return n;
}

// The bare pointer lives only as long as something holds the book; a caller that may outlive this
// art needs vine_shared.
const FlipbookArt* BlightStormArt::vine_of(Offset offset) const { return vine_shared(offset).get(); }

std::shared_ptr<const FlipbookArt> BlightStormArt::vine_shared(Offset offset) const {
    for (const auto& [o, book] : vines) {
        if (o == offset) return book;
    }
    return nullptr;
}

std::shared_ptr<const BlightStormArt> BlightStormArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = BlightStormArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<BlightStormArt>();
    art->middle = FlipbookArt::from_entry(entry["middle"], files);
    if (art->middle) art->stain = FlipbookArt::from_entry(entry["stain"], files);
    if (!art->middle || !art->stain) return LookEntry::refused<Self>("no middle and stain");
    std::string r = LookEntry::lengths(entry, {{"msec", &art->msec},
                                               {"front_from_msec", &art->front_from_msec},
                                               {"front_msec", &art->front_msec},
                                               {"front_tiles", &art->front_tiles},
                                               {"tick_msec", &art->tick_msec}});
    if (r.empty()) {
        r = LookEntry::counts(entry, {{"cycle_frames", &art->cycle_frames},
                                      {"ring_from", &art->ring_from},
                                      {"hits", &art->hits}});
    }
    if (!r.empty()) return LookEntry::refused<Self>(r);
    const int frames = art->middle->frames;
    // middle_frame takes a remainder by cycle_frames, so it must be at least 1, and a cycle can't
    // be longer than the book it repeats.
    if (art->cycle_frames < 1 || art->cycle_frames > frames) {
        return LookEntry::refused<Self>("a cycle of " + std::to_string(art->cycle_frames) + " frames");
    }
    // The ring's frame must lie inside the repeated tail: with 12 frames and a cycle of 5, from 7
    // to 11. At 12 or more, middle_frame would return its no-frame value while the storm still
    // runs.
    if (art->ring_from < frames - art->cycle_frames || art->ring_from >= frames) {
        return LookEntry::refused<Self>("the ring's frame " + std::to_string(art->ring_from) + " out of the cycle");
    }
    if (!is_text(entry["target_look"]) || !is_text(entry["tick_look"])) {
        return LookEntry::refused<Self>("no look for its targets and its hits");
    }
    art->target_look = entry["target_look"].as_string();
    art->tick_look = entry["tick_look"].as_string();
    const int kind = is_text(entry["tick_on"]) ? MagicEffect::kind_named(entry["tick_on"].as_string()) : -1;
    if (kind < 0) return LookEntry::refused<Self>("no effect its hits are shown by");
    art->tick_on = MagicEffect::Kind(kind);
    // front_at divides by this reach. Written as a negated comparison, the test refuses NaN as
    // well as zero.
    if (!(art->front_tiles > 0)) return LookEntry::refused<Self>("no reach of its front");
    // The world view shares the tick look's marks out over the hits and plays both looks on
    // the struck creatures: a storm of no hits, or marks that are no target-mark looks, would
    // divide by zero or show nothing.
    if (art->hits < 1) return LookEntry::refused<Self>("no hits to show");
    const auto& readers = EffectLooks::READERS();
    // Gives the name of the reader registered for a look, or an empty view for an unknown look.
    // The target look may have any reader, while the tick look must have the target marks' one.
    const auto reader = [&readers](const std::string& look) {
        const auto it = readers.find(look);
        return it == readers.end() ? std::string_view() : it->second;
    };
    if (reader(art->target_look).empty()) {
        return LookEntry::refused<Self>("the target look " + art->target_look + " is no look");
    }
    if (reader(art->tick_look) != "CrownArt") {
        return LookEntry::refused<Self>("the tick look " + art->tick_look + " is no target mark");
    }
    const Json& vines = entry["vines"];
    if (!vines.is_object() || vines.size() == 0) return LookEntry::refused<Self>("no vines");
    for (const Json::Member& m : vines.members()) {
        const std::string& key = m.first;
        // Keys have the form east_south. The search starts at the second character, so the east
        // part can't be empty; "-1_2" splits into east -1 and south 2.
        const size_t cut = key.find('_', 1);
        const std::optional<int> east = cut == std::string::npos ? std::nullopt
                                                                 : whole_text(std::string_view(key).substr(0, cut));
        const std::optional<int> south = cut == std::string::npos ? std::nullopt
                                                                  : whole_text(std::string_view(key).substr(cut + 1));
        if (!east || !south) return LookEntry::refused<Self>("the vine " + key + " is no tile");
        std::shared_ptr<const FlipbookArt> book;
        // The tile at offset 0, 0 is never loaded: its book stays null and falls into the same
        // refusal as a broken flipbook.
        if (*east != 0 || *south != 0) book = FlipbookArt::from_entry(m.second, files);
        if (!book) return LookEntry::refused<Self>("the vine " + key + " is on his tile or no flipbook");
        art->vines.push_back({{*east, *south}, std::move(book)});
    }
    return art;
}

// --- hurricane -----------------------------------------------------------------------------

std::string_view HurricaneArt::name_of(Creature::Direction way) {
    for (const Way& w : WAYS) {
        if (w.direction == way) return w.name;
    }
    return {};
}

Vec2 HurricaneArt::step_of(Creature::Direction way) {
    for (const Way& w : WAYS) {
        if (w.direction == way) return w.step;
    }
    return {1, 0};
}

// The key is built exactly as the table must spell it: the way's name, an underscore and the plain
// decimal tiles. Null means there is no stop for that way and distance.
std::shared_ptr<const FlipbookArt> HurricaneArt::stop_for(Creature::Direction way, int tiles) const {
    const auto it = stops.find(std::string(name_of(way)) + "_" + std::to_string(tiles));
    return it == stops.end() ? nullptr : it->second;
}

// Picks the way closest to the wanted direction, but only among those with both a funnel and a
// stop for this distance, so a nearer way without pictures is passed over.
Creature::Direction HurricaneArt::way_for(Vec2 toward, int tiles) const {
    std::vector<Creature::Direction> gathered;
    std::vector<Vec2> steps;
    for (const Way& w : WAYS) {
        if (funnels.count(w.direction) && stop_for(w.direction, tiles)) {
            gathered.push_back(w.direction);
            steps.push_back(w.step);
        }
    }
    // nearest_aim needs at least one candidate. EAST here is only a fallback, so a caller must not
    // take the result as proof that stop_for will find a book.
    if (gathered.empty()) return Creature::Direction::EAST;
    // The index returned refers to steps, which was filled in step with gathered.
    return gathered[size_t(FlipbookArt::nearest_aim(steps, toward))];
}

std::shared_ptr<const HurricaneArt> HurricaneArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = HurricaneArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<HurricaneArt>();
    if (std::string r = LookEntry::lengths(entry, {{"release_msec", &art->release_msec},
                                                   {"tile_msec", &art->tile_msec},
                                                   {"least_tiles", &art->least_tiles}});
        !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    if (!(art->tile_msec > 0) || !(art->least_tiles > 0)) return LookEntry::refused<Self>("a funnel that never walks");
    for (const char* table : {"leavings", "funnels", "stops", "swaps_msec"}) {
        if (!entry[table].is_object() || entry[table].size() == 0) return LookEntry::refused<Self>("no " + std::string(table));
    }
    const Json& leavings = entry["leavings"];
    const Json& funnels = entry["funnels"];
    for (size_t i = 0; i < std::size(WAYS); i++) {
        const std::string way(WAYS[i].name);
        // The first CARDINALS ways are required, so the order of WAYS matters. A later way may be
        // left out entirely, but one with only a leaving or only a funnel is refused below.
        if (int(i) >= CARDINALS && !leavings.has(way) && !funnels.has(way)) continue;
        auto leaving = FlipbookArt::from_entry(leavings[way], files);
        auto funnel = leaving ? FlipbookArt::from_entry(funnels[way], files) : nullptr;
        if (!leaving || !funnel) return LookEntry::refused<Self>("the way " + way + " has no leaving and funnel");
        art->leavings[WAYS[i].direction] = std::move(leaving);
        art->funnels[WAYS[i].direction] = std::move(funnel);
    }
    for (const Json::Member& m : entry["swaps_msec"].members()) {
        const std::optional<int> tiles = m.first.front() == '-' ? std::nullopt : whole_text(m.first);
        if (!tiles || *tiles < 1 || !m.second.is_number()) {
            return LookEntry::refused<Self>("the swap " + m.first + " is no tiles and msec");
        }
        art->swaps_msec[*tiles] = JsonNumbers::real(m.second);
    }
    // The stops are checked against the funnels and the swaps, so both must be read before this
    // loop.
    for (const Json::Member& m : entry["stops"].members()) {
        const std::string& key = m.first;
        // The last underscore parts way from tiles, so a way's name may itself hold one.
        const size_t cut = key.rfind('_');
        bool good = cut != std::string::npos;
        if (good) {
            const std::string way = key.substr(0, cut);
            const std::optional<int> tiles = whole_text(std::string_view(key).substr(cut + 1));
            bool has_funnel = false;
            for (const Way& w : WAYS) {
                if (w.name == way && art->funnels.count(w.direction)) has_funnel = true;
            }
            good = has_funnel && tiles && art->swaps_msec.count(*tiles);
        }
        if (!good) return LookEntry::refused<Self>("the stop " + key + " is no way and tiles with a swap");
        auto book = FlipbookArt::from_entry(m.second, files);
        if (!book) return LookEntry::refused<Self>("the stop " + key + " is no flipbook");
        art->stops[key] = std::move(book);
    }
    const std::pair<const char*, std::vector<std::shared_ptr<const FlipbookArt>>*> lists[] = {
        {"marks", &art->marks}, {"struck", &art->struck}};
    for (auto [name, list] : lists) {
        const Json& books = entry[name];
        // Both lists need exactly as many books as there are swaps, so this too must come after
        // the swaps are read.
        if (!books.is_array() || books.size() != art->swaps_msec.size()) {
            return LookEntry::refused<Self>(std::string(name) + " not one a tile");
        }
        for (const Json& b : books.elements()) {
            auto book = FlipbookArt::from_entry(b, files);
            if (!book) return LookEntry::refused<Self>(std::string(name) + " with no flipbook");
            list->push_back(std::move(book));
        }
    }
    return art;
}

// --- mana shield ---------------------------------------------------------------------------

const std::shared_ptr<const FlipbookArt>& ManaShieldArt::rise_of(Creature::Direction facing) const {
    // AIMS and rises share their first four indexes, as from_entry fills them. A facing not among
    // those four gets the third rise, so the result is never null on a loaded art. The reference
    // is into this object and ends with it.
    for (size_t i = 0; i < 4; i++) {
        if (FlipbookArt::AIMS[i].direction == facing) return rises[i];
    }
    return rises[2];
}

std::shared_ptr<const ManaShieldArt> ManaShieldArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = ManaShieldArt;
    if (!entry.is_object() || !entry["rise"].is_object()) return LookEntry::refused<Self>("no rise");
    auto art = std::make_shared<ManaShieldArt>();
    for (size_t i = 0; i < 4; i++) {
        const std::string way(FlipbookArt::AIMS[i].name);
        art->rises[i] = FlipbookArt::from_entry(entry["rise"][way], files);
        if (!art->rises[i]) return LookEntry::refused<Self>("the " + way + "'s rise is no flipbook");
    }
    art->loop = FlipbookArt::from_entry(entry["loop"], files);
    if (!art->loop) return LookEntry::refused<Self>("a loop that is no flipbook");
    if (entry.has("loop_from_msec")) {
        // A number with its fraction dropped; anything else leaves the default.
        art->loop_from_msec = int(JsonNumbers::whole(entry["loop_from_msec"], LOOP_FROM_MSEC));
    }
    art->blows = WaysFlipbookArt::from_entry(entry["blow"], files);
    if (!art->blows) return LookEntry::refused<Self>("no blow of each side");
    return art;
}

// --- mend ----------------------------------------------------------------------------------

LookColor MendArt::color(std::string_view name) const {
    // An unknown name gives a default LookColor instead of failing.
    const auto it = colors.find(name);
    return it == colors.end() ? LookColor{} : it->second;
}

std::shared_ptr<const MendArt> MendArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = MendArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<MendArt>();
    std::string r = LookEntry::counts(entry, {{"ring_msec", &art->ring_msec},
                                              {"ends_msec", &art->ends_msec},
                                              {"motes", &art->motes}});
    // Each reader runs only while r is still empty, so the first problem is the one reported.
    if (r.empty()) {
        r = LookEntry::lengths(entry, {{"radius_tiles", &art->radius_tiles},
                                       {"height_tiles", &art->height_tiles},
                                       {"strength", &art->strength}});
    }
    if (r.empty()) r = LookEntry::span(entry, "rise_msec", art->rise_msec);
    if (r.empty()) r = LookEntry::span(entry, "thin_msec", art->thin_msec);
    if (r.empty()) r = LookEntry::colors(entry, {"light", "heart", "ring", "mote"}, art->colors);
    if (!r.empty()) return LookEntry::refused<Self>(r);
    if (!(art->radius_tiles > 0) || !(art->height_tiles > 0) || !(art->strength > 0)) {
        return LookEntry::refused<Self>("no column");
    }
    const std::optional<LookLight> light = LookEntry::light(entry, "light");
    if (!light) return LookEntry::refused<Self>("no light");
    art->light = *light;
    // The phases may touch but not overlap, even at the extremes of their spans. Ring 300, rise
    // 300 to 500, thinning 600 to 800 and end 900 pass; a thinning that could begin at 450 is
    // refused, because a rise may last until 500.
    if (art->ring_msec > art->rise_msec.smallest || art->rise_msec.biggest > art->thin_msec.smallest ||
        art->thin_msec.biggest > art->ends_msec) {
        return LookEntry::refused<Self>("its ring, rise, thinning and end out of order");
    }
    // Sprays are optional, but once present they must load. The entry gives only the list; the
    // table built around it takes its length from ends_msec and its hot colour from "heart", so
    // both must be read by now.
    if (entry.has("sprays")) {
        Json sprays = Json::object();
        sprays.set("msec", Json::integer(art->ends_msec));
        sprays.set("hot", Json::string(color_text(art->color("heart"))));
        sprays.set("sprays", entry["sprays"]);
        art->sprays = ParticleLookArt::from_entry(sprays, files);
        if (!art->sprays) return LookEntry::refused<Self>("no good sprays");
    }
    return art;
}
