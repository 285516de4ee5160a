#include "presentation/ui/hud_content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "../../engine/temp_dir.h"
#include "engine/log.h"

namespace {

TEST(HudContent, LoadsTheMapRegionsAndFailsWithoutThem) {
    const engine::Paths shipped(GAME_SOURCE_DIR, "/tmp");
    engine::LogCapture log;
    HudContent content;
    EXPECT_EQ(content.load(shipped, ContentPart::Stage::WORLD), "");
    EXPECT_FALSE(content.regions);  // nothing of the HUD's is read beside the world art
    EXPECT_EQ(content.load(shipped, ContentPart::Stage::HUD), "");
    ASSERT_TRUE(content.regions);
    EXPECT_FALSE(content.regions->regions.empty());

    // The same data without its map regions fails the HUD step.
    TempDir root;
    ASSERT_EQ(engine::Files::make_dirs(root.file("data")), "");
    for (const char* dir : {"data/ui", "assets"}) {
        ASSERT_EQ(::symlink((std::string(GAME_SOURCE_DIR) + "/" + dir).c_str(),
                            root.file(dir).c_str()),
                  0);
    }
    HudContent without;
    log.clear();
    EXPECT_EQ(without.load(engine::Paths(root.path(), root.path()), ContentPart::Stage::HUD),
              "no map regions");
    EXPECT_TRUE(log.has_error_containing(
        "Map regions: data/map_regions.json is not map regions format 2"));
}

}  // namespace
