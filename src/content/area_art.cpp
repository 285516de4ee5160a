/*
 * Builds the art of four area spells from JSON entries and answers a few questions about the
 * finished art. A from_entry fills a fresh object, stops at the first problem and returns what
 * LookEntry::refused gives for the reason, so a half-read art is not handed out. Data kept by way
 * follows the order of FlipbookArt::AIMS, both when it is filled and when it is looked up. The
 * nova goes further than reading: it groups its cells by variant, checks that packed variants fit
 * those cells, and lays their window changes out on one timeline.
 */
#include "content/area_art.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "content/json_numbers.h"
#include "engine/log.h"

using engine::Json;
using engine::Vec2;
using engine::Vec3;

namespace {

// The loops over ways run to this count, while the arrays by way in the classes hold 4 entries, so
// the two must stay equal.
constexpr size_t WAYS = std::size(FlipbookArt::AIMS);

// A plain search through AIMS. A facing that matches no aim ends at 2, which is a valid index into
// the arrays by way, so callers need no check of their own.
size_t way_index(Creature::Direction facing) {
    for (size_t i = 0; i < WAYS; i++) {
        if (FlipbookArt::AIMS[i].direction == facing) return i;
    }
    return 2;  // south
}

std::string way_list() {
    std::string list = "[";
    for (size_t i = 0; i < WAYS; i++) list += (i ? ", " : "") + std::string(FlipbookArt::AIMS[i].name);
    return list + "]";
}

// A scene that is no string is dumped as JSON, so the message that names it still shows what the
// entry held.
std::string scene_name(const Json& book) {
    const Json& scene = book["scene"];
    return scene.is_string() ? scene.as_string() : scene.dump();
}

}  // namespace

// --- nova ----------------------------------------------------------------------------------

const FlipbookArt* NovaArt::charge_of(Creature::Direction facing) const {
    // from_entry fills the four charges together or not at all, so an empty south slot means that
    // the nova has no charge.
    if (!charges[2]) return nullptr;
    const FlipbookArt* own = charges[way_index(facing)].get();
    return own ? own : charges[2].get();
}

// The tips are read only along with a charge. Without them this gives the default point of the
// array.
Vec3 NovaArt::tip_of(Creature::Direction facing) const { return tips[way_index(facing)]; }

// The reach is a square, not a circle: with a reach of 2, the offset (2, -2) is struck and (2.5,
// 0) is not. Both ends of the time count, age 0 as well as target_until_msec itself.
bool NovaArt::strikes(Vec2 offset, double age_msec) const {
    if (!target || age_msec < 0 || age_msec > target_until_msec) return false;
    return std::max(std::fabs(offset.x), std::fabs(offset.y)) <= target_reach;
}

