// The frame painter's HUD pieces over the shipped theme and layout: the frame picture and its
// column cache, the phone frame's transparency, the status block's bars, counts, grid cells
// and key pictures.

#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/frame/frame_layout.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Json;
using engine::RectF;

// Reads the layout the game ships, so the tests take positions from its records instead of
// repeating numbers that a change of the data file would make stale.
FrameLayout shipped_layout(bool phone) {
    std::string problem;
    FrameLayout layout(*Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json",
                                        &problem));
    layout.phone = phone;
    return layout;
}

// Compares the same coordinates in both pictures and only within r, whose right and bottom edges
// are not included. The rectangle must lie inside both pictures.
bool same_pixels(const Image& a, const engine::Rect& r, const Image& b) {
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return true;
}

// Thousands are cut off and not rounded: 1999 gives "1k", not "2k". Counts of 0 and 1 leave the
// canvas wholly transparent.
TEST(FramePicture, CountTexts) {
    const std::pair<int64_t, const char*> cases[] = {
        {999, "999"}, {1000, "1k"}, {1999, "1k"}, {25000, "25k"}, {2, "2"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(FramePainter::count_text(count), text);
    FramePainter painter(frame_test::theme());
    painter.start_frame(40, 40, 1.0);
    for (int64_t count : {0, 1}) {
        painter.paint_count({0, 0, 40, 40}, count);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(painter.canvas.pixel(x, y).a, 0);
    }
    painter.paint_count({0, 0, 40, 40}, 25000);
    // Looks only at the bottom right quarter, x and y from 20 to 39, and asks for some ink there
    // without fixing the shape of the digits.
    int inked = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x) inked += painter.canvas.pixel(x, y).a > 0;
    EXPECT_GT(inked, 0);  // the count stands at the bottom right
}

// The fill follows the value between two limits: 5 is raised to the bar's height of 8 and 150 is
// cut to its width of 100. A value of 0 stays 0 and is not raised.
TEST(FramePicture, BarrierFillAndGridCells) {
    EXPECT_EQ(FramePainter::barrier_fill(100, 8, 0), 0);
    EXPECT_EQ(FramePainter::barrier_fill(100, 8, 5), 8);  // at least the bar's height
    EXPECT_EQ(FramePainter::barrier_fill(100, 8, 50), 50);
    EXPECT_EQ(FramePainter::barrier_fill(100, 8, 150), 100);
    const Json grid = kit_test::parse(
        R"({"at": [10, 20], "cell": [40, 40], "pitch": [44, 46], "columns": 4, "rows": 3})");
    // With 4 columns, cell 5 is in column 5 % 4 = 1 and row 5 / 4 = 1. That gives x = 10 + 44 = 54
    // and y = 20 + 46 = 66; the pitch counts here, not the cell size.
    EXPECT_EQ(FramePainter::cell_rect(grid, 5), (RectF{54, 66, 40, 40}));  // second row and column
}

TEST(FramePicture, StatusBarsShowATwelvePixelFillAtLeast) {
    const FrameLayout layout = shipped_layout(false);
    const Json record = layout.at({1024, 768});
    FramePainter painter(frame_test::theme());
    painter.paint(record, 1.0);
    const Json& status = record["status"];
    const RectF rect = FrameLayout::rect(status["rect"]);
    const RectF bar = FrameLayout::rect(status["rows"].at(0)["bar"]);
    const Color fill = painter.tone("life", FramePainter::FILL_TONE);
    // The status block is a picture of its own with its origin at the corner of rect, so that
    // corner is taken off the layout's coordinates. The colour may differ by less than 40 summed
    // over the three channels.
    auto fill_at = [&](const Image& block, float x) {
        const Color c = block.pixel(int(x - rect.x), int(bar.y + bar.h / 2 - rect.y));
        return std::abs(c.r - fill.r) + std::abs(c.g - fill.g) + std::abs(c.b - fill.b) < 40;
    };
    // The three flags belong to samples at 6 px and 16 px from the bar's left end and 6 px from
    // its right end. fills_40 is the one at 16 px.
    struct Case {
        int64_t life, most;
        bool fills_6, fills_40, fills_end;
    };
    // With 0 of 100 the bar is still filled at 6 px but no longer at 16 px, which fits a least
    // fill of 12 px. The second case has a maximum of 0, which must give the same short fill.
    const Case cases[] = {{0, 100, true, false, false},
                          {5, 0, true, false, false},
                          {100, 100, true, true, true}};
    for (const Case& c : cases) {
        StatusReadings readings;
        readings.life = c.life;
        readings.most_life = c.most;
        readings.name = "Tessaly";
        readings.level = 12;
        const Image block = painter.paint_status(status, readings);
        ASSERT_EQ(block.width(), int(rect.w));
        // Left of the centred "%d / %d" text, which covers the bar's middle.
        EXPECT_EQ(fill_at(block, bar.x + 6), c.fills_6) << c.life << "/" << c.most;
        EXPECT_EQ(fill_at(block, bar.x + 16), c.fills_40) << c.life << "/" << c.most;
        EXPECT_EQ(fill_at(block, bar.x + bar.w - 6), c.fills_end) << c.life << "/" << c.most;
    }
    EXPECT_TRUE(painter.problems.empty());
}

TEST(FramePicture, TheColumnComesFromItsCacheWhenOnlyTheHeightsChange) {
    const FrameLayout layout = shipped_layout(false);
    FramePainter painter(frame_test::theme());
    const Json first = layout.at({1024, 768});
    painter.paint(first, 0.75);
    // A copy is needed, because the next paint changes the painter's own canvas.
    const Image before = painter.canvas;
    // Same window size but other panel heights, so the column should come from the cache and the
    // count of column paints stay at 1.
    const Json taller = layout.at({1024, 768}, 300, 300);
    painter.paint(taller, 0.75);
    EXPECT_EQ(painter.column_paints(), 1);
    const engine::Rect column = painter.scaled(FrameLayout::rect(first["column"]));
    EXPECT_TRUE(same_pixels(before, column, painter.canvas));
    // The chat panel moved up with its height.
    const engine::Rect chat = painter.scaled(FrameLayout::rect(taller["chat"]["rect"]));
    // The top four rows of the raised chat panel showed something else before. If they were
    // unchanged, the second paint would not have followed the new heights.
    EXPECT_FALSE(same_pixels(before, {chat.x, chat.y, chat.w, 4}, painter.canvas));
    painter.paint(layout.at({1100, 768}), 0.75);  // a new size paints the column again
    EXPECT_EQ(painter.column_paints(), 2);
    EXPECT_TRUE(painter.problems.empty());
}

TEST(FramePicture, ThePhoneFrameLeavesTheWorldShowing) {
    const FrameLayout layout = shipped_layout(true);
    const Json record = layout.at({900, 400});
    FramePainter painter(frame_test::theme());
    const Image& picture = painter.paint(record, 1.0);
    ASSERT_EQ(picture.width(), 900);
    // Collects every rectangle where the phone frame may put ink. A new painted piece in the
    // layout has to be added here, or its pixels count as stray.
    std::vector<RectF> painted;
    for (const Json& band : record["bands"].elements()) painted.push_back(FrameLayout::rect(band));
    painted.push_back(FrameLayout::rect(record["status_box"]));
    // The two rows keep their rectangles under different names: "cells" for the hotkeys and
    // "buttons" for the tabs.
    for (const char* row : {"tabs_bottom", "hotkeys"})
        for (const Json& b : record[row][std::string(row) == "hotkeys" ? "cells" : "buttons"].elements())
            painted.push_back(FrameLayout::rect(b));
    painted.push_back(FrameLayout::rect(record["battle_key"]));
    painted.push_back(FrameLayout::rect(record["loot"]["rect"]));
    painted.push_back(FrameLayout::rect(record["attack"]["rect"]));
    const Json& portrait = record["status"]["portrait"];
    const float r = float(portrait["radius"].as_real());
    const engine::Vec2 c = FrameLayout::point(portrait["centre"]);
    // The portrait is round, so its bounding square is used, with a small margin for the edge:
    // from r + 1 before the centre to r + 2 after it.
    painted.push_back({c.x - r - 1, c.y - r - 1, 2 * r + 3, 2 * r + 3});
    long stray = 0, shown = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            bool inside = false;
            for (const RectF& p : painted)
                inside = inside || (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h);
            if (!inside && picture.pixel(x, y).a != 0) ++stray;
            if (inside) shown += picture.pixel(x, y).a != 0;
        }
    }
    EXPECT_EQ(stray, 0);
    // An empty picture would have no stray pixels either, so this makes sure that the frame was
    // painted at all.
    EXPECT_GT(shown, 1000);
    EXPECT_TRUE(painter.problems.empty());
}

// Key pictures are made in screen pixels: a 40 px cell at scale 1.5 gives 60 by 60, however long
// the text is.
TEST(FramePicture, KeyPicturesAreCellSized) {
    const FrameLayout layout = shipped_layout(false);
    FramePainter painter(frame_test::theme());
    painter.paint(layout.at({1024, 768}), 1.5);
    const RectF cell{100, 100, 40, 40};
    const Image label = painter.hotkey_label(cell, "CF12");
    EXPECT_EQ(label.width(), 60);
    EXPECT_EQ(label.height(), 60);
    const Image wide = painter.key_caption(cell, "A caption far wider than its cell");
    EXPECT_EQ(wide.width(), 60);  // cut by the picture's edge
    int inked = 0;
    // Looks along two rows, 12 and 15 px above the bottom edge, and counts a column when either
    // has ink, so the check does not hang on one exact row of the letters.
    for (int x = 0; x < 60; ++x) inked += wide.pixel(x, 60 - 12).a > 0 || wide.pixel(x, 60 - 15).a > 0;
    EXPECT_GT(inked, 0);
    EXPECT_EQ(label.pixel(59, 59).a, 0);  // transparent where no text lies
}

}  // namespace
