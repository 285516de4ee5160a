// The tufts' material off-screen: a tuft stands on its foot, and a foot beside it bends its tip
// away.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/canvas.h"
#include "engine/display_video.h"
#include "presentation/world/ground_details.h"
#include "../../engine/display_fixture.h"

namespace {

std::unique_ptr<engine::VideoDisplay> open_offscreen() {
    return test_display::open_offscreen(64, 64);
}

// The columns of the top row of a tuft drawn green on black.
std::pair<int, int> tip_span(const engine::Image& shot, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < shot.width(); x++) {
        if (shot.pixel(x, y).g > 100) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST(GroundTuftsOffscreen, AFootBesideATuftBendsItsTipAway) {
    auto display = open_offscreen();
    ASSERT_TRUE(display);
    display->canvas().clear_color = {0, 0, 0, 255};
    WorldCover cover;
    cover.tuft_texture = engine::Texture::from_image(
        engine::Image::make(8, 16, engine::PixelFormat::RGBA8, {40, 200, 40, 255}));
    cover.tuft_cell = {8, 16};
    auto grass = std::make_shared<WorldCover::Tufts>();
    grass->bend_px = 6;
    grass->bend_reach_tiles = 1;
    cover.growing = {grass};
    GroundTufts tufts(cover);
    tufts.view({2, 2}, {0, 0});  // two target px a world px
    engine::CanvasItem& item = display->canvas().root().add_child();
    item.set_material(&tufts.material());
    item.set_transform(engine::Transform2D::scaling(2, 2));
    tufts.add(item, {16, 24, 0, 0});  // a tuft on (16, 24): x 12..20, y 8..24 in the world

    engine::Image still = display->screenshot();
    EXPECT_EQ(tip_span(still, 24), (std::pair<int, int>{24, 39}));
    EXPECT_GT(still.pixel(32, 46).g, 100);

    tufts.follow({{8, 24}});  // a foot half a tile to the left
    engine::Image bent = display->screenshot();
    const auto [first, last] = tip_span(bent, 24);
    EXPECT_GT(first, 27);  // the tip leans right, away from the foot
    EXPECT_GT(last, 43);
    EXPECT_GT(bent.pixel(32, 46).g, 100);  // its foot stays
}

}  // namespace
