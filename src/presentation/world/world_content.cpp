/*
 * Loads the world view's tables at the HUD stage and logs each table's problem instead of
 * returning it, so the caller gets an empty string whatever happens.
 */
#include "presentation/world/world_content.h"

#include "engine/log.h"

std::string WorldContent::load(const engine::Paths& paths, Stage stage) {
    if (stage != Stage::HUD) return "";
    if (_bundle.items) {
        pictures = ItemPictures::load_from(*_bundle.items, paths);
        if (pictures && !pictures->problem.empty()) {
            engine::Log::error("WorldView: " + pictures->problem);
            pictures.reset();
        }
    }
    corpses = CorpseLooks::load_from(paths.data(CorpseLooks::DEFAULT_PATH));
    if (!corpses->problem.empty()) engine::Log::error("WorldView: " + corpses->problem);
    motion = WorldMotion::load_from(paths);
    if (_bundle.art && motion.problem.empty()) {
        // Needs motion loaded first. The set points into the bundle's art, which must stay in
        // place.
        flickering = motion.flickering_art(_bundle.art->all_art());
    }
    if (!motion.problem.empty()) engine::Log::error("WorldView: " + motion.problem);
    cover = WorldCover::load_from(paths);
    if (!cover.problem.empty()) engine::Log::error("WorldView: " + cover.problem);
    return "";
}
