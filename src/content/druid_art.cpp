/*
 * Reads table entries into art records and answers lookups on them. Each from_entry fills a fresh
 * record step by step and gives up at the first problem through LookEntry::refused, so a
 * half-filled record is never handed out. A finished record is returned as const and can be shared
 * without being changed. The lookups crack_for, gait_for and tip_of rely on the form in which
 * from_entry stored the keys and lists.
 */
#include "content/druid_art.h"

#include <cmath>

#include "content/json_numbers.h"

using engine::Json;

namespace {

// Sums of reals read from the file may land on a bound within rounding.
constexpr double SLACK = 1e-9;

// A whole number written in plain digits (at most nine, so it cannot overflow).
std::optional<int> digits(std::string_view text) {
    // Signs, spaces and empty text are refused, but leading zeros pass: "007" gives 7.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Rows of `width` numbers each; nothing when any row is not (the list is refused whole).
std::optional<std::vector<std::vector<double>>> rows_of(const Json& v, size_t width) {
    // An empty array gives an empty list and not nothing, so callers that need a row test for that
    // themselves.
    if (!v.is_array()) return std::nullopt;
    std::vector<std::vector<double>> out;
    for (const Json& row : v.elements()) {
        if (!row.is_array() || row.size() != width) return std::nullopt;
        std::vector<double> numbers;
        for (const Json& e : row.elements()) {
            if (!e.is_number()) return std::nullopt;
            numbers.push_back(JsonNumbers::real(e));
        }
        out.push_back(std::move(numbers));
    }
    return out;
}

}  // namespace

// --- roots -----------------------------------------------------------------------------------

std::string RootsArt::crack_key(int east, int south) {
    // Dropping the signs and putting the larger distance first lets up to eight directions share
    // one flipbook: (-1, 2), (2, 1) and (1, -2) all give "2_1".
    const int a = std::abs(east), b = std::abs(south);
    return std::to_string(std::max(a, b)) + "_" + std::to_string(std::min(a, b));
}

// There is no nearest match: a distance the table does not list gives null, which the caller has
// to expect.
const FlipbookArt* RootsArt::crack_for(int east, int south) const {
    const auto it = cracks.find(crack_key(east, south));
    return it == cracks.end() ? nullptr : it->second.get();
}

std::shared_ptr<const RootsArt> RootsArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = RootsArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<RootsArt>();
    art->leaves = FlipbookArt::from_entry(entry["leaves"], files);
    if (!art->leaves) return LookEntry::refused<Self>("the leaving is no flipbook");
    const Json& cracks = entry["cracks"];
    const Json& held = entry["held"];
    if (!cracks.is_object() || cracks.size() == 0 || !held.is_object() || held.size() == 0) {
        return LookEntry::refused<Self>("no cracks or held roots");
    }
    for (const Json::Member& m : cracks.members()) {
        // The text is split at the first underscore; a second one would fall into the near part,
        // where digits refuses it.
        const size_t bar = m.first.find('_');
        const std::optional<int> far = bar == std::string::npos
                                           ? std::nullopt
                                           : digits(std::string_view(m.first).substr(0, bar));
        const std::optional<int> near = bar == std::string::npos
                                            ? std::nullopt
                                            : digits(std::string_view(m.first).substr(bar + 1));
        // The larger number must come first, as crack_key writes it: "1_2" would never be looked
        // up. "0_0" is refused because far must be at least 1.
        if (!far || !near || *far < std::max(1, *near)) {
            return LookEntry::refused<Self>("the crack " + m.first + " is no two tiles away");
        }
        auto book = FlipbookArt::from_entry(m.second, files);
        if (!book) return LookEntry::refused<Self>("the crack " + m.first + " is no flipbook");
        // The key is built again from the numbers, so "02_1" is stored as the "2_1" that crack_key
        // asks for. Two spellings of one distance end as one entry, the later replacing the
        // earlier.
        art->cracks[std::to_string(*far) + "_" + std::to_string(*near)] = std::move(book);
    }
    for (const Json::Member& m : held.members()) {
        const std::optional<int> msec = digits(m.first);
        // A key that is no number, or is 0, gives a null book just as a bad flipbook does. The one
        // test below therefore covers both, and *msec is read afterwards only when it holds a
        // value.
        auto book = msec && *msec >= 1 ? FlipbookArt::from_entry(m.second, files) : nullptr;
        if (!book)
            return LookEntry::refused<Self>("the hold " + m.first + " is no msec and flipbook");
        art->held[*msec] = std::move(book);
    }
    return art;
}

