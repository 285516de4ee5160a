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
    test_display::expect_like_golden_at(image, "tests/presentation/ui/kit_golden/" + name + ".png");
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
