// The tab panel: which tab is open, what repaints it, what its clicks ask of the actions, and
// its drags of items, worn items and spells.

#include "presentation/ui/tabs/tab_panel_view.h"

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "engine/log.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::Json;
using engine::MouseButton;
using Slot = LocalPlayer::Slot;

// A complete tab panel with real state and real actions, whose calls end in a recording protocol.
// Tests send input events to it and then read the recorded calls or the lists filled by its
// signals.
struct Panel {
    explicit Panel(bool phone = false) : painter(*tab_fixture::content().theme) {
        state.player.id = 1;
        // The creature has the same id as the player, which makes it the player's own, and it is
        // put on a tile before the panel is set up.
        auto own = state.get_or_add_creature(1);
        own->kind = Creature::Kind::PLAYER;
        own->health_percent = 100;
        state.add_thing({100, 100, 7}, own);
        const auto& c = tab_fixture::content();
        // The art goes into members because the panel's content holds pointers to it; locals would
        // be gone after the constructor.
        equipment = EquipmentArt::load_from(tab_fixture::paths(), tab_fixture::layout()["equipment"]);
        combat = CombatArt::load_from(tab_fixture::paths());
        skills = SkillsArt::load_from(tab_fixture::paths());
        spells = SpellsArt::load_from(tab_fixture::paths());
        auto texts = HudTexts::load_from(tab_fixture::paths());
        TabPanelView::Content content;
        content.equipment = &equipment;
        content.pictures = c.pictures.get();
        content.combat = &combat;
        content.combat_texts = texts->section("combat");
        content.skills = &skills;
        content.skills_texts = texts->section("skills");
        content.spells = &spells;
        content.spells_texts = texts->section("spells");
        panel.setup(state, painter, content, canvas.root(), canvas.root());
        // The signals are connected before any input is sent. Bag cells are noted by their index
        // and worn slots as 100 plus the slot, so both can share one list: the grid's cells end at
        // 19.
        panel.item_menu_requested.connect([this](int, int cell, engine::Vec2) { menus.push_back(cell); });
        panel.item_dragged_out.connect([this](int, int cell, engine::Vec2) { out.push_back(cell); });
        panel.worn_dragged_out.connect([this](Slot s, engine::Vec2) { out.push_back(100 + int(s)); });
        panel.spell_dragged_out.connect([this](const std::string& name, engine::Vec2) { spells_out.push_back(name); });
        layout = tab_fixture::layout();
        if (phone) {
            // The row is copied, changed and set back, and this has to happen before place() reads
            // the layout.
            Json row = layout["tabs_top"];
            row.set("closable", Json::boolean(true));
            layout.set("tabs_top", row);
        }
        // The backpack: window 0 with a bag, a sword and a rope.
        containers.backpack_window = 0;
        // Cell 0 gets the bag, cell 1 the sword and cell 2 the rope. The room for 20 fills the
        // grid, so cells 3 to 19 are empty wells that can take a drop. The key 0 must match
        // backpack_window.
        auto bag = item(600);
        state.containers[0] = std::make_unique<ItemContainer>(
            0, bag, "backpack", 20, false, std::vector<ItemPtr>{item(600), item(907), item(915)});
        panel.use_containers(containers, use_with, look, move);
        panel.use_combat(fight_modes, attack);
        panel.use_trade(trade);
        panel.place(layout, 1.0);
        // Throws away whatever was recorded during the setup, so a test's first take() returns its
        // own calls alone.
        protocol.take();
    }
    ItemPtr item(int id, int count = 1) const {
        return std::make_shared<Item>(*tab_fixture::content().items->get_type(id), count);
    }
    // Passes one event to the panel and returns its answer.
    bool send(InputType type, engine::Vec2 p, MouseButton button = MouseButton::LEFT,
              engine::Modifiers m = {}) {
        InputEvent e;
        e.type = type;
        e.x = p.x;
        e.y = p.y;
        e.button = button;
        e.modifiers = m;
        return panel.handle(e);
    }
    // Press and release at the same point, with no motion between them, so no drag can begin.
    void click(engine::Vec2 p, MouseButton button = MouseButton::LEFT, engine::Modifiers m = {}) {
        send(InputType::MOUSE_DOWN, p, button, m);
        send(InputType::MOUSE_UP, p, button, m);
    }
    // The middle of a bag cell, worked out from the fixture's grid: cell 5 is column 1 of row 1,
    // so x is 8 + 41 + 18 = 67 and y is 30 + 41 + 18 = 89. The spell grid has the same measures,
    // so this serves there too.
    static engine::Vec2 cell(int i) { return {float(8 + 41 * (i % 4) + 18), float(30 + 41 * (i / 4) + 18)}; }
    // The tab buttons are 26 px wide, 30 px apart and 24 px high from y 252. Tab 0 is hit at (15,
    // 264).
    static engine::Vec2 tab(int i) { return {float(2 + 30 * i + 13), 264}; }

