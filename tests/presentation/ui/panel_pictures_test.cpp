/*
 * Checks the pictures a panel draws: reduced to the pixels of their place, made on demand,
 * stretched from a slab, and pasted onto the canvas. Reduced and made pictures are kept under a
 * key until the painter's detail changes, and failures are kept as well, so a problem is reported
 * once per detail. A frame has to be started before the pictures follow its detail, which the
 * shared fixture does.
 */
#include "presentation/ui/panel_pictures.h"

#include <gtest/gtest.h>

#include "../kit_fixture.h"
#include "engine/log.h"

namespace {

using engine::Color;
using engine::Image;

// Member order matters: the painter is built on the theme and the pictures on the painter, so each
// must exist before the next.
struct Panel {
    std::unique_ptr<Theme> theme =
        kit_test::build_small(kit_test::small_theme(",\"well\": \"#102030\""));
    FramePainter painter{*theme};
    PanelPictures pictures{painter};
    Panel(double detail = 1.0) {
        painter.start_frame(64, 64, detail);
        // Takes the detail from the painter, so it comes after start_frame.
        pictures.follow_detail();
    }
};

// Red grows with x and green with y, so no two pixels of the sizes used here are alike and a
// shifted or mirrored copy cannot pass for the right one.
Image ramp(int side) {
    Image image = Image::make(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.set_pixel(x, y, {uint8_t(x * 255 / side), uint8_t(y * 255 / side), 90, 255});
    return image;
}

TEST(PanelPictures, PicturesAreReducedNeverEnlargedAndEachProblemMetOncePerDetail) {
    Panel p;
    const Image big = ramp(64);
    const Image* same = p.pictures.reduced("same", big, {0, 0, 64, 64});
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, big);
    const Image* half = p.pictures.reduced("half", big, {0, 0, 32, 16});
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), 32);
    EXPECT_EQ(half->height(), 16);
    // The key alone decides: the 8 px picture given here would be too small for this place, but it
    // is never looked at. A key must therefore stand for one picture at one size.
    EXPECT_EQ(p.pictures.reduced("half", ramp(8), {0, 0, 32, 16}), half);  // cached by key

    engine::LogCapture log;
    EXPECT_EQ(p.pictures.reduced("slot", big, {0, 0, 80, 80}), nullptr);
    EXPECT_EQ(p.pictures.reduced("slot", big, {0, 0, 80, 80}), nullptr);
    EXPECT_EQ(p.pictures.problems,
              std::vector<std::string>{"slot is (64, 64) px, smaller than the (80, 80) px its "
                                       "place asks at 1.00 px per interface px"});
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Panel pictures: " + p.pictures.problems[0]});
    p.pictures.follow_detail();  // the same detail keeps the cache
    // The two pictures and the failed "slot", whose null result is cached too.
    EXPECT_EQ(p.pictures.cached(), 3u);
    p.painter.start_frame(64, 64, 1.25);
    p.pictures.follow_detail();
    EXPECT_EQ(p.pictures.cached(), 0u);
    EXPECT_EQ(p.pictures.reduced("slot", big, {0, 0, 80, 80}), nullptr);
    // A new detail empties the cache but keeps the list of problems, so the same slot is reported
    // a second time.
    EXPECT_EQ(p.pictures.problems.size(), 2u);
}

TEST(PanelPictures, AMakerIsAskedOnceEvenWhenItGivesNothing) {
    Panel p;
    int asked = 0;
    const PanelPictures::Maker nothing = [&]() -> std::optional<Image> {
        ++asked;
        return std::nullopt;
    };
    EXPECT_EQ(p.pictures.made("figure", nothing, {0, 0, 8, 8}), nullptr);
    EXPECT_EQ(p.pictures.made("figure", nothing, {0, 0, 8, 8}), nullptr);
    EXPECT_EQ(asked, 1);
    const PanelPictures::Maker square = [&]() -> std::optional<Image> {
        ++asked;
        return ramp(16);
    };
    const Image* made = p.pictures.made("square", square, {0, 0, 8, 8});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->width(), 8);
    EXPECT_EQ(p.pictures.made("square", square, {0, 0, 8, 8}), made);
    EXPECT_EQ(asked, 2);
    // A maker that gives nothing is no problem to report, unlike a picture that is too small.
    EXPECT_TRUE(p.pictures.problems.empty());
}

TEST(PanelPictures, NinePieceStretchKeepsTheCorners) {
    Panel p;
    const Image slab = ramp(16);
    const std::optional<Image> same = p.pictures.stretched(slab, 16, {0, 0, 16, 16}, 4);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, slab);
    const std::optional<Image> wide = p.pictures.stretched(slab, 16, {0, 0, 40, 20}, 4);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width(), 40);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(wide->pixel(x, y), slab.pixel(x, y));
            // The far corner starts 4 px before each end: at 40 - 4 = 36 and 20 - 4 = 16 in the
            // result, and at 16 - 4 = 12 in the slab.
            EXPECT_EQ(wide->pixel(36 + x, 16 + y), slab.pixel(12 + x, 12 + y));
        }
    Panel q;
    EXPECT_FALSE(q.pictures.stretched(ramp(8), 16, {0, 0, 40, 20}, 4));  // too small a slab
}

TEST(PanelPictures, PlacingLandsOnWholeCanvasPx) {
    // 10.3 * 1.5 = 15.45, less half of 16 is 7.45, which rounds to a left edge of 7; the centre is
    // then 15 canvas px, or 10 interface px.
    const engine::Vec2 c = PanelPictures::placed_centre({10.3f, 10.3f}, 16, 1.5);
    EXPECT_FLOAT_EQ(c.x, 10);
    EXPECT_FLOAT_EQ(c.y, 10);
    Panel p;
    p.painter.canvas.fill({0, 0, 0, 255});
    p.pictures.place(nullptr, {10, 10});  // nothing draws nothing
    EXPECT_EQ(p.painter.canvas.pixel(10, 10), (Color{0, 0, 0, 255}));
    const Image white = Image::make(4, 4, engine::PixelFormat::RGBA8, {255, 255, 255, 255});
    p.pictures.place(&white, {10, 10});
    // Four px centred on 10 cover 8 to 11, so 12 keeps the background.
    EXPECT_EQ(p.painter.canvas.pixel(8, 8), (Color{255, 255, 255, 255}));
    EXPECT_EQ(p.painter.canvas.pixel(11, 11), (Color{255, 255, 255, 255}));
    EXPECT_EQ(p.painter.canvas.pixel(12, 12), (Color{0, 0, 0, 255}));
    p.pictures.well(kit_test::parse(R"({"back": [30, 30, 20, 20],
                                         "pillars": [[30, 30, 8, 8], [40, 40, 8, 8]]})"),
                    ramp(16));
    EXPECT_EQ(p.painter.canvas.pixel(49, 31), (Color{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(p.painter.canvas.pixel(40, 40), p.painter.canvas.pixel(30, 30));  // one reduced pillar
    // Without this check the one above would also pass if no pillar were drawn, since both points
    // would show the well's colour.
    EXPECT_NE(p.painter.canvas.pixel(30, 30), (Color{0x10, 0x20, 0x30, 255}));
}

}  // namespace
