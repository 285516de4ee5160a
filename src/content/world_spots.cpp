/*
 * Loads three JSON tables about places in the world and answers questions about a position from
 * them: whether it is protected, how little light it may have, and how strong its weather is.
 * Protection zones come back as null after a logged error, while the light and weather tables come
 * back with their problem text set, which a caller must look at before using them. Zones are
 * sorted and joined on loading so that lookups can rely on it. Weather keeps no running state: its
 * strength follows from the position, the time and the loaded table alone.
 */
#include "content/world_spots.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// The loader's own error text is dropped, since the callers report a file that does not load and a
// wrong format with one message.
std::optional<Json> read_object(const engine::Paths& paths, std::string_view path) {
    std::string ignored;
    std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    if (!root || !root->is_object()) return std::nullopt;
    return root;
}

// The comparison is made on the real number, so a format of 1.5 does not pass as 1.
bool format_is(const Json& root, int expected) {
    const Json& format = root["format"];
    return format.is_number() && format.as_real() == expected;
}

}  // namespace

// --- protection zones ----------------------------------------------------------------------

std::unique_ptr<ProtectionZones> ProtectionZones::load_from(const engine::Paths& paths,
                                                            std::string_view path) {
    const std::optional<Json> root = read_object(paths, path);
    if (!root || !format_is(*root, FORMAT_VERSION) || !(*root)["runs"].is_array()) {
        engine::Log::error(Text::format("Protection zones: %s is not protection zones format %d",
                                        path, FORMAT_VERSION));
        return nullptr;
    }
    auto zones = std::make_unique<ProtectionZones>();
    // A run is [z, y, first x, last x] with both ends included, so equal ends mean a single tile.
    // One bad run rejects the whole table rather than leaving a gap in the protection.
    for (const Json& run : (*root)["runs"].elements()) {
        const bool numbers = run.is_array() && run.size() == 4 &&
                             std::all_of(run.elements().begin(), run.elements().end(),
                                         [](const Json& v) { return v.is_number(); });
        const int64_t x0 = numbers ? JsonNumbers::whole(run.at(2)) : 0;
        const int64_t x1 = numbers ? JsonNumbers::whole(run.at(3)) : 0;
        if (!numbers || x0 > x1) {
            engine::Log::error(
                Text::format("Protection zones: bad run %s in %s", run.dump(), path));
            return nullptr;
        }
        const int z = int(JsonNumbers::whole(run.at(0)));
        const int y = int(JsonNumbers::whole(run.at(1)));
        zones->_rows[{z, y}].emplace_back(x0, x1);
    }
    // Each row's runs sorted and joined where they touch, so a lookup is one binary search.
    for (auto& [row, runs] : zones->_rows) {
        std::sort(runs.begin(), runs.end());
        std::vector<std::pair<int64_t, int64_t>> joined;
        for (const auto& r : runs) {
            // The + 1 joins neighbours as well as overlaps, because the ends are inclusive: 1 to
            // 3, 4 to 6 and 9 to 9 become 1 to 6 and 9 to 9. Taking the larger end matters when a
            // run lies inside the one before: 1 to 10 followed by 2 to 4 must stay 1 to 10.
            if (!joined.empty() && r.first <= joined.back().second + 1) {
                joined.back().second = std::max(joined.back().second, r.second);
            } else {
                joined.push_back(r);
            }
        }
        runs = std::move(joined);
    }
    return zones;
}

// Depends on the runs of a row being sorted and apart, so only one run can hold x. With runs 1 to
// 6 and 9 to 9, x 7 finds the first run and fails on its end, while x 5 lies within it.
bool ProtectionZones::covers(const Position& position) const {
    const auto row = _rows.find({position.z, position.y});
    if (row == _rows.end()) return false;
    const auto& runs = row->second;
    // The last run starting at or before x.
    auto it = std::upper_bound(runs.begin(), runs.end(), position.x,
                               [](int64_t x, const auto& run) { return x < run.first; });
    // Every run of the row starts to the right of x, so there is no earlier one to step back to.
    if (it == runs.begin()) return false;
    --it;
    return position.x <= it->second;
}

// Counts the runs after joining, which can be fewer than the table lists.
size_t ProtectionZones::run_count() const {
    size_t count = 0;
    for (const auto& row : _rows) count += row.second.size();
    return count;
}

// --- least light ---------------------------------------------------------------------------

