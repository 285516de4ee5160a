/*
 * Drives a FramePainter headless and reads the result back pixel by pixel. Tests build a Painted,
 * whose picture starts as a flat UNDER colour, draw a shape or two, and then compare single pixels
 * or whole rows with colours worked out by hand. Drawing calls take interface px, which the
 * painter multiplies by its detail and rounds, while pixel reads are in picture px; the two agree
 * at detail 1. Expected values are exact where a pixel is fully covered or untouched, and a near
 * or not-equal check where an edge mixes two colours.
 */
#include "presentation/frame_painter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "kit_fixture.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::RectF;

constexpr Color UNDER = {10, 20, 30, 255};
constexpr Color INK = {200, 100, 50, 255};
constexpr Color DARK = {1, 1, 1, 255};
constexpr Color LIGHT = {250, 250, 250, 255};

// Builds the small table theme with the names these tests draw by. The groove gets pure red, green
// and blue so that each of its outlines can be told apart, and the divider colours equal DARK and
// LIGHT, so a divider can be found with columns_of.
std::unique_ptr<Theme> painter_theme() {
    const std::string fonts = ",\"fonts\": {\"label\": {\"file\": \"" + kit_test::FONT +
                              "\", \"size\": 12, \"space\": 0.25}}";
    auto theme = kit_test::build_small(kit_test::small_theme(
        ",\"groove_gold\": \"#ff0000\", \"groove_dark\": \"#00ff00\", \"groove_light\": "
        "\"#0000ff\", \"divider_dark\": \"#010101\", \"divider_light\": \"#fafafa\", "
        "\"gold_light\": \"#ffd060\"",
        ",\"option_off\": \"#ffffff\"", fonts));
    EXPECT_TRUE(theme);
    return theme;
}

// The theme is declared before the painter because members are initialised in order and the
// painter is built from the theme; the reverse order of destruction also lets the painter go
// first.
struct Painted {
    std::unique_ptr<Theme> theme = painter_theme();
    FramePainter painter{*theme};
    explicit Painted(int w = 40, int h = 30, double detail = 1.0) {
        painter.start_frame(w, h, detail);
        // The fill has to follow start_frame, which gives the canvas its size. A pixel that still
        // equals UNDER later was not drawn on.
        painter.canvas.fill(UNDER);
    }
    Color at(int x, int y) const { return painter.canvas.pixel(x, y); }
};

// Which columns of row y hold the colour.
std::string columns_of(const Image& picture, int y, Color colour) {
    // One character per pixel, '#' on an exact match, so a mixed fringe pixel shows as '.' just
    // like an untouched one.
    std::string out;
    for (int x = 0; x < picture.width(); ++x) out += picture.pixel(x, y) == colour ? '#' : '.';
    return out;
}

TEST(FramePainter, RectanglesRoundStartAndEndSoNeighboursTouch) {
    Painted p(12, 3, 1.5);
    // x 1 to 3 covers px 2 to 4 (round 1.5 = 2, round 4.5 = 5 excluded); x 3 to 5 starts at 5.
    EXPECT_EQ(p.painter.scaled({1, 0, 2, 1}), (Rect{2, 0, 3, 2}));
    // The right edge is 5 x 1.5 = 7.5, which rounds to 8, so the width is 8 - 5 = 3.
    EXPECT_EQ(p.painter.scaled({3, 0, 2, 1}), (Rect{5, 0, 3, 2}));
    p.painter.fill_rect({1, 0, 2, 1}, INK);
    p.painter.fill_rect({3, 0, 2, 1}, LIGHT);
    EXPECT_EQ(columns_of(p.painter.canvas, 0, INK), "..###.......");
    EXPECT_EQ(columns_of(p.painter.canvas, 0, LIGHT), ".....###....");
    EXPECT_EQ(p.painter.px(2.5), 4);  // 3.75
    EXPECT_EQ(p.painter.line_width(), 2);
    p.painter.detail = 0.4;
    // 0.4 would round to 0, but a line keeps at least one pixel so that it does not vanish at
    // small details.
    EXPECT_EQ(p.painter.line_width(), 1);
    p.painter.detail = 1.0;
    EXPECT_EQ(p.painter.px(-0.5), -1);  // halves away from zero
    // Points for real-valued drawing keep their fraction, unlike px and scaled.
    EXPECT_EQ(p.painter.canvas_point({1.25f, 2.5f}).x, 1.25f);
}

