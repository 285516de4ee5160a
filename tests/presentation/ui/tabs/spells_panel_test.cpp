// The spells tab's live part: the listed and shown spells, scrolling, the hover and its info
// box, the icons laid, and clicks, menus and drags over the grid.

#include "presentation/ui/tabs/spells_panel.h"

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "../../../engine/temp_dir.h"
#include "engine/log.h"
#include "engine/png.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::Json;
using engine::MouseButton;

// Thirteen attack spells for druids, "S0" to "S12" by rising mana and magic levels 0 to 12.
class SpellsTab : public ::testing::Test {
protected:
    // Writes the table, loads it and wires up a panel at scale 1.0 with its grid at (8, 30). Four
    // columns and three rows show 12 spells, one fewer than the 13 attack spells, so there is just
    // one row to scroll.
    void SetUp() override {
        ASSERT_EQ(engine::Files::make_dirs(dir.file("data/ui")), "");
        // 64 px hold two icons, which is why the entries below take their index modulo 2.
        for (const char* name : {"on.png", "off.png"})
            ASSERT_TRUE(engine::Png::save(engine::Image::make(64, 32), dir.file(name)));
        std::string spells = "[";
        for (int i = 0; i < 13; ++i)
            spells += (i ? "," : "") + std::string(R"({"name": "S)") + std::to_string(i) +
                      R"(", "group": "attack", "exhaust": "attack", "magic_level": )" +
                      std::to_string(i) + R"(, "mana": )" + std::to_string(10 + i) +
                      R"(, "vocations": ["druid"], "icon": )" + std::to_string(i % 2) + "}";
        // The single healing spell makes the second group one entry long, which the tests use for
        // a list that cannot scroll and for cells without a spell.
        spells += R"(, {"name": "Mend", "group": "healing", "exhaust": "healing", "magic_level": 0,
                       "mana": 5, "vocations": ["druid"], "icon": 0}])";
        ASSERT_EQ(engine::Files::write_atomic(
                      dir.file("data/ui/spells.json"),
                      R"({"pixels": 32, "shown_pixels": 32, "icons": "on.png", "icons_off": "off.png",
                          "wand": {"vocations": [], "bare": "earth", "elements": {}}, "spells": )" +
                          spells + "}"),
                  "");
        art = SpellsArt::load_from(engine::Paths(dir.path(), dir.path()));
        ASSERT_EQ(art.problem, "");
        std::string problem;
        layout = *Json::parse(R"({
            "buttons": {"buttons": [[8, 6, 52, 18], [64, 6, 52, 18]], "labels": ["Attack", "Healing"],
                        "active": 0, "groups": ["attack", "healing"]},
            "grid": {"at": [8, 30], "cell": [36, 36], "pitch": [41, 41], "columns": 4, "rows": 3},
            "icon": 32, "info_rows": 1, "info_pad": 4})",
                              &problem);
        state.player.id = 5;  // a living character may cast
        state.get_or_add_creature(5)->health_percent = 100;
        panel.setup(art, state);
        panel.use_spells(cast);
        panel.changed.connect([this] { ++changes; });
        panel.place(layout, 1.0, true);
        panel.show_vocation("druid");
        // Placing the panel and choosing the vocation may already have signalled changes. The
        // reset leaves those of the test itself.
        changes = 0;
    }
    static InputEvent pointer(InputType type, float x, float y, MouseButton button,
                              bool ctrl = false) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.button = button;
        e.modifiers.ctrl = ctrl;
        return e;
    }
    // The window point in the middle of a grid cell.
    static engine::Vec2 cell(int index) {
        // Repeats the grid of the layout above: start (8, 30), pitch 41, half a cell 18. Cell 5 is
        // column 1 in row 1, so its middle is (67, 89). If the layout's grid changes, these
        // numbers must follow.
        return {float(8 + 41 * (index % 4) + 18), float(30 + 41 * (index / 4) + 18)};
    }
    // A press alone casts nothing. Tests pair it with release, on the same cell for a click or on
    // another to see it dropped.
    void press(int index, MouseButton button = MouseButton::LEFT) {
        panel.handle(pointer(InputType::MOUSE_DOWN, cell(index).x, cell(index).y, button));
    }
    void release(int index, MouseButton button = MouseButton::LEFT, bool ctrl = false) {
        panel.handle(pointer(InputType::MOUSE_UP, cell(index).x, cell(index).y, button, ctrl));
    }
    // A wheel step arrives as a mouse press with a wheel button. Pointing at cell 0 keeps it over
    // the grid.
    void wheel(bool down) {
        panel.handle(pointer(InputType::MOUSE_DOWN, cell(0).x, cell(0).y,
                             down ? MouseButton::WHEEL_DOWN : MouseButton::WHEEL_UP));
    }

    // The action takes the state and the protocol, and the panel was given the table, the state
    // and the action. Declared last, the panel is destroyed before all of them.
    TempDir dir;
    SpellsArt art;
    Json layout;
    GameState state;
    RecordingProtocol protocol{&state};
    SpellAction cast{state, protocol};
    SpellsPanel panel;
    int changes = 0;
};

