// The two dialogs of the hotkeys: the window that asks for a key combo and the picker of
// pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "actions/spell_actions.h"
#include "actions/use_actions.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/hotkey_picker.h"
#include "presentation/ui/frame/hotkey_window.h"
#include "presentation/ui/window_chrome.h"

namespace {

using engine::InputType;
using engine::MouseButton;
using frame_test::key;
using frame_test::pointer;

// A window over a bar of three cells. The combos it confirms land in put and are not written to
// the hotkeys, so the cells change only where a test calls set_spell. The actions are declared
// before hotkeys because it is built from them, and members are constructed in declaration order.
struct Asking : ActionWorld {
    Asking()
        : use_with(state, protocol),
          spells(state, protocol),
          hotkeys(state, protocol, spells, use_with, *catalog, 3) {
        window.setup(frame_test::theme(), frame_test::texts().section("hotkey_window"));
        window.use_hotkeys(hotkeys);
        window.place({1280, 720}, 1.0);
    }
    void open(int cell = HotkeyWindow::NO_CELL) {
        window.open([this](const std::string& c) { put.push_back(c); }, cell);
    }
    // Takes a rect in window units and presses its middle. Adding the corner directly is right
    // only because the window is placed at scale 1. No release is sent: the buttons and the close
    // cross act on the press itself.
    void press_at(const engine::RectF& r) {
        const engine::Vec2 c = window.corner();
        window.pointer(pointer(InputType::MOUSE_DOWN, c.x + r.x + r.w / 2, c.y + r.y + r.h / 2));
    }
    UseWithAction use_with;
    SpellAction spells;
    HotkeyAction hotkeys;
    HotkeyWindow window;
    std::vector<std::string> put;
};

TEST(HotkeyWindow, KeysBecomeTheComboAndConfirm) {
    Asking a;
    // Equal margins around the window in 1280 by 720: 1280 - 2 * 480 leaves a width of 320, and
    // 720 - 2 * 274 a height of 172.
    EXPECT_EQ(a.window.corner().x, 480);
    EXPECT_EQ(a.window.corner().y, 274);
    // Buttons are numbered from the right: 0 is OK and 1 is Cancel, 92 further left.
    EXPECT_EQ(HotkeyWindow::button_rect(0).x, 218);
    EXPECT_EQ(HotkeyWindow::button_rect(1).x, 126);
    a.open(1);
    EXPECT_TRUE(a.window.key(key("Enter")));  // nothing pressed yet: stays open
    EXPECT_TRUE(a.window.is_open());
    // With a modifier Escape is a combo like any other; bare Escape closes the window and bare
    // Enter confirms, so neither of them is captured.
    a.window.key(key("Shift+Escape"));
    EXPECT_EQ(a.window.combo(), "Shift+Escape");
    EXPECT_TRUE(a.window.can_put());
    // A modifier alone is accepted on the way to a full combo, and the next press replaces what
    // was captured before.
    a.window.key(key("Ctrl"));
    a.window.key(key("Ctrl+F5"));
    a.window.key(key("Ctrl+F6", true));  // a repeat changes nothing
    EXPECT_EQ(a.window.combo(), "Ctrl+F5");
    a.window.key(key("Enter"));
    EXPECT_FALSE(a.window.is_open());
    EXPECT_EQ(a.put, std::vector<std::string>{"Ctrl+F5"});

    a.open();
    a.window.key(key("Escape"));
    EXPECT_FALSE(a.window.is_open());
    a.window.key(key("Enter"));  // closed: the operation is gone
    EXPECT_EQ(a.put.size(), 1u);
}

TEST(HotkeyWindow, Warnings) {
    Asking a;
    a.hotkeys.set_spell("Haste", "F1");  // cell 0
    a.open(0);
    // Walking keys are refused with or without Ctrl: they are still captured, but the warning
    // "blocked" goes with can_put() being false.
    for (const char* walk : {"Up", "W", "Ctrl+Left"}) {
        a.window.key(key(walk));
        EXPECT_EQ(a.window.warning(), "blocked") << walk;
        EXPECT_FALSE(a.window.can_put());
    }
    a.window.key(key("F1"));  // this very cell's own combo
    EXPECT_EQ(a.window.warning(), "");
    a.window.close();
    // The same combo asked for another cell: F1 belongs to cell 0, so cell 2 gets "taken". That
    // only warns, and OK still hands the combo over.
    a.open(2);
    a.window.key(key("F1"));
    EXPECT_EQ(a.window.warning(), "taken");
    EXPECT_TRUE(a.window.can_put());
    a.press_at(HotkeyWindow::button_rect(0));  // OK
    EXPECT_EQ(a.put, std::vector<std::string>{"F1"});

    // Confirming F1 above only filled put, so cells 1 and 2 are still free here and these two
    // spells use them up.
    a.hotkeys.set_spell("Haste", "F2");
    a.hotkeys.set_spell("Haste", "F3");  // every cell filled
    // Opened for no cell in particular, a new combo needs a free one. F9 finds none and is "full",
    // while F2 below can still be put because it already has a cell.
    a.open();
    a.window.key(key("F9"));
    EXPECT_EQ(a.window.warning(), "full");
    EXPECT_FALSE(a.window.can_put());
    // OK does nothing while the combo can't be put: the window stays open and put keeps its single
    // entry.
    a.press_at(HotkeyWindow::button_rect(0));
    EXPECT_TRUE(a.window.is_open());
    a.window.key(key("F2"));
    EXPECT_EQ(a.window.warning(), "taken");
    EXPECT_TRUE(a.window.can_put());
    a.press_at(HotkeyWindow::button_rect(1));  // Cancel
    EXPECT_FALSE(a.window.is_open());
    a.open();
    a.press_at(WindowChrome::close_rect(HotkeyWindow::WIDTH));
    EXPECT_FALSE(a.window.is_open());
    EXPECT_EQ(a.put.size(), 1u);
}

// An open picker whose choices record their own index in picked. The callbacks hold this, so a
// Picking has to stay where it was constructed.
struct Picking {
    explicit Picking(int count, bool labels = false) {
        picker.setup(frame_test::theme());
        std::vector<HotkeyPicker::Choice> choices;
        for (int i = 0; i < count; ++i) {
            HotkeyPicker::Choice c;
            // The index is captured by value, since the callback runs long after the loop variable
            // is gone.
            c.pick = [this, i] { picked.push_back(i); };
            if (labels) c.label = i == 0 ? "A very long name for one small cell" : "Fox";
            choices.push_back(std::move(c));
        }
        picker.open("Pick a spell", std::move(choices), {1280, 720}, 1.0);
    }
    // Expects the picker to take the event, so a test of an event that passes through has to call
    // picker.pointer itself.
    void send(InputType type, engine::Vec2 at, MouseButton b = MouseButton::LEFT) {
        EXPECT_TRUE(picker.pointer(pointer(type, at.x, at.y, b)));
    }
    engine::Vec2 middle(int i) const {
        const engine::RectF r = picker.cell_rect(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    HotkeyPicker picker;
    std::vector<int> picked;
};

TEST(HotkeyPicker, LayoutAndScrolling) {
    Picking p(20);
    // Eight cells to a row: 20 choices fill two rows and put four in a third.
    EXPECT_EQ(p.picker.rows(), 3);
    EXPECT_EQ(p.picker.panel().w, 8 * 76 + 28);
    EXPECT_EQ(p.picker.panel().h, 576);
    // 17 is 2 * 8 + 1, so it stands in the column of choice 1, two rows of 76 further down.
    EXPECT_EQ(p.picker.cell_rect(17).x, p.picker.cell_rect(1).x);
    EXPECT_EQ(p.picker.cell_rect(17).y, p.picker.cell_rect(1).y + 2 * 76);
    EXPECT_EQ(p.picker.most_scroll(), 0);  // three rows fit

    // 60 choices need 8 rows, and 8 * 76 = 608 is more than the whole panel height of 576, so this
    // one must scroll.
    Picking many(60);
    EXPECT_GT(many.picker.most_scroll(), 0);
    many.send(InputType::MOUSE_DOWN, many.middle(0), MouseButton::WHEEL_DOWN);
    EXPECT_GT(many.picker.scroll(), 0);
    many.picker.open("Again", {}, {1280, 720}, 1.0);  // replaced and back at the top
    EXPECT_EQ(many.picker.scroll(), 0);
    EXPECT_TRUE(many.picker.choices().empty());

    Picking named(3, true);
    // The short label gives the normal size; the long one at index 0 must come out below it.
    const int size = named.picker.label_size(1);
    EXPECT_GT(size, 0);
    EXPECT_LT(named.picker.label_size(0), size);  // made smaller to fit the cell
}

TEST(HotkeyPicker, PicksOnlyAPressAndReleaseOnOnePicture) {
    Picking p(5);
    p.send(InputType::MOUSE_DOWN, p.middle(0));
    p.send(InputType::MOUSE_UP, p.middle(1));  // another picture
    EXPECT_TRUE(p.picked.empty());
    const engine::Vec2 m = p.middle(2);
    p.send(InputType::MOUSE_DOWN, m);
    // Moving 15 px turns the press into a drag for good: coming back to the starting point before
    // the release doesn't make it a pick again.
    p.send(InputType::MOUSE_MOTION, {m.x + 15, m.y});  // a drag to scroll
    p.send(InputType::MOUSE_MOTION, m);
    p.send(InputType::MOUSE_UP, m);
    EXPECT_TRUE(p.picked.empty());
    const engine::RectF panel = p.picker.panel();
    p.send(InputType::MOUSE_DOWN, {panel.x + 5, panel.y + 5});  // the margin: nothing
    EXPECT_TRUE(p.picker.visible());
    p.send(InputType::MOUSE_DOWN, m);
    p.picker.cancel_press();  // focus lost between press and release
    p.send(InputType::MOUSE_UP, m);
    EXPECT_TRUE(p.picked.empty());
    p.send(InputType::MOUSE_DOWN, m);
    // The last argument says that the button is no longer held. Such a motion drops the press, so
    // the release after it picks nothing.
    EXPECT_TRUE(p.picker.pointer(pointer(InputType::MOUSE_MOTION, m.x, m.y), false));
    p.send(InputType::MOUSE_UP, m);  // the button was let go off the window
    EXPECT_TRUE(p.picked.empty());
    p.send(InputType::MOUSE_DOWN, m);
    // A shift of 3 px each way is still a click. The choice runs once and the picker closes.
    p.send(InputType::MOUSE_UP, {m.x + 3, m.y + 3});
    EXPECT_EQ(p.picked, std::vector<int>{2});
    EXPECT_FALSE(p.picker.visible());

    Picking q(5);
    // A press outside closes the picker at once, with the right button too, and without waiting
    // for the release.
    q.send(InputType::MOUSE_DOWN, {5, 5}, MouseButton::RIGHT);  // outside: closes, no pick
    EXPECT_FALSE(q.picker.visible());
    EXPECT_TRUE(q.picked.empty());
    // Once closed it no longer takes the pointer, so the same press goes on to whatever lies
    // below.
    EXPECT_FALSE(q.picker.pointer(pointer(InputType::MOUSE_DOWN, 5, 5)));
}

}  // namespace