    // Larger than the 180 x 280 panel, which leaves room for releases outside it, such as (300,
    // 300).
    engine::Canvas canvas{400, 400};
    FramePainter painter;
    GameState state;
    // The order of the members matters: the actions are built with references to the state and the
    // protocol, so both must come first.
    RecordingProtocol protocol{&state};
    ContainerAction containers{state, protocol};
    UseWithAction use_with{state, protocol};
    LookAction look{state, protocol};
    MoveAction move{state, protocol};
    FightModesAction fight_modes{state, protocol};
    AttackAction attack{state, protocol};
    TradeAction trade{state, protocol};
    EquipmentArt equipment;
    CombatArt combat;
    SkillsArt skills;
    SpellsArt spells;
    // Declared after the painter, state, actions and art that it is given, so it is destroyed
    // before them.
    TabPanelView panel;
    Json layout;
    std::vector<int> menus, out;
    std::vector<std::string> spells_out;
};

TEST(TabPanel, OpensTheLayoutsTabAndRepaintsOnWhatItShows) {
    Panel p;
    EXPECT_EQ(p.panel.open_tab(), "bag");
    p.panel.select(3);
    EXPECT_EQ(p.panel.open_tab(), "skills");
    p.panel.place(p.layout, 1.0);
    // The layout's "active" is 0, yet the chosen tab stays; the layout decides only on the first
    // place.
    EXPECT_EQ(p.panel.open_tab(), "skills");  // a later place keeps the tab
    size_t paints = p.panel.paints();
    p.panel.select(3);
    EXPECT_EQ(p.panel.paints(), paints);
    p.panel.select(0);
    // The increment inside the check raises the expected count for this one repaint, and the
    // checks after it build on the new value.
    EXPECT_EQ(p.panel.paints(), ++paints);
    // Window 4 is not the backpack's, so its change must not cost a repaint; window 0 is the one
    // shown.
    p.state.container_changed.emit(4);
    EXPECT_EQ(p.panel.paints(), paints);
    p.state.container_changed.emit(0);
    EXPECT_EQ(p.panel.paints(), ++paints);
    p.panel.select(1);
    // Read again, because switching to the equipment tab has itself painted.
    paints = p.panel.paints();
    // The layout's equipment has no backpack slot, so this change shows nowhere on the tab. The
    // ring has one, and repaints it.
    p.state.player.inventory_changed.emit(Slot::BACKPACK);
    EXPECT_EQ(p.panel.paints(), paints);
    p.state.player.inventory_changed.emit(Slot::RING);
    EXPECT_EQ(p.panel.paints(), paints + 1);
    // The point is inside cell 0, but the grid can be hit only while the bag is open. The same
    // holds for the neck slot at (48, 28) once the combat tab is chosen.
    EXPECT_EQ(p.panel.cell_at(Panel::cell(0)), TabPanelView::NO_CELL);
    p.panel.select(2);
    EXPECT_EQ(p.panel.slot_at({48, 28}), TabPanelView::NO_SLOT);
}

