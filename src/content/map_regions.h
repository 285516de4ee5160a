#pragma once
// The named places of the world: cities, areas and waters, each with the tile where its name is
// written and the rectangle of tiles it covers. Read once from the packaged data; a table that
// does not load is logged ("Map regions: ...") and gives nothing. Never changes after loading.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"
#include "model/position.h"

class MapRegions {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/map_regions.json";
    static constexpr int FORMAT_VERSION = 2;
    static constexpr std::string_view KINDS[] = {"city", "area", "water"};
    static constexpr float CITY_REACH = 200.0f;  // tiles
    static constexpr int HOLD_MARGIN = 10;       // tiles

    struct Region {
        std::string name;
        Position at;       // where the name is written; z is the region's floor
        std::string kind;  // "city", "area" or "water"
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // both ends included

        bool covers(const Position& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
        // The box grown by HOLD_MARGIN on every side covers the position.
        bool holds(const Position& p) const {
            return int64_t(p.x) >= int64_t(x0) - HOLD_MARGIN &&
                   int64_t(p.x) <= int64_t(x1) + HOLD_MARGIN &&
                   int64_t(p.y) >= int64_t(y0) - HOLD_MARGIN &&
                   int64_t(p.y) <= int64_t(y1) + HOLD_MARGIN;
        }
        int64_t area() const { return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1); }
        bool inside(const Region& o) const {
            return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1;
        }
    };

    std::vector<Region> regions;  // in the file's order

    static std::unique_ptr<MapRegions> load_from(const engine::Paths& paths,
                                                 std::string_view path = DEFAULT_PATH);

    std::vector<const Region*> on_floor(int z) const;  // whose `at` is on floor z, file order
    const Region* city_near(const Position& position) const;  // null: none within reach
    const Region* place_at(const Position& position) const;   // the smallest covering one
    // The place to show after the character moved: a place is left only beyond the margin,
    // unless the character enters a region lying inside it.
    const Region* place_after(const Region* current, const Position& position) const;
};
