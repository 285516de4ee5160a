#pragma once
// Which world pieces flicker: the light of every item whose art belongs to a listed piece family
// flickers, this many times a second and this deep. Read from "data/world_motion.json"; the
// world goes on without flicker where the table fails.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/art_catalog.h"
#include "engine/files.h"

class WorldMotion {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/world_motion.json";
    static constexpr int FORMAT_VERSION = 1;

    std::string problem;  // what went wrong, if anything
    std::set<std::string> flicker_families;
    double flicker_hz = 0;
    double flicker_reach = 0;  // 0 to 1

    static WorldMotion load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH);

    // Of the given item arts, those of a flickering family; a flickering family that none of
    // them has sets `problem` (the last such family in the table's order is the one named).
    std::set<const ArtCatalog::ItemArt*> flickering_art(
        const std::vector<const ArtCatalog::ItemArt*>& all_art);

private:
    std::vector<std::string> _order;  // the families in the table's order
};
