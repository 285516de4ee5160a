// Writes the content caches that a packaged build (the "template" feature) reads instead of
// building them: the packed item atlas, the flattened world pieces and the ground pictures, as
// data/art_atlas.bin, data/world_pieces.bin and data/world_ground.bin under the data root, each
// made afresh from the sources there; then checks that a packaged build loads the world from
// them. The release command does the same in a copy of its tree.
//
// Usage: shipped_caches DATA_ROOT

#include <cstdio>
#include <memory>
#include <string>

#include "content/art_atlas.h"
#include "content/art_catalog.h"
#include "content/item_catalog.h"
#include "content/world_ground.h"
#include "content/world_pieces.h"
#include "engine/files.h"
#include "engine/log.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shipped_caches DATA_ROOT\n");
        return 2;
    }
    const engine::Paths paths(argv[1], argv[1]);
    const std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(paths);
    if (!items) return 1;  // its problem is logged
    if (!ArtCatalog::write_shipped_world(*items, paths)) return 1;
    for (std::string_view file :
         {ArtAtlas::SHIPPED_PATH, WorldPiecesCopy::SHIPPED_PATH, WorldGroundCopy::SHIPPED_PATH})
        engine::Log::progress("shipped_caches: wrote " + paths.data(file));
    return 0;
}