// --- sprouts ---------------------------------------------------------------------------------

std::shared_ptr<const SproutArt> SproutArt::from_entry(const Json& entry, LookFiles&) {
    using Self = SproutArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<SproutArt>();
    SproutArt& a = *art;
    // p holds the first problem found and is empty while all is well. Each later reading runs only
    // while it is empty, so the refusal names the first problem and not the last.
    std::string p = LookEntry::counts(entry, {{"tiles", &a.tiles},
                                              {"tile_msec", &a.tile_msec},
                                              {"sway_msec", &a.sway_msec},
                                              {"sink_msec", &a.sink_msec},
                                              {"ends_msec", &a.ends_msec},
                                              {"dust", &a.dust},
                                              {"clods", &a.clods},
                                              {"chips", &a.chips},
                                              {"motes", &a.motes}});
    const std::pair<std::string_view, LookSpan*> spans[] = {{"sprouts", &a.sprouts},
                                                            {"length_tiles", &a.length_tiles},
                                                            {"tilt_degrees", &a.tilt_degrees},
                                                            {"grow_msec", &a.grow_msec},
                                                            {"recede_msec", &a.recede_msec}};
    for (const auto& [name, span] : spans) {
        if (p.empty()) p = LookEntry::span(entry, name, *span);
    }
    if (p.empty()) p = LookEntry::lengths(entry, {{"spread_tiles", &a.spread_tiles}});
    if (p.empty()) {
        p = LookEntry::colors(entry,
                              {COLOR_NAMES[0], COLOR_NAMES[1], COLOR_NAMES[2], COLOR_NAMES[3],
                               COLOR_NAMES[4], COLOR_NAMES[5], COLOR_NAMES[6]},
                              a.colors);
    }
    if (!p.empty()) return LookEntry::refused<Self>(p);
    // Both ends of the span are tested, the smallest against 1 and the biggest against the limit,
    // so a number picked between them keeps to the bounds.
    if (a.sprouts.smallest < 1 || a.sprouts.biggest > MOST_SPROUTS || a.tiles < 1 ||
        a.tiles > MOST_TILES) {
        return LookEntry::refused<Self>("not between 1 and " + std::to_string(MOST_SPROUTS) +
                                        " sprouts a tile, or not between 1 and " +
                                        std::to_string(MOST_TILES) + " tiles");
    }
    // The length is tested as a negated "greater than", which refuses NaN along with zero and
    // negative numbers.
    if (a.spread_tiles > MOST_SPREAD + SLACK || a.tilt_degrees.biggest >= 90 ||
        !(a.length_tiles.smallest > 0)) {
        return LookEntry::refused<Self>("feet off their tile, sprouts lying flat or of no length");
    }
    // The slowest growth is set against the earliest withering, and the latest withering against
    // the end. With 3 tiles of 100 ms and growth of up to 200 ms, withering may start at 500 ms at
    // the soonest; if it starts by 800 ms and sinking takes 300, ends_msec must be at least 1100.
    if (double(a.tiles) * a.tile_msec + a.grow_msec.biggest > a.recede_msec.smallest + SLACK ||
        a.recede_msec.biggest + a.sink_msec > a.ends_msec + SLACK) {
        return LookEntry::refused<Self>("withering before the last is grown, or past the end");
    }
    return art;
}

// --- shapeshift ------------------------------------------------------------------------------

engine::Vec2 ShapeshiftArt::gait_for(double pace) const {
    size_t best = 0;
    for (size_t i = 1; i < gaits.size(); i++) {
        // The gait whose x lies nearest to the pace wins. The small margin leaves a tie with the
        // earlier row: for x of 1 and 2, a pace of 1.5 keeps the first and 1.6 takes the second.
        if (std::fabs(gaits[i].x - pace) < std::fabs(gaits[best].x - pace) - 1e-6) best = i;
    }
    // from_entry refuses a table without gaits, so the fallback serves only a record filled in
    // some other way.
    return gaits.empty() ? engine::Vec2{1, 1} : gaits[best];
}

