#pragma once
// The world view's share of the content bundle, loaded once per process with the session's
// content steps and kept for every main screen: the item pictures that stand in for items
// without art of their own, the corpse looks, the flicker table with the item art whose light
// flickers, and the ground cover (tufts and footprints). The world art itself (item art,
// flattened pieces, figures, ground and plates) is the bundle's own, as are the outfits. None
// of these stops start-up: a problem is logged as "WorldView: " and the problem, and the world
// goes on without what that table gives.

#include <memory>
#include <set>
#include <string>

#include "content/art_catalog.h"
#include "content/character_look.h"
#include "content/item_pictures.h"
#include "content/world_cover.h"
#include "content/world_motion.h"
#include "session/session_content.h"

class WorldContent : public ContentPart {
public:
    // `bundle` is the bundle this part is added to; its item catalog and world art are read
    // at the HUD stage, after both have loaded.
    explicit WorldContent(const SessionContent& bundle) : _bundle(bundle) {}

    std::unique_ptr<ItemPictures> pictures;  // for items without art of their own
    std::unique_ptr<CorpseLooks> corpses;    // corpse items drawn from their look's sheet
    WorldMotion motion;                      // the flicker rate and reach
    std::set<const ArtCatalog::ItemArt*> flickering;  // of the bundle's art
    WorldCover cover;                        // its problem set: no cover

    std::string load(const engine::Paths& paths, Stage stage) override;  // always ""

private:
    const SessionContent& _bundle;
};
