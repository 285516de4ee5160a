#pragma once
// Two more kinds of world art added to the item art catalog during content loading:
//   WorldFigures: items drawn as one standing picture, each a world piece of one textured quad,
//                 so the world draws figures and flattened models the same way;
//   WorldPlates:  large pictures laid over a rectangle of map tiles on one floor, replacing the
//                 ground there, with standing pieces (pictures with a foot tile) and the items
//                 the plate draws itself. The session loads the plate tables one at a time.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/world_piece.h"
#include "engine/files.h"
#include "engine/image.h"
#include "model/position.h"
#include "model/tile.h"

class ArtCatalog;
class ItemCatalog;

class WorldFigures {
public:
    static constexpr std::string_view DEFAULT_PATH = "assets/world3d/figures/figures.json";
    static constexpr int FORMAT = 1;
    static constexpr int TILE = 32;
    static constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};

    static std::string load_into(ArtCatalog& art, const ItemCatalog& items,
                                 const engine::Paths& paths, std::string_view path = DEFAULT_PATH);
    // The quad piece of a figure picture whose foot point is `foot` (its own px).
    static std::shared_ptr<WorldPiece> piece_of(std::shared_ptr<engine::Texture> texture,
                                                engine::Vec2 foot, float scale);
};

class WorldPlates {
public:
    static constexpr std::string_view DEFAULT_PATH = "assets/world3d/plates/plates.json";
    static constexpr int FORMAT = 1;
    static constexpr int TILE = 32;
    static constexpr int REGION_KEYS = 5;
    static constexpr int MAX_SIDE_TILES = 4096;  // the widest plate read
    static constexpr int MAX_PX_PER_TILE = 512;

    struct Piece {
        int page = 0;
        engine::RectF region;  // the whole picture
        engine::Vec2 size;     // in world px
        engine::Vec2 foot;     // in world px from the picture's top-left corner
        std::set<int> shows_with;
        // True when shows_with is empty or an item among the things has one of its ids.
        bool shown_among(const std::vector<Thing>& things) const;
    };

    struct Plate {
        engine::Rect tiles;  // from (x0, y0), (x1 - x0 + 1) by (y1 - y0 + 1)
        int z = 0;
        int page = -1;
        int px_per_tile = 0;
        std::set<int> draws;
        std::map<Position, std::set<int>> hides;
        std::map<Position, std::vector<Piece>> pieces;

        bool holds(const Position& position) const;
        bool draws_item(const Position& position, int item_id) const;
        engine::Rect region_of(const Position& position) const;
    };

    // The plate tables of the list (its folder joined with each entry); empty when the list is
    // no map of format 1 with a "plates" list.
    static std::vector<std::string> tables_of(const engine::Paths& paths,
                                              std::string_view path = DEFAULT_PATH);
    static std::string load_plate(ArtCatalog& art, const engine::Paths& paths,
                                  const std::string& path);
    static std::string load_into(ArtCatalog& art, const engine::Paths& paths,
                                 std::string_view path = DEFAULT_PATH);
};