std::shared_ptr<const ShapeshiftArt> ShapeshiftArt::from_entry(const Json& entry,
                                                               LookFiles& files) {
    using Self = ShapeshiftArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<ShapeshiftArt>();
    art->swap = FlipbookArt::from_entry(entry["swap"], files);
    if (!art->swap) return LookEntry::refused<Self>("no swap flipbook");
    if (std::string p = LookEntry::lengths(entry, {{"swap_msec", &art->swap_msec}}); !p.empty()) {
        return LookEntry::refused<Self>(p);
    }
    const auto gaits = rows_of(entry["gaits"], 2);
    // A malformed list leaves gaits empty and is refused below together with a missing one.
    if (gaits) {
        for (const auto& g : *gaits) {
            if (!(g[0] > 0) || !(g[1] > 0))
                return LookEntry::refused<Self>("a gait that never walks");
            art->gaits.push_back({float(g[0]), float(g[1])});
        }
    }
    if (art->gaits.empty()) return LookEntry::refused<Self>("no gait");
    const auto wisps = rows_of(entry["wisps"], 4);
    const auto leaves = rows_of(entry["leaves"], 7);
    if (!wisps || wisps->empty() || !leaves || leaves->empty()) {
        return LookEntry::refused<Self>("no wisps or no leaves of their numbers");
    }
    for (const auto& w : *wisps)
        art->wisps.push_back({float(w[0]), float(w[1]), float(w[2]), float(w[3])});
    for (const auto& l : *leaves) {
        // A row of seven is split: four numbers go to leaves and three to leaf_colors, with an
        // alpha of 1. Both lists grow together, so one index serves for the two.
        art->leaves.push_back({float(l[0]), float(l[1]), float(l[2]), float(l[3])});
        art->leaf_colors.push_back({float(l[4]), float(l[5]), float(l[6]), 1.0f});
    }
    const Json& colors = entry["colors"];
    // Each name in COLOR_NAMES must be present; other colours in the table are ignored.
    for (std::string_view name : COLOR_NAMES) {
        engine::Vec3 c;
        if (!colors.is_object() || !JsonNumbers::point(colors[name], c)) {
            return LookEntry::refused<Self>("no colour " + std::string(name) + " [r, g, b]");
        }
        art->colors[std::string(name)] = {c.x, c.y, c.z, 1.0f};
    }
    return art;
}

// --- soul thread -----------------------------------------------------------------------------

engine::Vec3 SoulThreadArt::tip_of(Creature::Direction facing) const {
    // A facing without a tip of its own takes the southern one, and a record without that gives
    // the zero point.
    auto it = tips.find(facing);
    if (it == tips.end()) it = tips.find(Creature::Direction::SOUTH);
    return it == tips.end() ? engine::Vec3{} : it->second;
}

std::shared_ptr<const SoulThreadArt> SoulThreadArt::from_entry(const Json& entry,
                                                               LookFiles& files) {
    using Self = SoulThreadArt;
    if (!entry.is_object() || !entry["tips"].is_object())
        return LookEntry::refused<Self>("no tips");
    auto art = std::make_shared<SoulThreadArt>();
    art->thread = FlipbookArt::from_entry(entry["thread"], files);
    if (!art->thread) return LookEntry::refused<Self>("a thread that is no flipbook");
    for (const FlipbookArt::Aim& way : FlipbookArt::AIMS) {
        engine::Vec3 tip;
        // One missing or malformed tip refuses the whole entry, so a record that was read has a
        // tip for each direction in AIMS.
        if (!JsonNumbers::point(entry["tips"][way.name], tip)) {
            return LookEntry::refused<Self>("the " + std::string(way.name) +
                                            "'s tip is not [x, y, z]");
        }
        art->tips[way.direction] = tip;
    }
    // This length may be left out, and the record then keeps its default; if it is present but not
    // a number, the entry is refused.
    if (const Json* chest = entry.find("chest_tiles")) {
        if (!chest->is_number()) return LookEntry::refused<Self>("no length chest_tiles");
        art->chest_tiles = JsonNumbers::real(*chest);
    }
    return art;
}