TEST_F(SpellsTab, WheelScrollsOnlyWhileSpellsLieBelow) {
    EXPECT_EQ(panel.listed().size(), 13u);
    EXPECT_EQ(panel.shown().size(), 12u);
    wheel(true);
    EXPECT_EQ(panel.first_row(), 1);
    // Thirteen spells fill four rows of which three show, so the first row can be 0 or 1. From row
    // 1 the grid holds spells 4 to 12, nine of them.
    EXPECT_EQ(panel.shown().size(), 9u);
    wheel(true);
    EXPECT_EQ(panel.first_row(), 1);
    wheel(false);
    // The second step up has nowhere to go and must leave the row at 0, not below it.
    wheel(false);
    EXPECT_EQ(panel.first_row(), 0);
    panel.show_group(1);
    EXPECT_EQ(panel.listed().size(), 1u);
    wheel(true);
    EXPECT_EQ(panel.first_row(), 0);
}

TEST_F(SpellsTab, TheInfoBoxStandsAwayFromTheHoveredRowAndHidesItsIcons) {
    EXPECT_EQ(panel.box_rows(), (SpellsPanel::Rows{0, 0}));
    EXPECT_EQ(panel.laid().size(), 12u);
    // Cell 9 is in row 2. The box takes one row from row 0, so cells 0 to 3 lose their icons and 8
    // of 12 remain, beginning with cell 4.
    ASSERT_TRUE(panel.hover(9));  // the last row: the box covers the top row
    EXPECT_EQ(panel.box_rows(), (SpellsPanel::Rows{0, 1}));
    EXPECT_EQ(panel.laid().size(), 8u);
    EXPECT_EQ(panel.laid().front().cell, 4);
    ASSERT_TRUE(panel.hover(1));
    // Cell 1 is in the top row, so the box moves to row 2 and the last icon laid is in cell 7. In
    // Rows the first number is the starting row, the second how many rows it takes.
    EXPECT_EQ(panel.box_rows(), (SpellsPanel::Rows{2, 1}));
    EXPECT_EQ(panel.laid().back().cell, 7);
    EXPECT_GE(changes, 2);

    // A new vocation changes which spell a cell holds, so the old hover must not survive it.
    panel.show_vocation("elder druid");
    EXPECT_EQ(panel.hovered(), -1);
    EXPECT_EQ(panel.first_row(), 0);
    panel.show_group(1);
    // Must exist before the call it watches, or the message would be missed.
    engine::LogCapture log;
    // Healing lists one spell, so cell 5 lies inside the grid but past the end of the list. The
    // call returns false and reports it without picking a spell.
    EXPECT_FALSE(panel.hover(5));
    EXPECT_TRUE(log.has_error_containing("Spells tab: cell 5 has no spell (1 shown)"));
}

TEST_F(SpellsTab, ClicksCastMenusAndDrags) {
    std::vector<std::string> menus;
    panel.menu_requested.connect([&](const std::string& name, engine::Vec2) { menus.push_back(name); });
    std::vector<std::string> drags;
    panel.dragged.connect([&](const Spell& s, engine::Vec2, int) { drags.push_back(s.name); });

    // The cast goes out on the release and needs both events over the same spell. Its line carries
    // the name and an empty second text.
    press(2);
    release(2);
    EXPECT_EQ(protocol.take(), (std::vector<std::string>{"cast_spell \"S2\" \"\""}));
    press(2);
    release(3);  // released over another spell: nothing
    press(2, MouseButton::RIGHT);
    release(2, MouseButton::RIGHT);  // a right click without Ctrl: nothing
    // Covers both attempts above, the release over another spell and the right click.
    EXPECT_TRUE(protocol.take().empty());
    press(0);
    release(5, MouseButton::RIGHT, true);  // Ctrl: the menu wherever the press was
    EXPECT_EQ(menus, (std::vector<std::string>{"S5"}));

    press(1);
    // The middle of the pressed cell, from which the distance is measured: 3 px is still a click
    // in the making, 4 px starts the drag. The signal names S1, the spell pressed.
    const engine::Vec2 at = cell(1);
    panel.handle(pointer(InputType::MOUSE_MOTION, at.x + 3, at.y, MouseButton::NONE));
    EXPECT_TRUE(drags.empty());
    panel.handle(pointer(InputType::MOUSE_MOTION, at.x + 4, at.y, MouseButton::NONE));
    EXPECT_EQ(drags, (std::vector<std::string>{"S1"}));
    // A press dropped by a focus loss starts no drag.
    press(2);
    panel.cancel_press();
    panel.handle(pointer(InputType::MOUSE_MOTION, at.x + 40, at.y, MouseButton::NONE));
    EXPECT_EQ(drags.size(), 1u);
}

TEST_F(SpellsTab, OffIconsUntilTheMagicLevelIsReached) {
    // Gives false for a cell without a laid icon as well. Nothing is hovered here, so all 12 cells
    // are laid and a false answer does come from the spell's level.
    auto reached = [&](int cell) {
        for (const SpellsPanel::Laid& laid : panel.laid())
            if (laid.cell == cell) return laid.reached;
        return false;
    };
    EXPECT_TRUE(reached(0));
    EXPECT_FALSE(reached(5));
    PlayerStats stats;
    stats.magic_level = 5;
    // No call to the panel follows, yet the next look at the laid icons must reflect the new
    // level. A spell whose need equals the level counts as reached: S5 does at 5, S6 does not.
    state.player.set_stats(stats);
    EXPECT_TRUE(reached(5));
    EXPECT_FALSE(reached(6));
    // Icons sit centred in their cells at the shown size.
    EXPECT_EQ(panel.laid().front().rect, (engine::RectF{10, 32, 32, 32}));

    panel.show_vocation("");
    EXPECT_TRUE(panel.shown().empty());
    EXPECT_TRUE(panel.laid().empty());
}

}  // namespace
