// The shipped content caches of a release, made from a copy of this tree's data: the packaged
// world loads from them alone and writes nothing; a missing one is the loading's clear problem;
// a listed model that does not flatten stops the making.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../engine/temp_dir.h"
#include "content/art_atlas.h"
#include "content/art_catalog.h"
#include "content/item_catalog.h"
#include "content/world_ground.h"
#include "content/world_pieces.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

using engine::Files;

// A copy of this tree's data/ and assets/ under `root`.
void copy_tree(const std::string& root) {
    namespace fs = std::filesystem;
    fs::create_directories(root);
    for (const char* folder : {"data", "assets"})
        fs::copy(fs::path(GAME_SOURCE_DIR) / folder, fs::path(root) / folder,
                 fs::copy_options::recursive);
}

}  // namespace

TEST(ShippedWorld, ThePackagedWorldLoadsFromTheShippedCachesAlone) {
    TempDir dir;
    const std::string root = dir.file("tree");
    copy_tree(root);
    const engine::Paths making(root, root);
    const std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(making);
    ASSERT_TRUE(items);
    ASSERT_TRUE(ArtCatalog::write_shipped_world(*items, making));
    for (std::string_view file :
         {ArtAtlas::SHIPPED_PATH, WorldPiecesCopy::SHIPPED_PATH, WorldGroundCopy::SHIPPED_PATH})
        EXPECT_GT(Files::size(making.data(file)), 0) << file;

    // A packaged run writes no cache into its user folder.
    const engine::Paths run(root, dir.file("user"));
    ArtCatalog::Options packaged;
    packaged.packaged = true;
    EXPECT_TRUE(ArtCatalog::load_world(*items, run, packaged));
    EXPECT_FALSE(Files::exists(dir.file("user")));

    ASSERT_EQ(Files::remove(making.data(WorldPiecesCopy::SHIPPED_PATH)), "");
    engine::LogCapture log;
    EXPECT_FALSE(ArtCatalog::load_world(*items, run, packaged));
    EXPECT_TRUE(log.has_error_containing("World pieces: the game has no data/world_pieces.bin"));

    // A model the pieces table lists that does not flatten is no shippable world.
    ASSERT_EQ(
        Files::write_atomic(making.data("assets/world3d/pieces/stone_ew_0.glb"), "not a model"),
        "");
    log.clear();
    EXPECT_FALSE(ArtCatalog::write_shipped_world(*items, making));
    EXPECT_TRUE(log.has_error_containing("the model pieces/stone_ew_0.glb"));
    EXPECT_FALSE(Files::exists(making.data(WorldPiecesCopy::SHIPPED_PATH)));
}
