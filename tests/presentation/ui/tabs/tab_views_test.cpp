// The tabs and windows as views of the game frame: added beside its own parts, set up from the
// shipped content and layout, placed, and reached by the session through the frame.

#include "presentation/ui/tabs/tab_views.h"

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "../frame/frame_fixture.h"
#include "presentation/ui/frame/frame_views.h"
#include "tab_fixture.h"

namespace {

// A game frame on its own canvas with everything its setup needs. The inputs hold the addresses of
// other members, so a Framed must stay where it was built. The canvas is declared before the frame
// that hangs on its root, and is therefore destroyed after it.
struct Framed {
    engine::Canvas canvas{1280, 720};
    GameState state;
    FrameLayout layout;
    GameFrame frame{canvas.root()};
    TabsContent content;
    std::unique_ptr<HudIcons> icons = HudIcons::load_from(tab_fixture::paths());

    Framed() : layout(*engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"), nullptr)) {
        // The content is loaded before its spell lookup is taken below. EXPECT is used because a
        // fatal gtest assertion cannot stand in a constructor.
        EXPECT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
        inputs.theme = tab_fixture::content().theme.get();
        inputs.layout = &layout;
        inputs.icons = icons.get();
        inputs.state = &state;
        inputs.texts = &frame_test::texts();
        inputs.pictures = tab_fixture::content().pictures.get();
        inputs.spells = content.spell_looks();
    }
    // Declared below the constructor that fills it, which does no harm: all members are
    // initialised before the constructor's body runs.
    GameFrame::Inputs inputs;
};

TEST(TabViews, JoinTheFrameFromTheShippedContent) {
    Framed f;
    // The views are added first and set up afterwards with the rest of the frame; every test here
    // keeps this order.
    ASSERT_TRUE(add_tab_views(f.frame, f.content, f.state, tab_fixture::paths()));
    ASSERT_TRUE(f.frame.setup(f.inputs, {1280, 720}));
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->panel().open_tab(), "bag");
    EXPECT_FALSE(tabs->panel().picture().empty());
    EXPECT_TRUE(f.frame.open_tab("skills"));
    EXPECT_EQ(tabs->panel().open_tab(), "skills");
    EXPECT_TRUE(f.frame.open_tab("bag"));
    // An unknown name is refused with false and the open tab stays as it was, which the next line
    // checks.
    EXPECT_FALSE(f.frame.open_tab("treasure"));
    EXPECT_EQ(tabs->panel().open_tab(), "bag");
    // The vocation comes before the spells tab is looked at, because the list shown there is
    // expected to be filled for it.
    tabs->show_vocation("druid");
    ASSERT_TRUE(tabs->select("spells"));
    EXPECT_FALSE(tabs->panel().spells_panel().shown().empty());
    ASSERT_TRUE(tabs->select("equipment"));
    f.state.player.set_inventory_item(LocalPlayer::Slot::LEFT_HAND,
                                      std::make_shared<Item>(*tab_fixture::content().items->get_type(907), 1));
    // The frame layout's "left" slot is the left hand's.
    const engine::Json& left = f.frame.record()["equipment"]["slots"]["left"];
    ASSERT_TRUE(left.is_object());
    const double k = f.frame.frame_scale;
    // The record is in layout units and slot_at takes canvas pixels, so both coordinates are
    // multiplied by the frame's scale: a centre of (100, 200) at scale 1.5 is asked for at (150,
    // 300).
    EXPECT_EQ(tabs->panel().slot_at({float(left["centre"].at(0).as_real() * k),
                                     float(left["centre"].at(1).as_real() * k)}),
              int(LocalPlayer::Slot::LEFT_HAND));
    ASSERT_NE(f.frame.find<MinimapHud>(), nullptr);
    MapWindowHud* map = f.frame.find<MapWindowHud>();
    ASSERT_NE(map, nullptr);
    // The test only emits the minimap's signal and never calls the map window, so the window's
    // opening proves that the two are connected.
    f.frame.find<MinimapHud>()->view().map_requested.emit();  // the globe
    EXPECT_TRUE(map->window().is_open());
    // True means that the key was used up by a view, here by the open map, which closes.
    EXPECT_TRUE(f.frame.input(frame_test::key("Escape"), 0));
    EXPECT_FALSE(map->window().is_open());
    EXPECT_TRUE(f.frame.open_scripted("map_window"));
    EXPECT_TRUE(map->window().is_open());
    map->window().close();
    EXPECT_EQ(tabs->problem(), "");

