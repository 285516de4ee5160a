/*
 * Turns a JSON table into flicker settings, then picks the item arts these apply to. Loading
 * checks the format first, then the rate and reach, then each family name, and returns at the
 * first failure with the reason in the problem text. The matching step relies on the family set
 * and the ordered list that loading fills together, so it comes after loading.
 */
#include "content/world_motion.h"

#include "engine/json.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

WorldMotion WorldMotion::load_from(const engine::Paths& paths, std::string_view path_view) {
    WorldMotion motion;
    const std::string path(path_view);
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT_VERSION || !(*root)["flicker"].is_object()) {
        motion.problem =
            Text::format("%s is not a world motion table of format %d", path, FORMAT_VERSION);
        return motion;
    }
    const Json& flicker = (*root)["flicker"];
    // A missing or non-numeric value becomes 0 here and -1 for the reach, both outside the
    // accepted ranges, so the check below rejects them too; a reach of exactly 0 or 1 passes.
    motion.flicker_hz = flicker["hz"].is_number() ? flicker["hz"].as_real() : 0.0;
    motion.flicker_reach = flicker["reach"].is_number() ? flicker["reach"].as_real() : -1.0;
    if (!flicker["families"].is_array() || !(motion.flicker_hz > 0) ||
        !(motion.flicker_reach >= 0 && motion.flicker_reach <= 1)) {
        motion.problem = Text::format(
            "%s: flicker is not {families: [piece families], hz above 0, reach from 0 to 1}",
            path);
        return motion;
    }
    for (const Json& family : flicker["families"].elements()) {
        if (!family.is_string() || family.as_string().empty()) {
            motion.problem = Text::format("%s: flicker family %s is not a piece family", path,
                                          family.is_string() ? family.as_string() : family.dump());
            return motion;
        }
        // Only a first occurrence enters the ordered list: "a", "b", "a" gives "a", "b".
        if (motion.flicker_families.insert(family.as_string()).second) {
            motion._order.push_back(family.as_string());
        }
    }
    return motion;
}

// The result holds the caller's own pointers, so those arts must outlive it. Null entries are
// skipped. An earlier problem text stays unless a family goes unmatched.
std::set<const ArtCatalog::ItemArt*> WorldMotion::flickering_art(
    const std::vector<const ArtCatalog::ItemArt*>& all_art) {
    std::set<const ArtCatalog::ItemArt*> out;
    std::set<std::string> seen;
    for (const ArtCatalog::ItemArt* art : all_art) {
        if (!art) continue;
        const std::string family = art->family();
        if (flicker_families.count(family)) {
            out.insert(art);
            seen.insert(family);
        }
    }
    // Walks the list, not the set, because the set would iterate in sorted order and change which
    // family is named.
    for (const std::string& family : _order) {
        if (!seen.count(family)) {
            problem = Text::format("WorldMotion: no piece of the flickering family %s", family);
        }
    }
    return out;
}