namespace {

// The cells part of a nova; the reason of its first problem, or empty.
std::string read_cells(const Json& cells, NovaArt& art, LookFiles& files) {
    // Results go straight into the art as they are read. After a reason is returned the art is
    // left partly filled, and the caller must drop it.
    const Json& variants = cells["variants"];
    const Json& tiles = cells["tiles"];
    if (!cells.is_object() || !variants.is_array() || !tiles.is_array()) {
        return "cells with no variants or no tiles";
    }
    // Runs parallel to art.variants, so that a later message can name the scene of variant v.
    std::vector<std::string> scenes;
    for (const Json& v : variants.elements()) {
        auto book = FlipbookArt::from_entry(v, files);
        if (!book) return "a cell's variant that is no flipbook";
        art.variants.push_back(std::move(book));
        scenes.push_back(scene_name(v));
    }
    // A tile is four numbers. With 3 variants, [1, -2, 2, 150] is variant 2, one tile east and two
    // north, starting at 150 msec; a variant of 3 would be refused.
    for (const Json& t : tiles.elements()) {
        bool good = t.is_array() && t.size() == 4;
        for (size_t i = 0; good && i < 4; i++) good = t.at(i).is_number();
        // Kept in 64 bits until the range check is done, so a huge index cannot wrap into a valid
        // one when it is narrowed to int.
        const int64_t variant = good ? JsonNumbers::whole(t.at(2)) : -1;
        if (!good || variant < 0 || variant >= int64_t(art.variants.size())) {
            return "a cell " + t.dump() + " not [x, z, variant, start msec]";
        }
        art.tiles.push_back({{float(JsonNumbers::real(t.at(0))), float(JsonNumbers::real(t.at(1)))},
                             int(variant), JsonNumbers::real(t.at(3))});
    }
    // Without the key cut_msec stays 0, and the tests below take 0 or less as no cut.
    if (const Json* cut = cells.find("cut_msec")) art.cut_msec = int(JsonNumbers::whole(*cut));
    // Each variant gets copies of its own cells, sorted by start. Starts of 300 and 100 become
    // 100, 300, and cells with equal starts keep the entry's order. The packing check below reads
    // the starts in this order.
    art.cells_of.assign(art.variants.size(), {});
    for (const NovaArt::Cell& c : art.tiles) art.cells_of[size_t(c.variant)].push_back(c);
    for (auto& list : art.cells_of) {
        std::stable_sort(list.begin(), list.end(), [](const NovaArt::Cell& a, const NovaArt::Cell& b) {
            return a.start_msec < b.start_msec;
        });
    }
    // Counts the packed variants. One with a pack of 0 or less has no packing to check and is
    // skipped.
    size_t packed = 0;
    for (size_t v = 0; v < art.variants.size(); v++) {
        const FlipbookArt& book = *art.variants[v];
        if (book.pack <= 0) continue;
        packed++;
        std::vector<double> starts;
        for (const NovaArt::Cell& c : art.cells_of[v]) starts.push_back(c.start_msec);
        // A packed variant carries the numbers it was packed for in made_for. The same list is
        // worked out anew from the present cells, so a changed start or timing shows up as a
        // difference.
        const std::vector<double> wanted = FlipbookPack::cells_made_for(
            starts, book.fps, book.phase_msec, book.final_msec, book.source_frames, book.stride);
        // An empty windows_at also counts as a mismatch, because the timeline below is built from
        // it.
        bool same = wanted.size() == book.made_for.size() && !book.windows_at.empty();
        for (size_t i = 0; same && i < wanted.size(); i++) {
            // Compared in whole thousandths, so tiny float differences do not matter: 33.3333 and
            // 33.3334 both give 33333, while 33.334 gives 33334.
            same = std::round(wanted[i] * 1000) == std::round(book.made_for[i] * 1000);
        }
        if (!same) return "a cell's variant packed for other cells (" + scenes[v] + "): reimport it";
        for (const auto& window : book.pieces) {
            for (const FlipbookArt::Piece& piece : window) {
                if (piece.solid) {
                    return "a cell's variant packed with solid pieces, which no cell's shader draws (" +
                           scenes[v] + ")";
                }
            }
        }
    }
    // windowed is one flag for the whole nova, so its variants must be all packed or all unpacked.
    if (packed > 0 && packed < art.variants.size()) {
        return "cells of variants some packed, some not: reimport them";
    }
    art.windowed = packed > 0;
    // Unpacked cells are still accepted: the window lists stay empty and windowed stays false.
    // With no variants at all there is nothing to warn about.
    if (!art.windowed) {
        if (!art.variants.empty()) {
            engine::Log::warning("Nova art: its cells' variants came in unpacked: a frame of a variant a mesh");
        }
        return {};
    }
    std::vector<std::tuple<int, int, int>> changes;  // age, variant, window
    for (size_t v = 0; v < art.variants.size(); v++) {
        const FlipbookArt& book = *art.variants[v];
        // Bounded by the shorter of the two lists, so neither is read past its end.
        for (size_t i = 0; i < book.windows_at.size() && i < book.windows.size(); i++) {
            // With a cut at 500, windows 0, 1 and 2 starting at 0, 200 and 600 leave the changes
            // (0, 0), (200, 1) and (500, -1). A window that starts exactly at the cut is dropped
            // too, so it cannot compete with the closing -1 at the same age.
            if (art.cut_msec > 0 && book.windows_at[i] >= art.cut_msec) continue;
            changes.emplace_back(book.windows_at[i], int(v), book.windows[i]);
        }
        if (art.cut_msec > 0) changes.emplace_back(art.cut_msec, int(v), -1);
    }
    // The window is left out of the order on purpose: changes of one variant at the same age keep
    // the order in which they were added.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    // The three lists are parallel: one index gives the age, the variant and its window, with -1
    // for none. Ages never go down along them.
    for (const auto& [age, variant, window] : changes) {
        art.window_ages.push_back(age);
        art.window_variants.push_back(variant);
        art.window_shown.push_back(window);
    }
    return {};
}

}  // namespace

