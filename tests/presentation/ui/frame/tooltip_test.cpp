#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "presentation/ui/frame/tooltip_view.h"

using engine::InputType;
using frame_test::pointer;

namespace {

TooltipView::Measures measures() {
    return TooltipView::Measures::from(kit_test::parse(R"({"pad": [6, 5], "grow": 1,
        "nudge": 2, "room": 8, "beside": 14, "flip": 4, "fade_msec": 100})"));
}

TEST(Tooltip, FlipsNearTheFarEdges) {
    TooltipView tip;
    tip.setup(frame_test::theme(), measures());
    const engine::Vec2 screen{800, 600};
    tip.show_hint("Poisoned", {790, 590}, screen, 1.0, 0);
    const engine::RectF near_corner = tip.box();
    EXPECT_FLOAT_EQ(near_corner.x, 792 - near_corner.w - 4);  // before the pointer
    EXPECT_FLOAT_EQ(near_corner.y, 592 - near_corner.h - 4);  // above it
    tip.show_hint("Poisoned", {10, 10}, screen, 1.0, 0);
    EXPECT_FLOAT_EQ(tip.box().x, 12 + 14);
    EXPECT_FLOAT_EQ(tip.box().y, 12 + 14);
    EXPECT_GT(tip.box().w, 6 + 1);
    // At scale 2 the box is placed in interface px.
    tip.show_hint("Poisoned", {20, 20}, screen, 2.0, 0);
    EXPECT_FLOAT_EQ(tip.box().x, 10 + 2 + 14);
    tip.follow({40, 40});
    EXPECT_FLOAT_EQ(tip.box().x, 20 + 2 + 14);
}

// Wherever the pointer stands, the whole box stays on the screen: also in the band where the flip
// test says there is room but the gap beside the pointer pushes the box past the edge, and for a
// hint wider than the room before the pointer.
TEST(Tooltip, TheBoxStaysWhollyOnTheScreen) {
    struct Case {
        engine::Vec2 screen;
        double scale;
        const char* hint;
        bool wide = false;  // wider than half the screen: no side of a central pointer holds it
    };
    const Case cases[] = {{{800, 600}, 1.0, "Poisoned"},
                          {{1280, 720}, 1.0, "Hide summoned creatures"},
                          {{1920, 1080}, 2.0, "Hide summoned creatures"},
                          {{400, 300}, 1.0, "A hint wider than the room on either side", true}};
    for (const Case& c : cases) {
        TooltipView tip;
        tip.setup(frame_test::theme(), measures());
        tip.show_hint(c.hint, {0, 0}, c.screen, c.scale, 0);
        const double w = tip.box().w * c.scale, h = tip.box().h * c.scale;
        ASSERT_LT(w, c.screen.x);
        if (c.wide) {
            ASSERT_GT(w, c.screen.x / 2 + 14);
        }
        std::vector<engine::Vec2> pointers = {{c.screen.x / 2, c.screen.y / 2}};
        for (double dx : {0.0, 1.0, 8.0, 10.0, 15.0, 20.0})
            for (double dy : {0.0, 1.0, 8.0, 10.0, 15.0, 20.0}) {
                // Near the far edges, where the box's far side lands, and near the near ones.
                pointers.push_back(
                    {float(c.screen.x - w - dx * c.scale), float(c.screen.y - h - dy * c.scale)});
                pointers.push_back({float(c.screen.x - dx), float(c.screen.y - dy)});
                pointers.push_back({float(dx), float(dy)});
            }
        for (const engine::Vec2 p : pointers) {
            tip.follow(p);
            const engine::RectF a = tip.area();
            const std::string where =
                std::string(c.hint) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y);
            EXPECT_GE(a.x, 0) << where;
            EXPECT_GE(a.y, 0) << where;
            EXPECT_LE(a.x + a.w, c.screen.x) << where;
            EXPECT_LE(a.y + a.h, c.screen.y) << where;
        }
    }
}

TEST(Tooltip, FadesInAndOut) {
    TooltipView tip;
    tip.setup(frame_test::theme(), measures());
    tip.follow({5, 5});  // nothing shown: nothing moves
    EXPECT_FLOAT_EQ(tip.box().x, 0);
    tip.hide_hint(0);
    EXPECT_FALSE(tip.visible());

    tip.show_hint("Hint", {100, 100}, {800, 600}, 1.0, 1000);
    EXPECT_TRUE(tip.visible());
    tip.tick(1050);
    EXPECT_DOUBLE_EQ(tip.opacity(), 0.5);
    tip.hide_hint(1050);  // fades back from where it is
    tip.tick(1075);
    EXPECT_DOUBLE_EQ(tip.opacity(), 0.375);
    tip.hide_hint(1075);  // a second hide changes nothing
    tip.tick(1100);
    EXPECT_DOUBLE_EQ(tip.opacity(), 0.25);
    tip.show_hint("Hint", {100, 100}, {800, 600}, 1.0, 1100);  // turns into a fade-in
    tip.tick(1200);
    EXPECT_DOUBLE_EQ(tip.opacity(), 1.0);
    tip.hide_hint(1200);
    tip.tick(1300);
    EXPECT_DOUBLE_EQ(tip.opacity(), 0.0);
    EXPECT_FALSE(tip.visible());
    EXPECT_FALSE(tip.shown);
}

TEST(ResizeBand, ReportsTheRiseUntilReleased) {
    ResizeBand band;
    band.place({0, 100, 300, 4});
    int starts = 0;
    std::vector<double> rises;
    band.started.connect([&] { ++starts; });
    band.moved.connect([&](double rise) { rises.push_back(rise); });
    EXPECT_FALSE(band.pointer(pointer(InputType::MOUSE_DOWN, 10, 50)));  // off the band
    EXPECT_FALSE(band.pointer(pointer(InputType::MOUSE_DOWN, 10, 101, engine::MouseButton::RIGHT)));
    EXPECT_TRUE(band.pointer(pointer(InputType::MOUSE_DOWN, 10, 101)));
    EXPECT_TRUE(band.pointer(pointer(InputType::MOUSE_MOTION, 10, 71)));
    EXPECT_TRUE(band.pointer(pointer(InputType::MOUSE_MOTION, 10, 121)));
    EXPECT_TRUE(band.pointer(pointer(InputType::MOUSE_UP, 10, 121)));
    EXPECT_FALSE(band.pointer(pointer(InputType::MOUSE_MOTION, 10, 50)));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(rises, (std::vector<double>{30, -20}));
}

TEST(ResizeBand, ADragIsNeverLeftStuck) {
    ResizeBand band;
    band.place({0, 100, 300, 4});
    int moves = 0;
    band.moved.connect([&](double) { ++moves; });
    band.pointer(pointer(InputType::MOUSE_DOWN, 10, 101));
    band.focus_lost();
    EXPECT_FALSE(band.pointer(pointer(InputType::MOUSE_MOTION, 10, 80)));
    band.pointer(pointer(InputType::MOUSE_DOWN, 10, 101));
    EXPECT_FALSE(band.pointer(pointer(InputType::MOUSE_MOTION, 10, 80), false));  // released off
    EXPECT_FALSE(band.dragging());
    EXPECT_EQ(moves, 0);
}

}  // namespace
