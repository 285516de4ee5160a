/*
 * Drives render targets through an offscreen display and judges them by screenshot pixels and by
 * each target's times_drawn() count. Taking a screenshot is what runs a frame here, so a test sets
 * up its canvas items first, calls screenshot(), then compares. The tests cover the drawing order
 * of nested targets, the update modes, redrawing on change, and saving a screenshot as PNG.
 */
#include <gtest/gtest.h>

#include <functional>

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
    // Each nesting level doubles the scale: screen (10, 30) is outer (5, 15) and inner (2, 7),
    // inside the red half. Screen (50, 30) reaches inner (12, 7), which is transparent, so the
    // blue of outer shows through.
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
    // Each screenshot is one frame, so three of them separate the modes as 1, 3 and 0 drawings;
    // `always` keeps the default mode.
    for (int i = 0; i < 3; ++i) d->screenshot();
    EXPECT_EQ(once.times_drawn(), 1);
    EXPECT_EQ(always.times_drawn(), 3);
    EXPECT_EQ(never.times_drawn(), 0);
    once.draw_again();
    d->screenshot();
    EXPECT_EQ(once.times_drawn(), 2);
    EXPECT_GE(always.render_usec(), 0);  // measured by the GPU, from an earlier frame
    // A target that was never drawn has no timing, which reads as -1 and not as zero.
    EXPECT_EQ(never.render_usec(), -1);
}

// A kept picture draws again only for a change of what it draws; the screen around it can
// change, and screenshots can force the screen, without drawing it.
TEST(RenderTarget, AKeptPictureDrawsOnlyWhenWhatItDrawsChanged) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    Canvas& canvas = d->canvas();
    RenderTarget inner(canvas, 4, 4);
    // If inner drew on every frame, kept would count as changed each time and the "nothing" case
    // could not hold.
    inner.set_update(TargetUpdate::ONCE);
    inner.root().rect({0, 0, 4, 4}, GREEN);
    RenderTarget kept(canvas, 8, 8);
    kept.set_update(TargetUpdate::CHANGED);
    CanvasItem& base = kept.root().add_child();
    base.rect({0, 0, 8, 8}, BLUE);
    kept.root().add_child().whole_texture(inner.texture(), {0, 0, 2, 2});
    // The output is the uniform alone, so the WHITE passed to the rect below never shows and the
    // corner colour tells which u_tint was last drawn.
    Shader shader("kept_tint", "uniform vec4 u_tint; void main() { frag_color = u_tint; }");
    Material tint(shader);
    tint.set("u_tint", RED);
    CanvasItem& tinted = kept.root().add_child();
    tinted.set_material(&tint);
    tinted.rect({6, 6, 2, 2}, WHITE);
    canvas.root().whole_texture(kept.texture(), {0, 0, 32, 32});
    CanvasItem& elsewhere = canvas.root().add_child();
    d->screenshot();
    ASSERT_EQ(kept.times_drawn(), 1);

    struct Case {
        const char* change;
        std::function<void()> make;
        int drawings;
        Color corner;  // of the screenshot then, from the kept picture's px (7, 7)
    };
    // The cases run in order on the same objects and their changes add up: once the tint is set to
    // GREEN, the later rows expect GREEN too.
    const Case cases[] = {
        {"nothing", [] {}, 0, RED},
        {"the screen elsewhere",
         [&] {
             elsewhere.rect({30, 0, 2, 2}, WHITE);
         },
         0, RED},
        {"an item of it", [&] { base.set_modulate(GREY); }, 1, RED},
        {"its material set anew", [&] { tint.set("u_tint", GREEN); }, 1, GREEN},
        {"a picture it samples drawn again", [&] { inner.draw_again(); }, 1, GREEN},
        {"its size", [&] { kept.set_size(8, 9); }, 1, GREEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const int64_t before = kept.times_drawn();
        c.make();
        Image shot = d->screenshot();
        EXPECT_EQ(kept.times_drawn() - before, c.drawings);
        // Row 26 lies in the tinted square at both heights. With kept 8 high the square covers
        // screen rows 24 to 31; with 9 it covers about 21.3 to 28.4, where a row such as 29 would
        // miss it.
        EXPECT_PIXEL(shot, 29, 26, c.corner);
        d->screenshot();  // and not again while it stands
        EXPECT_EQ(kept.times_drawn() - before, c.drawings);
    }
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
    // Column 15 is past the red rect, which ends at column 9, so this reads the untouched
    // background.
    EXPECT_EQ(back.image.pixel(15, 3), BLACK);
}

}  // namespace
