// The vital link off-screen: a druid linked to an ally two tiles east, drawn into a world
// picture while its first drop runs along the thread, and again while the ally is healed; links
// of an unseen creature draw nothing; a tolerant golden picture of the link.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/render_target.h"
#include "offscreen.h"
#include "presentation/effects3d/vital_link_overlay.h"

namespace {

VitalLinkOverlay::Place at(int x, int y, bool* seen = nullptr) {
    return [x, y, seen]() -> std::optional<LookPlace> { return LookPlace{{x, y, 7}, {}, !seen || *seen}; };
}

}  // namespace

TEST(VitalLinkOffscreen, TheThreadHangsBetweenDruidAndAlly) {
    engine::VideoDisplay* display = offscreen_display();
    ASSERT_TRUE(display);
    engine::LogCapture log;
    // A world of 6 by 4 tiles, squashed as the world picture is.
    engine::RenderTarget world(display->canvas(), 192, 104);
    world.set_update(engine::TargetUpdate::ALWAYS);
    engine::CanvasItem& root = world.root().add_child();
    root.set_transform(engine::Transform2D::scaling(1, float(VitalLinkOverlay::DEPTH_SCALE)));
    engine::CanvasItem& ground = root.add_child(0);
    engine::CanvasItem& air = root.add_child(1);
    bool seen = true;
    VitalLinkOverlay overlay;
    overlay.linked(1, 5000, 1000);
    overlay.tick(1, at(1, 2), 2, at(4, 2, &seen), 1000);
    const engine::RectF view = {0, 0, 192, 128};
    const auto draw = [&](int64_t now) {
        world.root().clear();
        world.root().rect({0, 0, 192, 104}, {70, 96, 52, 255});
        ground.clear();
        air.clear();
        overlay.expire(now);
        overlay.show(view, 7, ground, air, origin, 1, 1.0, now);
        // The target draws with the display's frame.
        display->canvas().root().clear();
        display->canvas().root().whole_texture(world.texture(), {0, 0, 64, 64});
        display->screenshot();
        display->canvas().root().clear();
        return world.read_back();
    };
    const engine::Image plain = engine::Image::make(192, 104, engine::PixelFormat::RGBA8, {70, 96, 52, 255});
    const auto changed = [&](const engine::Image& im, engine::Rect r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; y++)
            for (int x = r.x; x < r.x + r.w; x++) {
                const engine::Color a = im.pixel(x, y), b = plain.pixel(x, y);
                n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40;
            }
        return n;
    };
    const engine::Image running = draw(1350);
    ASSERT_EQ(running.width(), 192);
    EXPECT_TRUE(overlay.triangles() > 100);
    // The thread spans the two tiles between them, above the ground.
    EXPECT_GT(changed(running, {64, 40, 64, 30}), 150);
    EXPECT_EQ(changed(running, {0, 90, 192, 14}), 0);
    expect_like_golden(running, "vital_link.png", "walls/golden");
    // The heal rises about the ally: more changes over the ally's tile than before.
    const engine::Image healing = draw(1750);
    EXPECT_GT(changed(healing, {128, 30, 32, 50}), changed(running, {128, 30, 32, 50}));
    // An unseen ally: nothing is drawn and the overlay stays idle, though the link lives.
    seen = false;
    EXPECT_EQ(changed(draw(1800), {0, 0, 192, 104}), 0);
    EXPECT_TRUE(overlay.is_live());
    EXPECT_TRUE(log.errors().empty());
}
