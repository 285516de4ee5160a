#include "presentation/world/world_content.h"

#include "engine/log.h"

CatalogArt::CatalogArt(const ArtCatalog& catalog) : _catalog(catalog) {
    _pages = catalog.page_rids();
}

bool CatalogArt::drawing_of(const ItemType& type, const Position& at, int, int64_t now_msec,
                            Drawing& out) const {
    const ArtCatalog::ItemArt* art = _catalog.art_of(type);
    if (!art) return false;
    const int index = art->index_at(at, now_msec);
    if (index < 0 || size_t(index) >= art->regions.size() || size_t(index) >= art->pages.size()) {
        return false;
    }
    const int page = art->pages[size_t(index)];
    if (page < 0 || size_t(page) >= _pages.size() || !_pages[size_t(page)]) return false;
    out.page = page;
    out.region = art->regions[size_t(index)];
    out.size = {out.region.w, out.region.h};
    out.ground = type.has(ItemType::GROUND) && type.size.x == 1 && type.size.y == 1;
    out.phase_ms = art->animated() ? art->phase_ms : 0;
    out.light_point = art->light_point_at(at, now_msec);
    return true;
}

std::string WorldContent::load(const engine::Paths& paths, Stage stage) {
    if (stage != Stage::HUD) return "";
    if (_bundle.items) {
        art_catalog = ArtCatalog::load_from(*_bundle.items, paths);
        if (art_catalog) {
            art = std::make_unique<CatalogArt>(*art_catalog);
        } else {
            engine::Log::error("WorldView: the item art did not load; items are drawn plainly");
        }
        pictures = ItemPictures::load_from(*_bundle.items, paths);
        if (pictures && !pictures->problem.empty()) {
            engine::Log::error("WorldView: " + pictures->problem);
            pictures.reset();
        }
    }
    return "";
}