TEST(FramePainter, FillsSetWhileShadesLayOver) {
    Painted p(4, 2);
    const Color half = {255, 255, 255, 128};
    p.painter.fill_rect({0, 0, 2, 1}, half);
    EXPECT_EQ(p.at(0, 0), half);  // replaced, alpha included
    // Alpha 128 lays about half of white over UNDER: red becomes roughly 255 x 0.5 + 10 x 0.5 =
    // 133, and the result stays opaque. The tolerance of 2 leaves room for how the blend rounds.
    p.painter.shade({2, 0, 2, 1}, half);
    const Color laid = p.at(2, 0);
    EXPECT_EQ(laid.a, 255);
    EXPECT_NEAR(laid.r, (255 + 10) / 2, 2);
    EXPECT_EQ(p.at(2, 1), UNDER);
    // The rectangle reaches past all four sides of the 4 x 2 picture, so the part inside must
    // still be painted.
    p.painter.fill_rect({-5, -5, 100, 100}, INK);  // clipped, not refused
    EXPECT_EQ(p.at(3, 1), INK);
}

TEST(FramePainter, GradientRowsRunFromTopToBottom) {
    Painted p(2, 5);
    // A single row has no distance to interpolate over, so this is the case where dividing by rows
    // - 1 would be a division by zero.
    p.painter.gradient({0, 0, 1, 1}, DARK, LIGHT);
    EXPECT_EQ(p.at(0, 0), DARK);  // one row: the top colour
    p.painter.gradient({1, 0, 1, 2}, DARK, LIGHT);
    EXPECT_EQ(p.at(1, 0), DARK);
    EXPECT_EQ(p.at(1, 1), LIGHT);
    // Three rows step by halves: the middle one is 1 + 249 / 2 = 125.5, rounded to 126, and the
    // last is exactly the bottom colour.
    p.painter.gradient({0, 1, 1, 3}, DARK, LIGHT);
    EXPECT_EQ(p.at(0, 2).r, 126);  // half way
    EXPECT_EQ(p.at(0, 3), LIGHT);
}

TEST(FramePainter, RoundedAreasCutTheRadiusAndMixOnlyTheirFringes) {
    {  // a 20 x 10 area with radius 50 is a pill of radius 5
        Painted p(20, 10);
        // The radius is cut to half the shorter side, 5, so the left circle is centred on (5, 5).
        // Measured from pixel centres, (0, 0) lies 6.36 away and stays clear, (1, 1) lies 4.95
        // away and is mixed, and (1, 5) lies 3.54 away and is solid.
        p.painter.rounded({0, 0, 20, 10}, 50, INK);
        EXPECT_EQ(p.at(0, 0), UNDER);       // outside the corner's circle
        EXPECT_NE(p.at(0, 5), UNDER);       // the left end's middle: nearly covered
        EXPECT_EQ(p.at(1, 5), INK);
        EXPECT_EQ(p.at(5, 0), INK);         // the straight top
        EXPECT_NE(p.at(1, 1), INK);         // a fringe pixel: mixed
        EXPECT_NE(p.at(1, 1), UNDER);
        Painted q(20, 10);
        // A pill is the same shape as a rectangle with an oversized radius, so the two pictures
        // must match in every pixel, fringes included.
        q.painter.pill({0, 0, 20, 10}, INK);
        EXPECT_EQ(q.painter.canvas, p.painter.canvas);
    }
    {  // radius 0: a plain rectangle
        Painted p(6, 6);
        p.painter.rounded({1, 1, 4, 4}, 0, INK);
        EXPECT_EQ(p.at(1, 1), INK);
        EXPECT_EQ(p.at(4, 4), INK);
        EXPECT_EQ(p.at(0, 0), UNDER);
    }
    {  // with an edge: one line of edge along the sides, the fill inside; transparent: none
        Painted p(20, 12);
        p.painter.rounded({0, 0, 20, 12}, 4, INK, LIGHT);
        EXPECT_EQ(p.at(10, 0), LIGHT);
        EXPECT_EQ(p.at(10, 1), INK);
        EXPECT_EQ(p.at(0, 6), LIGHT);
        EXPECT_EQ(p.at(19, 6), LIGHT);
        EXPECT_EQ(p.at(10, 11), LIGHT);
        Painted q(20, 12);
        q.painter.rounded({0, 0, 20, 12}, 4, INK, Color{});
        EXPECT_EQ(q.at(10, 0), INK);
    }
    {  // a pixel on the solid circle is never set by the run when its coverage is below one
        Painted p(12, 12);
        p.painter.rounded_area({0, 0, 12, 12}, 6, INK);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Distance from the pixel's centre to the circle's centre, which is the corner
                // point (6, 6). A pixel is solid up to 6 - 0.5 = 5.5. Pixel (0, 5) is the tight
                // case: at 5.52 it must still be mixed, so a solid run that rounds outward by a
                // pixel fails here.
                const double d = std::hypot(x + 0.5 - 6, y + 0.5 - 6);
                if (d > 5.5) {
                    EXPECT_NE(p.at(x, y), INK) << x << "," << y;
                } else {
                    EXPECT_EQ(p.at(x, y), INK) << x << "," << y;
                }
            }
    }
}

