// The phone's walk pad and touch hold.
#include <gtest/gtest.h>

#include <vector>

#include "frame_fixture.h"
#include "presentation/ui/frame/walk_pad_view.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using Direction = Creature::Direction;

int at(float x, float y) {
    return WalkPadView::direction_at({x, y});
}

TEST(WalkPad, DirectionUnderAPoint) {
    EXPECT_EQ(at(0.29f, 0.29f), int(Direction::NORTHWEST));
    EXPECT_EQ(at(0.31f, 0.29f), int(Direction::NORTH));
    EXPECT_EQ(at(0.8f, 0.5f), int(Direction::EAST));
    EXPECT_EQ(at(0.35f, 0.35f), int(Direction::WEST));  // a tie goes across
    EXPECT_EQ(at(0.5f, 0.5f), -1);
    EXPECT_EQ(at(0.59f, 0.41f), -1);
    EXPECT_EQ(at(0.9f, 0.9f), int(Direction::SOUTHEAST));
    EXPECT_EQ(at(1.5f, 0.5f), int(Direction::EAST));  // clamped into the pad
    EXPECT_EQ(at(-3.0f, 2.0f), int(Direction::SOUTHWEST));
}

InputEvent touch(InputType type, int finger, float x, float y) {
    InputEvent e;
    e.type = type;
    e.finger = finger;
    e.x = x;
    e.y = y;
    return e;
}

struct Pad {
    Pad() {
        pad.setup(frame_test::theme());
        pad.place({10, 20, 100, 100}, 2.0);  // (20, 40) to (220, 240) on the window
        pad.stepped.connect([this](Direction d) { steps.push_back(d); });
    }
    WalkPadView pad;
    std::vector<Direction> steps;
};

TEST(WalkPad, StepsWhileHeld) {
    Pad p;
    EXPECT_TRUE(p.pad.visible());
    EXPECT_EQ(p.pad.area().w, 200);
    EXPECT_TRUE(p.pad.pointer(touch(InputType::TOUCH_DOWN, 0, 120, 140), 1000));  // the centre
    EXPECT_TRUE(p.steps.empty());
    p.pad.pointer(touch(InputType::TOUCH_MOTION, 0, 170, 140), 1005);  // 0.25 right
    p.pad.step_when_due(1010);
    p.pad.step_when_due(1020);  // the dead-zone step spent the interval until 1020
    ASSERT_EQ(p.steps.size(), 1u);
    EXPECT_EQ(p.steps[0], Direction::EAST);
    p.pad.step_when_due(1030);
    p.pad.step_when_due(1040);
    EXPECT_EQ(p.steps.size(), 2u);
    // A second finger is ignored, and its lift does not release the pad.
    p.pad.pointer(touch(InputType::TOUCH_DOWN, 1, 30, 50), 1041);
    p.pad.pointer(touch(InputType::TOUCH_UP, 1, 30, 50), 1042);
    EXPECT_EQ(p.pad.holder(), 0);
    // Sliding off keeps stepping toward the edge left by.
    p.pad.pointer(touch(InputType::TOUCH_MOTION, 0, 400, 140), 1043);
    p.pad.step_when_due(1060);
    EXPECT_EQ(p.steps.back(), Direction::EAST);
    p.pad.pointer(touch(InputType::TOUCH_UP, 0, 400, 140), 1070);
    EXPECT_FALSE(p.pad.is_held());
    p.pad.step_when_due(2000);
    EXPECT_EQ(p.steps.size(), 3u);
}

TEST(WalkPad, MouseClicksAndLayouts) {
    Pad p;
    InputEvent fake = frame_test::pointer(InputType::MOUSE_DOWN, 120, 60);
    fake.from_touch = true;
    EXPECT_TRUE(p.pad.pointer(fake, 0));  // made from a touch: taken, but no hold
    EXPECT_FALSE(p.pad.is_held());
    EXPECT_TRUE(p.pad.pointer(frame_test::pointer(InputType::MOUSE_DOWN, 120, 60), 0));  // north
    ASSERT_EQ(p.steps.size(), 1u);  // at the press itself
    EXPECT_EQ(p.steps[0], Direction::NORTH);
    p.pad.step_when_due(25);
    EXPECT_EQ(p.steps.size(), 2u);
    // The button let go off the window: the next motion without it ends the hold.
    p.pad.pointer(frame_test::pointer(InputType::MOUSE_MOTION, 130, 60), 30, false);
    EXPECT_FALSE(p.pad.is_held());
    p.pad.pointer(frame_test::pointer(InputType::MOUSE_DOWN, 120, 60), 40);
    p.pad.place({0, 0, 0, 0}, 2.0);  // the desktop layout: hidden and let go
    EXPECT_FALSE(p.pad.visible());
    EXPECT_FALSE(p.pad.is_held());
    EXPECT_FALSE(p.pad.pointer(frame_test::pointer(InputType::MOUSE_DOWN, 120, 60), 50));
}

TEST(TouchHold, ALongStillPressBecomesACtrlRightClick) {
    using engine::MouseButton;
    TouchHold hold;
    auto press = [&](int64_t held, float move) {
        EXPECT_FALSE(hold.see(frame_test::pointer(InputType::MOUSE_DOWN, 50, 50), 1000));
        hold.see(frame_test::pointer(InputType::MOUSE_MOTION, 50 + move, 50), 1100);
        return hold.see(frame_test::pointer(InputType::MOUSE_UP, 50 + move, 50), 1000 + held);
    };
    EXPECT_FALSE(press(499, 0));
    EXPECT_TRUE(hold.take_injected().empty());
    EXPECT_FALSE(press(900, 15));  // a drag goes on as usual
    EXPECT_TRUE(press(500, 14));
    const std::vector<InputEvent> injected = hold.take_injected();
    ASSERT_EQ(injected.size(), 3u);
    EXPECT_EQ(injected[0].type, InputType::MOUSE_UP);
    EXPECT_EQ(injected[0].x, -1);
    EXPECT_EQ(injected[1].type, InputType::MOUSE_DOWN);
    EXPECT_EQ(injected[1].button, MouseButton::RIGHT);
    EXPECT_TRUE(injected[1].modifiers.ctrl);
    EXPECT_EQ(injected[2].type, InputType::MOUSE_UP);
    EXPECT_EQ(injected[2].x, 64);
    for (const InputEvent& e : injected) EXPECT_FALSE(hold.see(e, 2000));  // nothing again
}

}  // namespace
