/*
 * Pointer events go through UseWithInput while a UseWithAction is aiming, and the tests look at
 * which events are taken, whether the aim ends and what reaches the protocol. The fixture replaces
 * the screen by a function from a point to a target, and records each cursor picture and cross
 * shape it is told to show. An aim begins with start() or start_spell() and ends with a release or
 * stop(), so each new case has to start one again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "actions/use_actions.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/use_with_input.h"

namespace {

using engine::InputType;
using engine::MouseButton;
using frame_test::pointer;
using Target = UseWithInput::Target;
using View = Target::View;

// The first test looks for this id as the text "40" in the protocol call.
constexpr uint32_t RAT = 40;

struct Aiming : ActionWorld {
    Aiming() : use_with(state, protocol) {
        cursor = AimCursor::load_from(kit_test::source_paths());
        rat = add_creature(RAT, {102, 100, 7}, Creature::Kind::MONSTER, "Rat");
        // This puts a rune in the first slot of container 0, which is what start(0, 0) aims in the
        // tests.
        open(0, ActionTypes::BACKPACK, 8, {item(ActionTypes::RUNE, 3)});
        input.setup(
            use_with, state, cursor,
            [](std::string_view spell) {
                // Just this one spell has a group; "Light" gets an empty one and so counts as the
                // other kind.
                return std::string(spell == "Fire Lance" ? "attack" : "");
            },
            [this](engine::Vec2 p) {
                // The screen is split by x: below 100 the battle list, where y below 50 hits the
                // rat and the rest no creature, then a world tile up to 500, and an empty target
                // beyond.
                return p.x < 100   ? Target{View::BATTLE_LIST, p.y < 50 ? RAT : 0, {}}
                       : p.x < 500 ? Target{View::WORLD, 0, {101, 100, 7}}
                                   : Target{};
            },
            {[this](const engine::Image& picture, engine::Vec2) {
                 // One pixel is enough to tell which picture was set.
                 pictures.push_back(picture.pixel(15, 15));
             },
             [this](bool cross) { shapes.push_back(cross); }});
    }
    bool click(float x, float y, MouseButton b = MouseButton::LEFT) {
        const bool pressed = input.see(pointer(InputType::MOUSE_DOWN, x, y, b));
        // The release is sent first and the press result joined after it, so a press that was not
        // taken cannot skip the release.
        return input.see(pointer(InputType::MOUSE_UP, x, y, b)) && pressed;
    }
    UseWithAction use_with;
    AimCursor cursor;
    UseWithInput input;
    CreaturePtr rat;
    std::vector<engine::Color> pictures;
    std::vector<bool> shapes;
};

TEST(UseWithInput, TheClickChoosesTheTarget) {
    Aiming a;
    EXPECT_FALSE(a.click(200, 200));  // not aiming: everything passes
    ASSERT_TRUE(a.use_with.start(0, 0));
    EXPECT_TRUE(a.input.see(pointer(InputType::MOUSE_MOTION, 10, 10)));
    EXPECT_TRUE(a.input.see(pointer(InputType::MOUSE_DOWN, 10, 10)));  // the press does nothing
    EXPECT_TRUE(a.use_with.is_aiming());
    // The wheel passes through even during an aim.
    EXPECT_FALSE(a.input.see(pointer(InputType::MOUSE_DOWN, 10, 10, MouseButton::WHEEL_UP)));
    // Empties the record, so the count below covers the release alone.
    a.protocol.take();
    EXPECT_TRUE(a.input.see(pointer(InputType::MOUSE_UP, 10, 10)));  // a battle list row
    EXPECT_FALSE(a.use_with.is_aiming());
    const std::vector<std::string> calls = a.protocol.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("40"), std::string::npos) << calls[0];

    ASSERT_TRUE(a.use_with.start(0, 0));
    EXPECT_TRUE(a.click(10, 80));  // an empty part of the battle list: the aim ends
    EXPECT_FALSE(a.use_with.is_aiming());
    // An aim that ends on no target sends nothing.
    EXPECT_TRUE(a.protocol.take().empty());
    ASSERT_TRUE(a.use_with.start(0, 0));
    EXPECT_TRUE(a.click(600, 80));  // the chat or a tab
    EXPECT_FALSE(a.use_with.is_aiming());
    ASSERT_TRUE(a.use_with.start(0, 0));
    EXPECT_TRUE(a.click(300, 80, MouseButton::RIGHT));
    EXPECT_FALSE(a.use_with.is_aiming());
    ASSERT_TRUE(a.use_with.start_spell("Fire Lance"));
    EXPECT_TRUE(a.click(300, 80));  // a world tile
    EXPECT_FALSE(a.use_with.is_aiming());
    EXPECT_FALSE(a.protocol.take().empty());
}

TEST(UseWithInput, ThePointerShowsTheKindAimed) {
    Aiming a;
    ASSERT_EQ(a.cursor.problem, "");
    const int attack_rune = 751, healing_rune = 755;
    EXPECT_EQ(a.cursor.kind_of_item(attack_rune), AimCursor::Kind::ATTACK);
    EXPECT_EQ(a.cursor.kind_of_item(healing_rune), AimCursor::Kind::HEALING);
    ASSERT_TRUE(a.use_with.start(0, 0));  // a rune the cursor does not list
    EXPECT_EQ(a.input.kind_aimed(), AimCursor::Kind::OTHER);
    EXPECT_TRUE(a.pictures.empty());  // the platform's own cross
    EXPECT_EQ(a.shapes, std::vector<bool>{true});
    a.use_with.stop();
    // The list so far: true when the aim began, false when it stopped.
    EXPECT_EQ(a.shapes, (std::vector<bool>{true, false}));
    ASSERT_TRUE(a.use_with.start_spell("Fire Lance"));
    EXPECT_EQ(a.input.kind_aimed(), AimCursor::Kind::ATTACK);
    ASSERT_EQ(a.pictures.size(), 1u);
    EXPECT_EQ(a.pictures[0], a.cursor.picture(AimCursor::Kind::ATTACK).pixel(15, 15));
    EXPECT_EQ(a.shapes.size(), 2u);  // the aim's own picture, not the plain cross
    a.use_with.stop();
    ASSERT_TRUE(a.use_with.start_spell("Light"));
    EXPECT_EQ(a.input.kind_aimed(), AimCursor::Kind::OTHER);
    EXPECT_EQ(a.pictures.size(), 1u);
    // Each stop adds a false, also after the aim that had its own picture and added no true. So
    // the four entries are start, stop, stop of "Fire Lance", start of "Light".
    EXPECT_EQ(a.shapes, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