MinimumLight MinimumLight::load_from(const engine::Paths& paths, std::string_view path) {
    MinimumLight light;
    const std::optional<Json> root = read_object(paths, path);
    if (!root || !format_is(*root, FORMAT_VERSION)) {
        light.problem =
            Text::format("%s is not a minimum light table of format %d", path, FORMAT_VERSION);
        return light;
    }
    // Pairing each key with the field it fills lets one loop apply the same check to all three.
    // The first bad value ends the loading.
    const std::pair<std::string_view, int*> places[] = {
        {"surface", &light.surface}, {"underground", &light.underground}, {"indoor", &light.indoor}};
    for (const auto& [key, field] : places) {
        const Json& v = (*root)[key];
        if (!v.is_whole() || v.as_real() < 0 || v.as_real() > MAX_PERCENT) {
            light.problem = Text::format("%s: %s is not a whole percent from 0 to %d", path, key,
                                         MAX_PERCENT);
            return light;
        }
        *field = int(v.as_real());
    }
    return light;
}

// The range test sits in load_from, so the caller is responsible for a percent from 0 to
// MAX_PERCENT.
MinimumLight MinimumLight::everywhere(int percent) {
    MinimumLight light;
    light.surface = light.underground = light.indoor = percent;
    return light;
}

// --- weather areas -------------------------------------------------------------------------

namespace {

// The position in KIND_NAMES is cast straight to Kind by read_area, so the names must stay in the
// order of the enum.
int kind_named(const Json& v) {
    if (!v.is_string()) return -1;
    for (int i = 0; i < int(std::size(WeatherAreas::KIND_NAMES)); ++i)
        if (v.as_string() == WeatherAreas::KIND_NAMES[i]) return i;
    return -1;
}

// Built from the names themselves, so the error message follows when a kind is added.
std::string kind_list() {
    std::string list = "[";
    for (size_t i = 0; i < std::size(WeatherAreas::KIND_NAMES); ++i) {
        if (i) list += ", ";
        list += Text::quoted(WeatherAreas::KIND_NAMES[i]);
    }
    return list + "]";
}

// Reads one area (the default when `index` < 0); "" when it is sound, else the problem.
std::string read_area(const Json& entry, int index, const Json& looks, const std::string& path,
                      WeatherAreas::Area& area) {
    const std::string label = index < 0 ? "default" : "area " + std::to_string(index);
    const int kind = entry.is_object() ? kind_named(entry["kind"]) : -1;
    if (kind < 0) return Text::format("%s: %s has no kind of %s", path, label, kind_list());
    area.kind = WeatherAreas::Kind(kind);
    // The seed gives areas with equal chances different weather cycles. It comes from the place in
    // the list, so inserting or moving an area changes when weather comes to those after it. The
    // default keeps 0, which no listed area gets.
    area.seed = index < 0 ? 0u : uint32_t(index + 1);
    const Json& name = entry["name"];
    area.name = name.is_string() ? name.as_string() : label;
    const Json& chance = entry["chance"];
    // An area without weather may leave its chance out; any other kind has to state one.
    if (chance.is_null() && area.kind == WeatherAreas::Kind::NONE) {
        area.chance = 0;
    } else if (!chance.is_number() || !(chance.as_real() >= 0 && chance.as_real() <= 1)) {
        return Text::format("%s: %s's chance is not from 0 to 1", path, label);
    } else {
        area.chance = chance.as_real();
    }
    const std::string_view kind_name = WeatherAreas::name_of(area.kind);
    // Each kind of weather in use needs its entry in the looks, so a missing one is found on
    // loading and not when the weather first comes.
    if (area.kind != WeatherAreas::Kind::NONE && !looks.has(kind_name))
        return Text::format("%s: no look for %s", path, kind_name);
    if (index < 0) {
        // The default applies wherever no area does, on every floor.
        area.x0 = area.y0 = INT64_MIN;
        area.x1 = area.y1 = INT64_MAX;
        area.first = INT32_MIN;
        area.last = INT32_MAX;
        return "";
    }
    const Json& rect = entry["rect"];
    const bool numbers = rect.is_array() && rect.size() == 4 &&
                         std::all_of(rect.elements().begin(), rect.elements().end(),
                                     [](const Json& v) { return v.is_number(); });
    if (numbers) {
        area.x0 = JsonNumbers::whole(rect.at(0));
        area.y0 = JsonNumbers::whole(rect.at(1));
        area.x1 = JsonNumbers::whole(rect.at(2));
        area.y1 = JsonNumbers::whole(rect.at(3));
    }
    if (!numbers || area.x1 < area.x0 || area.y1 < area.y0)
        return Text::format("%s: %s's rect is not [x0, y0, x1, y1]", path, label);
    // Without "floors" the area keeps the floors it came in with, which is why the caller passes a
    // fresh Area for each entry.
    if (const Json* floors = entry.find("floors")) {
        const bool pair = JsonNumbers::is_pair(*floors);
        const int64_t first = pair ? JsonNumbers::whole(floors->at(0)) : 0;
        const int64_t last = pair ? JsonNumbers::whole(floors->at(1)) : -1;
        if (last < first) return Text::format("%s: %s's floors are not [first, last]", path, label);
        area.first = int(first);
        area.last = int(last);
    }
    return "";
}

}  // namespace

