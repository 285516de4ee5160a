#pragma once
// The test server's hamlet with the shipped world art, item pictures, ground cover and motion,
// loaded once for a test binary, and a px comparison of two pictures.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/art_catalog.h"
#include "content/item_pictures.h"
#include "content/world_cover.h"
#include "content/world_motion.h"
#include "engine/files.h"
#include "engine/image.h"
#include "game_server.h"

namespace hamlet {

struct Content {
    engine::Paths paths{GAME_SOURCE_DIR, ::testing::TempDir()};
    std::unique_ptr<ItemCatalog> items = GameServer::load_catalog();
    std::unique_ptr<ArtCatalog> art;
    std::unique_ptr<ItemPictures> pictures;
    WorldCover cover;
    WorldMotion motion;
    GameWorld world;
    bool ok = false;

    Content() {
        std::string problem;
        ok = items &&
             world.load(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH, &problem);
        if (!ok) return;
        art = ArtCatalog::load_world(*items, paths, {});
        pictures = ItemPictures::load_from(*items, paths);
        cover = WorldCover::load_from(paths);
        motion = WorldMotion::load_from(paths);
        ok = art && cover.problem.empty();
    }
};

inline Content& content() {
    static Content c;
    return c;
}

// The share of px whose channels differ by more than `by`.
inline double share_off(const engine::Image& a, const engine::Image& b, int by) {
    if (a.width() != b.width() || a.height() != b.height()) return 1.0;
    int64_t off = 0;
    for (int y = 0; y < a.height(); y++) {
        for (int x = 0; x < a.width(); x++) {
            const engine::Color p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(p.r - q.r) > by || std::abs(p.g - q.g) > by || std::abs(p.b - q.b) > by)
                off++;
        }
    }
    return double(off) / double(int64_t(a.width()) * a.height());
}

}  // namespace hamlet
