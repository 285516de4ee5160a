#pragma once
// Gives every item type its minimap terrain class from the terrain table and the passages file it
// names. The minimap stores classes, not colours; the minimap style paints each class its own
// way. Class-level functions only; nothing is kept between calls.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"

class ItemType;

class MinimapTerrain {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/minimap_terrain.json";
    static constexpr int FORMAT_VERSION = 3;
    static constexpr int PASSAGES_FORMAT_VERSION = 1;
    static constexpr std::array<std::string_view, 3> TABLES = {"ground", "standing", "loose"};

    // The terrain names in class order (class = index + 1); empty after logging a problem.
    static std::vector<std::string> names(const engine::Paths& paths,
                                          std::string_view path = DEFAULT_PATH);
    // Sets minimap_terrain on every type of the list (null entries are skipped); false after
    // logging a problem, and then nothing is assigned.
    static bool classify(const std::vector<ItemType*>& types, const engine::Paths& paths,
                         std::string_view path = DEFAULT_PATH);
};
