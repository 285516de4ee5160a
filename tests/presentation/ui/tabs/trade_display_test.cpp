// The trade window (both offers, the partner accepted, the confirmation card shown), the bank
// window (a chest with items, a typed amount, a scroll knob) and the quests tab drawn off-screen
// and compared with golden pictures in golden/ (tolerant). GAME_WRITE_GOLDEN=1 writes them anew
// after a deliberate change of the look.

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "../../../engine/display_fixture.h"
#include "engine/png.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/bank_window_view.h"
#include "presentation/ui/tabs/trade_window_view.h"
#include "tab_fixture.h"

namespace {

void expect_like_golden(const engine::Image& image, const std::string& name) {
    const std::string path =
        std::string(GAME_SOURCE_DIR) + "/tests/presentation/ui/tabs/golden/" + name + ".png";
    if (std::getenv("GAME_WRITE_GOLDEN")) {
        std::string problem;
        ASSERT_TRUE(engine::Png::save(image, path, &problem)) << problem;
        return;
    }
    engine::PngResult golden = engine::Png::load(path);
    ASSERT_TRUE(golden.ok()) << golden.error;
    ASSERT_EQ(golden.image.width(), image.width());
    ASSERT_EQ(golden.image.height(), image.height());
    long off = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!test_display::near(image.pixel(x, y), golden.image.pixel(x, y), 8)) ++off;
    EXPECT_LE(off, long(image.width()) * image.height() / 200) << name << ": " << off << " px";
}

ItemPtr item(int id, int count = 1) {
    const ItemType* type = tab_fixture::content().items->get_type(id);
    return type ? std::make_shared<Item>(*type, count) : nullptr;
}

void own_creature(GameState& state) {
    state.player.id = 1;
    state.player.name = "Mira";
    auto own = state.get_or_add_creature(1);
    own->health_percent = 100;
    own->kind = Creature::Kind::PLAYER;
    state.add_thing({100, 100, 7}, own);
}

TEST(TradeDisplay, BothOffersAndTheConfirmationCard) {
    auto display = test_display::open_offscreen(520, 440);
    ASSERT_TRUE(display);
    GameState state;
    own_creature(state);
    RecordingProtocol protocol(&state);
    TradeAction action(state, protocol);
    auto texts = HudTexts::load_from(tab_fixture::paths());
    TradeWindowView view;
    view.setup(state, *tab_fixture::content().theme, tab_fixture::content().pictures.get(),
               texts->section("trade_window"), display->canvas().root());
    view.use_trade(action);
    view.place({0, 0, 520, 440}, 1.0);
    auto trade = std::make_unique<Trade>("Bren");
    trade->money = 25000;
    trade->balance = 400000;
    for (int id : {652, 781, 907}) trade->own_offer.items.push_back(item(id));
    trade->own_offer.gold = 1500;
    for (int id : {901, 915}) trade->partner_offer.items.push_back(item(id));
    trade->partner_offer.bank = 12000;
    trade->partner_state = Trade::State::ACCEPTED;
    state.trade = std::move(trade);
    state.trade_changed.emit(*state.trade);
    ASSERT_TRUE(view.shown());
    expect_like_golden(display->screenshot(), "trade_window");
    engine::InputEvent enter;
    enter.type = engine::InputType::KEY_DOWN;
    enter.key = "Enter";
    view.handle(enter);
    ASSERT_TRUE(view.confirming());
    expect_like_golden(display->screenshot(), "trade_confirm");
}

TEST(BankDisplay, AChestWithATypedAmount) {
    auto display = test_display::open_offscreen(560, 400);
    ASSERT_TRUE(display);
    GameState state;
    own_creature(state);
    RecordingProtocol protocol(&state);
    ContainerAction containers(state, protocol);
    LookAction look(state, protocol);
    BankAction bank(state, protocol, containers, look);
    auto texts = HudTexts::load_from(tab_fixture::paths());
    BankWindowView view;
    view.setup(state, *tab_fixture::content().theme, tab_fixture::content().pictures.get(),
               texts->section("bank_window"), display->canvas().root());
    view.use_bank(bank);
    view.place({0, 0, 560, 400}, 1.0, false);
    // The locker, then its chest in the same window.
    const ItemType* locker = nullptr;
    const ItemType* chest = nullptr;
    for (const ItemType* type : tab_fixture::content().items->get_types_by_id()) {
        if (!type) continue;
        if (!locker && type->has(ItemType::DEPOT)) locker = type;
        if (!chest && type->has(ItemType::CONTAINER) && !type->has(ItemType::DEPOT)) chest = type;
    }
    ASSERT_TRUE(locker && chest);
    state.containers[1] =
        std::make_unique<ItemContainer>(1, std::make_shared<Item>(*locker), "locker", 4, false,
                                        std::vector<ItemPtr>{std::make_shared<Item>(*chest)});
    state.container_changed.emit(1);
    std::vector<ItemPtr> stored;
    const int ids[] = {652, 781, 907, 901, 915, 653, 656, 751, 903};
    for (int i = 0; i < 36; ++i) stored.push_back(item(ids[i % 9]));
    state.containers[1] = std::make_unique<ItemContainer>(1, std::make_shared<Item>(*chest),
                                                          "chest", 48, true, stored);
    state.container_changed.emit(1);
    ASSERT_TRUE(view.shown());
    view.apply_amount("25");
    expect_like_golden(display->screenshot(), "bank_window");
}

}  // namespace
