// The trade and bank windows in the game frame: a bag item dragged out of the tab panel and let
// go over the trade window is offered, one let go over the bank window is deposited, and the
// windows open the bag tab when they show.

#include "presentation/ui/tabs/trade_bank_views.h"

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "../frame/frame_fixture.h"
#include "engine/clock.h"
#include "engine/worker_pool.h"
#include "presentation/ui/frame/frame_views.h"
#include "presentation/ui/tabs/tab_kit.h"
#include "presentation/ui/tabs/tab_views.h"
#include "session/player_actions.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;

struct Framed {
    engine::Canvas canvas{1280, 720};
    GameState state;
    RecordingProtocol protocol{&state};
    engine::FakeClock clock{0};
    FrameLayout layout;
    GameFrame frame{canvas.root()};
    TabsContent content;
    std::unique_ptr<HudIcons> icons = HudIcons::load_from(tab_fixture::paths());
    std::unique_ptr<PlayerActions> actions;

    Framed()
        : layout(*engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"),
                                          nullptr)) {
        EXPECT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
        GameFrame::Inputs in;
        in.theme = tab_fixture::content().theme.get();
        in.layout = &layout;
        in.icons = icons.get();
        in.state = &state;
        in.texts = &frame_test::texts();
        in.pictures = tab_fixture::content().pictures.get();
        EXPECT_TRUE(add_tab_views(frame, content, state, tab_fixture::paths()));
        EXPECT_TRUE(frame.setup(in, {1280, 720}));
        EXPECT_TRUE(frame.add(std::make_unique<FrameMenusHud>(), GameFrame::Layer::WORLD));
        state.player.id = 1;
        auto own = state.get_or_add_creature(1);
        own->health_percent = 100;
        own->kind = Creature::Kind::PLAYER;
        state.add_thing({100, 100, 7}, own);
        const ItemType& coins = *tab_fixture::content().items->get_type(652);
        state.containers[0] =
            std::make_unique<ItemContainer>(0, std::make_shared<Item>(coins, 1), "bag", 20, false,
                                            std::vector<ItemPtr>{std::make_shared<Item>(coins, 1)});
        PlayerActions::Setup s;
        s.state = &state;
        s.protocol = &protocol;
        s.pool = engine::WorkerPool::synchronous();
        s.catalog = tab_fixture::content().items.get();
        s.clock = &clock;
        s.hotkey_cells = frame.hotkey_cells();
        actions = std::make_unique<PlayerActions>(s);
        actions->containers.backpack_window = 0;
        frame.entered(*actions);
        state.container_changed.emit(0);
    }
    void mouse(InputType type, engine::Vec2 p) {
        InputEvent e;
        e.type = type;
        e.button = MouseButton::LEFT;
        e.x = p.x;
        e.y = p.y;
        frame.input(e, 0);
    }
    // Drags the first bag cell and lets it go at a point.
    void drag_first_cell_to(engine::Vec2 to) {
        const engine::RectF cell = TabKit::cell_rect(frame.record()["inventory"], 0);
        const double k = frame.frame_scale;
        const engine::Vec2 from = {float((cell.x + cell.w / 2) * k),
                                   float((cell.y + cell.h / 2) * k)};
        mouse(InputType::MOUSE_DOWN, from);
        mouse(InputType::MOUSE_MOTION, {from.x - 20, from.y});
        mouse(InputType::MOUSE_MOTION, to);
        mouse(InputType::MOUSE_UP, to);
    }
};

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
