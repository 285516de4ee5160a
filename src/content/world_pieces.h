#pragma once
// The world pieces: items drawn in the world from small 3D models flattened into 2D textured
// triangles as they appear in the world's oblique view, with the shadow they cast. The table
// names each item's models by variant and phase, in the same order as its flat art; the
// flattened pieces are kept in the flattened-pieces cache, so the models are read only to
// rebuild it, and a packaged build reads only the shipped copy.
//
// Sections: the cache record · the pieces

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_copy.h"
#include "content/world_piece.h"
#include "engine/files.h"

class ArtCatalog;
class ItemCatalog;

// --- the cache record ---------------------------------------------------------------------

// The flattened pieces as kept in their cache: the pictures they draw from (each once), and by
// model name the picture's index and the six shapes. Every count is checked on reading: a
// record whose parts disagree is a miss.
class WorldPiecesCopy {
public:
    static constexpr std::string_view DIR = "world_pieces/";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr std::string_view SHIPPED_PATH = "data/world_pieces.bin";
    using Pieces = std::map<std::string, std::shared_ptr<WorldPiece>>;

    static Pieces read(const engine::Paths& paths, std::string_view path, std::string_view key);
    static Pieces read_packaged(const engine::Paths& paths);
    static bool write(const engine::Paths& paths, const Pieces& pieces, std::string_view path,
                      std::string_view key);
    static std::string file_of(const engine::Paths& paths, std::string_view path);

    static CopyValue to_record(const Pieces& pieces);
    static Pieces from_record(CopyValue& record);  // empty when any part disagrees
};

// --- the pieces -----------------------------------------------------------------------------

class WorldPieces {
public:
    using Piece = WorldPiece;
    static constexpr std::string_view DEFAULT_PATH = "assets/world3d/pieces.json";
    static constexpr std::string_view MODELS_DIR = "assets/world3d/";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr std::string_view BODY = "body";
    static constexpr int TILE = 32;
    static constexpr double SUN_X = 0.55;  // shadow offset per unit of height, tiles
    static constexpr double SUN_Y = 0.3;
    static constexpr double LYING = 0.05;
    static constexpr double FRONTAL_LEAN_X = 1.0;
    static constexpr double FRONTAL_LEAN_Y = 0.0;

    struct Options {
        bool packaged = false;
        // Flatten every listed model, whatever the cache holds, and write the set as the
        // shipped file (SHIPPED_PATH under the data root); a model that does not flatten is a
        // problem. For the release, never for a run.
        bool ship = false;
        std::string_view path = DEFAULT_PATH;
    };

    // Reads the table, gets the pieces (cache, shipped file or flattening) and appends them
    // to the catalog's models and each listed item art's models; the problem or "".
    static std::string load_into(ArtCatalog& art, const ItemCatalog& items,
                                 const engine::Paths& paths, const Options& options);
    static std::string load_into(ArtCatalog& art, const ItemCatalog& items,
                                 const engine::Paths& paths) {
        return load_into(art, items, paths, Options{});
    }
    // The item keys of the table's "items", unchecked.
    static std::set<std::string> items_of(const engine::Paths& paths,
                                          std::string_view path = DEFAULT_PATH);
    // Flattens one model of MODELS_DIR; null when it names no usable model.
    static std::shared_ptr<Piece> piece_of(const engine::Paths& paths,
                                           std::string_view model_name, bool frontal);
};
