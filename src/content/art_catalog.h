#pragma once
// The world's item art: for every item type the world draws from its own art, which picture
// (or flattened piece, or ground material) to draw for a tile position and a time. It owns the
// pages the world painter draws from (the packed item atlas first; later loaders append the
// ground, fringe and plate pages) and is built once during content loading, then never changes.
//
// A development run packs the item pictures under "assets/tiles/" into pages at start-up and
// keeps the result in the item atlas cache, rebuilt whenever the table, a picture's folder or
// the program changes; a packaged build reads only the shipped atlas. Every problem is logged
// as "Art catalog: ..." and the loader gives nothing: no partial catalog is ever used.
//
// Sections: item art · loading · lookups

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "content/art_atlas.h"
#include "content/item_catalog.h"
#include "content/world_figures.h"
#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/texture.h"
#include "model/position.h"

struct WorldPiece;  // a flattened 3D piece or standing figure, made by the world pieces' loader

class ArtCatalog {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/item_art.json";
    static constexpr std::string_view PIECES_DIR = "assets/tiles/";
    static constexpr std::string_view PIECES_TABLE = "assets/world3d/pieces.json";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr int PAGE_SIDE = 4096;
    static constexpr int WHITE_PAGE = 0;
    static constexpr int PADDING = 2;
    static constexpr int XY_VARIANTS = 4;
    static constexpr int WHITE_SIZE = 4;
    static constexpr int SPRITE_SIZE = 32;
    static constexpr std::string_view GRID_PREFIX = "grid:";
    static constexpr char GRID_JOIN = '|';
    static constexpr int PLATE_CHUNK = 16;
    static constexpr std::string_view SPRITE_NAME = "_sprite_\\d+$";

    // --- item art --------------------------------------------------------------------------

    struct ItemArt {
        static constexpr int TICKS_PER_PHASE = 500;
        enum class By { X, Y, XY };

        std::vector<engine::RectF> regions;  // by variant * phases + phase; empty when modelled
        std::vector<int> pages;              // the same indexes
        std::vector<engine::Rect> drawn;     // the drawn part of each frame, in its own px
        std::vector<std::string> pieces;     // the piece name of each variant
        By by = By::X;
        int phases = 1;
        int phase_ms = TICKS_PER_PHASE;
        std::vector<std::shared_ptr<const WorldPiece>> models;  // by variant * phases + phase
        int ground_page = -1;
        int ground_tiles = 0;
        int land_page = -1;
        int ground_rank = -1;
        int fringe_page = -1;
        int fringe_reach = 0;
        bool blends_away = false;
        bool covered = false;
        uint32_t hard_ranks = 0;

        bool animated() const { return phases > 1; }
        int variants() const { return phases > 0 ? int(drawn.size()) / phases : 0; }
        // The (variant, phase) index for a position and time; -1 when there is no frame.
        int index_at(const Position& position, int64_t now_msec = 0) const;
        engine::RectF region_at(const Position& position, int64_t now_msec = 0) const;
        int page_at(const Position& position, int64_t now_msec = 0) const;  // -1: none
        const WorldPiece* model_at(const Position& position, int64_t now_msec = 0) const;
        // The centre of the drawn part of the frame, in the frame's px.
        engine::Vec2 light_point_at(const Position& position, int64_t now_msec = 0) const;
        // The tile's 32 px square in the item's ground (or land) page; empty without a ground.
        engine::RectF ground_at(const Position& position) const;
        // The strip of a fringe side (see WorldGround::SIDES) for the tile in the item's
        // fringe page; empty without a fringe.
        engine::Rect fringe_at(const Position& position, int side) const;
        std::string family() const;
    };

    std::vector<std::shared_ptr<engine::Texture>> pages;
    engine::RectF white_region;
    std::vector<std::shared_ptr<const WorldPiece>> models;
    std::vector<std::shared_ptr<const WorldPlates::Plate>> plates;  // in the order added

    // --- loading ---------------------------------------------------------------------------

