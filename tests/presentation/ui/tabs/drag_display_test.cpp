// Pictures of the frame drawn off-screen: the picture of a dragged bag item over each part of the
// HUD that stands above the tab panel (the minimap, the battle list, the chat, the trade window
// and the bank window), where the item's own pixels are what the screen shows; and the hotkey
// spell picker, whose every cell shows its spell's icon.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "../../../engine/display_fixture.h"
#include "framed_fixture.h"
#include "presentation/ui/frame/frame_layout.h"
#include "presentation/ui/tabs/trade_bank_views.h"

namespace {

using engine::Image;
using engine::RectF;
using engine::Vec2;
using framed_test::Framed;
using framed_test::InputType;

constexpr int COINS = 652;  // the fixture's bag holds one gold coin

// The first point of a 4 px grid, at least `margin` px inside the window, where `wanted` holds
// for the point and the four corners of the square of `margin` around it.
std::optional<Vec2> inside_of(const Framed& f, float margin, const std::function<bool(Vec2)>& wanted) {
    const Vec2 window = f.frame.window();
    for (float y = margin; y < window.y - margin; y += 4)
        for (float x = margin; x < window.x - margin; x += 4)
            if (wanted({x, y}) && wanted({x - margin, y - margin}) && wanted({x + margin, y - margin}) &&
                wanted({x - margin, y + margin}) && wanted({x + margin, y + margin}))
                return Vec2{x, y};
    return std::nullopt;
}

// Of the picture's opaque pixels, drawn nearest-pixel in a square of `side` centred on `at`, the
// share that the screenshot shows as they are.
double share_shown(const Image& shot, const Image& picture, Vec2 at, float side, int* opaque_out) {
    int opaque = 0, shown = 0;
    const int left = int(std::lround(at.x - side / 2)), top = int(std::lround(at.y - side / 2));
    for (int y = 1; y < int(side) - 1; ++y)
        for (int x = 1; x < int(side) - 1; ++x) {
            const engine::Color p = picture.pixel(int(x * picture.width() / side), int(y * picture.height() / side));
            if (p.a != 255) continue;
            ++opaque;
            shown += test_display::near(shot.pixel(left + x, top + y), p, 12);
        }
    *opaque_out = opaque;
    return opaque ? double(shown) / opaque : 0;
}

TEST(DragDisplay, TheDraggedItemShowsOverEveryPartOfTheHud) {
    auto display = test_display::open_offscreen(1280, 720);
    ASSERT_TRUE(display);
    Framed f(false, {1280, 720}, &display->canvas().root());
    f.frame.frame(0);
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    TradeWindowHud* trade = f.frame.find<TradeWindowHud>();
    BankWindowHud* bank = f.frame.find<BankWindowHud>();
    ASSERT_TRUE(tabs && trade && bank);
    const Image* picture = tab_fixture::content().pictures->picture_of(COINS, 1, 0);
    ASSERT_TRUE(picture);
    const float side = float(f.frame.record()["inventory"]["item"].as_real() * f.frame.frame_scale);
    const float margin = side / 2 + 2;
    auto is_view = [&f](const HudView* view) {
        return [&f, view](Vec2 p) { return f.frame.part_at(p).view == view; };
    };
    const engine::Rect chat_px = FrameLayout::on_window(FrameLayout::rect(f.frame.record()["chat"]["rect"]), f.frame.frame_scale);
    const RectF chat = {float(chat_px.x), float(chat_px.y), float(chat_px.w), float(chat_px.h)};
    auto open_trade = [&] {
        f.state.trade = std::make_unique<Trade>("Bren");
        f.state.trade_changed.emit(*f.state.trade);
        ASSERT_TRUE(trade->view().shown());
    };
    auto open_bank = [&] {
        f.state.trade.reset();
        f.state.trade_closed.emit(false);
        const ItemType* locker = nullptr;
        const ItemType* chest = nullptr;
        for (const ItemType* type : tab_fixture::content().items->get_types_by_id()) {
            if (!type) continue;
            if (!locker && type->has(ItemType::DEPOT)) locker = type;
            if (!chest && type->has(ItemType::CONTAINER) && !type->has(ItemType::DEPOT)) chest = type;
        }
        ASSERT_TRUE(locker && chest);
        f.state.containers[1] = std::make_unique<ItemContainer>(
            1, std::make_shared<Item>(*locker), "locker", 4, false, std::vector<ItemPtr>{std::make_shared<Item>(*chest)});
        f.state.container_changed.emit(1);
        f.state.containers[1] = std::make_unique<ItemContainer>(1, std::make_shared<Item>(*chest), "chest", 20, true,
                                                                std::vector<ItemPtr>{});
        f.state.container_changed.emit(1);
        ASSERT_TRUE(bank->view().shown());
    };
    struct Case {
        const char* part;
        std::function<void()> open;
        std::function<bool(Vec2)> over;
    };
    const Case cases[] = {
        {"minimap", [] {}, is_view(f.frame.find<MinimapHud>())},
        {"battle list", [] {}, is_view(f.frame.find<BattleListHud>())},
        {"chat", [] {}, [&](Vec2 p) { return rect_holds(chat, p) && f.frame.part_at(p).own; }},
        {"trade window", open_trade, is_view(trade)},
        {"bank window", open_bank, is_view(bank)},
    };
    int64_t now = 16;
    for (const Case& c : cases) {
        c.open();
        f.frame.frame(now += 16);
        const std::optional<Vec2> at = inside_of(f, margin, c.over);
        ASSERT_TRUE(at) << "the " << c.part << " lies nowhere on the screen";
        // Dragged from the first bag cell (the windows open the bag tab), held over the part.
        ASSERT_TRUE(tabs->select("bag"));
        const RectF cell = TabKit::cell_rect(f.frame.record()["inventory"], 0);
        const double k = f.frame.frame_scale;
        const Vec2 from = {float((cell.x + cell.w / 2) * k), float((cell.y + cell.h / 2) * k)};
        f.mouse(InputType::MOUSE_DOWN, from);
        f.mouse(InputType::MOUSE_MOTION, {from.x - 20, from.y});
        f.mouse(InputType::MOUSE_MOTION, *at);
        ASSERT_TRUE(tabs->panel().drag_icon_shown()) << c.part;
        f.frame.frame(now += 16);
        const Image shot = display->screenshot();
        int opaque = 0;
        const double share = share_shown(shot, *picture, *at, side, &opaque);
        ASSERT_GT(opaque, 20) << "the coin's picture is nearly empty";
        EXPECT_GT(share, 0.9) << "the dragged item is hidden under the " << c.part;
        f.frame.focus_lost();  // the drag ends where it is, unsent
        ASSERT_FALSE(tabs->panel().dragging());
    }
}

// The spell picker of a druid's hotkey cell: one cell a spell of the vocation, each showing that
// spell's own icon (fitted to the cell), no two cells alike.
TEST(PickerDisplay, EverySpellCellShowsItsIcon) {
    auto display = test_display::open_offscreen(1280, 720);
    ASSERT_TRUE(display);
    Framed f(false, {1280, 720}, &display->canvas().root());
    f.frame.show_vocation("druid");
    f.frame.menus().open_spell_picker(0);
    const HotkeyPickerHud* hud = f.frame.find<HotkeyPickerHud>();
    ASSERT_TRUE(hud && hud->picker.visible());
    const std::vector<HotkeyPicker::Choice>& choices = hud->picker.choices();
    const std::vector<std::string> names = f.frame.menus().hooks().spells_of_vocation();
    ASSERT_EQ(choices.size(), names.size());
    ASSERT_GE(choices.size(), 4u);
    f.frame.frame(16);
    const Image shot = display->screenshot();
    std::vector<std::vector<engine::Color>> seen;
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Spell* spell = f.content.spells->named(names[i]);
        ASSERT_TRUE(spell);
        ASSERT_TRUE(choices[i].icon) << "a blank cell";
        const Image& icon = spell->icon();
        EXPECT_EQ(choices[i].icon->width(), icon.width());
        // The icon fills the cell's square: its drawn pixels against the icon's own, 8 x 8 of
        // them spread over it.
        const RectF cell = hud->picker.cell_rect(int(i));
        const float side = std::min(cell.w, cell.h);
        std::vector<engine::Color> drawn;
        int alike = 0, opaque = 0;
        for (int by = 0; by < 8; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                // At the middle of one of the icon's own pixels, which smooth filtering keeps.
                const int ix = (2 * bx + 1) * icon.width() / 16, iy = (2 * by + 1) * icon.height() / 16;
                const float u = (ix + 0.5f) / icon.width(), v = (iy + 0.5f) / icon.height();
                const engine::Color want = icon.pixel(ix, iy);
                const engine::Color got = shot.pixel(int(cell.x + u * side), int(cell.y + v * side));
                drawn.push_back(got);
                if (want.a < 250) continue;
                ++opaque;
                alike += test_display::near(got, want, 40);
            }
        ASSERT_GT(opaque, 16);
        EXPECT_GE(alike, opaque * 3 / 4) << "the cell does not show the spell's icon";
        for (const std::vector<engine::Color>& other : seen) EXPECT_NE(drawn, other) << "two cells alike";
        seen.push_back(drawn);
    }
}

}  // namespace