WeatherAreas WeatherAreas::load_from(const engine::Paths& paths, std::string_view path) {
    WeatherAreas weather;
    weather.path = std::string(path);
    const std::optional<Json> root = read_object(paths, path);
    if (!root || !format_is(*root, FORMAT_VERSION) || !(*root)["areas"].is_array() ||
        !(*root)["default"].is_object() || !(*root)["looks"].is_object()) {
        weather.problem =
            Text::format("%s is not a weather table of format %d", path, FORMAT_VERSION);
        return weather;
    }
    // The looks are stored first because read_area checks each kind against them.
    weather.looks = (*root)["looks"];
    const Json& cycle = (*root)["cycle_sec"];
    const Json& fade = (*root)["fade_sec"];
    const int64_t cycle_sec = JsonNumbers::whole(cycle);
    const double fade_sec = JsonNumbers::real(fade, -1);
    // A cycle that fails the check is not kept: the defaults (1 s, no fade) stay, so no lookup
    // divides by a cycle of 0.
    if (!cycle.is_number() || cycle_sec < 1 || !fade.is_number() || fade_sec < 0 ||
        2 * fade_sec > double(cycle_sec)) {
        weather.problem = Text::format("%s: cycle_sec must be at least 1 and twice fade_sec", path);
        return weather;
    }
    weather.cycle_sec = cycle_sec;
    weather.fade_sec = fade_sec;
    Area area;
    weather.problem = read_area((*root)["default"], -1, weather.looks, weather.path, area);
    if (!weather.problem.empty()) return weather;
    weather.default_area = area;
    const auto& entries = (*root)["areas"].elements();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Starting afresh keeps the floors of the previous entry, or the default's unlimited ones,
        // from carrying over.
        area = Area{};
        weather.problem = read_area(entries[i], int(i), weather.looks, weather.path, area);
        if (!weather.problem.empty()) return weather;
        weather.areas.push_back(area);
    }
    return weather;
}

// The first area in the list that covers the position wins, so a small area inside a larger one
// must be listed before it. The reference points into this object.
const WeatherAreas::Area& WeatherAreas::area_at(const Position& position) const {
    for (const Area& area : areas)
        if (area.covers(position)) return area;
    return default_area;
}

WeatherAreas::Kind WeatherAreas::kind_at(const Position& position) const {
    return area_at(position).kind;
}

// The same cycle and seed give the same answer each time, so neighbouring cycles can be asked
// about freely. As hash01 is at least 0 and below 1, a chance of 0 never brings weather.
bool WeatherAreas::comes(const Area& area, int64_t cycle) const {
    return area.chance >= 1 || hash01(cycle, area.seed) < area.chance;
}

// Rises from 0 to 1 with a level start and end. With edge 60 and x 15, s is 0.25 and the result
// 0.0625 * 2.5 = 0.15625. The two early returns also keep an edge of 0 from reaching the division.
double WeatherAreas::smoothstep(double edge, double x) {
    if (x <= 0) return 0;
    if (x >= edge) return 1;
    const double s = x / edge;
    return s * s * (3 - 2 * s);
}

double WeatherAreas::strength_at(const Position& position, double unix_sec) const {
    const Area& area = area_at(position);
    // A time that no clock gives (not finite, or beyond a whole number of seconds) is calm.
    if (area.kind == Kind::NONE || !(std::fabs(unix_sec) < 9e15)) return 0;
    const double c = double(std::max<int64_t>(cycle_sec, 1));
    // Rounding down, not toward zero, keeps times before 0 in order: with a cycle of 600, second
    // -1 belongs to cycle -1 at t 599.
    const int64_t n = int64_t(std::floor(unix_sec / c));
    if (!comes(area, n)) return 0;
    const double t = unix_sec - double(n) * c;
    double strength = 1;
    // Fades happen only next to a calm cycle, so weather lasting several cycles stays at full
    // strength across their borders. With a cycle of 600 and a fade of 60, second 1230 is 30 s
    // into cycle 2: the strength is 0.5 if cycle 1 was calm, else 1.
    if (fade_sec > 0 && !comes(area, n - 1)) strength = std::min(strength, smoothstep(fade_sec, t));
    if (fade_sec > 0 && !comes(area, n + 1))
        strength = std::min(strength, smoothstep(fade_sec, c - t));
    return strength;
}

// Both inputs are cut to 32 bits and the arithmetic wraps, which is well defined for unsigned
// numbers, so negative cycles work too. Dividing by 2 to the power 32 keeps the result below 1.
// Changing a constant changes which cycles have weather.
double WeatherAreas::hash01(int64_t a, int64_t b) {
    uint32_t h = uint32_t(a) * 2654435761u + uint32_t(b) * 2246822519u + 374761393u;
    h = (h ^ (h >> 15)) * 739982445u;
    h = (h ^ (h >> 12)) * 695872825u;
    h = h ^ (h >> 15);
    return double(h) / 4294967296.0;
}
