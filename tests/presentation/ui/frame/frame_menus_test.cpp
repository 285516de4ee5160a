/*
 * Drives FrameMenus with real actions, menus, pickers and windows, while hooks stand in for the
 * frame and tell from a point's coordinates what lies under it. A test opens a menu, starts a drag
 * or presses a key on FrameMenus, runs an entry by its label, and then reads the outcome from the
 * views, the hotkey cells or the calls recorded by the protocol. Taking those calls also empties
 * the record, so each check sees only what happened since the last one. Combat and hotkeys are
 * joined only by enter(), which lets tests look at the state before the world is entered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "actions/attack_action.h"
#include "actions/bank_action.h"
#include "actions/container_action.h"
#include "actions/move_action.h"
#include "actions/npc_trade_actions.h"
#include "actions/small_actions.h"
#include "actions/spell_actions.h"
#include "actions/use_actions.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/frame_menus.h"
#include "presentation/ui/frame/hotkey_window.h"
#include "presentation/ui/frame/options_window.h"

namespace {

using engine::Vec2;
using Labels = std::vector<std::string>;
using frame_test::key;

// Where things lie on the fake frame: the trade window left, the hotkey cells in the middle
// (one cell each 50 px down), a bag cell, the left hand's slot and the world right.
constexpr Vec2 TRADE{50, 10}, HOTKEY_0{250, 10}, HOTKEY_1{250, 60}, BAG{320, 10}, HAND{370, 10},
    WORLD{600, 10}, BANK{150, 10};
// The hooks report this one tile for every point from x = 400 on, so a map drop at WORLD means
// this position.
const Position TILE{101, 100, 7};

// Members are built in the order they are declared, whatever the initialiser list says: spells and
// use_with must stay above hotkeys, and containers and look above bank, because those constructors
// are handed them. The hooks capture this, so a Frame has to stay where it was built and must not
// be copied or moved.
struct Frame : ActionWorld {
    Frame()
        : attack(state, protocol),
          ride(state, protocol, [](int) { return false; }),
          group(state, protocol),
          trade(state, protocol),
          look(state, protocol),
          containers(state, protocol),
          use_with(state, protocol),
          use(state, protocol),
          move(state, protocol),
          spells(state, protocol),
          hotkeys(state, protocol, spells, use_with, *catalog, 4),
          bank(state, protocol, containers, look) {
        state.player.server_position = HOME;
        state.player.has_position = true;
        menu.setup(frame_test::theme(), MenuView::Measures{});
        picker.setup(frame_test::theme());
        window.setup(frame_test::theme(), frame_test::texts().section("hotkey_window"));
        window.use_hotkeys(hotkeys);
        options.setup(frame_test::theme(), frame_test::texts().section("options_window"));
        text.setup(frame_test::theme());
        FrameMenus::Hooks h;
        // trade_reach widens the trade window. At 0 it ends at x = 100; at 200 it takes points up
        // to x = 300 and so covers the hotkey cells at x = 250.
        h.trade_takes = [this](Vec2 p) { return trade_shown && p.x < 100 + trade_reach; };
        h.bank_takes = [this](Vec2 p) { return bank_shown && p.x >= 100 && p.x < 200; };
        // The cell number comes from the height alone: HOTKEY_1 has y = 60, and int(60 / 50) is 1.
        // Points outside the column give -1, which means no cell.
        h.hotkey_cell_at = [](Vec2 p) { return p.x >= 200 && p.x < 300 ? int(p.y / 50) : -1; };
        h.bag_cell_at = [](Vec2 p) { return p.x >= 300 && p.x < 350 ? 0 : -1; };
        h.slot_at = [](Vec2 p) -> std::optional<FrameMenus::Slot> {
            if (p.x >= 350 && p.x < 400) return FrameMenus::Slot::LEFT_HAND;
            return std::nullopt;
        };
        h.tile_at = [](Vec2 p) -> std::optional<Position> {
            if (p.x >= 400) return TILE;
            return std::nullopt;
        };
        h.show_drag_icon = [this](const Item&, Vec2) { drag_icon = true; };
        h.hide_drag_icon = [this] { drag_icon = false; };
        h.item_picture = [](const ItemType&, int) {
            return std::shared_ptr<const engine::Texture>(
                engine::Texture::from_image(engine::Image::make(4, 4)));
        };
        h.spells_of_vocation = [] { return std::vector<std::string>{"Haste", "Light"}; };
        // Only look type 128 can be turned into a CharacterLook; any other type gives nullopt and
        // stands for a body without choices.
        h.chosen_of = [](const Outfit& o) -> std::optional<CharacterLook> {
            if (o.look_type == 128) return CharacterLook{};
            return std::nullopt;
        };
        h.character_window_open = [this] { return character_open; };
        // Sets the same flag that character_window_open reads, so a second request finds the
        // window open. The counter tells one opening from two.
        h.open_character_window = [this](const CharacterLook&) {
            character_open = true;
            ++character_opened;
        };
        menus.setup(state, frame_test::texts(), {&menu, &picker, &window, &options, &text}, h);
        menus.place(false, 1.0, 1.0, {800, 600});
        menus.logout_requested.connect([this] { ++logouts; });
        menus.actions().look = &look;
        menus.actions().containers = &containers;
        menus.actions().use_with = &use_with;
        menus.actions().move = &move;
        menus.actions().bank = &bank;
        // The tests name items by their cell here: 0 rune, 1 potion of fluid 1, 2 potion of fluid
        // 2, 3 fluid 1 again, 4 chest, 5 food. Reordering them breaks the drag and picker tests,
        // and cell 7 must stay empty for the item menu test.
        open(
            0, ActionTypes::BACKPACK, 8,
            {item(ActionTypes::RUNE, 5), item(ActionTypes::POTION, 1), item(ActionTypes::POTION, 2),
             item(ActionTypes::POTION, 1), item(ActionTypes::CHEST), item(ActionTypes::FOOD)});
        containers.backpack_window = 0;
        // Drops whatever the setup recorded, so that a test's first take() holds only its own
        // calls.
        protocol.take();
    }
    // Hands over the actions the constructor held back. Without this call there are no creature or
    // exit menus, no logout key and no hotkey cells to fill.
    void enter() {
        menus.use_combat(attack, ride, group, trade);
        menus.actions().hotkeys = &hotkeys;
    }
    // A separator is an empty optional and becomes "-", so one comparison checks the entries,
    // their order and their grouping.
    Labels labels() const {
        Labels out;
        for (const MenuView::Entry& e : menu.entries) out.push_back(e ? e->label : "-");
        return out;
    }
    // Runs the first entry with this label and returns at once, so the loop does not go on over
    // entries that run() may have replaced. An unknown label fails the test instead of passing
    // silently.
    void choose(const std::string& label) {
        for (const MenuView::Entry& e : menu.entries)
            if (e && e->label == label) return e->run();
        ADD_FAILURE() << "no entry " << label;
    }
    AttackAction attack;
    RideAction ride;
    GroupAction group;
    TradeAction trade;
    LookAction look;
    ContainerAction containers;
    UseWithAction use_with;
    UseAction use;
    MoveAction move;
    SpellAction spells;
    HotkeyAction hotkeys;
    BankAction bank;
    MenuView menu;
    HotkeyPicker picker;
    HotkeyWindow window;
    OptionsWindow options;
    ActionTextView text;
    ClientSettings settings;
    FrameMenus menus;
    // The hooks read these through this at each call, so a test can switch a window on or off
    // after the setup.
    bool trade_shown = false, bank_shown = false, drag_icon = false, character_open = false;
    float trade_reach = 0;
    int logouts = 0, character_opened = 0;
};

// Makes the same calls before and after enter(), so the difference can only come from the actions
// joined there.
TEST(FrameMenus, NothingBeforeTheWorldIsEntered) {
    Frame f;
    const CreaturePtr rat = f.add_creature(20, {101, 100, 7}, Creature::Kind::MONSTER, "Rat");
    f.menus.open_creature_menu(20, {10, 10});
    f.menus.open_exit_menu({10, 10});
    EXPECT_FALSE(f.menu.is_open());
    EXPECT_FALSE(f.menus.key(key("Ctrl+L")));
    f.menus.point_at(ActionText::Click::ATTACK, 20);
    EXPECT_EQ(f.text.shown().size(), 2u);  // no menu count before the world is entered
    f.menus.item_dragged_out(0, 5, HOTKEY_0);
    EXPECT_EQ(f.hotkeys.item_in(0), nullptr);

    f.enter();
    f.menus.open_creature_menu(20, {10, 10});
    EXPECT_EQ(f.labels(), (Labels{"Attack", "Follow", "-", "Copy name"}));
    f.menus.point_at(ActionText::Click::ATTACK, 20);
    // The menu above has three entries besides the separator: Attack, Follow and Copy name. Taking
    // off the one the click itself does leaves the 2 filled into the third span.
    ASSERT_EQ(f.text.shown().size(), 3u);
    // The attack entry is this very click: two more choices.
    EXPECT_EQ(f.text.shown()[2].text, frame_test::texts().section("action_text").fill("more", {2}));
    // point_at is not called again here: the shown text has to follow the change of target by
    // itself.
    f.state.targets.set_attacking(20);
    EXPECT_EQ(f.text.shown()[0].text, "Stop attacking");
    (void)rat;
}

// The logout count is raised once by the menu and once by Ctrl+Q. The two refused keys must leave
// it at 2.
TEST(FrameMenus, ExitMenuAndLogoutKeys) {
    Frame f;
    f.enter();
    f.menus.use_settings(f.settings);
    f.menus.place(false, 2.0, 1.5, {800, 600});
    f.menus.open_exit_menu({10, 10});
    EXPECT_EQ(f.labels(), (Labels{"Options", "Log out"}));
    f.choose("Options");
    EXPECT_TRUE(f.options.is_open());
    f.menus.open_exit_menu({10, 10});
    f.choose("Log out");
    EXPECT_EQ(f.logouts, 1);
    EXPECT_TRUE(f.menus.key(key("Ctrl+Q")));
    EXPECT_FALSE(f.menus.key(key("Ctrl+Shift+L")));
    EXPECT_FALSE(f.menus.key(key("Ctrl+L", true)));  // a held key's repeat
    EXPECT_EQ(f.logouts, 2);
    // The two factors given to place() are multiplied: 2.0 * 1.5 = 3.0.
    EXPECT_EQ(f.menus.menu_scale(), 3.0);
    f.menus.open_exit_menu({10, 10});
    f.menus.place(false, 2.0, 1.5, {800, 600});  // a new layout closes the menu
    EXPECT_FALSE(f.menu.is_open());
}

TEST(FrameMenus, ItemMenusAndSettingAHotkey) {
    Frame f;
    f.menus.open_item_menu(0, 7, {10, 10});  // an empty cell
    f.menus.open_item_menu(3, 0, {10, 10});  // a closed container
    EXPECT_FALSE(f.menu.is_open());
    // Still before enter(): looking at and using an item work, but "Set to…" and its separator are
    // absent until the hotkeys are joined.
    f.menus.open_item_menu(0, 0, {10, 10});
    EXPECT_EQ(f.labels(), (Labels{"Look", "Use with…", "Use on yourself"}));
    f.enter();
    f.menus.open_item_menu(0, 0, {10, 10});
    EXPECT_EQ(f.labels(), (Labels{"Look", "Use with…", "Use on yourself", "-", "Set to…"}));
    f.choose("Set to…");  // a desktop asks for the key first
    ASSERT_TRUE(f.window.is_open());
    // Choosing the entry only opens the window. The cell stays empty until a key is pressed and
    // confirmed with Enter.
    EXPECT_EQ(f.hotkeys.item_in(0), nullptr);
    f.window.key(key("F7"));
    f.window.key(key("Enter"));
    EXPECT_EQ(f.hotkeys.key_in(0), "F7");
    ASSERT_NE(f.hotkeys.item_in(0), nullptr);
    EXPECT_EQ(f.hotkeys.item_in(0)->id, ActionTypes::RUNE);

    f.menus.place(true, 1.0, 1.0, {800, 600});  // a phone fills a cell at once
    f.menus.open_spell_menu("Haste", {10, 10});
    EXPECT_EQ(f.labels(), Labels{"Set to…"});
    f.choose("Set to…");
    // The rune already holds cell 0, so the spell goes into the next free one, cell 1.
    EXPECT_EQ(f.hotkeys.spell_in(1), "Haste");
    f.menus.open_hotkey_menu(1, {10, 10});
    EXPECT_EQ(f.labels(), (Labels{"Pick a spell", "Pick an item", "Clear"}));
    f.choose("Clear");
    EXPECT_EQ(f.hotkeys.spell_in(1), "");
    f.menus.place(false, 1.0, 1.0, {800, 600});
    f.menus.open_hotkey_menu(1, {10, 10});  // an empty cell on a desktop: no menu
    EXPECT_FALSE(f.menu.is_open());
}

// Checks which target wins when several could take a drop, and which drops are refused. Every drop
// that reaches the server must make exactly one call.
TEST(FrameMenus, DropRules) {
    Frame f;
    f.enter();
    f.trade_shown = true;
    f.trade_reach = 200;  // the trade window over the hotkey cells
    f.state.trade = std::make_unique<Trade>("Ilse");
    // x = 250 lies both in the widened trade window and over hotkey cell 0. One offer call and a
    // cell that is still empty show that the trade window goes first.
    f.menus.item_dragged_out(0, 5, HOTKEY_0);
    std::vector<std::string> calls = f.protocol.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("offer_container_item"), std::string::npos) << calls[0];
    EXPECT_EQ(f.hotkeys.item_in(0), nullptr);
    f.trade_shown = false;

    f.menus.item_dragged_out(0, 4, HOTKEY_0);  // a chest cannot be picked up
    EXPECT_EQ(f.hotkeys.item_in(0), nullptr);
    EXPECT_FALSE(f.window.is_open());
    f.menus.item_dragged_out(0, 5, HOTKEY_1);
    ASSERT_NE(f.hotkeys.item_in(1), nullptr);
    EXPECT_TRUE(f.window.is_open());  // asks for the key
    EXPECT_EQ(f.window.cell(), 1);
    // Closed again so that the question for cell 1 does not stay open during the next drops.
    f.window.close();
    f.menus.spell_dragged_out("Haste", HOTKEY_0);
    EXPECT_EQ(f.hotkeys.spell_in(0), "Haste");
    f.menus.spell_dragged_out("Light", WORLD);  // spells only onto hotkey cells
    // Covers everything since the offer: filling hotkey cells, the refused chest and the spell
    // over the world all send nothing.
    EXPECT_TRUE(f.protocol.take().empty());

    f.menus.item_dragged_out(0, 5, WORLD);
    calls = f.protocol.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("drop_container_item"), std::string::npos) << calls[0];
    f.menus.item_dragged_out(0, 5, {390, 400});  // over nothing
    EXPECT_TRUE(f.protocol.take().empty());

    f.wear(LocalPlayer::Slot::LEFT_HAND, ActionTypes::SWORD);
    f.menus.worn_dragged_out(LocalPlayer::Slot::LEFT_HAND, WORLD);
    calls = f.protocol.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("drop_inventory_item"), std::string::npos) << calls[0];
}

TEST(FrameMenus, TheItemPickerKeepsOneChoiceATypeAndFluid) {
    Frame f;
    f.enter();
    const auto carried = f.menus.carried_items();
    // rune, potion 1, potion 2, chest, food (the second potion of fluid 1 is the same choice)
    ASSERT_EQ(carried.size(), 5u);
    EXPECT_EQ(carried[1].second, 1);
    EXPECT_EQ(carried[2].second, 2);
    f.menus.open_item_picker(2);
    ASSERT_TRUE(f.picker.visible());
    EXPECT_EQ(f.picker.title(), "Pick an item");
    ASSERT_EQ(f.picker.choices().size(), 5u);
    // Index 2 is the potion of fluid 2, in the same order as carried_items(). The cell must
    // remember the fluid as well as the type.
    f.picker.choices()[2].pick();
    EXPECT_EQ(f.hotkeys.fluid_in(2), 2);
    f.menus.open_spell_picker(3);
    ASSERT_EQ(f.picker.choices().size(), 2u);
    EXPECT_EQ(f.picker.choices()[0].filter, engine::TextureFilter::LINEAR);
    f.picker.choices()[1].pick();
    EXPECT_EQ(f.hotkeys.spell_in(3), "Light");
    std::string chosen;
    // The general picker hands the chosen label to the callback; the test reads it back through
    // the captured string.
    f.menus.open_choice_picker({{"Wolf", 27}, {"Bear", 16}},
                               [&](const std::string& c) { chosen = c; });
    EXPECT_EQ(f.picker.choices()[1].label, "Bear");
    f.picker.choices()[1].pick();
    EXPECT_EQ(chosen, "Bear");
}

// A drag can end by a drop, by a released button or by lost focus. After the last two, a late drop
// must send nothing, or the item would move without the player holding it.
TEST(FrameMenus, MapDragsAreRoutedAndNeverLeftStuck) {
    Frame f;
    f.enter();
    const Position bare{110, 100, 7};  // a chest alone, without ground
    f.put(bare, f.item(ActionTypes::CHEST));
    f.menus.start_map_drag(bare, WORLD);  // a chest does not move: no picture
    EXPECT_FALSE(f.drag_icon);
    f.menus.drop_map_drag(bare, BAG);  // the drop is still routed (the server refuses it)
    EXPECT_EQ(f.protocol.take().size(), 1u);
    f.put(TILE, f.item(ActionTypes::FOOD));
    f.menus.start_map_drag(TILE, WORLD);
    EXPECT_TRUE(f.drag_icon);
    f.menus.drop_map_drag(TILE, BAG);
    EXPECT_FALSE(f.drag_icon);
    std::vector<std::string> calls = f.protocol.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("store_map_item"), std::string::npos) << calls[0];

    f.menus.start_map_drag(TILE, WORLD);
    f.menus.move_map_drag({620, 30}, false);  // no button held any more: the drag ends
    EXPECT_FALSE(f.drag_icon);
    EXPECT_FALSE(f.menus.map_dragging());
    // The drag is already over, so this drop over the bag has nothing to store. A drag left alive
    // would show up as a call.
    f.menus.drop_map_drag(TILE, BAG);
    EXPECT_TRUE(f.protocol.take().empty());
    f.menus.start_map_drag(TILE, WORLD);
    f.menus.focus_lost();
    EXPECT_FALSE(f.drag_icon);
    f.menus.drop_map_drag(TILE, HAND);
    EXPECT_TRUE(f.protocol.take().empty());
    f.menus.start_map_drag(TILE, WORLD);
    // A map item dropped on a hotkey cell sets the cell to the item's type, here cell 1 because y
    // = 60.
    f.menus.drop_map_drag(TILE, HOTKEY_1);
    ASSERT_NE(f.hotkeys.item_in(1), nullptr);
    EXPECT_EQ(f.hotkeys.item_in(1)->id, ActionTypes::FOOD);
}

TEST(FrameMenus, AppearanceRequests) {
    Frame f;
    int made = 0;
    // The handler checks the outfit and counts the signals, so the count at the end shows that the
    // body was announced exactly once.
    f.menus.body_made.connect([&](const Outfit& o) {
        EXPECT_EQ(o.look_type, 128);
        ++made;
    });
    Outfit none;
    none.look_type = 3;
    f.menus.on_body_asked(none);  // no body with choices: logged and dropped
    EXPECT_EQ(f.character_opened, 0);
    Outfit body;
    body.look_type = 128;
    f.menus.on_body_asked(body);
    f.menus.on_body_asked(body);  // ignored while the window is open
    EXPECT_EQ(f.character_opened, 1);
    // The confirmed look must come back as look type 128, the body that was asked for, and not as
    // the refused type 3.
    f.menus.look_confirmed(CharacterLook{});
    EXPECT_EQ(made, 1);
}

}  // namespace
