// The kit viewer's scene, drawn with the shipped theme and content, compared panel by panel
// with its golden pictures in kit_golden/ (tolerant: a few pixels may round differently on
// another CPU). GAME_WRITE_GOLDEN=1 writes them anew after a deliberate change of the look.

#include <gtest/gtest.h>

#include <cstdlib>

#include "../../engine/display_fixture.h"
#include "engine/log.h"
#include "kit_scene.h"

namespace {

void expect_like_golden(const engine::Image& image, const std::string& name) {
    const std::string path =
        std::string(GAME_SOURCE_DIR) + "/tests/presentation/ui/kit_golden/" + name + ".png";
    if (std::getenv("GAME_WRITE_GOLDEN")) {
        std::string problem;
        ASSERT_TRUE(engine::Png::save(image, path, &problem)) << problem;
        return;
    }
    engine::PngResult golden = engine::Png::load(path);
    ASSERT_TRUE(golden.ok()) << golden.error;
    ASSERT_EQ(golden.image.width(), image.width());
    ASSERT_EQ(golden.image.height(), image.height());
    long off = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!test_display::near(image.pixel(x, y), golden.image.pixel(x, y), 8)) ++off;
    EXPECT_LE(off, long(image.width()) * image.height() / 200) << name << ": " << off << " px";
}

TEST(KitView, EveryPanelLooksLikeItsGoldenPicture) {
    auto display = test_display::open_offscreen(kit_view::WIDTH, kit_view::HEIGHT);
    ASSERT_TRUE(display);
    kit_view::Scene scene;
    engine::LogCapture log;
    ASSERT_EQ(kit_view::build(display->canvas(), engine::Paths(GAME_SOURCE_DIR, "/tmp"), scene),
              "");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    const engine::Image shot = display->screenshot();
    ASSERT_EQ(shot.width(), kit_view::WIDTH);
    for (const kit_view::Panel& panel : kit_view::panels()) {
        SCOPED_TRACE(panel.name);
        expect_like_golden(shot.cropped(panel.area), panel.name);
    }
}

}  // namespace