std::shared_ptr<const NovaArt> NovaArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = NovaArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<NovaArt>();
    if (const Json* charge = entry.find("charge")) {
        // The count catches surplus keys, which the loop over the known ways would not notice.
        if (!charge->is_object() || charge->size() != WAYS) {
            return LookEntry::refused<Self>("a charge not of the 4 ways " + way_list());
        }
        const Json* tips = entry.find("tips");
        for (size_t i = 0; i < WAYS; i++) {
            const std::string way(FlipbookArt::AIMS[i].name);
            art->charges[i] = FlipbookArt::from_entry((*charge)[way], files);
            if (!art->charges[i]) return LookEntry::refused<Self>("the " + way + "'s charge is no flipbook");
            // Tips may be left out as a whole, but once the key is there each way needs its point.
            if (tips) {
                const std::optional<Vec3> tip = LookEntry::point((*tips)[way]);
                if (!tip) return LookEntry::refused<Self>("the " + way + "'s tip is not [x, y, z]");
                art->tips[i] = *tip;
            }
        }
    }
    if (const Json* area = entry.find("area")) {
        art->area = FlipbookArt::from_entry(*area, files);
        if (!art->area) return LookEntry::refused<Self>("an area that is no flipbook");
    }
    if (const Json* cells = entry.find("cells")) {
        if (std::string r = read_cells(*cells, *art, files); !r.empty()) return LookEntry::refused<Self>(r);
    }
    if (const Json* target = entry.find("target")) {
        // Three keys in all, with these three present, leaves no room for an unknown one.
        if (!target->is_object() || target->size() != 3 || !target->find("flipbook") ||
            !(*target)["reach_tiles"].is_number() || !(*target)["until_msec"].is_number()) {
            return LookEntry::refused<Self>("a target not {flipbook, reach_tiles, until_msec}");
        }
        art->target = FlipbookArt::from_entry((*target)["flipbook"], files);
        art->target_reach = int(JsonNumbers::whole((*target)["reach_tiles"]));
        art->target_until_msec = int(JsonNumbers::whole((*target)["until_msec"]));
        // Checked after the conversion to whole numbers, since those are what strikes compares
        // with.
        if (!art->target || art->target_reach < 1 || art->target_until_msec < 1) {
            return LookEntry::refused<Self>("a target with no flipbook, reach or time");
        }
    }
    // A charge or a target alone is not enough: the nova needs an area or at least one tile.
    if (!art->area && art->tiles.empty()) return LookEntry::refused<Self>("no area and no cells");
    return art;
}

// --- meteor rain ---------------------------------------------------------------------------

