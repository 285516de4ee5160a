// Cooldown marks: the seconds' texts, the clockwise wipe, the cells kept and the overlay going
// to sleep once the last cooldown has run out.

#include <gtest/gtest.h>

#include <cmath>

#include "frame_fixture.h"
#include "model/game_state.h"
#include "presentation/ui/frame/cooldown_marks.h"

namespace {

using engine::RectF;
using engine::Vec2;

double area_of(const std::vector<Vec2>& t) {
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        sum += std::abs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                        (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
    return sum;
}

TEST(CooldownMarks, SecondsTexts) {
    const std::pair<int64_t, const char*> cases[] = {
        {12345, "12s"}, {5432, "5.4s"}, {250, "0.25s"}, {9999, "10.0s"}, {0, ""}, {-5, ""}};
    for (const auto& [left, text] : cases) EXPECT_EQ(CooldownMarks::text_of(left), text) << left;
}

TEST(CooldownMarks, TheWipeClearsClockwiseFromTwelve) {
    const RectF square{0, 0, 40, 40};
    const std::vector<Vec2> whole = CooldownMarks::shade(square, 0);
    EXPECT_EQ(whole.size(), 15u);  // five triangles
    EXPECT_NEAR(area_of(whole), 1600, 1e-3);
    const std::vector<Vec2> half = CooldownMarks::shade(square, 0.5);
    EXPECT_NEAR(area_of(half), 800, 1e-3);
    for (const Vec2& p : half) EXPECT_LE(p.x, 20 + 1e-4);  // the left half still covered
    EXPECT_EQ(half[1], (Vec2{20, 40}));                    // from the bottom middle
    EXPECT_TRUE(CooldownMarks::shade(square, 1).empty());
    EXPECT_NEAR(area_of(CooldownMarks::shade(square, 0.25)), 1200, 1e-3);
}

TEST(CooldownMarks, CellsAreKeptAndTheOverlaySleepsWhenNothingCools) {
    GameState state;
    engine::Canvas canvas(200, 100);
    engine::CanvasItem& item = canvas.root().add_child();
    CooldownMarks marks;
    marks.setup(frame_test::theme(), state);
    EXPECT_FALSE(marks.awake());
    auto attack = [&state](int64_t now) { return state.cooldowns.of_group(Cooldowns::Group::ATTACK, now); };
    marks.watch(0, {0, 0, 40, 40}, attack);
    marks.watch(1, {50, 0, 40, 40}, attack);
    marks.watch(5, {0, 50, 40, 40}, attack);
    EXPECT_EQ(marks.cells(), 6);
    EXPECT_FALSE(marks.block_of(3, 0));  // the cells between draw nothing
    state.cooldowns.block_group(Cooldowns::Group::ATTACK, 2000, 0);
    EXPECT_TRUE(marks.block_of(5, 1000));
    marks.keep(3);
    EXPECT_EQ(marks.cells(), 3);
    EXPECT_FALSE(marks.block_of(5, 1000));
    marks.keep(10);  // a larger count changes nothing
    EXPECT_EQ(marks.cells(), 3);
    marks.update(item, 1000);
    EXPECT_TRUE(marks.awake());
    EXPECT_GT(item.local_vertices().size(), 0u);
    marks.update(item, 2500);  // ran out between two frames: cleared, then asleep
    EXPECT_FALSE(marks.awake());
    EXPECT_EQ(item.local_vertices().size(), 0u);
    state.cooldowns_changed.emit();  // a new cooldown wakes it
    EXPECT_TRUE(marks.awake());
    marks.keep(0);
    EXPECT_EQ(marks.cells(), 0);
}

}  // namespace
