/*
 * Turns key events into combo texts and short labels, then drives a hotkey bar with keys and
 * clicks. The bar finds the cell for a key or a point and has the hotkeys fire it; what was fired
 * is read back from the protocol, which each take() empties. Until use_hotkeys is called the bar
 * shows plain numbers and ignores keys and clicks. The last test draws item pictures through a
 * painter and checks their size, their place and that they are looked up only once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "actions/spell_actions.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/hotkey_bar_view.h"
#include "presentation/ui/frame/hotkey_keys.h"
#include "presentation/frame_painter.h"

using engine::InputType;
using engine::MouseButton;
using frame_test::key;
using frame_test::pointer;

namespace {

TEST(HotkeyKeys, CombosInTheStoredForm) {
    EXPECT_EQ(HotkeyKeys::combo_of(key("Ctrl+L")), "Ctrl+L");
    // Modifiers are put in one fixed order, Ctrl, Alt, Shift, whatever order they arrive in, so
    // that a combo has a single spelling to compare.
    EXPECT_EQ(HotkeyKeys::combo_of(key("Shift+Alt+Ctrl+F4")), "Ctrl+Alt+Shift+F4");
    EXPECT_EQ(HotkeyKeys::combo_of(key("Ctrl+Ctrl")), "Ctrl");  // a modifier alone
    EXPECT_EQ(HotkeyKeys::combo_of(key("Ctrl+F1")), "Ctrl+F1");
    EXPECT_EQ(HotkeyKeys::combo_of(key("")), "");

    // Modifiers shrink to their first letter, and up to five characters are shown whole: CAF12
    // fits. Anything longer keeps its last three after dots, so CASF12 becomes "...F12". In
    // "Ctrl++" the second plus is the key itself, not a separator.
    struct Case {
        const char* combo;
        const char* label;
    } labels[] = {{"Ctrl+L", "CL"},
                  {"Ctrl+Alt+F12", "CAF12"},
                  {"Ctrl+Alt+Shift+F12", "...F12"},
                  {"Kp Enter", "...ter"},
                  {"F1", "F1"},
                  {"Ctrl++", "C+"}};
    for (const Case& c : labels) EXPECT_EQ(HotkeyKeys::shown(c.combo), c.label) << c.combo;
}

TEST(HotkeyKeys, WritingAndBoundKeys) {
    EXPECT_TRUE(HotkeyKeys::writes(key("L")));
    // Shift still types a letter, while Ctrl or Alt turns it into a command. The bar relies on
    // this to decide which keys belong to the chat.
    EXPECT_TRUE(HotkeyKeys::writes(key("Shift+L")));
    EXPECT_FALSE(HotkeyKeys::writes(key("Ctrl+L")));  // never types: stays a hotkey
    EXPECT_FALSE(HotkeyKeys::writes(key("Alt+L")));
    EXPECT_FALSE(HotkeyKeys::writes(key("F1")));

    for (const char* bound : {"Escape", "Enter", "Kp Enter", "Alt+F4", "Ctrl+L", "Ctrl+Q", "Up",
                              "Kp 7", "W", "Q", "C", "Ctrl+Left", "Ctrl+D"})
        EXPECT_TRUE(HotkeyKeys::is_bound(bound)) << bound;
    // Near misses of the bound ones: the whole combo must match, so Shift+W is free although W is
    // bound, and "Ctrl+Q+" is not taken for Ctrl+Q.
    for (const char* free : {"F1", "Kp 5", "Ctrl+Q+", "Ctrl+E", "Shift+W", "X", "Ctrl+F1"})
        EXPECT_FALSE(HotkeyKeys::is_bound(free)) << free;
}

// A bar of four cells placed but not yet given its hotkeys, so that a test can check both states.
// Cells whose menu was asked for are collected in menus.
struct Bar : ActionWorld {
    Bar()
        : use_with(state, protocol),
          spells(state, protocol),
          hotkeys(state, protocol, spells, use_with, *catalog, 4) {
        // Four cells of 40 at (10 + 50 i, 100), shown at scale 1.
        std::vector<engine::RectF> cells;
        for (int i = 0; i < 4; ++i) cells.push_back({float(10 + 50 * i), 100, 40, 40});
        bar.place(cells, 1.0);
        bar.menu_requested.connect([this](int cell, engine::Vec2) { menus.push_back(cell); });
    }
    // Presses and releases 10 px inside the cell: cell 1 spans 60 to 100 and is hit at x = 70.
    // Both events are needed, as a cell is used on the release.
    void click(int cell, MouseButton button = MouseButton::LEFT) {
        bar.pointer(pointer(InputType::MOUSE_DOWN, float(20 + 50 * cell), 110, button));
        bar.pointer(pointer(InputType::MOUSE_UP, float(20 + 50 * cell), 110, button));
    }
    UseWithAction use_with;
    SpellAction spells;
    HotkeyAction hotkeys;
    HotkeyBarView bar;
    std::vector<int> menus;
};

TEST(HotkeyBar, LabelsAndCellsUnderAPoint) {
    Bar w;
    EXPECT_EQ(w.bar.label_of(0), "1");  // before the hotkeys: the numbers
    w.bar.use_hotkeys(w.hotkeys);
    w.hotkeys.set_key(1, "Ctrl+F2");
    // A cell without a key keeps its number even after the hotkeys are given.
    EXPECT_EQ(w.bar.label_of(0), "1");
    EXPECT_EQ(w.bar.label_of(1), "CF2");
    // The left and top edges belong to the cell: (60, 100) is the very corner of cell 1. Cell 0
    // ends at 50, which leaves 55 in the gap.
    EXPECT_EQ(w.bar.cell_at({60, 100}), 1);
    EXPECT_EQ(w.bar.cell_at({55, 120}), HotkeyBarView::NO_CELL);  // the gap
    EXPECT_EQ(w.bar.cell_at({20, 99}), HotkeyBarView::NO_CELL);
    w.bar.place({{10, 100, 40, 40}}, 1.5);
    // Placing takes units and the areas come back in pixels: 10 * 1.5 = 15 and 40 * 1.5 = 60. The
    // well lies 2 units, here 3 px, inside on every side, so 60 - 6 = 54.
    EXPECT_EQ(w.bar.hit_area(0), (engine::RectF{15, 150, 60, 60}));
    EXPECT_EQ(w.bar.well_of(0), (engine::RectF{18, 153, 54, 54}));
}

TEST(HotkeyBar, KeysFireTheirCellsOnce) {
    Bar w;
    w.hotkeys.set_spell("Haste", "F1");
    w.hotkeys.set_spell("Haste", "L");
    w.hotkeys.set_spell("Haste", "Ctrl+K");
    w.hotkeys.set_spell("Haste", "Ctrl");
    EXPECT_FALSE(w.bar.key(key("F1")));  // nothing before the hotkeys are given
    w.bar.use_hotkeys(w.hotkeys);
    // Empties the protocol so that the count at the end covers only the keys below. Four of them
    // fire: F1, Ctrl+K, the bare Ctrl and, with the chat off, L.
    w.protocol.take();

    EXPECT_TRUE(w.bar.key(key("F1")));          // writes nothing: fires while chatting
    EXPECT_FALSE(w.bar.key(key("F1", true)));   // a repeat never fires again
    EXPECT_FALSE(w.bar.key(key("L")));          // types into the chat instead
    EXPECT_TRUE(w.bar.key(key("Ctrl+K")));      // Ctrl combos type nothing
    EXPECT_TRUE(w.bar.key(key("Ctrl+Ctrl")));   // the bare Ctrl cell
    EXPECT_FALSE(w.bar.key(key("F7")));         // unbound
    // The chat is on by default, which is why L was refused above. With it off, plain letters fire
    // their cells too.
    w.bar.chat_on = false;
    EXPECT_TRUE(w.bar.key(key("L")));
    EXPECT_EQ(w.protocol.take().size(), 4u);
}

TEST(HotkeyBar, ClicksUseAndRightClicksAskForMenus) {
    Bar w;
    // A spell without a key: its cell can be used by a click only.
    w.hotkeys.set_spell("Haste", "");
    w.click(0);
    EXPECT_TRUE(w.protocol.take().empty());  // ignored before the hotkeys
    w.bar.use_hotkeys(w.hotkeys);
    w.click(0);
    EXPECT_EQ(w.protocol.take().size(), 1u);
    // Pressed on one cell, released on another: nothing.
    w.bar.pointer(pointer(InputType::MOUSE_DOWN, 20, 110));
    // x = 70 lies in cell 1 while the press was in cell 0, so the release is not taken and neither
    // cell fires.
    EXPECT_FALSE(w.bar.pointer(pointer(InputType::MOUSE_UP, 70, 110)));
    EXPECT_TRUE(w.protocol.take().empty());

    w.click(0, MouseButton::RIGHT);
    w.click(1, MouseButton::RIGHT);  // empty: no menu on a desktop
    EXPECT_EQ(w.menus, std::vector<int>{0});
    w.bar.every_cell_has_a_menu = true;
    w.click(1, MouseButton::RIGHT);
    EXPECT_EQ(w.menus, (std::vector<int>{0, 1}));
}

}  // namespace

namespace {

// The cells' pictures: item pictures reduced to the cell's inner side, labels and marks.
TEST(HotkeyBar, ItemPicturesFitTheCellsInnerSide) {
    // Cell 0 gets a picture smaller than the inner side, cell 1 a larger one, cell 2 a spell
    // without a picture, and cell 3 stays empty.
    Bar w;
    FramePainter painter(frame_test::theme());
    painter.start_frame(400, 300, 1.0);
    const engine::Image small = engine::Image::make(32, 32, engine::PixelFormat::RGBA8, {200, 0, 0, 255});
    const engine::Image tall = engine::Image::make(64, 64, engine::PixelFormat::RGBA8, {0, 200, 0, 255});
    // Counts how often the bar asks for a picture, to prove below that a second draw reuses what
    // the first one made.
    int asked = 0;
    w.bar.setup(painter, {}, [&](int id, int64_t) -> const engine::Image* {
        ++asked;
        return id == ActionTypes::RUNE ? &small : id == ActionTypes::FOOD ? &tall : nullptr;
    }, w.state);
    // Cells of 44 at scale 1: an inner side of 40 px.
    std::vector<engine::RectF> cells;
    for (int i = 0; i < 4; ++i) cells.push_back({float(10 + 50 * i), 100, 44, 44});
    w.bar.place(cells, 1.0);
    w.hotkeys.put_item(0, *w.catalog->get_type(ActionTypes::RUNE), 0);
    w.hotkeys.put_item(1, *w.catalog->get_type(ActionTypes::FOOD), 0);
    w.hotkeys.put_spell(2, "light");  // no spell table: no picture, the label stays
    w.bar.use_hotkeys(w.hotkeys);
    engine::Canvas canvas(400, 300);
    engine::CanvasItem& item = canvas.root().add_child();
    w.bar.draw(item);
    // Pictures are reduced but never enlarged: 32 stays 32 in the inner side of 40, while 64 comes
    // down to 40.
    EXPECT_EQ(w.bar.picture_area(0).h, 32);
    EXPECT_EQ(w.bar.picture_area(1).h, 40);
    EXPECT_EQ(w.bar.picture_area(1).w, 40);
    EXPECT_TRUE(w.bar.picture_area(2).empty());
    EXPECT_TRUE(w.bar.picture_area(3).empty());
    // Centred on the cell, in window px.
    EXPECT_EQ(w.bar.picture_area(0).x, 10 + 22 - 16);
    // Marks are kept for every placed cell, the empty one included.
    EXPECT_EQ(w.bar.marks().cells(), 4);
    // The reduced picture is made once per type, fluid and height.
    const int after_first = asked;
    // Nothing changed between the draws, so this one must not ask for a picture again.
    w.bar.draw(item);
    EXPECT_EQ(asked, after_first);
}

}  // namespace