TEST(FramePainter, DiscsAndRingsMeasureBetweenPixelCentres) {
    Painted p(21, 21);
    // The centre is the middle of pixel (10, 10), so distances are plain differences of pixel
    // indices. The fringe is one pixel wide around the radius: solid up to 2.5, half mixed at 3
    // and untouched from 3.5.
    p.painter.disc({10, 10}, 3, INK);
    EXPECT_EQ(p.at(10, 10), INK);
    EXPECT_EQ(p.at(12, 11), INK);  // d = 2.24
    const Color half = p.at(13, 10);  // d = 3: mixed half way
    EXPECT_NEAR(half.r, (10 + 200) / 2, 1);
    EXPECT_EQ(p.at(10, 14), UNDER);  // d = 4
    EXPECT_EQ(p.at(13, 12), UNDER);  // d = 3.6

    Painted r(21, 21);
    // Radius 5 and width 1 put the inner edge at 4, so its fringe begins at 3.5 and anything
    // nearer the centre must stay as it was.
    r.painter.ring({10, 10}, 5, 1, INK);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (std::hypot(x - 10, y - 10) <= 3.5) {
                EXPECT_EQ(r.at(x, y), UNDER) << x << "," << y;
            }
    EXPECT_NE(r.at(14, 10), UNDER);  // d = 4: half inside the ring's inner edge
    EXPECT_NE(r.at(14, 10), INK);
    EXPECT_EQ(r.at(16, 10), UNDER);
    Painted full(21, 21), disc(21, 21);
    // A ring as wide as its radius has no hole and must equal the disc. With an inner radius of 0
    // the half-pixel fringe would still take half of the centre pixel, so this case needs care
    // when the ring's coverage changes.
    full.painter.ring({10, 10}, 5, 5, INK);
    disc.painter.disc({10, 10}, 5, INK);
    EXPECT_EQ(full.painter.canvas, disc.painter.canvas);

    Painted real(10, 10);
    // Here whole numbers are pixel corners, not pixel centres: (5, 5) is where pixels 4 and 5
    // meet, so the four pixels around it are equally far away and the disc is symmetric about that
    // point.
    real.painter.disc_at({5, 5}, 2, INK);  // centred on a pixel corner
    EXPECT_EQ(real.at(4, 4), INK);
    EXPECT_EQ(real.at(5, 5), INK);
    EXPECT_EQ(real.at(5, 4), real.at(4, 5));
    EXPECT_EQ(real.at(0, 0), UNDER);
}