    // One entry of the item art table, checked.
    struct Entry {
        int item_id = 0;
        int columns = 0;  // 0: plain pictures; else a grid of columns x rows sprites
        int rows = 0;
        int phases = 1;
        int phase_ms = ItemArt::TICKS_PER_PHASE;
        ItemArt::By by = ItemArt::By::X;
        std::vector<std::string> pieces;                // the piece name of each variant
        std::vector<std::vector<std::string>> sprites;  // a grid variant's sprite names
    };
    struct Table {
        std::vector<Entry> entries;
        std::vector<int> modelled;  // item ids drawn from models: read, not packed
        std::string source;         // the table file's bytes (its cache key covers them)
    };

    struct Options {
        bool packaged = false;  // read only the shipped atlas, write nothing
        std::string_view path = DEFAULT_PATH;
        std::string_view pieces_path = PIECES_TABLE;
    };

    // The item art table and the packed atlas; nothing after logging the problem.
    static std::unique_ptr<ArtCatalog> load_from(const ItemCatalog& items,
                                                 const engine::Paths& paths,
                                                 const Options& options);
    static std::unique_ptr<ArtCatalog> load_from(const ItemCatalog& items,
                                                 const engine::Paths& paths) {
        return load_from(items, paths, Options{});
    }
    // The item art, then the world pieces, the standing figures and the ground, in this order;
    // nothing after logging the first problem. load_world adds every plate afterwards (the
    // session adds them one table a step instead).
    static std::unique_ptr<ArtCatalog> load_world_without_plates(const ItemCatalog& items,
                                                                 const engine::Paths& paths,
                                                                 const Options& options);
    static std::unique_ptr<ArtCatalog> load_world(const ItemCatalog& items,
                                                  const engine::Paths& paths,
                                                  const Options& options);

    // Builds the packed atlas from the pictures and writes it as the shipped atlas of a packaged
    // build (ArtAtlas::SHIPPED_PATH under the data root), keyed by its sources; false after
    // logging the problem.
    static bool write_shipped(const ItemCatalog& items, const engine::Paths& paths);
    // Writes every content cache a packaged build reads under the data root (the atlas, the
    // world pieces and the ground pictures, each made afresh from its sources), then loads the
    // whole world back from them as a packaged build does; false after logging the problem.
    // The sources and the shipped files share the data root, so a release makes them in a
    // copy of its tree.
    static bool write_shipped_world(const ItemCatalog& items, const engine::Paths& paths);

    // The steps of load_from, apart for tools and benchmarks; each logs its problem.
    static std::optional<Table> read_table(const ItemCatalog& items, const engine::Paths& paths,
                                           const Options& options);
    static std::optional<ArtAtlas> build_atlas(const Table& table, const engine::Paths& paths);
    // The files and folders the atlas is built from, for its cache key.
    static std::vector<std::string> sources_of(const Table& table, const Options& options);
    // Packs pictures (name, picture) into pages; names in the order given, sorted here.
    static std::optional<ArtAtlas> pack(const std::vector<std::string>& names,
                                        const std::map<std::string, engine::Image>& pictures);

    // --- lookups ---------------------------------------------------------------------------

    const ItemArt* art_of(int item_id) const;
    ItemArt* art_for(int item_id);  // for the world art's loaders, while the catalog is built
    const ItemArt* art_of(const ItemType& item_type) const { return art_of(item_type.id); }
    std::vector<const ItemArt*> all_art() const;
    std::vector<const engine::Texture*> page_rids() const;
    bool built_from_cache() const { return _from_cache; }

    // Plates, registered in every chunk of PLATE_CHUNK tiles they touch.
    void add_plate(std::shared_ptr<const WorldPlates::Plate> plate);
    void remove_plate(const WorldPlates::Plate* plate);  // the first time it was added
    const WorldPlates::Plate* plate_at(const Position& position) const;  // null: none

private:
    std::map<int, ItemArt> _art;
    bool _from_cache = false;
    std::map<std::tuple<int, int, int>, std::vector<const WorldPlates::Plate*>> _chunks;
};
