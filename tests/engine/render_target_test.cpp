#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/render_target.h"
#include "engine/screenshot.h"
#include "temp_dir.h"

using namespace engine;
using namespace test_display::colors;
using test_display::expect_like_golden;
using test_display::open_offscreen;

namespace {

TEST(RenderTarget, NestedTargetsDrawInnerFirstWithinOneFrame) {
    auto d = open_offscreen(64, 64);
    ASSERT_TRUE(d);
    Canvas& canvas = d->canvas();
    canvas.clear_color = BLACK;
    // Made outer first, so only the nesting can put the inner one first.
    RenderTarget outer(canvas, 32, 32);
    RenderTarget inner(canvas, 16, 16);
    inner.root().rect({0, 0, 8, 16}, RED);  // the right half stays transparent
    outer.root().rect({0, 0, 32, 32}, BLUE);
    outer.root().add_child().whole_texture(inner.texture(), {0, 0, 32, 32});
    canvas.root().whole_texture(outer.texture(), {0, 0, 64, 64});
    Image shot = d->screenshot();
    EXPECT_PIXEL(shot, 10, 30, RED);
    EXPECT_PIXEL(shot, 50, 30, BLUE);
    EXPECT_EQ(inner.times_drawn(), 1);
    EXPECT_EQ(outer.times_drawn(), 1);

    // Read back: premultiplied rows, top first; the transparent half is all zero.
    Image pixels = inner.read_back();
    ASSERT_EQ(pixels.width(), 16);
    EXPECT_EQ(pixels.pixel(2, 0), RED);
    EXPECT_EQ(pixels.pixel(12, 15), (Color{0, 0, 0, 0}));
    expect_like_golden(shot, "nested_targets.png");
}

TEST(RenderTarget, UpdateModesDrawOnceAlwaysOrNever) {
    auto d = open_offscreen(16, 16);
    ASSERT_TRUE(d);
    RenderTarget once(d->canvas(), 4, 4);
    RenderTarget always(d->canvas(), 4, 4);
    RenderTarget never(d->canvas(), 4, 4);
    once.set_update(TargetUpdate::ONCE);
    never.set_update(TargetUpdate::NEVER);
    for (int i = 0; i < 3; ++i) d->screenshot();
    EXPECT_EQ(once.times_drawn(), 1);
    EXPECT_EQ(always.times_drawn(), 3);
    EXPECT_EQ(never.times_drawn(), 0);
    once.draw_again();
    d->screenshot();
    EXPECT_EQ(once.times_drawn(), 2);
    EXPECT_GE(always.render_usec(), 0);  // measured by the GPU, from an earlier frame
    EXPECT_EQ(never.render_usec(), -1);
}

TEST(RenderTarget, ScreenshotsAreWrittenAsPng) {
    auto d = open_offscreen(20, 10);
    ASSERT_TRUE(d);
    d->canvas().root().rect({0, 0, 10, 10}, RED);
    TempDir dir;
    std::string path = dir.path() + "/shot.png";
    std::string problem;
    ASSERT_TRUE(Screenshot::save(*d, path, &problem)) << problem;
    PngResult back = Png::load(path);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.width(), 20);
    EXPECT_EQ(back.image.pixel(3, 3), RED);
    EXPECT_EQ(back.image.pixel(15, 3), BLACK);
}

}  // namespace
