// The game frame with the tabs and the minimap in it, the map window, the tab panel, the minimap,
// the NPC window, the look card, the group card and the death window drawn off-screen; the minimap
// through its terrain shader from the shipped map around the default world's start, at two zoom
// levels, compared with golden pictures in golden/ (tolerant). GAME_WRITE_GOLDEN=1 writes them anew
// after a deliberate change of the look.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "../../../actions/recording_protocol.h"
#include "../../../engine/display_fixture.h"
#include "../frame/frame_fixture.h"
#include "framed_fixture.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/death_window_view.h"
#include "presentation/ui/tabs/group_card_view.h"
#include "presentation/ui/tabs/look_card_view.h"
#include "presentation/ui/tabs/map_window.h"
#include "presentation/ui/tabs/minimap_view.h"
#include "presentation/ui/tabs/npc_window_view.h"
#include "presentation/ui/tabs/tab_panel_view.h"
#include "presentation/ui/tabs/tab_views.h"
#include "tab_fixture.h"

namespace {

void expect_like_golden(const engine::Image& image, const std::string& name) {
    test_display::expect_like_golden_at(image,
                                        "tests/presentation/ui/tabs/golden/" + name + ".png");
}

TEST(MinimapDisplay, TheShippedMapAroundTheStart) {
    auto display = test_display::open_offscreen(260, 130);
    ASSERT_TRUE(display);
    auto style = MinimapStyle::load_from(tab_fixture::paths());
    ASSERT_EQ(style->problem, "");
    GameState state;
    ASSERT_TRUE(
        state.map.minimap.load_file(tab_fixture::paths().data("data/world_minimap.mmf")).ok());
    MinimapPictures pictures(state.map.minimap, *style);
    std::string problem;
    const engine::Json near = *engine::Json::parse(
        R"({"map": [5, 5, 120, 120], "north": [8, 8, 14, 14], "buttons": {"centres": [], "radius": 8}})",
        &problem);
    const engine::Json far = *engine::Json::parse(
        R"({"map": [135, 5, 120, 120], "north": [138, 8, 14, 14], "buttons": {"centres": [], "radius": 8}})",
        &problem);
    MinimapView close, wide;
    close.setup(state, pictures, *tab_fixture::content().theme, display->canvas().root());
    wide.setup(state, pictures, *tab_fixture::content().theme, display->canvas().root());
    close.place(near, 1.0);
    wide.place(far, 1.0);
    close.set_zoom(2);
    wide.set_zoom(0);
    state.player.id = 1;
    state.add_thing({1010, 1010, 7}, state.get_or_add_creature(1));
    close.update(0);
    wide.update(0);
    const engine::Image shot = display->screenshot();
    // The start lies in a seen block: the middle is not black.
    const engine::Color middle = shot.pixel(65 + 20, 65 + 20);
    EXPECT_GT(int(middle.r) + middle.g + middle.b, 30);
    expect_like_golden(shot, "minimap");
}

TEST(NpcWindowDisplay, AShopWithAChosenEntry) {
    auto display = test_display::open_offscreen(320, 260);
    ASSERT_TRUE(display);
    NpcWindow window(0, NpcWindow::Kind::SHOP, "Tilda's goods", 12345, 0);
    const int ids[] = {652, 781, 907, 901, 915, 653, 656, 751, 903};
    for (const char* name : {"Buy", "Sell"}) {
        NpcWindow::Page page{name, {}};
        for (int i = 0; i < 9; ++i)
            page.entries.push_back({i + 1, "thing " + std::to_string(i + 1), 25 * i,
                                    tab_fixture::content().items->get_type(ids[i])});
        window.pages.push_back(page);
    }
    auto texts = HudTexts::load_from(tab_fixture::paths());
    NpcWindowView view;
    view.setup(*tab_fixture::content().theme, *tab_fixture::content().pictures,
               texts->section("npc_window"), display->canvas().root());
    view.place({320, 260}, 1.0);
    view.open(window);
    for (const char* key : {"Down", "Down", "1", "2"}) {
        engine::InputEvent e;
        e.type = engine::InputType::KEY_DOWN;
        e.key = key;
        view.handle(e);
    }
    EXPECT_EQ(view.count(), 12);
    expect_like_golden(display->screenshot(), "npc_window");
}

TEST(LookCardDisplay, APlainCardAndARareOne) {
    auto display = test_display::open_offscreen(600, 240);
    ASSERT_TRUE(display);
    auto texts = HudTexts::load_from(tab_fixture::paths());
    GameState state;
    state.player.stats.level = 12;
    LookCardView plain, rare;
    for (LookCardView* card : {&plain, &rare}) {
        card->setup(state, *tab_fixture::content().theme, *tab_fixture::content().pictures,
                    texts->section("look_card"), display->canvas().root());
        card->place({600, 240}, 1.0);
    }
    LookDescription d;
    d.subject = LookSubject::of_item(
        std::make_shared<Item>(*tab_fixture::content().items->get_type(907), 1),
        LookSubject::Place::WORN);
    d.name = "a short sword";
    d.category = LookDescription::Category::WEAPON;
    d.attack = 14;
    d.defense = 10;
    d.level = 20;
    d.vocations = "knights";
    d.weight = 35.5;
    d.lore = "Forged in the marsh smithy.";
    plain.open(d, {0, 0}, "You see a short sword.");
    rare.open(d, {290, 0}, "You see a short sword.");
    ItemLook look;
    look.type = d.subject.item->type;
    look.rarity = Item::Rarity::LEGENDARY;
    look.lines = {{ItemLook::Kind::NAME, "a short sword"},
                  {ItemLook::Kind::DETAIL, "one-handed"},
                  {ItemLook::Kind::STAT, "attack 14, defence 10"},
                  {ItemLook::Kind::UNIQUE, "Hums when a storm comes."}};
    plain.update(1000);
    state.item_looked.emit(look);  // reaches both; the plain card is made again below
    plain.open(d, {0, 0}, "You see a short sword.");
    plain.update(1000);
    rare.update(1000);
    expect_like_golden(display->screenshot(), "look_card");
}

TEST(CardsDisplay, AGroupInvitationAndTheDeathCard) {
    auto display = test_display::open_offscreen(700, 240);
    ASSERT_TRUE(display);
    auto texts = HudTexts::load_from(tab_fixture::paths());
    GameState state;
    RecordingProtocol protocol{&state};
    GroupAction action{state, protocol};
    GroupCardView card;
    card.setup(state, *tab_fixture::content().theme, texts->section("group_card"),
               display->canvas().root());
    card.use_group(action);
    card.place({0, -52, 320, 240}, 1.0);
    auto ada = state.get_or_add_creature(8);
    ada->name = "Ada";
    ada->shield = Creature::Shield::WHITE_YELLOW;
    state.creature_changed.emit(ada);
    engine::CanvasItem& right = display->canvas().root().add_child();
    right.set_position(330, 0);
    DeathWindowView death;
    death.setup(*tab_fixture::content().theme, texts->section("death_window"), right);
    death.place({0, 0, 370, 240}, 1.0);
    death.show_death(0);
    death.tick(3500);
    expect_like_golden(display->screenshot(), "cards");
}

// An invitation sent to a player of a long name: the name is cut so that the message line ends
// inside the card, as every other line does; nothing is written beyond x 285 of the card.
TEST(CardsDisplay, ALongNameKeepsTheMessageInsideTheCard) {
    auto display = test_display::open_offscreen(320, 240);
    ASSERT_TRUE(display);
    auto texts = HudTexts::load_from(tab_fixture::paths());
    GameState state;
    RecordingProtocol protocol{&state};
    GroupAction action{state, protocol};
    GroupCardView card;
    card.setup(state, *tab_fixture::content().theme, texts->section("group_card"), display->canvas().root());
    card.use_group(action);
    card.place({0, -52, 320, 240}, 1.0);  // the card's corner at (10, 10)
    auto brisa = state.get_or_add_creature(8);
    brisa->name = "Brisa The Peddler Of Fernhollow";
    brisa->shield = Creature::Shield::WHITE_BLUE;
    state.creature_changed.emit(brisa);
    ASSERT_TRUE(card.shown());
    const engine::Image shot = display->screenshot();
    const engine::Color fill = shot.pixel(10 + 292, 10 + 72);  // the card, above the line
    int written = 0, inside = 0;
    for (int y = 10 + 76; y < 10 + 96; ++y) {
        for (int x = 10 + 286; x < 10 + 298; ++x) written += !test_display::near(shot.pixel(x, y), fill, 8);
        for (int x = 10 + 200; x < 10 + 280; ++x) inside += !test_display::near(shot.pixel(x, y), fill, 8);
    }
    EXPECT_EQ(written, 0) << "the message runs to the card's edge";
    EXPECT_GT(inside, 40) << "the message's end is written";
}

TEST(TabPanelDisplay, CombatSkillsAndSpellsWithTheirIcons) {
    auto display = test_display::open_offscreen(560, 280);
    ASSERT_TRUE(display);
    const auto& c = tab_fixture::content();
    const engine::Json layout = tab_fixture::layout();
    const EquipmentArt equipment =
        EquipmentArt::load_from(tab_fixture::paths(), layout["equipment"]);
    const CombatArt combat = CombatArt::load_from(tab_fixture::paths());
    const SkillsArt skills = SkillsArt::load_from(tab_fixture::paths());
    const SpellsArt spells = SpellsArt::load_from(tab_fixture::paths());
    auto texts = HudTexts::load_from(tab_fixture::paths());
    auto icons = HudIcons::load_from(tab_fixture::paths());
    GameState state;
    PlayerStats stats;
    stats.magic_level = 9;
    stats.free_capacity = 250;
    state.player.set_stats(stats);
    state.player.skill_levels = {12, 10, 34, 10, 15, 28, 10};
    std::vector<std::unique_ptr<FramePainter>> painters;
    std::vector<std::unique_ptr<TabPanelView>> panels;
    for (int i = 0; i < 3; ++i) {
        painters.push_back(std::make_unique<FramePainter>(*c.theme));
        panels.push_back(std::make_unique<TabPanelView>());
        TabPanelView::Content content;
        content.equipment = &equipment;
        content.pictures = c.pictures.get();
        content.combat = &combat;
        content.combat_texts = texts->section("combat");
        content.follow_icon = icons->texture_of("centrar");
        content.skills = &skills;
        content.skills_texts = texts->section("skills");
        content.spells = &spells;
        content.spells_texts = texts->section("spells");
        engine::CanvasItem& column = display->canvas().root().add_child();
        column.set_position(float(190 * i), 0);
        panels.back()->setup(state, *painters.back(), content, column, column);
        panels.back()->show_vocation("sorcerer");
        panels.back()->place(layout, 1.0);
        panels.back()->select(2 + i);  // combat, skills, spells
    }
    expect_like_golden(display->screenshot(), "tab_panel");
}

// The whole frame with the tabs and the minimap, a named character and a tab open, at a window
// size, for a desktop or a phone; gives the picture.
engine::Image framed_shot(bool phone, int width, int height, const std::string& tab,
                          engine::Json* record = nullptr) {
    auto display = test_display::open_offscreen(width, height);
    if (!display) return {};
    GameState state;
    EXPECT_TRUE(
        state.map.minimap.load_file(tab_fixture::paths().data("data/world_minimap.mmf")).ok());
    FrameLayout layout(
        *engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"), nullptr));
    layout.phone = phone;
    GameFrame frame(display->canvas().root());
    TabsContent content;
    EXPECT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
    auto icons = HudIcons::load_from(tab_fixture::paths());
    GameFrame::Inputs in = framed_test::shipped_inputs(layout, icons.get(), state);
    in.spells = content.spell_looks();
    EXPECT_TRUE(add_tab_views(frame, content, state, tab_fixture::paths()));
    EXPECT_TRUE(frame.setup(in, {float(width), float(height)}));
    state.player.id = 1;
    state.player.name = "Tessalv Wren";
    PlayerStats stats;
    stats.health = 120;
    stats.max_health = 150;
    stats.mana = 20;
    stats.max_mana = 60;
    stats.level = 8;
    state.player.set_stats(stats);
    state.add_thing({1010, 1010, 7}, state.get_or_add_creature(1));
    frame.frame(0);
    frame.find<TabPanelHud>()->select(tab);
    state.player.set_inventory_item(
        LocalPlayer::Slot::HEAD,
        std::make_shared<Item>(*tab_fixture::content().items->get_type(901), 1));
    frame.frame(16);
    if (record) *record = frame.record();
    return display->screenshot();
}

void keep_seen(const engine::Image& shot, const std::string& name) {
    engine::Png::save(shot, std::string(GAME_BINARY_DIR) + "/" + name + "_seen.png");
}

TEST(FrameDisplay, TheFrameWithItsTabsAndMinimap) {
    engine::Json record;
    const engine::Image shot = framed_shot(false, 1280, 720, "equipment", &record);
    ASSERT_EQ(shot.width(), 1280);
    keep_seen(shot, "frame");
    // The minimap's square and rim end above the character's name.
    const engine::RectF map = FrameLayout::rect(record["minimap"]["map"]);
    const engine::Vec2 name_at = FrameLayout::point(record["status"]["name_at"]);
    EXPECT_LT(map.y + map.h + 4, name_at.y);
    expect_like_golden(shot, "frame");
}

// On the phone an open drawer keeps the tab buttons beside it, the open tab's marked.
TEST(FrameDisplay, ThePhoneDrawerKeepsItsTabButtons) {
    engine::Json record;
    const engine::Image shot = framed_shot(true, 1280, 720, "bag", &record);
    ASSERT_EQ(shot.width(), 1280);
    keep_seen(shot, "frame_phone_bag");
    // The hotkey cells below the buttons, beside the drawer, keep their key labels in sight:
    // light ink in each cell's top left corner.
    const double scale = 1280.0 / record["size"].elements()[0].as_real();
    const std::vector<engine::Json>& cells = record["hotkeys"]["cells"].elements();
    ASSERT_EQ(cells.size(), 8u);
    for (size_t cell = 4; cell < cells.size(); ++cell) {
        const engine::RectF c = FrameLayout::rect(cells[cell]);
        int ink = 0;
        for (int y = int(c.y * scale); y < int((c.y + 18) * scale); ++y)
            for (int x = int(c.x * scale); x < int((c.x + 18) * scale); ++x) {
                const engine::Color p = shot.pixel(x, y);
                ink += p.r > 180 && p.g > 180 && p.b > 160;
            }
        EXPECT_GT(ink, 10) << "no key label in hotkey cell " << cell + 1;
    }
    expect_like_golden(shot, "frame_phone_bag");
}

// A small and a large window: the frame with its minimap fills each, the chat no taller than
// a third of the window, the world above it wider than tall and the column's contents inside
// the window.
TEST(FrameDisplay, TheFrameAtASmallAndALargeWindow) {
    for (const engine::Vec2 window : {engine::Vec2{800, 600}, engine::Vec2{1920, 1080}}) {
        const std::string name = "frame_" + std::to_string(int(window.x)) + "x" + std::to_string(int(window.y));
        SCOPED_TRACE(name);
        engine::Json record;
        const engine::Image shot = framed_shot(false, int(window.x), int(window.y), "bag", &record);
        ASSERT_EQ(shot.width(), int(window.x));
        keep_seen(shot, name);
        const engine::Vec2 size = FrameLayout::point(record["size"]);
        const engine::RectF chat = FrameLayout::rect(record["chat"]["rect"]);
        const engine::RectF world = FrameLayout::rect(record["world"]);
        EXPECT_LE(chat.h, size.y / 3 + 1);
        EXPECT_GT(world.w, world.h);
        EXPECT_GT(world.h, chat.h);
        const engine::RectF panel = FrameLayout::rect(record["tab_panel"]["rect"]);
        EXPECT_LE(panel.y + panel.h, FrameLayout::rect(record["tabs_bottom"]["buttons"].at(0)).y);
        EXPECT_LE(chat.y + chat.h, size.y);
        expect_like_golden(shot, name);
    }
}

// On a wide phone the equipment drawer ends on the screen with its capacity line.
TEST(FrameDisplay, ThePhoneEquipmentDrawerEndsOnTheScreen) {
    engine::Json record;
    const engine::Image shot = framed_shot(true, 1800, 800, "equipment", &record);
    ASSERT_EQ(shot.width(), 1800);
    keep_seen(shot, "frame_phone_equipment");
    const engine::RectF drawer = FrameLayout::rect(record["drawer"]);
    const engine::RectF capacity = FrameLayout::rect(record["equipment"]["capacity"]["rect"]);
    EXPECT_LE(capacity.y + capacity.h, drawer.y + drawer.h);
    EXPECT_LT(drawer.y + drawer.h, FrameLayout::point(record["size"]).y);
    expect_like_golden(shot, "frame_phone_equipment");
}

// The map window on the shipped map, opened over a world area of 480 x 380 screen px.
struct ShippedMap {
    explicit ShippedMap(double scale) {
        if (!display ||
            !state.map.minimap.load_file(tab_fixture::paths().data("data/world_minimap.mmf")).ok())
            return;
        window.setup(*tab_fixture::content().theme, state, pictures, regions.get(), icons.get(),
                     texts->section("map_window"), display->canvas().root());
        window.place({0, 0, 480, 380}, scale);
        state.player.id = 1;
        state.add_thing({1010, 1010, 7}, state.get_or_add_creature(1));
        window.open();
    }
    std::unique_ptr<engine::VideoDisplay> display = test_display::open_offscreen(480, 380);
    std::unique_ptr<MinimapStyle> style = MinimapStyle::load_from(tab_fixture::paths());
    GameState state;
    MinimapPictures pictures{state.map.minimap, *style};
    std::unique_ptr<MapRegions> regions = MapRegions::load_from(tab_fixture::paths());
    std::unique_ptr<HudIcons> icons = HudIcons::load_from(tab_fixture::paths());
    std::unique_ptr<HudTexts> texts = HudTexts::load_from(tab_fixture::paths());
    MapWindow window;
};

TEST(MapWindowDisplay, TheShippedMapWithItsNames) {
    ShippedMap map(1.0);
    ASSERT_TRUE(map.display && map.window.is_open());
    expect_like_golden(map.display->screenshot(), "map_window");
}

// Below a scale of 1 (a small window) the panel still spans the whole window around the map:
// near each corner of the window the panel's own fill shows, not the dimmed world around it.
TEST(MapWindowDisplay, ThePanelSpansTheWindowAtASmallScale) {
    const double k = 0.75;
    ShippedMap map(k);
    ASSERT_TRUE(map.display && map.window.is_open());
    const engine::Image shot = map.display->screenshot();
    // The window is centred on the area in interface px, its corner rounded down.
    const engine::Vec2 corner{float(std::floor((480 / k - MapWindow::WIDTH) / 2)),
                              float(std::floor((380 / k - MapWindow::HEIGHT) / 2))};
    const int left = int(std::ceil(corner.x * k)), top = int(std::ceil(corner.y * k));
    const int right = int(std::floor((corner.x + MapWindow::WIDTH) * k)) - 1;
    const int bottom = int(std::floor((corner.y + MapWindow::HEIGHT) * k)) - 1;
    const engine::Color dim = shot.pixel(1, 1);
    // The right end of the title line and of the hint line hold no text.
    for (const auto& [x, y] : {std::pair{right - 30, top + 3}, std::pair{right - 5, bottom - 5},
                               std::pair{left + 4, bottom - 3}}) {
        EXPECT_FALSE(test_display::near(shot.pixel(x, y), dim, 6))
            << x << ", " << y << ": " << test_display::show(shot.pixel(x, y));
    }
}

}  // namespace
