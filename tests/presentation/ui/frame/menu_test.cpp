/*
 * Opens menus at chosen points and checks where they lie, which entry is under a point and when an
 * option runs. An option needs a press and a release on the same entry, and the menu closes before
 * the option's callback is called. Geometry is worked out in interface px and scaled to the
 * window, and the tests fix the measures so that positions can be calculated by hand. The last
 * tests build the entries for items and things and compare their labels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/item_type.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/menu_view.h"

using engine::InputType;
using frame_test::pointer;

namespace {

// A menu with known measures. Each option adds its label to ran, so an empty ran means that
// nothing was run.
struct Menu_ : ::testing::Test {
    MenuView menu;
    std::vector<std::string> ran;
    MenuView::Measures m;

    void SetUp() override {
        m.row = 20, m.separator = 8, m.pad = 10, m.least_width = 80, m.check_room = 16;
        m.check = 10;
        menu.setup(frame_test::theme(), m);
    }
    MenuView::Option option(const std::string& label, int check = MenuView::NO_CHECK) {
        // The label is captured by copy because the callback outlives this call.
        return MenuView::Option(
            label, [this, label] { ran.push_back(label); }, "", check);
    }
    MenuView::Entries three() {  // option, separator, option: bands 4..24, 24..32, 32..52
        // An empty optional is the separator. It counts as an entry, so "Use" has index 2, not 1.
        return {option("Look"), std::nullopt, option("Use")};
    }
};

// The whole menu stays on the screen, the groove drawn around its area too.
TEST_F(Menu_, StaysOnTheScreen) {
    const engine::Vec2 screen{800, 600};
    const float g = ScreenPen::GROOVE;
    // Opened in the bottom right corner, the menu is moved back until its area and the groove end
    // exactly at 800 and 600.
    menu.open(three(), {799, 599}, screen, 1.0);
    const engine::RectF a = menu.area();
    EXPECT_FLOAT_EQ(a.x + a.w + g, 800);
    EXPECT_FLOAT_EQ(a.y + a.h + g, 600);
    // The height is 4 px above, a row of 20, a separator of 8, a row of 20 and 4 px below: 56 in
    // all.
    EXPECT_FLOAT_EQ(a.h, 2 * 4 + 20 + 8 + 20);
    EXPECT_GE(a.w, 80);
    // From the right near the left edge: clamped to the groove's width.
    menu.open(three(), {5, 100}, screen, 1.0, true);
    EXPECT_FLOAT_EQ(menu.area().x, g);
    // Larger than the screen: starts at the groove's width.
    menu.open(three(), {50, 30}, {40, 30}, 1.0);
    EXPECT_FLOAT_EQ(menu.area().x, g);
    EXPECT_FLOAT_EQ(menu.area().y, g);
    // At a scale the point is taken in interface px, and so is the groove.
    menu.open(three(), {100, 100}, screen, 2.0);
    // The box is in interface px, 100 / 2 = 50, while the area is in window px and begins at the
    // point itself.
    EXPECT_FLOAT_EQ(menu.box().x, 50);
    EXPECT_FLOAT_EQ(menu.area().x, 100);
    menu.open(three(), {799, 599}, screen, 2.0);
    EXPECT_FLOAT_EQ(menu.area().x + menu.area().w + 2 * g, 800);
    EXPECT_FLOAT_EQ(menu.area().y + menu.area().h + 2 * g, 600);
}

TEST_F(Menu_, EntriesUnderThePoint) {
    menu.open(three(), {100, 100}, {800, 600}, 1.0);
    // With the menu at y = 100 the bands are 104..124, 124..132 and 132..152, each without its
    // end. The 4 px above the first row count as entry 0, but those below the last row belong to
    // no entry, and a separator gives -1.
    struct Case {
        float y;
        int entry;
    } cases[] = {{100, 0}, {123, 0}, {124, -1}, {131, -1}, {132, 2}, {151, 2}, {152, -1}};
    for (const Case& c : cases) EXPECT_EQ(menu.entry_at({110, c.y}), c.entry) << c.y;
    EXPECT_EQ(menu.entry_at({99, 110}), -1);
}

TEST_F(Menu_, RunsThePressedAndReleasedOptionAfterClosing) {
    menu.open(three(), {100, 100}, {800, 600}, 1.0);
    // Press on one option, release on another: nothing runs, the menu stays.
    EXPECT_TRUE(menu.pointer(pointer(InputType::MOUSE_DOWN, 110, 110)));
    // y = 140 is on entry 2 while the press was on entry 0. The menu still takes the release, so
    // it doesn't reach what lies below.
    EXPECT_TRUE(menu.pointer(pointer(InputType::MOUSE_UP, 110, 140)));
    EXPECT_TRUE(menu.is_open());
    // On a separator: nothing.
    menu.pointer(pointer(InputType::MOUSE_DOWN, 110, 127));
    menu.pointer(pointer(InputType::MOUSE_UP, 110, 127));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(menu.is_open());
    // A release without its press (the press that opened the menu) runs nothing.
    menu.pointer(pointer(InputType::MOUSE_UP, 110, 140));
    EXPECT_TRUE(ran.empty());
    // The run may open a new menu: it sees the menu closed first.
    bool closed_when_run = false;
    // This callback replaces the very entries that held it, the hardest case for the order of
    // closing and running.
    MenuView::Entries entries{MenuView::Option("Again", [&] {
        closed_when_run = !menu.is_open();
        menu.open(three(), {10, 10}, {800, 600}, 1.0);
    })};
    menu.open(std::move(entries), {100, 100}, {800, 600}, 1.0);
    menu.pointer(pointer(InputType::MOUSE_DOWN, 110, 110));
    menu.pointer(pointer(InputType::MOUSE_UP, 110, 110));
    EXPECT_TRUE(closed_when_run);
    EXPECT_TRUE(menu.is_open());
    // The three entries are those of the new menu: nothing done after the callback may close or
    // clear it.
    EXPECT_EQ(menu.entries.size(), 3u);
}

TEST_F(Menu_, ClosesOnAPressOutsideAndOnEscape) {
    menu.open(three(), {100, 100}, {800, 600}, 1.0);
    // The press that closes the menu is taken, whichever button it is, and so does nothing else.
    // Only the next press passes.
    EXPECT_TRUE(menu.pointer(pointer(InputType::MOUSE_DOWN, 10, 10, engine::MouseButton::RIGHT)));
    EXPECT_FALSE(menu.is_open());
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(menu.pointer(pointer(InputType::MOUSE_DOWN, 10, 10)));  // closed: passes
    menu.open(three(), {100, 100}, {800, 600}, 1.0);
    // Enter is neither used nor taken, and the menu stays open for the Escape that follows.
    EXPECT_FALSE(menu.key(frame_test::key("Enter")));
    EXPECT_TRUE(menu.key(frame_test::key("Escape")));
    EXPECT_FALSE(menu.is_open());
}

TEST_F(Menu_, APressLostOffTheWindowIsDropped) {
    menu.open(three(), {100, 100}, {800, 600}, 1.0);
    menu.pointer(pointer(InputType::MOUSE_DOWN, 110, 110));
    EXPECT_EQ(menu.pressed(), 0);
    // False means that the button is no longer held. The press is forgotten, pressed() goes back
    // to -1 and the late release runs nothing.
    menu.pointer(pointer(InputType::MOUSE_MOTION, 110, 112), false);
    EXPECT_EQ(menu.pressed(), -1);
    menu.pointer(pointer(InputType::MOUSE_UP, 110, 110));
    EXPECT_TRUE(ran.empty());
}

TEST_F(Menu_, ChecksWidenTheMenu) {
    // Thirty wide letters exceed the least width of 80, so the width follows the label, and a
    // screen of 2000 leaves room for it.
    const std::string wide(30, 'W');
    menu.open({option(wide)}, {0, 0}, {2000, 600}, 1.0);
    const float plain = menu.area().w;
    EXPECT_GT(plain, 80);
    EXPECT_FALSE(menu.has_checks());
    // A check of 0 is a box left unticked, not the same as NO_CHECK. The room of 16 is added once
    // for the whole menu.
    menu.open({option(wide, 1), option("b", 0)}, {0, 0}, {2000, 600}, 1.0);
    EXPECT_TRUE(menu.has_checks());
    EXPECT_FLOAT_EQ(menu.area().w, plain + 16);
}

TEST(MenuMeasures, ReadTheTableAndKeepDefaultsForBadValues) {
    // A negative separator and a text for the pad keep their defaults without affecting the good
    // values beside them.
    const auto m = MenuView::Measures::from(
        kit_test::parse(R"({"row": 24, "separator": -3, "pad": "x", "check": 12})"));
    EXPECT_EQ(m.row, 24);
    EXPECT_EQ(m.separator, MenuView::Measures{}.separator);
    EXPECT_EQ(m.pad, MenuView::Measures{}.pad);
    EXPECT_EQ(m.check, 12);
    EXPECT_GE(MenuView::Measures::from(kit_test::parse(R"({"row": 0})")).row, 1);
}

// Flattens a menu to its labels, with "-" for a separator, so that order and content are compared
// in one step.
std::vector<std::string> labels(const MenuView::Entries& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e ? e->label : "-");
    return out;
}

TEST(ItemAndThingMenus, EntriesByKind) {
    const HudTextSection texts = frame_test::texts().section("item_menu");
    ItemType type;
    ItemMenu::Actions a;
    EXPECT_EQ(labels(ItemMenu::entries(type, a, texts)),
              (std::vector<std::string>{texts.text("look"), texts.text("use")}));
    // Multi-use replaces the plain use by two options, one for another target and one for the
    // player.
    type.flags = ItemType::MULTI_USE;
    EXPECT_EQ(labels(ItemMenu::entries(type, a, texts)),
              (std::vector<std::string>{texts.text("look"), texts.text("use_with"),
                                        texts.text("use_on_self")}));
    // The container flag wins over multi-use when both are set.
    type.flags = ItemType::MULTI_USE | ItemType::CONTAINER;  // a container: look and open only
    EXPECT_EQ(labels(ItemMenu::entries(type, a, texts)),
              (std::vector<std::string>{texts.text("look"), texts.text("open")}));

    ThingMenu::Actions t;
    // Only actions that have a callback get an option, so with look alone set the menu has one
    // entry.
    t.look = [] {};
    EXPECT_EQ(labels(ThingMenu::entries(t, {}, texts)),
              std::vector<std::string>{texts.text("look")});
    t.use = [] {};
    // Creature entries follow after a separator; the empty list above added none.
    MenuView::Entries creature{MenuView::Option("Attack", [] {})};
    EXPECT_EQ(labels(ThingMenu::entries(t, creature, texts)),
              (std::vector<std::string>{texts.text("look"), texts.text("use"), "-", "Attack"}));
    // Open takes the second place although use is still set.
    t.open = [] {};
    EXPECT_EQ(labels(ThingMenu::entries(t, {}, texts))[1], texts.text("open"));
}

}  // namespace
