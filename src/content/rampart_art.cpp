/*
 * Turns JSON look entries into rampart and taunt art, and picks which frame run answers a blow
 * from a given offset. Readers take the flipbooks first, because the frame counts checked
 * afterwards come from them, and the first bad part refuses the whole entry. For a blow, reach and
 * each fix how many frames its books must hold, so the indices from variant_of and way_of stay
 * inside runs that exist.
 */
#include "content/rampart_art.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/kinds.h"

using engine::Json;

namespace {

// Reads the named flipbooks in order; the name of the first that fails, else empty.
std::string_view books(const Json& entry, LookFiles& files,
                       std::initializer_list<std::pair<std::string_view, std::shared_ptr<const FlipbookArt>*>> parts) {
    for (const auto& [name, book] : parts) {
        *book = FlipbookArt::from_entry(entry[name], files);
        if (!*book) return name;
    }
    return {};
}

}  // namespace

// --- the shout -------------------------------------------------------------------------------

std::shared_ptr<const RampartArt> RampartArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = RampartArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<RampartArt>();
    const std::string_view bad = books(entry, files, {{"shout", &art->shout}, {"dust", &art->dust}});
    if (!bad.empty()) return LookEntry::refused<Self>("the part " + std::string(bad) + " is no flipbook");
    return art;
}

std::shared_ptr<const TauntArt> TauntArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = TauntArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<TauntArt>();
    art->shout = FlipbookArt::from_entry(entry["shout"], files);
    if (!art->shout) return LookEntry::refused<Self>("its shout is no flipbook");
    return art;
}

// --- the wall --------------------------------------------------------------------------------

std::shared_ptr<const RampartWallArt> RampartWallArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = RampartWallArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<RampartWallArt>();
    const std::string_view bad =
        books(entry, files, {{"plate", &art->plate}, {"ring", &art->ring}, {"flash", &art->flash}});
    if (!bad.empty()) return LookEntry::refused<Self>("the part " + std::string(bad) + " is no flipbook");
    if (std::string p = LookEntry::counts(entry, {{"flash_frames", &art->flash_frames}}); !p.empty()) {
        return LookEntry::refused<Self>(p);
    }
    // Both books are known to be non-null by now. A plate of 8 frames with flash_frames 3 needs a
    // flash of exactly 24.
    if (art->flash_frames < 1 || art->flash->frames != art->plate->frames * art->flash_frames) {
        return LookEntry::refused<Self>("no flash of " + std::to_string(art->flash_frames) +
                            " frames for each of the plate's");
    }
    return art;
}

// --- the blow --------------------------------------------------------------------------------

std::vector<RampartBlowArt::Offset> RampartBlowArt::ways_of(int reach) {
    std::vector<Offset> out;
    for (int e = -reach; e <= reach; e++) {
        for (int s = -reach; s <= reach; s++) {
            // A gcd of 1 keeps the shortest offset of each direction: (2, 2) is dropped for (1,
            // 1), and as gcd(0, n) is n, the axes keep only their unit steps. Reach 1 gives 8
            // ways, reach 2 gives 16.
            if ((e != 0 || s != 0) && std::gcd(std::abs(e), std::abs(s)) == 1) out.push_back({e, s});
        }
    }
    return out;
}

std::pair<int, int> RampartBlowArt::variant_of(Offset offset) const {
    if (offset.east == 0 && offset.south == 0) return {0, 0};  // no direction to turn into
    int e = offset.east, s = offset.south, quarters = 0;
    // Each pass turns (e, s) to (s, -e) until e is at least 1 and s at least 0. That takes at most
    // 3 turns, but (0, 0) would loop forever, hence the early return. (0, -2) goes through (-2, 0)
    // and (0, 2) to (2, 0), so quarters is 3.
    while (e < 1 || s < 0) {
        const int turned_e = s;
        s = -e;
        e = turned_e;
        quarters++;
    }
    // Each part is clamped to reach on its own, so far attackers share the outermost runs. With
    // reach 2, (2, 1) gives 1 x 3 + 1 = 4, and the largest index is 5, the last of 6 runs.
    return {(std::min(e, reach) - 1) * (reach + 1) + std::min(s, reach), quarters};
}

int RampartBlowArt::way_of(Offset offset) const {
    const double length = std::hypot(double(offset.east), double(offset.south));
    if (length == 0 || ways.empty()) return 0;
    int best = 0;
    double best_dot = -2;
    for (size_t i = 0; i < ways.size(); i++) {
        const double w = std::hypot(double(ways[i].east), double(ways[i].south));
        const double dot = (ways[i].east * offset.east + ways[i].south * offset.south) / (w * length);
        // The dot is a cosine, so distance plays no part, and the margin stops rounding noise from
        // displacing an earlier equal. At reach 1, (3, 1) scores 0.949 against (1, 0) and 0.894
        // against (1, 1), so index 6 wins.
        if (dot > best_dot + 1e-12) {
            best_dot = dot;
            best = int(i);
        }
    }
    return best;
}

bool RampartBlowArt::answers(int missile_kind) const {
    return std::find(arrows.begin(), arrows.end(), missile_kind) != arrows.end();
}

std::shared_ptr<const RampartBlowArt> RampartBlowArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = RampartBlowArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<RampartBlowArt>();
    const std::string_view bad = books(entry, files, {{"block", &art->block},
                                                      {"block_arrow", &art->block_arrow},
                                                      {"back", &art->back},
                                                      {"burst", &art->burst}});
    if (!bad.empty()) return LookEntry::refused<Self>("the part " + std::string(bad) + " is no flipbook");
    if (std::string p = LookEntry::counts(entry, {{"reach", &art->reach}, {"each", &art->each}});
        !p.empty()) {
        return LookEntry::refused<Self>(p);
    }
    if (art->reach < 1 || art->each < 1) return LookEntry::refused<Self>("no reach or no frames a place");
    const Json& arrows = entry["arrows"];
    if (!arrows.is_array()) return LookEntry::refused<Self>("no arrows");
    for (const Json& a : arrows.elements()) {
        // A non-string becomes -1 and is refused below. An empty list passes, and answers is then
        // false for every kind.
        const int kind = a.is_string() ? Missile::kind_named(a.as_string()) : -1;
        if (kind < 0) {
            return LookEntry::refused<Self>("the arrow " + (a.is_string() ? a.as_string() : a.dump()) + " is no missile");
        }
        art->arrows.push_back(kind);
    }
    // A reach past a tile's sight would make runs no file holds; the frame counts bound it.
    const int64_t runs = int64_t(art->reach) * (art->reach + 1) * art->each;
    const std::pair<std::string_view, const FlipbookArt*> placed[] = {
        {"block", art->block.get()}, {"block_arrow", art->block_arrow.get()}, {"back", art->back.get()}};
    for (const auto& [name, book] : placed) {
        if (book->frames != runs) {
            return LookEntry::refused<Self>("the part " + std::string(name) + " has no run for each tile");
        }
    }
    // Built only once the frame counts have bounded reach, as the work grows with its square.
    // Reach 2 with each 4 needs 24 frames in each placed book and 16 x 4 = 64 in the burst.
    art->ways = ways_of(art->reach);
    if (art->burst->frames != int64_t(art->ways.size()) * art->each) {
        return LookEntry::refused<Self>("the part burst has no run for each way");
    }
    return art;
}