// With a closable tab row no tab is open at first and no cell can be hit. A tab's button opens it,
// and a second click on the same button shuts the drawer again.
TEST(TabPanel, APhoneDrawerStartsShut) {
    Panel p(true);
    EXPECT_TRUE(p.panel.is_shut());
    EXPECT_EQ(p.panel.open_tab(), "");
    EXPECT_EQ(p.panel.cell_at(Panel::cell(0)), TabPanelView::NO_CELL);
    p.click(Panel::tab(0));
    EXPECT_EQ(p.panel.open_tab(), "bag");
    p.click(Panel::tab(0));
    EXPECT_TRUE(p.panel.is_shut());
}

TEST(TabPanel, BagCellClicks) {
    Panel p;
    engine::Modifiers shift, ctrl, alt;
    shift.shift = true;
    ctrl.ctrl = true;
    alt.alt = true;
    p.click(Panel::cell(0), MouseButton::RIGHT, shift);  // a multi-use bag: aiming, nothing sent
    EXPECT_TRUE(p.protocol.take().empty());
    p.click(Panel::cell(1), MouseButton::RIGHT, shift);  // a plain use of the sword
    const auto used = p.protocol.take();
    ASSERT_EQ(used.size(), 1u);
    // rfind with position 0 tests only the start of the text, so this is a check for a prefix. The
    // arguments that follow are not compared.
    EXPECT_EQ(used[0].rfind("use_container_item", 0), 0u);
    p.click(Panel::cell(1), MouseButton::LEFT, shift);
    const auto looked = p.protocol.take();
    ASSERT_EQ(looked.size(), 1u);
    EXPECT_EQ(looked[0].rfind("look_container_item", 0), 0u);
    p.click(Panel::cell(2), MouseButton::RIGHT, ctrl);
    // The menu is asked for through the signal, with the cell's index.
    EXPECT_EQ(p.menus, (std::vector<int>{2}));
    p.click(Panel::cell(2), MouseButton::LEFT, alt);
    EXPECT_TRUE(p.protocol.take().empty());
    // A right press released over another cell is no click.
    p.send(InputType::MOUSE_DOWN, Panel::cell(0), MouseButton::RIGHT);
    // Press and release must meet on the same cell. If the release alone counted, this would use
    // the sword in cell 1.
    p.send(InputType::MOUSE_UP, Panel::cell(1), MouseButton::RIGHT);
    EXPECT_TRUE(p.protocol.take().empty());
    // While a trade is open a plain left click offers the item.
    p.state.trade = std::make_unique<Trade>("Ada");
    p.click(Panel::cell(1));
    const auto offered = p.protocol.take();
    ASSERT_EQ(offered.size(), 1u);
    // The same sword was looked at with shift above; without a modifier, the open trade decides
    // what a left click means.
    EXPECT_EQ(offered[0].rfind("offer_container_item", 0), 0u);
}

TEST(TabPanel, CombatSwitches) {
    Panel p;
    p.panel.select(2);
    // The last argument is the secure mode, on to begin with. (90, 165) is the middle of the
    // second switch, which starts at (18, 150) and is 144 x 30.
    p.state.fight_modes.set_modes(FightModes::Stance::BALANCED, false, true);
    p.click({90, 165});  // attack players: secure off
    auto calls = p.protocol.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("set_fight_modes", 0), 0u);
    // The new mode is put into the state by hand, so that the next click turns the switch the
    // other way.
    p.state.fight_modes.set_modes(FightModes::Stance::BALANCED, false, false);
    p.click({90, 165});  // secure on again: and the attack stops
    calls = p.protocol.take();
    ASSERT_EQ(calls.size(), 2u);
    // Turning secure mode on sends the modes first and "attack 0" second, though this test never
    // chose a target.
    EXPECT_EQ(calls[1].rfind("attack 0", 0), 0u);
}