TEST(FramePainter, DiamondsPlotsAndDividers) {
    Painted p(30, 12);
    // A pixel belongs to the diamond when its column and row offsets add up to at most the radius:
    // radius 2 gives one pixel at the tip, two rows up, and five across the middle.
    p.painter.diamond({4, 4}, 2, INK);
    EXPECT_EQ(columns_of(p.painter.canvas, 2, INK), "....#.........................");
    EXPECT_EQ(columns_of(p.painter.canvas, 4, INK), "..#####.......................");
    p.painter.diamond({20, 2}, 0, INK);
    EXPECT_EQ(p.at(20, 2), INK);
    EXPECT_EQ(p.at(21, 2), UNDER);
    p.painter.plot({29, 0}, INK);
    EXPECT_EQ(p.at(29, 0), INK);
    // 10 to 20 is 11 px long: dark above light.
    p.painter.divider({10, 20, 8});
    EXPECT_EQ(columns_of(p.painter.canvas, 8, DARK), "..........###########.........");
    EXPECT_EQ(columns_of(p.painter.canvas, 9, LIGHT), "..........###########.........");
}

TEST(FramePainter, GrooveDrawsThreeOutlinesOutsideThePanel) {
    Painted p(16, 16);
    // The panel covers px 4 to 11, so the outlines fall on columns 3, 2 and 1 to the left, and row
    // 12 is the first one below it. Each outline is one pixel wide at detail 1.
    p.painter.groove({4, 4, 8, 8});
    EXPECT_EQ(p.at(3, 8), (Color{255, 0, 0, 255}));  // gold 1 out
    EXPECT_EQ(p.at(2, 8), (Color{0, 255, 0, 255}));  // dark 2 out
    EXPECT_EQ(p.at(1, 8), (Color{0, 0, 255, 255}));  // light 3 out
    EXPECT_EQ(p.at(8, 12), (Color{255, 0, 0, 255}));
    EXPECT_EQ(p.at(8, 8), UNDER);  // the panel itself stays
    EXPECT_EQ(p.at(0, 8), UNDER);
}

TEST(FramePainter, RegionsCopyTheFramePictureAndPutItBack) {
    Painted p(10, 10, 2.0);
    p.painter.fill_rect({0, 0, 5, 5}, INK);  // the whole picture
    // While a region is open, canvas is the region's own picture: 4 x 2 = 8 px wide, with its
    // pixel (0, 0) at frame px (6, 6). Frame px end at 9, so region pixels from 4 on have nothing
    // to copy.
    ASSERT_TRUE(p.painter.begin({3, 3, 4, 4}));  // px 6 to 14: past the picture's edge
    // The refused call leaves the open region in place, as the width of 8 below shows.
    EXPECT_FALSE(p.painter.begin({0, 0, 1, 1}));  // regions do not nest
    EXPECT_EQ(p.painter.canvas.width(), 8);
    EXPECT_EQ(p.painter.canvas.pixel(0, 0), INK);
    EXPECT_EQ(p.painter.canvas.pixel(5, 5).a, 0);  // outside the frame picture: transparent
    p.painter.fill_rect({3, 3, 1, 1}, LIGHT);  // the same interface px land in the region
    EXPECT_EQ(p.painter.canvas.pixel(0, 0), LIGHT);
    EXPECT_EQ(p.painter.canvas.pixel(2, 2), INK);
    // Hands out the region's picture and makes the frame picture the canvas again; reads through
    // p.at mean frame px only after this.
    const Image region = p.painter.finish();
    EXPECT_EQ(region.pixel(1, 1), LIGHT);
    EXPECT_EQ(p.at(6, 6), INK);  // the frame picture was untouched
    EXPECT_EQ(p.painter.canvas.width(), 10);
}

