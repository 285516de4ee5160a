/*
 * Builds canvases in memory and reads back what preparation leaves in the tree: the child order,
 * the flat vertex list, the batches and the counters of rebuilt work. Drawing calls on an item
 * record local vertices at once, while prepare_all carries them into the shared list with
 * transforms and colours applied, so the tests call it before they look at the tree. The glyph
 * test asks the atlas directly. The last test runs a headless display through a frame loop to show
 * that the same upkeep happens there without any picture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display_fixture.h"
#include "engine/canvas.h"
#include "engine/canvas_text.h"
#include "engine/font.h"
#include "engine/screenshot.h"

using namespace engine;
using namespace test_display::colors;
using test_display::open_offscreen;

namespace {

// --- without a GPU -----------------------------------------------------------------------

TEST(CanvasTree, SiblingsDrawByIndexThenByAdditionAndParentsFirst) {
    Canvas canvas(10, 10);
    CanvasItem& root = canvas.root();
    CanvasItem& high = root.add_child(131072);
    CanvasItem& low = root.add_child(-1);
    CanvasItem& mid_a = root.add_child(5);
    CanvasItem& mid_b = root.add_child(5);
    ASSERT_EQ(root.child_count(), 4u);
    EXPECT_EQ(&root.child(0), &low);
    EXPECT_EQ(&root.child(1), &mid_a);
    EXPECT_EQ(&root.child(2), &mid_b);
    EXPECT_EQ(&root.child(3), &high);
    high.set_draw_index(-5);
    EXPECT_EQ(&root.child(0), &high);
    // A moved item keeps its place by addition among the siblings of its new index.
    mid_b.set_draw_index(-1);
    // mid_b moved to -1 first, yet mid_a must come before it, because the tie is settled by the
    // order of add_child and not by the order of the moves.
    mid_a.set_draw_index(-1);
    CanvasItem& late = root.add_child(-1);
    const CanvasItem* const order[] = {&high, &low, &mid_a, &mid_b, &late};
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(&root.child(i), order[i]) << i;
    // Puts the three back at 5, so that only low is left at -1 and the children before the removal
    // read high, low, mid_a, mid_b, late.
    for (CanvasItem* item : {&mid_a, &mid_b, &late}) item->set_draw_index(5);
    root.remove_child(late);

    // Vertices follow the same order, the parent's own commands first.
    root.rect({0, 0, 1, 1}, WHITE);
    low.rect({0, 0, 1, 1}, RED);
    high.rect({0, 0, 1, 1}, GREEN);
    canvas.prepare_all();
    const auto& v = canvas.tree().vertices();
    // A rect is two triangles of three vertices, so three rects give 18. This is an assert because
    // the lines below index into the list.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].color, WHITE);
    // Green precedes red although low recorded its rect first: high stands at -5 and low at -1.
    // Root owns vertices 0 to 5, high 6 to 11 and low 12 to 17.
    EXPECT_EQ(v[6].color, GREEN);
    EXPECT_EQ(v[12].color, RED);
}

TEST(CanvasTree, UnchangedFramesRebuildNothingAndChangesRewriteOnlyTheirSlice) {
    Canvas canvas(100, 100);
    std::vector<CanvasItem*> items;
    for (int i = 0; i < 100; ++i) {
        // The index equals the loop counter, so item i owns the six vertices from 6 * i on. The
        // slice checks below rely on that.
        CanvasItem& it = canvas.root().add_child(i);
        it.rect({float(i), 0, 1, 1}, RED);
        items.push_back(&it);
    }
    canvas.prepare_all();
    EXPECT_EQ(canvas.tree().batches().size(), 1u);  // one draw for all of them
    canvas.prepare_all();
    // The counters cover the latest prepare_all alone; the call before this one had built all the
    // items.
    EXPECT_EQ(canvas.stats().items_rebuilt, 0);
    EXPECT_EQ(canvas.stats().trees_rebuilt, 0);

    items[40]->set_modulate(GREEN);  // same size: written in place
    canvas.prepare_all();
    EXPECT_EQ(canvas.stats().items_rebuilt, 1);
    EXPECT_EQ(canvas.stats().trees_rebuilt, 0);
    // The changed range is half open: item 40 covers vertices 240 up to, but not including, 246.
    EXPECT_EQ(canvas.tree().changed_first(), 40u * 6);
    EXPECT_EQ(canvas.tree().changed_end(), 41u * 6);
    // Modulating multiplies channel by channel, so red times green leaves black, and the alpha
    // stays 255.
    EXPECT_EQ(canvas.tree().vertices()[40 * 6].color, (Color{0, 0, 0, 255}));

    items[10]->set_position(5, 7);  // moves its vertices
    canvas.prepare_all();
    EXPECT_EQ(canvas.stats().items_rebuilt, 1);
    // Item 10 starts at vertex 60. Its rect was recorded at x = 10, and the position adds 5 to
    // that.
    EXPECT_FLOAT_EQ(canvas.tree().vertices()[60].x, 15);
    EXPECT_FLOAT_EQ(canvas.tree().vertices()[60].y, 7);

    // Item 3 grows from 6 to 12 vertices, which shifts each slice behind it, so writing in place
    // is no longer possible.
    items[3]->rect({0, 0, 2, 2}, BLUE);  // more vertices: the list is rebuilt
    canvas.prepare_all();
    EXPECT_EQ(canvas.stats().trees_rebuilt, 1);
    EXPECT_EQ(canvas.tree().vertices().size(), 101u * 6);
}

TEST(CanvasTree, TransformsAndColoursReachEveryLevelBelow) {
    Canvas canvas(100, 100);
    CanvasItem& a = canvas.root().add_child();
    CanvasItem& b = a.add_child();
    CanvasItem& c = b.add_child();
    c.rect({1, 1, 1, 1}, WHITE);
    // Prepares once before the changes, so that they have to reach an item already built, two
    // levels below the one changed.
    canvas.prepare_all();
    // The right-hand factor applies first: 1 is scaled to 2 and then moved, giving 12 and 22. The
    // other order would give 22 and 42.
    a.set_transform(Transform2D::translation(10, 20) * Transform2D::scaling(2, 2));
    a.set_opacity(0.5f);
    canvas.prepare_all();
    const Vertex2D& v = canvas.tree().vertices()[0];
    EXPECT_FLOAT_EQ(v.x, 12);
    EXPECT_FLOAT_EQ(v.y, 22);
    // Half of 255 is 127.5, which is rounded up.
    EXPECT_EQ(v.color.a, 128);
    // Hiding b also hides c, the only item that has vertices.
    b.set_visible(false);
    canvas.prepare_all();
    EXPECT_TRUE(canvas.tree().vertices().empty());
    a.remove_child(b);  // gone with its children; nothing dangles
    canvas.prepare_all();
    EXPECT_EQ(a.child_count(), 0u);
}

TEST(CanvasTree, BadGeometryIsDroppedNotDrawn) {
    Canvas canvas(10, 10);
    CanvasItem& it = canvas.root().add_child();
    const float nan = std::nanf("");
    it.rect({nan, 0, 1, 1}, RED);
    it.rect({0, 0, -1, 1}, RED);
    Vec2 two[2] = {{0, 0}, {1, 1}};
    Color one[1] = {RED};
    // Two points enclose nothing; a polygon needs at least three.
    it.polygon(two, one);
    it.polyline(two, RED, -1);
    Vertex2D tri[3] = {};
    // Index 7 lies beyond the three vertices, so only that triangle is dropped and 0, 1, 2 stays.
    // The vertices are all zero, which shows that a triangle without area is still kept here.
    uint32_t bad_indices[6] = {0, 1, 7, 0, 1, 2};
    it.triangles(nullptr, tri, bad_indices);  // the first triangle points outside
    it.arc({0, 0}, std::numeric_limits<float>::infinity(), 0, 1, RED, 1);
    EXPECT_EQ(it.local_vertices().size(), 3u);
}

TEST(CanvasTree, ConcavePolygonsAreCutIntoTrianglesInsideTheOutline) {
    Canvas canvas(10, 10);
    CanvasItem& it = canvas.root().add_child();
    Vec2 l_shape[6] = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
    Color c[1] = {RED};
    it.polygon(l_shape, c);
    // Cutting a simple polygon of n corners gives n - 2 triangles, here four.
    ASSERT_EQ(it.local_vertices().size(), 4u * 3);
    double area = 0;
    for (size_t i = 0; i < 12; i += 3) {
        const auto& v = it.local_vertices();
        // Each area counts as positive, so triangles that overlap or leave the outline raise the
        // sum. The L is a 4 by 4 square less a 2 by 2 notch, 12 in all; a plain fan from (4, 0)
        // would come to 16.
        area += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                          (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) /
                2;
    }
    EXPECT_DOUBLE_EQ(area, 12.0);
}

TEST(CanvasTree, GlyphsArePlacedOncePerFaceAndSize) {
    FontResult font =
        Font::load_file(std::string(GAME_SOURCE_DIR) + "/assets/fonts/Inter-roman.var.ttf");
    ASSERT_TRUE(font.ok()) << font.error;
    Canvas canvas(10, 10);
    CanvasGlyphAtlas& atlas = canvas.glyphs();
    FontStyle small, large;
    small.size = 12;
    large.size = 30;
    ShapedText text = font.font->shape("A", small);
    uint32_t glyph = text.glyphs.at(0).glyph;
    const CanvasGlyphAtlas::Placed a = atlas.glyph(*font.font, glyph, small, 0);
    const CanvasGlyphAtlas::Placed again = atlas.glyph(*font.font, glyph, small, 0);
    const CanvasGlyphAtlas::Placed big = atlas.glyph(*font.font, glyph, large, 0);
    ASSERT_NE(a.page, nullptr);
    EXPECT_EQ(a.page, again.page);
    EXPECT_EQ(a.texels, again.texels);
    EXPECT_NE(a.page, big.page);
    // The repeated request added no page: one belongs to size 12 and one to size 30.
    EXPECT_EQ(atlas.page_count(), 2u);
    EXPECT_GT(big.texels.h, a.texels.h);
    // The page holds the coverage where the atlas says.
    Rect r = a.texels;
    int ink = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) ink += a.page->image().grey(x, y) > 0;
    EXPECT_GT(ink, 10);
}

TEST(CanvasTree, HeadlessDisplayKeepsTheCanvasAndDrawsNothing) {
    auto owned = VideoDisplay::open(DisplayMode::HEADLESS, {});
    ASSERT_TRUE(owned);
    // The display moves into the loop below, which leaves owned empty. This reference stays good
    // for as long as the loop keeps the display.
    VideoDisplay& d = *owned;
    EXPECT_EQ(d.name(), "headless");
    EXPECT_FALSE(d.draws());
    d.canvas().root().add_child().rect({0, 0, 4, 4}, RED);
    struct Idle : Screen {
        void update(const FrameTime&) override {}
    };
    FakeClock clock;
    FrameLoop loop(clock, std::move(owned));
    loop.set_screen_factory([](FrameLoop&) { return std::make_unique<Idle>(); });
    EXPECT_EQ(loop.run_frames(2), 2);
    EXPECT_EQ(loop.display().name(), "headless");
    EXPECT_EQ(d.canvas().tree().vertices().size(), 6u);  // kept up to date, never drawn
    EXPECT_TRUE(d.screenshot().empty());
    std::string problem;
    EXPECT_FALSE(Screenshot::save(d, "/tmp/never.png", &problem));
    EXPECT_FALSE(problem.empty());
}

}  // namespace