    // The death window takes every key while it shows.
    DeathWindowHud* death = f.frame.find<DeathWindowHud>();
    ASSERT_NE(death, nullptr);
    death->view().show_death(0);
    EXPECT_TRUE(f.frame.input(frame_test::key("A"), 0));
    int respawns = 0;
    death->view().respawn_chosen.connect([&] { ++respawns; });
    // The key goes through the frame, not straight to the window. Counting instead of setting a
    // flag also catches a choice announced twice.
    f.frame.input(frame_test::key("Enter"), 0);
    EXPECT_EQ(respawns, 1);
}

// Builds an event as the platform would send it. The finger stays -1 for mouse events, and the
// motion deltas are not filled in, so a caller that sends a motion sets dx or dy itself.
engine::InputEvent pointer(engine::InputType type, engine::Vec2 at, int finger = -1) {
    engine::InputEvent e;
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    e.finger = finger;
    e.button = engine::MouseButton::LEFT;
    return e;
}

// On a touch screen a second finger drags a worn item out of its slot while the first is down
// elsewhere; the first finger's (emulated) mouse neither moves nor ends that drag.
TEST(TabViews, ASecondFingerDragsAWornItemThroughTheFrame) {
    using T = engine::InputType;
    Framed f;
    ASSERT_TRUE(add_tab_views(f.frame, f.content, f.state, tab_fixture::paths()));
    ASSERT_TRUE(f.frame.setup(f.inputs, {1280, 720}));
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    ASSERT_NE(tabs, nullptr);
    RecordingProtocol protocol{&f.state};
    ContainerAction containers{f.state, protocol};
    UseWithAction use_with{f.state, protocol};
    LookAction look{f.state, protocol};
    MoveAction move{f.state, protocol};
    tabs->panel().use_containers(containers, use_with, look, move);
    ASSERT_TRUE(tabs->select("equipment"));
    f.state.player.set_inventory_item(
        LocalPlayer::Slot::LEFT_HAND,
        std::make_shared<Item>(*tab_fixture::content().items->get_type(907), 1));
    const engine::Json& left = f.frame.record()["equipment"]["slots"]["left"];
    const double k = f.frame.frame_scale;
    const engine::Vec2 slot{float(left["centre"].at(0).as_real() * k),
                            float(left["centre"].at(1).as_real() * k)};
    // A point away from the slot, so the first finger holds nothing.
    const engine::Vec2 far{300, 300};
    int worn_out = 0;
    tabs->panel().worn_dragged_out.connect([&](LocalPlayer::Slot, engine::Vec2) { ++worn_out; });

    f.frame.input(pointer(T::TOUCH_DOWN, far, 0), 0);  // the first finger: the platform's mouse
    f.frame.input(pointer(T::MOUSE_DOWN, far), 0);
    // The second finger comes as a touch alone, with no mouse event beside it, so the drag has to
    // be started from the touch.
    f.frame.input(pointer(T::TOUCH_DOWN, slot, 1), 10);
    // A slide of 40 pixels to the left, with dx set to agree with the new position.
    engine::InputEvent slide = pointer(T::TOUCH_MOTION, {slot.x - 40, slot.y}, 1);
    slide.dx = -40;
    f.frame.input(slide, 20);
    ASSERT_TRUE(tabs->panel().dragging());
    // The first finger lifts: its mouse release does not drop the second finger's item.
    f.frame.input(pointer(T::MOUSE_UP, far), 30);
    f.frame.input(pointer(T::TOUCH_UP, far, 0), 30);
    EXPECT_TRUE(tabs->panel().dragging());
    EXPECT_EQ(worn_out, 0);
    // Only the finger that began the drag ends it. Let go at (600, 300), the item is announced as
    // dragged out exactly once.
    f.frame.input(pointer(T::TOUCH_UP, {600, 300}, 1), 40);
    EXPECT_FALSE(tabs->panel().dragging());
    EXPECT_EQ(worn_out, 1);
}

