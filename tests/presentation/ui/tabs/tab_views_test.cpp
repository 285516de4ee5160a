// The tabs and windows as views of the game frame: added beside its own parts, set up from the
// shipped content and layout, placed, and reached by the session through the frame.

#include "presentation/ui/tabs/tab_views.h"

#include <gtest/gtest.h>

#include "../frame/frame_fixture.h"
#include "tab_fixture.h"

namespace {

struct Framed {
    engine::Canvas canvas{1280, 720};
    GameState state;
    FrameLayout layout;
    GameFrame frame{canvas.root()};
    TabsContent content;
    std::unique_ptr<HudIcons> icons = HudIcons::load_from(tab_fixture::paths());

    Framed() : layout(*engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"), nullptr)) {
        EXPECT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
        inputs.theme = tab_fixture::content().theme.get();
        inputs.layout = &layout;
        inputs.icons = icons.get();
        inputs.state = &state;
        inputs.texts = &frame_test::texts();
        inputs.pictures = tab_fixture::content().pictures.get();
        inputs.spells = content.spell_looks();
    }
    GameFrame::Inputs inputs;
};

TEST(TabViews, JoinTheFrameFromTheShippedContent) {
    Framed f;
    ASSERT_TRUE(add_tab_views(f.frame, f.content, f.state, tab_fixture::paths()));
    ASSERT_TRUE(f.frame.setup(f.inputs, {1280, 720}));
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->panel().open_tab(), "bag");
    EXPECT_FALSE(tabs->panel().picture().empty());
    EXPECT_TRUE(f.frame.open_scripted("tab_skills"));
    EXPECT_EQ(tabs->panel().open_tab(), "skills");
    EXPECT_TRUE(f.frame.open_scripted("tab_bag"));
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
    EXPECT_EQ(tabs->panel().slot_at({float(left["centre"].at(0).as_real() * k),
                                     float(left["centre"].at(1).as_real() * k)}),
              int(LocalPlayer::Slot::LEFT_HAND));
    ASSERT_NE(f.frame.find<MinimapHud>(), nullptr);
    MapWindowHud* map = f.frame.find<MapWindowHud>();
    ASSERT_NE(map, nullptr);
    f.frame.find<MinimapHud>()->view().map_requested.emit();  // the globe
    EXPECT_TRUE(map->window().is_open());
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
    f.frame.input(frame_test::key("Enter"), 0);
    EXPECT_EQ(respawns, 1);
}

// The frame's spell picker lists the spells of the spell table for the vocation held.
TEST(TabViews, TheSpellPickerListsTheVocationsSpells) {
    Framed f;
    ASSERT_TRUE(add_tab_views(f.frame, f.content, f.state, tab_fixture::paths()));
    ASSERT_TRUE(f.frame.setup(f.inputs, {1280, 720}));
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    ASSERT_NE(tabs, nullptr);
    FrameMenus::Hooks& hooks = f.frame.menus().hooks();
    ASSERT_TRUE(hooks.spells_of_vocation);
    EXPECT_TRUE(hooks.spells_of_vocation().empty());  // no vocation yet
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
    EXPECT_FALSE(looks("Heal Friend", "knight", "earth"));
    EXPECT_FALSE(looks("Nothing", "knight", "earth"));
}

}  // namespace
