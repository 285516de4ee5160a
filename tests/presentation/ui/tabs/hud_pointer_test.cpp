// Where the pointer lands among the HUD's views, through the frame's own search for the topmost
// part: a bag item or worn item dragged out of the tab panel and let go over the battle list or
// the minimap ends its drag there (the next click on the world drops nothing), and an aimed use
// released over a HUD part ends the aim instead of landing on the tile beneath.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "actions/use_actions.h"
#include "framed_fixture.h"
#include "presentation/ui/frame/aim_cursor.h"
#include "presentation/ui/frame/use_with_input.h"

namespace {

using engine::RectF;
using engine::Vec2;
using framed_test::Framed;
using framed_test::InputType;
using framed_test::MouseButton;
using Target = UseWithInput::Target;

constexpr Position TILE = {100, 100, 7};  // the character's tile, which the map holds

// The world's seam as the main screen sets it: a tile wherever the world area lies.
void give_world(Framed& f) {
    GameFrame& frame = f.frame;
    frame.position_at = [&frame](Vec2 p) {
        return rect_holds(frame.shown(), p) ? TILE : Position{-1, -1, -1};
    };
}

// The first point of a 4 px grid over the window where `wanted` holds.
std::optional<Vec2> first_point(const Framed& f, const std::function<bool(Vec2)>& wanted) {
    const Vec2 window = f.frame.window();
    for (float y = 2; y < window.y; y += 4)
        for (float x = 2; x < window.x; x += 4)
            if (wanted({x, y})) return Vec2{x, y};
    return std::nullopt;
}

std::optional<Vec2> point_of(const Framed& f, const HudView* view) {
    return first_point(f, [&](Vec2 p) { return f.frame.part_at(p).view == view; });
}

Vec2 world_centre(const Framed& f) {
    const RectF w = f.frame.shown();
    return {w.x + w.w / 2, w.y + w.h / 2};
}

void click(Framed& f, Vec2 at) {
    f.mouse(InputType::MOUSE_DOWN, at);
    f.mouse(InputType::MOUSE_UP, at);
}

TEST(HudPointer, ADragLetGoOverTheBattleListOrTheMinimapEndsThere) {
    Framed f;
    give_world(f);
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    const HudView* over[] = {f.frame.find<BattleListHud>(), f.frame.find<MinimapHud>()};
    for (const HudView* view : over) {
        ASSERT_TRUE(view);
        const std::optional<Vec2> at = point_of(f, view);
        ASSERT_TRUE(at) << "the view lies nowhere on the screen";
        f.protocol.take();
        f.drag_first_cell_to(*at);
        EXPECT_FALSE(tabs->panel().dragging());
        EXPECT_FALSE(tabs->panel().drag_icon_shown());
        click(f, world_centre(f));
        EXPECT_TRUE(f.protocol.take().empty()) << "the item was dropped on the world";
    }
    // A worn item too: a ring dragged out of its slot and let go over the minimap.
    const ItemType& coins = *tab_fixture::content().items->get_type(652);
    f.state.player.set_inventory_item(LocalPlayer::Slot::RING, std::make_shared<Item>(coins, 1));
    ASSERT_TRUE(tabs->select("equipment"));
    const std::optional<Vec2> ring = first_point(
        f, [&](Vec2 p) { return tabs->panel().slot_at(p) == int(LocalPlayer::Slot::RING); });
    ASSERT_TRUE(ring);
    const std::optional<Vec2> minimap = point_of(f, over[1]);
    f.mouse(InputType::MOUSE_DOWN, *ring);
    f.mouse(InputType::MOUSE_MOTION, {ring->x - 20, ring->y});
    ASSERT_TRUE(tabs->panel().dragging());
    f.mouse(InputType::MOUSE_MOTION, *minimap);
    f.mouse(InputType::MOUSE_UP, *minimap);
    EXPECT_FALSE(tabs->panel().dragging());
    click(f, world_centre(f));
    EXPECT_TRUE(f.protocol.take().empty());

    // Let go over the open world the bag item is dropped there.
    ASSERT_TRUE(tabs->select("bag"));
    f.drag_first_cell_to(world_centre(f));
    EXPECT_EQ(f.protocol.take().size(), 1u);
}

// On a phone the walk pad and the loot and attack keys stand over the frame's picture: a drag let
// go over any of them ends there too and nothing is dropped on the world by the next click.
TEST(HudPointer, OnAPhoneADragLetGoOverTheWalkPadOrTheKeysEndsThere) {
    Framed f(true, {1280, 600});
    give_world(f);
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    WalkPadHud* pad = f.frame.find<WalkPadHud>();
    ASSERT_TRUE(pad);
    std::vector<Vec2> over;
    const RectF square = pad->pad.area();
    if (pad->pad.visible() && square.w >= 8)
        over.push_back({square.x + square.w / 2, square.y + square.h / 2});
    const ActionKeyView* keys[] = {&f.frame.loot_key(), &f.frame.attack_key()};
    for (const ActionKeyView* key : keys) {
        ASSERT_TRUE(key->shown());
        const engine::Rect& a = key->area();
        over.push_back({float(a.x + a.w / 2), float(a.y + a.h / 2)});
    }
    ASSERT_TRUE(tabs->select("bag"));
    for (const Vec2& at : over) {
        EXPECT_FALSE(f.frame.part_at(at).world());
        f.protocol.take();
        ASSERT_TRUE(tabs->select("bag"));
        f.drag_first_cell_to(at);
        EXPECT_FALSE(tabs->panel().dragging());
        click(f, world_centre(f));
        EXPECT_TRUE(f.protocol.take().empty()) << "the item was dropped on the world";
    }
}

TEST(HudPointer, TheTopmostPartDecidesAnAimedUsesTarget) {
    Framed f;
    give_world(f);
    CreaturePtr rat = f.state.get_or_add_creature(40);
    rat->name = "Rat";
    rat->kind = Creature::Kind::MONSTER;
    rat->health_percent = 80;
    f.state.add_thing(TILE, rat);
    ++f.state.revision;
    f.frame.frame(0);
    BattleListHud* battle = f.frame.find<BattleListHud>();
    ASSERT_EQ(battle->view().rows().size(), 1u);
    const std::optional<Vec2> row = first_point(f, [&](Vec2 p) {
        return f.frame.part_at(p).view == battle && battle->view().creature_at(p) != nullptr;
    });
    ASSERT_TRUE(row);
    const std::optional<Vec2> empty_list = first_point(f, [&](Vec2 p) {
        return f.frame.part_at(p).view == battle && battle->view().creature_at(p) == nullptr;
    });
    ASSERT_TRUE(empty_list);
    const std::optional<Vec2> chat = first_point(f, [&](Vec2 p) {
        return f.frame.part_at(p).own && rect_holds(f.frame.chat_input().area(), p);
    });
    ASSERT_TRUE(chat);

    Target t = aim_target_at(f.frame, *row);
    EXPECT_EQ(t.view, Target::View::BATTLE_LIST);
    EXPECT_EQ(t.creature, 40u);
    t = aim_target_at(f.frame, *empty_list);
    EXPECT_EQ(t.view, Target::View::BATTLE_LIST);
    EXPECT_EQ(t.creature, 0u);
    t = aim_target_at(f.frame, world_centre(f));
    EXPECT_EQ(t.view, Target::View::WORLD);
    EXPECT_EQ(t.tile, TILE);
    for (const std::optional<Vec2>& other : {point_of(f, f.frame.find<MinimapHud>()),
                                             point_of(f, f.frame.find<TabPanelHud>()), chat}) {
        ASSERT_TRUE(other);
        EXPECT_EQ(aim_target_at(f.frame, *other).view, Target::View::OTHER);
    }

    // The map window over the world: a release on it ends the aim, with no use on the tile
    // beneath; once it is closed the same point uses the rune on the tile.
    AimCursor cursor = AimCursor::load_from(tab_fixture::paths());
    UseWithInput aim;
    aim.setup(
        f.actions->use_with, f.state, cursor, [](std::string_view) { return std::string(); },
        [&f](Vec2 p) { return aim_target_at(f.frame, p); }, {});
    MapWindowHud* map = f.frame.find<MapWindowHud>();
    ASSERT_TRUE(f.frame.open_scripted("map_window"));
    ASSERT_TRUE(map->window().is_open());
    const Vec2 middle = world_centre(f);
    EXPECT_EQ(aim_target_at(f.frame, middle).view, Target::View::OTHER);
    const ItemType* rune = nullptr;
    for (const ItemType* type : tab_fixture::content().items->get_types_by_id())
        if (type && type->has(ItemType::MULTI_USE) && !type->has(ItemType::CONTAINER)) {
            rune = type;
            break;
        }
    ASSERT_TRUE(rune);
    f.state.containers[0]->items[0] = std::make_shared<Item>(*rune, 1);
    auto release_at = [&](Vec2 p) {
        engine::InputEvent e;
        e.type = InputType::MOUSE_DOWN;
        e.button = MouseButton::LEFT;
        e.x = p.x;
        e.y = p.y;
        aim.see(e);
        e.type = InputType::MOUSE_UP;
        aim.see(e);
    };
    f.protocol.take();
    ASSERT_TRUE(f.actions->use_with.start(0, 0));
    release_at(middle);
    EXPECT_FALSE(f.actions->use_with.is_aiming());
    EXPECT_TRUE(f.protocol.take().empty());
    map->window().close();
    ASSERT_TRUE(f.actions->use_with.start(0, 0));
    release_at(middle);
    EXPECT_EQ(f.protocol.take().size(), 1u);
}

// The gloves and the cape have their slots in the shipped layout: each worn item there is shown,
// and dragged onto the world it is dropped. The layout's back slot is no input area: a click, a
// Shift click or a drag there leaves the worn backpack, and all it holds, where it is.
TEST(HudPointer, TheGlovesAndCapeSlotsAreDraggedAndTheBackSlotTakesNothing) {
    Framed f;
    give_world(f);
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    ASSERT_TRUE(tabs->select("equipment"));
    const ItemType& coins = *tab_fixture::content().items->get_type(652);
    struct Case {
        LocalPlayer::Slot slot;
        const char* sent;
    };
    const Case cases[] = {{LocalPlayer::Slot::GLOVES, "drop_inventory_item GLOVES 652 1"},
                          {LocalPlayer::Slot::CAPE, "drop_inventory_item CAPE 652 1"}};
    for (const Case& c : cases) {
        const size_t paints = tabs->panel().paints();
        f.state.player.set_inventory_item(c.slot, std::make_shared<Item>(coins, 1));
        EXPECT_GT(tabs->panel().paints(), paints) << "the slot's item is not painted";
        const std::optional<Vec2> at =
            first_point(f, [&](Vec2 p) { return tabs->panel().slot_at(p) == int(c.slot); });
        ASSERT_TRUE(at) << c.sent;
        f.protocol.take();
        f.mouse(InputType::MOUSE_DOWN, *at);
        f.mouse(InputType::MOUSE_MOTION, {at->x - 20, at->y});
        ASSERT_TRUE(tabs->panel().dragging()) << c.sent;
        f.mouse(InputType::MOUSE_MOTION, world_centre(f));
        f.mouse(InputType::MOUSE_UP, world_centre(f));
        const std::vector<std::string> sent = f.protocol.take();
        ASSERT_EQ(sent.size(), 1u) << c.sent;
        EXPECT_EQ(sent[0].rfind(c.sent, 0), 0u) << sent[0];
        f.state.player.set_inventory_item(c.slot, nullptr);
    }

    // A worn backpack under the layout's back slot.
    f.state.player.set_inventory_item(LocalPlayer::Slot::BACKPACK, std::make_shared<Item>(coins, 1));
    const engine::Json& back = f.frame.record()["equipment"]["slots"]["back"];
    ASSERT_TRUE(back.is_object()) << "the shipped layout has a back slot";
    const double scale = f.frame.frame_scale;
    const Vec2 at = {float(back["centre"].at(0).as_real() * scale), float(back["centre"].at(1).as_real() * scale)};
    EXPECT_EQ(tabs->panel().slot_at(at), TabPanelView::NO_SLOT);
    EXPECT_FALSE(first_point(f, [&](Vec2 p) { return tabs->panel().slot_at(p) == int(LocalPlayer::Slot::BACKPACK); }));
    f.protocol.take();
    click(f, at);
    engine::InputEvent shift;
    shift.type = InputType::MOUSE_DOWN;
    shift.button = MouseButton::LEFT;
    shift.x = at.x, shift.y = at.y;
    shift.modifiers.shift = true;
    f.frame.input(shift, 0);
    shift.type = InputType::MOUSE_UP;
    f.frame.input(shift, 0);
    f.mouse(InputType::MOUSE_DOWN, at);
    f.mouse(InputType::MOUSE_MOTION, {at.x - 20, at.y});
    EXPECT_FALSE(tabs->panel().dragging());
    f.mouse(InputType::MOUSE_MOTION, world_centre(f));
    f.mouse(InputType::MOUSE_UP, world_centre(f));
    EXPECT_TRUE(f.protocol.take().empty()) << "the backpack was taken off";
    EXPECT_TRUE(f.state.player.inventory.count(LocalPlayer::Slot::BACKPACK));
}

// A click on the minimap more than 250 tiles from the character walks nowhere and tells so over
// the world, in the words of the HUD texts.
TEST(HudPointer, AMinimapClickTooFarAwayIsTold) {
    Framed f;
    ASSERT_TRUE(
        f.frame.add(std::make_unique<ScreenMessagesHud>(f.clock), GameFrame::Layer::OVER_WORLD));
    MinimapHud* minimap = f.frame.find<MinimapHud>();
    f.frame.frame(0);
    ASSERT_TRUE(minimap->view().set_zoom(MinimapView::MIN_ZOOM));  // 32 tiles a px
    const RectF square = minimap->view().map_area();
    ASSERT_FALSE(square.empty());
    const Vec2 corner = {square.x + 1, square.y + 1};
    f.protocol.take();
    click(f, corner);
    EXPECT_TRUE(f.protocol.take().empty());
    const std::string told = frame_test::texts().section("minimap").text("out_of_range");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(f.frame.find<ScreenMessagesHud>()->view.text_of("status"), told);
}

}  // namespace