// A finger swiping over the hotkey picker scrolls it and picks nothing; a tap then picks a
// choice that stood below the shown rows.
TEST(TabViews, TheHotkeyPickerScrollsByASwipe) {
    using T = engine::InputType;
    Framed f;
    ASSERT_TRUE(add_tab_views(f.frame, f.content, f.state, tab_fixture::paths()));
    // As the game's views add them: the picker over everything, the menus that open it.
    f.frame.add(std::make_unique<HotkeyPickerHud>(), GameFrame::Layer::PICKER);
    f.frame.add(std::make_unique<FrameMenusHud>(), GameFrame::Layer::WORLD);
    ASSERT_TRUE(f.frame.setup(f.inputs, {1280, 720}));
    HotkeyPickerHud* hud = f.frame.find<HotkeyPickerHud>();
    ASSERT_NE(hud, nullptr);
    std::vector<SpellChoice> choices;
    // Far more choices than the picker shows at once, numbered 0 to 79, so the last one can be
    // reached only by scrolling.
    for (int i = 0; i < 80; ++i) choices.emplace_back("choice " + std::to_string(i), 0);
    std::string picked;
    f.frame.menus().open_choice_picker(choices, [&](const std::string& name) { picked = name; });
    const HotkeyPicker& picker = hud->picker;
    ASSERT_TRUE(picker.visible());
    // Makes sure that there is a real distance to scroll; with a list that fits, the swipe below
    // would prove nothing.
    ASSERT_GT(picker.most_scroll(), 100);
    const engine::RectF last = picker.cell_rect(79);
    EXPECT_GT(last.y, picker.scroller().y + picker.scroller().h);  // out of sight

    const engine::RectF first = picker.cell_rect(0);
    const engine::Vec2 at{first.x + first.w / 2, first.y + first.h / 2};
    f.frame.input(pointer(T::MOUSE_DOWN, at), 0);
    // The finger climbs 600 pixels in 120 steps of 5. The position is counted from the press,
    // while the delta holds only the latest step, and the loop value also serves as the time.
    for (int dy = 5; dy <= 600; dy += 5) {
        engine::InputEvent move = pointer(T::MOUSE_MOTION, {at.x, at.y - float(dy)});
        move.dy = -5;
        f.frame.input(move, dy);
    }
    f.frame.input(pointer(T::MOUSE_UP, {at.x, at.y - 600}), 700);
    EXPECT_TRUE(picker.visible());
    EXPECT_EQ(picked, "");
    // The scroll comes to rest exactly at its greatest value and not beyond it.
    EXPECT_DOUBLE_EQ(picker.scroll(), picker.most_scroll());

    // Asked for again, because cell rectangles move with the scroll and the earlier one lay below
    // the view. The check that follows allows one pixel for rounding.
    const engine::RectF shown = picker.cell_rect(79);
    ASSERT_LE(shown.y + shown.h, picker.scroller().y + picker.scroller().h + 1);
    const engine::Vec2 tap{shown.x + shown.w / 2, shown.y + shown.h / 2};
    f.frame.input(pointer(T::MOUSE_DOWN, tap), 800);
    // A finger rarely holds still: a drift of 3 pixels must still count as a tap, unlike the long
    // swipe above.
    f.frame.input(pointer(T::MOUSE_MOTION, {tap.x, tap.y + 3}), 810);
    f.frame.input(pointer(T::MOUSE_UP, {tap.x, tap.y + 3}), 820);
    EXPECT_EQ(picked, "choice 79");
    EXPECT_FALSE(picker.visible());
}

// The frame's spell picker lists the spells of the spell table for the vocation held.
TEST(TabViews, TheSpellPickerListsTheVocationsSpells) {
    Framed f;
    ASSERT_TRUE(add_tab_views(f.frame, f.content, f.state, tab_fixture::paths()));
    ASSERT_TRUE(f.frame.setup(f.inputs, {1280, 720}));
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    ASSERT_NE(tabs, nullptr);
    FrameMenus::Hooks& hooks = f.frame.menus().hooks();
    // Checked before the call below, since the hook is a callable that must have been filled in
    // while the views joined.
    ASSERT_TRUE(hooks.spells_of_vocation);
    EXPECT_TRUE(hooks.spells_of_vocation().empty());  // no vocation yet
    // Told to the frame and not to the tab panel, so this also shows that the frame passes it on.
    // The hook works out its answer at each call, which is why the same hook now returns spells.
    f.frame.show_vocation("druid");
    const std::vector<std::string> druid = hooks.spells_of_vocation();
    EXPECT_FALSE(druid.empty());
    for (const std::string& name : druid) EXPECT_TRUE(f.content.spells->named(name)) << name;
}

TEST(TabViews, TheSpellTableForTheHotkeyBar) {
    TabsContent content;
    ASSERT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
    const SpellLooks looks = content.spell_looks();
    const auto heal = looks("Heal Self", "knight", "earth");
    ASSERT_TRUE(heal);
    EXPECT_EQ(heal->shown_pixels, 32);
    EXPECT_EQ(heal->exhaust, Cooldowns::Group::HEALING);
    // A spell that the lookup does not give to a knight and a name it does not know both come back
    // empty, so a caller must test the result before reading it.
    EXPECT_FALSE(looks("Heal Friend", "knight", "earth"));
    EXPECT_FALSE(looks("Nothing", "knight", "earth"));
}

}  // namespace