std::shared_ptr<const MeteorRainArt> MeteorRainArt::from_entry(const Json& entry, LookFiles&) {
    using Self = MeteorRainArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<MeteorRainArt>();
    MeteorRainArt& a = *art;
    // These readers write through the pointers into the art and answer with a reason, which is
    // empty when the values are good.
    if (std::string r = LookEntry::counts(
            entry, {{"land_msec", &a.land_msec}, {"landing_window_msec", &a.landing_window_msec},
                    {"meteors", &a.meteors}, {"crater_msec", &a.crater_msec}, {"trail", &a.trail},
                    {"trail_smoke", &a.trail_smoke}, {"embers", &a.embers}, {"debris", &a.debris},
                    {"puffs", &a.puffs}});
        !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    if (std::string r = LookEntry::lengths(entry, {{"radius_tiles", &a.radius_tiles},
                                                   {"height_tiles", &a.height_tiles},
                                                   {"drift", &a.drift},
                                                   {"big_rock_px", &a.big_rock_px}});
        !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    const Json& fall = entry["fall_msec"];
    // The pair test comes first, so both numbers exist when they are compared. [600, 900] passes,
    // [900, 600] does not.
    if (!JsonNumbers::is_pair(fall) || fall.at(0).as_real() < 1 ||
        fall.at(1).as_real() < fall.at(0).as_real()) {
        return LookEntry::refused<Self>("no fall_msec [shortest, longest]");
    }
    a.fall_msec = {int(JsonNumbers::whole(fall.at(0))), int(JsonNumbers::whole(fall.at(1)))};
    const Json& rock = entry["rock_px"];
    // big_rock_px must have been read by now, as it is the upper bound of the pair.
    if (!JsonNumbers::is_pair(rock) || rock.at(0).as_real() <= 0 ||
        rock.at(1).as_real() < rock.at(0).as_real() || rock.at(1).as_real() > a.big_rock_px) {
        return LookEntry::refused<Self>("no rock_px [smallest, biggest], none over big_rock_px");
    }
    a.rock_px = {JsonNumbers::real(rock.at(0)), JsonNumbers::real(rock.at(1))};
    const std::optional<LookLight> light = LookEntry::light(entry, "light");
    if (!light) return LookEntry::refused<Self>("no light");
    a.light_intensity = light->intensity;
    a.light_color = light->color;
    for (std::string_view name : COLOR_NAMES) {
        if (std::string r = LookEntry::colors(entry, {name}, a.colors); !r.empty()) {
            return LookEntry::refused<Self>(r);
        }
    }
    // The longest fall must fit before the earliest landing. With land_msec 1500 and a window of
    // 600, the first rock may land at 900, so a longest fall of 900 starts at 0 and passes, while
    // 901 is refused.
    if (a.meteors < 1 || a.landing_window_msec + a.fall_msec.second > a.land_msec) {
        return LookEntry::refused<Self>("no meteor, or one launched before the effect came");
    }
    return art;
}

// --- sky rain ------------------------------------------------------------------------------

int SkyRainArt::way_of(Vec2 direction) {
    if (direction.x == 0 && direction.y == 0) return 1;  // the angle 0: east
    // The steps are listed in AIMS order, so the index found serves directly for charges, tips and
    // ribbons.
    std::vector<Vec2> steps;
    for (const FlipbookArt::Aim& aim : FlipbookArt::AIMS) steps.push_back(aim.step);
    return FlipbookArt::nearest_aim(steps, direction);
}

std::shared_ptr<const SkyRainArt> SkyRainArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = SkyRainArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<SkyRainArt>();
    art->area = FlipbookArt::from_entry(entry["area"], files);
    if (!art->area) return LookEntry::refused<Self>("an area that is no flipbook");
    const Json& charge = entry["charge"];
    const Json& tips = entry["tips"];
    if (!charge.is_object() || !tips.is_object()) return LookEntry::refused<Self>("no charge or no tips");
    for (size_t i = 0; i < WAYS; i++) {
        const std::string way(FlipbookArt::AIMS[i].name);
        // A way that is missing leaves a null charge, which the test below refuses together with a
        // bad tip.
        art->charges[i] = charge.find(way) ? FlipbookArt::from_entry(charge[way], files) : nullptr;
        const std::optional<Vec3> tip = LookEntry::point(tips[way]);
        if (!art->charges[i] || !tip) return LookEntry::refused<Self>("the " + way + "'s charge or tip is wrong");
        art->tips[i] = *tip;
    }
    const Json* ribbon = entry.find("ribbon");
    // The ribbon is optional, and a null counts as none. The art is then complete, and any ribbon
    // ends in the entry are not read.
    if (!ribbon || ribbon->is_null()) return art;
    const Json& ends = entry["ribbon_ends"];
    const std::optional<Vec3> over = LookEntry::point(entry["ribbon_end_over_aim"]);
    if (!ribbon->is_object() || !ends.is_object() || !over) {
        return LookEntry::refused<Self>("a ribbon without its ends");
    }
    art->ribbon_end_over_aim = *over;
    // Each way is filled or the entry is refused, which is why has_ribbon can look at the first
    // slot alone.
    for (size_t i = 0; i < WAYS; i++) {
        const std::string way(FlipbookArt::AIMS[i].name);
        art->ribbons[i] = ribbon->find(way) ? FlipbookArt::from_entry((*ribbon)[way], files) : nullptr;
        const std::optional<Vec3> end = LookEntry::point(ends[way]);
        if (!art->ribbons[i] || !end) return LookEntry::refused<Self>("the " + way + "'s ribbon or its end is wrong");
        art->ribbon_ends[i] = *end;
    }
    return art;
}

// --- storm ---------------------------------------------------------------------------------

std::shared_ptr<const StormArt> StormArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = StormArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<StormArt>();
    StormArt& a = *art;
    // r holds the first reason found. Each later read runs only while it is empty, so a later
    // success cannot wipe out an earlier problem.
    std::string r = LookEntry::counts(entry, {{"msec", &a.msec}, {"bolts", &a.bolts}});
    if (r.empty()) r = LookEntry::lengths(entry, {{"after_share", &a.after_share}});
    if (r.empty()) r = LookEntry::span(entry, "reach_msec", a.reach_msec);
    if (r.empty()) r = LookEntry::span(entry, "after_msec", a.after_msec);
    if (r.empty()) {
        r = LookEntry::lengths(entry, {{"bolt_tiles", &a.bolt_tiles},
                                       {"bolt_reach", &a.bolt_reach},
                                       {"bolt_jag", &a.bolt_jag}});
    }
    if (r.empty()) r = LookEntry::span(entry, "bolt_msec", a.bolt_msec);
    if (r.empty()) r = LookEntry::span(entry, "bolt_life_msec", a.bolt_life_msec);
    if (r.empty()) r = LookEntry::colors(entry, {COLOR_NAMES[0]}, a.colors);
    if (!r.empty()) return LookEntry::refused<Self>(r);
    const Json* hot = entry.find("hot");
    if (hot) {
        const std::optional<LookColor> c = LookEntry::color(*hot);
        if (!c) return LookEntry::refused<Self>("no colour hot");
        a.hot = *c;
    }
    // A storm may have no light, but one that is given needs its light_msec too.
    if (entry.find("light")) {
        a.light = LookEntry::light(entry, "light");
        if (!a.light || !LookEntry::span(entry, "light_msec", a.light_msec).empty()) {
            return LookEntry::refused<Self>("no good light");
        }
    }
    if (a.after_share > 1) return LookEntry::refused<Self>("after on more than every tile");
    if (a.bolts < 1 || a.bolt_tiles <= 0 || a.bolt_life_msec.smallest <= 0) {
        return LookEntry::refused<Self>("no bolts, or of no width or life");
    }
    if (a.bolt_reach > 1) return LookEntry::refused<Self>("bolts past the area");
    // The last bolt must die within the storm: with msec 2000 and bolts coming as late as 1500, a
    // longest life of 500 passes and 501 does not.
    if (a.bolt_msec.biggest + a.bolt_life_msec.biggest > a.msec ||
        (a.light && a.light_msec.biggest > a.msec)) {
        return LookEntry::refused<Self>("its bolts or light past its end");
    }
    // parts, starts and PARTS share one order. Each start is the latest moment its part can begin,
    // which the end check below relies on.
    std::shared_ptr<const ParticleLookArt>* parts[] = {&a.middle, &a.tile, &a.after};
    const double starts[] = {0, a.reach_msec.biggest, a.after_msec.biggest};
    for (size_t i = 0; i < 3; i++) {
        const std::string name(PARTS[i]);
        const Json* part = entry.find(name);
        if (!part) {
            // Only the last part, after, may be missing; its slot stays null and the end check
            // skips it.
            if (i == 2) continue;
            return LookEntry::refused<Self>("no " + name + " part");
        }
        if (!part->is_object()) return LookEntry::refused<Self>(name + " not a table");
        // The entry is const, so the storm's hot colour is set on a copy before the part is read
        // from it.
        Json copy = *part;
        if (hot) copy.set("hot", *hot);
        *parts[i] = ParticleLookArt::from_entry(copy, files);
        if (!*parts[i]) return LookEntry::refused<Self>("no good " + name);
    }
    // With msec 3000 and a tile part that begins at 1200 at the latest, the part may last 1800
    // msec and no longer.
    for (size_t i = 0; i < 3; i++) {
        if (*parts[i] && starts[i] + (*parts[i])->msec > a.msec) {
            return LookEntry::refused<Self>("its " + std::string(PARTS[i]) + " past its end");
        }
    }
    return art;
}
