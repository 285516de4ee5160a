/*
 * Reads the region table from JSON and answers which region lies near or around a position.
 * Loading is all or nothing: the first bad entry drops the whole table. The queries walk `regions`
 * in file order and return pointers into that vector, so a result is valid only while the table
 * lives and the vector is left alone.
 */
#include "content/map_regions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/json_numbers.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

int whole(const Json& v) {
    return int(JsonNumbers::whole(v));
}

}  // namespace

std::unique_ptr<MapRegions> MapRegions::load_from(const engine::Paths& paths,
                                                  std::string_view path) {
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT_VERSION || !(*root)["regions"].is_array()) {
        engine::Log::error(
            Text::format("Map regions: %s is not map regions format %d", path, FORMAT_VERSION));
        return nullptr;
    }
    auto table = std::make_unique<MapRegions>();
    for (const Json& entry : (*root)["regions"].elements()) {
        const bool sound =
            entry.is_object() && entry["name"].is_string() && entry["kind"].is_string() &&
            std::find(std::begin(KINDS), std::end(KINDS), entry["kind"].as_string()) !=
                std::end(KINDS) &&
            JsonNumbers::numbers(entry["at"], 3) && JsonNumbers::numbers(entry["box"], 4);
        if (!sound) {
            engine::Log::error(
                Text::format("Map regions: bad region %s in %s", entry.dump(), path));
            return nullptr;
        }
        Region region;
        region.name = entry["name"].as_string();
        region.kind = entry["kind"].as_string();
        const Json& at = entry["at"];
        region.at = Position(whole(at.at(0)), whole(at.at(1)), whole(at.at(2)));
        // The box lists both x ends first, then both y ends: [10, 20, 5, 8] covers x 10 to 20 and
        // y 5 to 8, which is 11 by 4 tiles.
        const Json& box = entry["box"];
        region.x0 = whole(box.at(0));
        region.x1 = whole(box.at(1));
        region.y0 = whole(box.at(2));
        region.y1 = whole(box.at(3));
        // The ends are included, so x0 == x1 is a valid box one tile wide.
        if (region.x1 < region.x0 || region.y1 < region.y0 || !region.covers(region.at)) {
            engine::Log::error(
                Text::format("Map regions: the box of %s in %s is empty or leaves out its name",
                             region.name, path));
            return nullptr;
        }
        table->regions.push_back(std::move(region));
    }
    return table;
}

std::vector<const MapRegions::Region*> MapRegions::on_floor(int z) const {
    std::vector<const Region*> found;
    for (const Region& r : regions)
        if (r.at.z == z) found.push_back(&r);
    return found;
}

const MapRegions::Region* MapRegions::city_near(const Position& position) const {
    const Region* best = nullptr;
    float best_distance = 0;
    for (const Region& r : regions) {
        if (r.at.z != position.z || r.kind != "city") continue;
        // Each coordinate becomes a float before the subtraction, as the difference of two
        // far-apart ints could overflow.
        const float dx = float(r.at.x) - float(position.x);
        const float dy = float(r.at.y) - float(position.y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Offsets of 120 and 160 tiles give exactly 200, which still counts as near.
        if (distance > CITY_REACH) continue;
        if (!best || distance <= best_distance) {  // the later one wins a tie
            best = &r;
            best_distance = distance;
        }
    }
    return best;
}

const MapRegions::Region* MapRegions::place_at(const Position& position) const {
    const Region* best = nullptr;
    // Only a strictly smaller area replaces the best, so of equal areas the first in file order
    // stays.
    for (const Region& r : regions)
        if (r.covers(position) && (!best || r.area() < best->area())) best = &r;
    return best;
}

const MapRegions::Region* MapRegions::place_after(const Region* current,
                                                  const Position& position) const {
    const Region* place = place_at(position);
    // `current` is compared by address, so it must come from this table. For a box with x 10 to 20
    // the margin holds x up to 30; 31 leaves it.
    if (!current || place == current || !current->holds(position)) return place;
    // Within the margin another place takes over only if its box lies wholly in the current one.
    if (place && place->inside(*current)) return place;
    return current;
}
