#pragma once
// Three small tables that say something about world positions, each read once from the game's
// packaged data: the protected tiles, the least light on the surface, underground and indoors,
// and which weather falls where and how strongly at a given moment.
//
// Sections: protection zones · least light · weather areas

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/json.h"
#include "model/position.h"
#include "model/world_map.h"

// --- protection zones ----------------------------------------------------------------------

// The protected tiles, kept as runs per row so that a long run costs no more than a short one.
class ProtectionZones {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/protection_zones.json";
    static constexpr int FORMAT_VERSION = 1;

    // Nothing (after logging "Protection zones: ...") on a bad file.
    static std::unique_ptr<ProtectionZones> load_from(const engine::Paths& paths,
                                                      std::string_view path = DEFAULT_PATH);
    bool covers(const Position& position) const;
    size_t run_count() const;  // after joining runs that touch or overlap

private:
    std::map<std::pair<int, int>, std::vector<std::pair<int64_t, int64_t>>> _rows;  // (z, y)
};

// --- least light ---------------------------------------------------------------------------

class MinimumLight {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/minimum_light.json";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr int MAX_PERCENT = 100;

    std::string problem;
    int surface = 0;
    int underground = 0;
    int indoor = 0;

    // Always a table; with a problem it holds what was read before it.
    static MinimumLight load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH);
    static MinimumLight everywhere(int percent);
    int percent_at(int z) const { return z > WorldMap::SEA_FLOOR ? underground : surface; }
};

// --- weather areas -------------------------------------------------------------------------

// The weather comes and goes in cycles counted from the Unix time; whether it comes in a cycle
// is a hash of the cycle's number and the area, so every player sees the same weather at once.
class WeatherAreas {
public:
    enum class Kind { NONE, RAIN, SNOW, FOG };
    static constexpr std::string_view KIND_NAMES[] = {"none", "rain", "snow", "fog"};
    static constexpr std::string_view DEFAULT_PATH = "data/weather.json";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr int SURFACE_FIRST = 0;
    static constexpr int SURFACE_LAST = 7;

    struct Area {
        std::string name;
        uint32_t seed = 0;
        Kind kind = Kind::NONE;
        double chance = 0;
        int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        int first = SURFACE_FIRST;
        int last = SURFACE_LAST;
        bool covers(const Position& p) const {
            return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1 && p.z >= first &&
                   p.z <= last;
        }
    };

    std::string problem;
    engine::Json looks;  // the "looks" object as read, for the weather painter
    std::string path;
    int64_t cycle_sec = 1;
    double fade_sec = 0;
    Area default_area;
    std::vector<Area> areas;

    static WeatherAreas load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH);
    Kind kind_at(const Position& position) const;
    double strength_at(const Position& position, double unix_sec) const;  // 0 to 1
    static double hash01(int64_t a, int64_t b);                           // [0, 1)
    static std::string_view name_of(Kind kind) { return KIND_NAMES[int(kind)]; }
    static double smoothstep(double edge, double x);  // 0 at x <= 0, 1 at x >= edge

private:
    const Area& area_at(const Position& position) const;
    bool comes(const Area& area, int64_t cycle) const;
};
