// The trade and bank windows in the game frame: a bag item dragged out of the tab panel and let
// go over the trade window is offered, one let go over the bank window is deposited, and the
// windows open the bag tab when they show.

#include "presentation/ui/tabs/trade_bank_views.h"

#include <gtest/gtest.h>

#include "framed_fixture.h"

namespace {

using framed_test::Framed;

TEST(TradeBankFrame, BagItemsDroppedOnTheWindowsAreOfferedAndDeposited) {
    Framed f;
    TabPanelHud* tabs = f.frame.find<TabPanelHud>();
    TradeWindowHud* trade = f.frame.find<TradeWindowHud>();
    ASSERT_TRUE(tabs && trade && f.frame.find<BankWindowHud>());
    ASSERT_TRUE(tabs->select("skills"));
    f.state.trade = std::make_unique<Trade>("Bren");
    f.state.trade_changed.emit(*f.state.trade);
    ASSERT_TRUE(trade->view().shown());
    EXPECT_EQ(tabs->panel().open_tab(), "bag");  // opened with the window
    const engine::RectF shown = f.frame.shown();
    const engine::Vec2 centre = {shown.x + shown.w / 2, shown.y + shown.h / 2};
    ASSERT_TRUE(trade->view().takes(centre));
    f.protocol.take();
    f.drag_first_cell_to(centre);
    EXPECT_EQ(f.protocol.take(), (std::vector<std::string>{"offer_container_item 0 0 652"}));
    EXPECT_FALSE(tabs->panel().dragging());

    // The bank: a locker opens its chest in window 1; a bag item let go over it is deposited.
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
    f.state.containers[1] =
        std::make_unique<ItemContainer>(1, std::make_shared<Item>(*locker), "locker", 4, false,
                                        std::vector<ItemPtr>{std::make_shared<Item>(*chest)});
    f.state.container_changed.emit(1);
    f.state.containers[1] = std::make_unique<ItemContainer>(
        1, std::make_shared<Item>(*chest), "chest", 20, true, std::vector<ItemPtr>{});
    f.state.container_changed.emit(1);
    BankWindowHud* bank = f.frame.find<BankWindowHud>();
    ASSERT_TRUE(bank->view().shown());
    const engine::Vec2 over_bank = {
        float(bank->view().corner().x * bank->view().pen_scale() + 100),
        float(bank->view().corner().y * bank->view().pen_scale() + 100)};
    ASSERT_TRUE(bank->view().takes(over_bank));
    f.protocol.take();
    f.drag_first_cell_to(over_bank);
    f.frame.frame(1000);
    EXPECT_EQ(f.protocol.take(), (std::vector<std::string>{"store_container_item 0 0 652 1 1"}));
}

}  // namespace
