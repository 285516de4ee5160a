// Writes the content caches that a packaged build (the "template" feature) reads instead of
// building them: the packed item atlas, as data/art_atlas.bin under the data root.
//
// Usage: shipped_caches DATA_ROOT

#include <cstdio>
#include <memory>
#include <string>

#include "content/art_atlas.h"
#include "content/art_catalog.h"
#include "content/item_catalog.h"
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
    if (!ArtCatalog::write_shipped(*items, paths)) return 1;
    engine::Log::progress("shipped_caches: wrote " + paths.data(ArtAtlas::SHIPPED_PATH));
    return 0;
}