TEST(TabPanel, DragsOfItemsAndWornItems) {
    Panel p;
    const engine::Vec2 from = Panel::cell(1);
    p.send(InputType::MOUSE_DOWN, from);
    // 3 px are still a click and 4 px are a drag, so this pair of motions pins the threshold from
    // both sides.
    p.send(InputType::MOUSE_MOTION, {from.x + 3, from.y});
    EXPECT_FALSE(p.panel.dragging());
    p.send(InputType::MOUSE_MOTION, {from.x + 4, from.y});
    ASSERT_TRUE(p.panel.dragging());
    EXPECT_TRUE(p.panel.drag_icon_shown());
    p.send(InputType::MOUSE_MOTION, Panel::cell(5));
    // Cell 5 is empty and in the same backpack, so the drop becomes one move, and the panel
    // reports the release as handled.
    EXPECT_TRUE(p.send(InputType::MOUSE_UP, Panel::cell(5)));
    const auto moved = p.protocol.take();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].rfind("move_container_item", 0), 0u);
    EXPECT_FALSE(p.panel.drag_icon_shown());

    // Out of the panel: announced to the owner.
    p.send(InputType::MOUSE_DOWN, from);
    // One long motion is enough to start a drag. The release is outside the panel, which sends no
    // call itself but passes on cell 1 and the point.
    p.send(InputType::MOUSE_MOTION, {300, 300});
    p.send(InputType::MOUSE_UP, {300, 300});
    EXPECT_EQ(p.out, (std::vector<int>{1}));
    // An empty cell starts nothing; the right button never drags.
    p.send(InputType::MOUSE_DOWN, Panel::cell(7));
    p.send(InputType::MOUSE_MOTION, {300, 300});
    EXPECT_FALSE(p.panel.dragging());
    p.send(InputType::MOUSE_UP, {300, 300});
    p.send(InputType::MOUSE_DOWN, from, MouseButton::RIGHT);
    p.send(InputType::MOUSE_MOTION, {300, 300}, MouseButton::RIGHT);
    EXPECT_FALSE(p.panel.dragging());
    // The release ends the press, so the next part starts without a button held down.
    p.send(InputType::MOUSE_UP, {300, 300}, MouseButton::RIGHT);

    // A worn ring dragged over the bag tab opens it; dropped on a cell it is stored there.
    p.state.player.set_inventory_item(Slot::RING, p.item(911));
    p.panel.select(1);
    // The centre of the ring slot in the fixture's layout.
    const engine::Vec2 ring = {48, 112};
    p.send(InputType::MOUSE_DOWN, ring);
    p.send(InputType::MOUSE_MOTION, {ring.x, ring.y + 10});
    ASSERT_TRUE(p.panel.dragging());
    // Hovering is enough, no release is needed. Without the switch a worn item could not reach a
    // bag cell, as the two tabs are never open together.
    p.send(InputType::MOUSE_MOTION, Panel::tab(0));
    EXPECT_EQ(p.panel.open_tab(), "bag");
    p.send(InputType::MOUSE_UP, Panel::cell(9));
    const auto stored = p.protocol.take();
    ASSERT_EQ(stored.size(), 1u);
    // Compared as a whole: the slot, the item's id and count, then window 0 and cell 9.
    EXPECT_EQ(stored[0], "move_inventory_item RING 911 1 0 9");
    // A worn drop on a slot sends nothing; a focus loss ends a drag unsent.
    p.panel.select(1);
    p.send(InputType::MOUSE_DOWN, ring);
    p.send(InputType::MOUSE_MOTION, {ring.x + 5, ring.y});
    // The middle of the ammo slot.
    p.send(InputType::MOUSE_UP, {132, 112});
    p.send(InputType::MOUSE_DOWN, ring);
    p.send(InputType::MOUSE_MOTION, {ring.x + 5, ring.y});
    p.panel.cancel_drag();
    EXPECT_FALSE(p.panel.dragging());
    p.send(InputType::MOUSE_UP, {300, 300});
    EXPECT_TRUE(p.protocol.take().empty());
    // Still only the sword's entry from before: the release at (300, 300) after cancel_drag no
    // longer counts as a drop outside.
    EXPECT_EQ(p.out, (std::vector<int>{1}));
}