TEST(FramePainter, AMissingNameIsLoggedAndRecordedOnce) {
    Painted p;
    engine::LogCapture log;
    // Three rounds stand for a screen that repaints: a missing name gives a fallback value each
    // time but is reported on the first use alone, so the log does not fill up frame by frame.
    for (int repaint = 0; repaint < 3; ++repaint) {
        EXPECT_EQ(p.painter.colour_of("nowhere"), (Color{0, 0, 0, 255}));
        EXPECT_EQ(p.painter.theme_constant("none"), 0);
        EXPECT_EQ(p.painter.tones("life"), 0);
        p.painter.text_width("x", "no_role");
    }
    // Problems are kept in the order of first use. The one text_width call accounts for the last
    // three, since it asks for the font, its letter space and its size.
    EXPECT_EQ(p.painter.problems,
              (std::vector<std::string>{"theme small has no colour nowhere",
                                        "theme small has no constant none",
                                        "theme small has no constant life_tones",
                                        "theme small has no font no_role",
                                        "theme small has no constant font_no_role_space_hundredths",
                                        "theme small has no constant font_no_role_tenths"}));
    EXPECT_EQ(log.errors().size(), p.painter.problems.size());
    EXPECT_EQ(log.errors()[0], "Frame painter: theme small has no colour nowhere");
    EXPECT_EQ(p.painter.colour_of("gold_light"), (Color{0xff, 0xd0, 0x60, 255}));
    EXPECT_EQ(p.painter.problems.size(), 6u);
}

TEST(FramePainter, TextIsMeasuredAsItIsWritten) {
    Painted p(120, 30, 1.0);
    EXPECT_EQ(p.painter.font_size("label"), 12);
    const double extent = p.painter.text_extent("Gold", "label");
    EXPECT_GT(extent, 10);
    EXPECT_EQ(p.painter.text_width("Gold", "label"), int(std::ceil(extent)));
    const int end = p.painter.write({2, 4}, "Gold", LIGHT, "label");
    EXPECT_EQ(end, 2 + p.painter.text_width("Gold", "label"));
    // The start values are chosen for the case of no ink at all: inked_top would then pass its
    // check, but inked_right of -1 fails the one against end - 4.
    int inked_right = -1, inked_top = 99;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (p.at(x, y) != UNDER) {
                inked_right = std::max(inked_right, x);
                inked_top = std::min(inked_top, y);
            }
    EXPECT_GE(inked_top, 4);  // placed by its top
    EXPECT_LE(inked_right, end);
    EXPECT_GT(inked_right, end - 4);
    EXPECT_GE(p.painter.line_height("label"), 12);

    // At detail 2 the same text is twice as large in picture px and the same in interface px.
    Painted q(240, 60, 2.0);
    EXPECT_EQ(q.painter.font_size("label"), 24);
    EXPECT_NEAR(q.painter.text_extent("Gold", "label"), extent, 1.0);
    // The returned end stays a real number: start, both extents and the 1 px between them.
    // Rounding either part up, as write does, would break the 1e-9 tolerance.
    const double after = q.painter.write_labelled(1, 2, "Cap ", "42", 1, "label");
    EXPECT_NEAR(after, 1 + q.painter.text_extent("Cap ", "label") + 1 +
                           q.painter.text_extent("42", "label"), 1e-9);
}

TEST(FramePainter, PictureDiscsCutTheirCopyOnceAndComposite) {
    Painted p(20, 20);
    const Image square = Image::make(8, 8, engine::PixelFormat::RGBA8, INK);
    // The disc's box is 2 x 4 = 8 px, the size of the square, and spans px 6 to 13. A pixel cut
    // from the copy must let UNDER show through, so the copy is blended, not set.
    p.painter.picture_disc({10, 10}, 4, square);
    EXPECT_EQ(p.at(10, 10), INK);
    EXPECT_EQ(p.at(6, 6), UNDER);  // the copy's corner is cut away
    EXPECT_EQ(p.at(5, 10), UNDER);  // left of the disc
    EXPECT_NE(p.at(6, 10), UNDER);
}

TEST(FramePainter, TheFramePictureIsReusedAtTheSameSize) {
    Painted p(8, 8);
    p.painter.fill_rect({0, 0, 8, 8}, INK);
    // A start at the same size keeps the old pixels, so a caller has to paint over the whole
    // picture itself. Another size gives a new, transparent picture.
    p.painter.start_frame(8, 8, 1.0);
    EXPECT_EQ(p.at(3, 3), INK);  // painted over, not made again
    p.painter.start_frame(9, 8, 1.5);
    EXPECT_EQ(p.painter.canvas.width(), 9);
    EXPECT_EQ(p.at(3, 3).a, 0);
    EXPECT_EQ(p.painter.detail, 1.5);
}

}  // namespace
