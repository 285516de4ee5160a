// The two views of the world area's top-right corner: the condition icons and the dismount
// button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "../../../engine/temp_dir.h"
#include "actions/small_actions.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/conditions_view.h"
#include "presentation/ui/frame/dismount_button.h"
#include "presentation/ui/frame/tooltip_view.h"

namespace {

using engine::InputType;
using engine::MouseButton;
using frame_test::pointer;

constexpr engine::RectF WORLD{100, 50, 600, 400};  // screen px

// The player and the hint are declared before the view, so both outlive it: the view follows the
// player's changes and writes to the hint.
struct Corner {
    Corner() {
        tip.setup(frame_test::theme(), TooltipView::Measures{});
        view.setup(player, frame_test::texts().section("conditions"), tip,
                   kit_test::source_paths());
        view.place(WORLD, 1.0);
    }
    void move(float x, float y) {
        view.pointer(pointer(InputType::MOUSE_MOTION, x, y), {800, 600}, now += 10);
    }
    LocalPlayer player;
    TooltipView tip;
    ConditionsView view;
    int64_t now = 0;
};

std::vector<std::string> keys(const ConditionsView& v) {
    std::vector<std::string> out;
    for (const auto& e : v.shown()) out.emplace_back(e.key);
    return out;
}

TEST(ConditionIcons, OrderAndPlace) {
    Corner c;
    EXPECT_EQ(c.view.problem, "");
    EXPECT_FALSE(c.view.visible());
    c.player.set_conditions(LocalPlayer::IN_FIGHT | LocalPlayer::POISONED);
    EXPECT_TRUE(c.view.visible());
    EXPECT_EQ(keys(c.view), (std::vector<std::string>{"poisoned", "in_fight"}));
    // Two icons of 22 with a gap of 3, ending 6 inside the world's right edge, 6 below its top.
    EXPECT_EQ(c.view.area().x, 700 - 6 - 47);
    EXPECT_EQ(c.view.area().y, 56);
    EXPECT_EQ(c.view.area().w, 47);
    c.player.set_conditions(LocalPlayer::IN_FIGHT | LocalPlayer::HASTED | LocalPlayer::MANA_SHIELD |
                            LocalPlayer::BURNING);
    EXPECT_EQ(keys(c.view),
              (std::vector<std::string>{"burning", "mana_shield", "hasted", "in_fight"}));
    // The icon number is the picture's place in the strip, not in the row: the second icon shown
    // is number 6 there.
    EXPECT_EQ(c.view.shown()[1].icon, 6);
    EXPECT_EQ(c.view.shown()[3].icon, 5);  // in a fight: last, though sixth in the strip

    c.view.place(WORLD, 1.5);
    // At scale 1.5 the icon's 22 becomes 33, and the step of 22 + 3 becomes 37.5, rounded to 38.
    // The area counts from the row's own left edge, not from the screen's.
    EXPECT_EQ(c.view.icon_area(0).w, 33);
    EXPECT_EQ(c.view.icon_area(1).x, 38);

    // Without its strip the view still follows the conditions and names the problem.
    TempDir empty;
    // The player already has four conditions here, so the view must take them up in its setup,
    // with no change to wait for.
    ConditionsView bare;
    bare.setup(c.player, frame_test::texts().section("conditions"), c.tip,
               engine::Paths(empty.path(), empty.path()));
    EXPECT_NE(bare.problem.find("conditions.png"), std::string::npos) << bare.problem;
    EXPECT_TRUE(bare.visible());
}

TEST(ConditionIcons, HintsFollowThePointer) {
    Corner c;
    c.player.set_conditions(LocalPlayer::POISONED | LocalPlayer::DRUNK);
    // The row spans x 647 to 694. Its first icon covers offsets 0 to 22 and its second 25 to 47,
    // so offset 5 hits Poisoned and offset 30 hits Drunk.
    const engine::RectF a = c.view.area();
    c.move(a.x + 5, a.y + 5);
    EXPECT_EQ(c.tip.text, "Poisoned");
    EXPECT_TRUE(c.tip.shown);
    c.move(a.x + 8, a.y + 9);  // within the icon: the hint follows
    EXPECT_EQ(c.view.hinted(), 0);
    c.move(a.x + 30, a.y + 5);
    EXPECT_EQ(c.tip.text, "Drunk");
    c.move(a.x - 20, a.y + 5);  // off the row
    EXPECT_FALSE(c.tip.shown);
    // Brings the pointer back over Drunk so that there is a hint to take away; the next step
    // clears the conditions with no pointer event.
    c.move(a.x + 30, a.y + 5);
    c.player.set_conditions(0);  // nothing left: the view and its hint go
    EXPECT_FALSE(c.view.visible());
    EXPECT_FALSE(c.tip.shown);
}

struct Riding : ActionWorld {
    Riding() : ride(state, protocol, [](int) { return true; }) {
        button.setup(state, frame_test::theme(), frame_test::texts().section("dismount"));
        button.place(WORLD, 2.0);
    }
    // Changes the record before emitting, so that a listener which reads the riders finds the new
    // state. A rider of 0 in the signal stands for nobody.
    void mount(bool on) {
        if (on)
            state.riders[77] = OWN_ID;
        else
            state.riders.clear();
        state.ride_changed.emit(77, on ? OWN_ID : 0);
    }
    RideAction ride;
    DismountButton button;
};

TEST(DismountButton, ShownWhileRidingAndPressed) {
    Riding r;
    // At scale 2 a button of 64 by 18 becomes 128 by 36 and its margin of 6 becomes 12, so it
    // starts at 700 - 12 - 128 = 560.
    EXPECT_EQ(r.button.area().w, 128);
    EXPECT_EQ(r.button.area().h, 36);
    EXPECT_EQ(r.button.area().x, 700 - 140);
    EXPECT_EQ(r.button.area().y, 50 + 12);
    r.mount(true);
    EXPECT_FALSE(r.button.visible());  // before the world is entered
    r.button.use_ride(r.ride);
    EXPECT_TRUE(r.button.visible());
    const float x = 700 - 100, y = 70;
    // The point (600, 70) lies inside the button, which covers 560 to 688 by 62 to 98, so the
    // refusal is due to the right mouse button alone.
    EXPECT_FALSE(r.button.pointer(pointer(InputType::MOUSE_DOWN, x, y, MouseButton::RIGHT)));
    EXPECT_TRUE(r.protocol.take().empty());
    EXPECT_TRUE(r.button.pointer(pointer(InputType::MOUSE_DOWN, x, y)));
    EXPECT_TRUE(r.button.pointer(pointer(InputType::MOUSE_UP, x, y)));
    EXPECT_EQ(r.protocol.take(), std::vector<std::string>{"dismount"});
    r.mount(false);
    EXPECT_FALSE(r.button.visible());
    EXPECT_FALSE(r.button.pointer(pointer(InputType::MOUSE_DOWN, x, y)));
}

}  // namespace