TEST(TabPanel, CooldownMarksOverBagItemsAndSpellIcons) {
    Panel p;
    // A rune of the shipped table in the backpack's fourth cell.
    const ItemType* rune = nullptr;
    // Takes the first rune that is not a healing rune. The assignment stands last in the
    // condition, so rune is set only when the other tests have passed, and it stays null if no
    // type fits.
    for (const ItemType* t : tab_fixture::content().items->get_types_by_id())
        if (t && t->has(ItemType::RUNE) && !t->has(ItemType::HEALING_RUNE) && (rune = t)) break;
    ASSERT_NE(rune, nullptr);
    p.state.containers[0]->items.push_back(std::make_shared<Item>(*rune, 1));
    // The item was pushed straight into the list, which tells nobody, so the change has to be
    // announced by hand.
    p.state.container_changed.emit(0);
    p.panel.update(0);
    // A reference that is kept through the whole test: the later counts show the same marks
    // following the open tab.
    const CooldownMarks& marks = p.panel.cooldown_marks();
    // One entry for each of the four items, not for the grid's twenty cells.
    ASSERT_EQ(marks.cells(), 4);
    p.state.cooldowns.block_group(Cooldowns::Group::RUNE, 2000, 0);
    // The block starts at 0 and lasts 2000, so it holds at 500 and is over at 2500.
    EXPECT_TRUE(marks.block_of(3, 500));
    EXPECT_FALSE(marks.block_of(1, 500));  // the sword cools down never
    EXPECT_FALSE(marks.block_of(3, 2500));
    // The spells tab: each laid icon follows its spell's cooldown group.
    p.panel.show_vocation("knight");
    p.panel.select(4);
    p.panel.show_spells("healing", -1);
    const auto& laid = p.panel.spells_panel().laid();
    ASSERT_FALSE(laid.empty());
    ASSERT_EQ(marks.cells(), int(laid.size()));
    p.state.cooldowns.block_group(Cooldowns::Group::HEALING, 1000, 0);
    for (size_t i = 0; i < laid.size(); ++i)
        EXPECT_EQ(marks.block_of(int(i), 10).has_value(), laid[i].spell->exhaust == "healing") << laid[i].spell->name;
    // Another tab watches nothing.
    p.panel.select(2);
    // Cells left over from the spells tab would draw marks over the combat tab.
    EXPECT_EQ(marks.cells(), 0);
}

TEST(TabPanel, SpellsFromTheGridAndTheGroupOption) {
    Panel p;
    p.panel.show_vocation("knight");
    p.panel.select(4);
    EXPECT_TRUE(p.panel.show_spells("", -1));
    // Catches the log from here on, before the call that is meant to report an error.
    engine::LogCapture log;
    EXPECT_FALSE(p.panel.show_spells("rituals", -1));
    EXPECT_TRUE(log.has_error_containing("Spells tab: no group rituals (the groups: attack, healing, support)"));
    EXPECT_TRUE(p.panel.show_spells("support", 0));
    // The group exists but has no spell at index 5 for this vocation, so the call is refused.
    EXPECT_FALSE(p.panel.show_spells("healing", 5));
    // Sets the grid to a known group, so that cell 0 holds a spell to drag.
    p.panel.show_spells("support", -1);
    const engine::Vec2 first = Panel::cell(0);
    p.send(InputType::MOUSE_DOWN, first);
    p.send(InputType::MOUSE_MOTION, {first.x + 6, first.y});
    ASSERT_TRUE(p.panel.dragging());
    p.send(InputType::MOUSE_MOTION, Panel::tab(0));
    // Unlike the worn ring, which opens the bag when it is held over this button.
    EXPECT_EQ(p.panel.open_tab(), "spells");  // a spell opens no drop tab
    p.send(InputType::MOUSE_UP, Panel::tab(0));
    // The release is on a tab button, within the panel's own area, and still the spell is
    // announced, once.
    ASSERT_EQ(p.spells_out.size(), 1u);
    EXPECT_FALSE(p.panel.picture().empty());
}

}  // namespace
