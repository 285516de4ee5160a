#pragma once
// The world view's share of the content bundle, loaded once per process with the session's
// content steps and kept for every main screen: the item art catalog with its packed pages and
// the item pictures that stand in for items without art of their own (the outfit table with its
// 2D sheets is the bundle's own). The item catalog comes from the bundle itself (loaded by
// the bundle's first step). An art catalog that does not load is logged and the
// world goes on without it (neutral drawings); it never stops start-up.
// CatalogArt answers the world painter's questions about item pictures from the art catalog.

#include <memory>
#include <string>
#include <vector>

#include "content/art_catalog.h"
#include "content/item_pictures.h"
#include "presentation/world/world_painter.h"
#include "session/session_content.h"

class CatalogArt : public WorldArt {
public:
    explicit CatalogArt(const ArtCatalog& catalog);
    bool drawing_of(const ItemType& type, const Position& at, int count, int64_t now_msec,
                    Drawing& out) const override;
    const std::vector<const engine::Texture*>& pages() const override { return _pages; }
    engine::RectF white_region() const override { return _catalog.white_region; }

private:
    const ArtCatalog& _catalog;
    std::vector<const engine::Texture*> _pages;
};

class WorldContent : public ContentPart {
public:
    // `bundle` is the bundle this part is added to; its item catalog is read at the HUD stage.
    explicit WorldContent(const SessionContent& bundle) : _bundle(bundle) {}

    std::unique_ptr<ArtCatalog> art_catalog;
    std::unique_ptr<CatalogArt> art;  // over art_catalog; null when it did not load
    std::unique_ptr<ItemPictures> pictures;  // for items without art of their own

    std::string load(const engine::Paths& paths, Stage stage) override;

private:
    const SessionContent& _bundle;
};
