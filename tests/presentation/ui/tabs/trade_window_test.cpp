// The trade window: shown by the first trade state after the trade action is given, typed
// amounts bounded by what the player holds, the keys, the two-step acceptance, the changed
// banner, clicks on both offers and the summaries of the confirmation card.

#include "presentation/ui/tabs/trade_window_view.h"

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "engine/canvas.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using Hit = TradeWindowView::Hit;
using State = Trade::State;

struct Trading {
    GameState state;
    RecordingProtocol protocol{&state};
    TradeAction action{state, protocol};
    engine::Canvas canvas{800, 600};
    TradeWindowView view;
    int opened = 0;

    explicit Trading(bool give_action = true) {
        state.player.id = 1;
        state.player.name = "Mira";
        auto own = state.get_or_add_creature(1);
        own->health_percent = 100;
        own->kind = Creature::Kind::PLAYER;
        state.add_thing({100, 100, 7}, own);
        auto texts = HudTexts::load_from(tab_fixture::paths());
        view.setup(state, *tab_fixture::content().theme, tab_fixture::content().pictures.get(),
                   texts->section("trade_window"), canvas.root());
        view.opened.connect([this] { ++opened; });
        if (give_action) view.use_trade(action);
        view.place({0, 0, 800, 600}, 1.0);
    }
    // A new trade state from the server.
    Trade& send(State own = State::OFFERING, State partner = State::OFFERING,
                Trade::ChangedBy by = Trade::ChangedBy::NOBODY) {
        auto t = std::make_unique<Trade>("Bren");
        if (state.trade) *t = *state.trade;
        t->own_state = own;
        t->partner_state = partner;
        t->changed_by = by;
        if (!state.trade) {
            t->money = 1234;
            t->balance = 0;
        }
        state.trade = std::move(t);
        state.trade_changed.emit(*state.trade);
        return *state.trade;
    }
    ItemPtr item(int id = 652, int count = 1) {
        return std::make_shared<Item>(*tab_fixture::content().items->get_type(id), count);
    }
    static int stackable() {  // the first stackable type with a picture
        for (const ItemType* type : tab_fixture::content().items->get_types_by_id())
            if (type && type->has(ItemType::STACKABLE) &&
                tab_fixture::content().pictures->picture_of(type->id))
                return type->id;
        return 652;
    }
    bool key(const std::string& name) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = name;
        return view.handle(e);
    }
    void click(const engine::RectF& r, bool shift = false) {
        InputEvent e;
        e.type = InputType::MOUSE_DOWN;
        e.button = engine::MouseButton::LEFT;
        e.modifiers.shift = shift;
        e.x = view.corner().x + r.x + r.w / 2;
        e.y = view.corner().y + r.y + r.h / 2;
        view.handle(e);
    }
};

TEST(TradeWindow, ShownByTheFirstStateAfterTheActionAndHiddenWhenClosed) {
    Trading early(false);
    early.send();
    EXPECT_FALSE(early.view.shown());
    EXPECT_EQ(early.opened, 0);

    Trading t;
    t.send();
    t.send();
    EXPECT_TRUE(t.view.shown());
    EXPECT_EQ(t.opened, 1);  // announced once, when it appears
    EXPECT_TRUE(t.view.takes({400, 300}));
    EXPECT_FALSE(t.view.takes({5, 5}));
    // A world smaller than the window: the window stays on the screen, title and all.
    t.view.place({200, 100, 300, 200}, 1.0, {800, 600});
    EXPECT_TRUE(t.view.takes({201, 1}));
    EXPECT_FALSE(t.view.takes({201, 0 - 1}));
    EXPECT_EQ(t.view.hit_at({367, -77}).kind, Hit::CLOSE);  // (567, 23) on the screen
    InputEvent press;
    press.type = InputType::MOUSE_DOWN;
    press.button = engine::MouseButton::LEFT;
    press.x = 567;
    press.y = 23;
    EXPECT_TRUE(t.view.handle(press));
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"close_trade"}));
    t.view.place({0, 0, 800, 600}, 1.0);
    t.key("Tab");
    t.state.trade_closed.emit(true);
    EXPECT_FALSE(t.view.shown());
    EXPECT_EQ(t.view.focused(), TradeWindowView::Field::GOLD);
    EXPECT_FALSE(t.key("Escape"));  // hidden: keys go on
}

TEST(TradeWindow, TypedAmountsStayWithinWhatThePlayerHolds) {
    Trading t;
    t.send();
    for (const char* d : {"1", "2", "3", "5"}) EXPECT_TRUE(t.key(d));
    EXPECT_EQ(t.view.typed_gold(), 123);  // 1235 is more than the 1234 at hand
    EXPECT_TRUE(t.key("Kp 4"));
    EXPECT_EQ(t.view.typed_gold(), 1234);
    EXPECT_TRUE(t.key("9"));  // ignored, still taken
    EXPECT_EQ(t.view.typed_gold(), 1234);
    EXPECT_EQ(t.protocol.take(),
              (std::vector<std::string>{"set_trade_money 1 0", "set_trade_money 12 0",
                                        "set_trade_money 123 0", "set_trade_money 1234 0"}));
    EXPECT_TRUE(t.key("Backspace"));
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"set_trade_money 123 0"}));
    // With no bank gold only a 0 goes into the bank field.
    EXPECT_TRUE(t.key("Tab"));
    EXPECT_EQ(t.view.focused(), TradeWindowView::Field::BANK);
    t.key("5");
    t.key("0");
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"set_trade_money 123 0"}));
    // A new trade state replaces the typed amounts with the offer's.
    t.state.trade->own_offer.gold = 50;
    t.send();
    EXPECT_EQ(t.view.typed_gold(), 50);
    // A damaged state: negative sums at hand take nothing and never send.
    t.state.trade->balance = -7;
    t.send();
    t.key("1");
    EXPECT_TRUE(t.protocol.take().empty());
}

TEST(TradeWindow, AcceptingTakesTwoStepsAndThePartnersChangeShowsTheBanner) {
    Trading t;
    t.send();
    EXPECT_TRUE(t.key("Enter"));
    EXPECT_TRUE(t.view.confirming());
    EXPECT_TRUE(t.protocol.take().empty());  // the card sends nothing
    EXPECT_FALSE(t.key("5"));                // digits go on while the card is shown
    EXPECT_TRUE(t.key("Escape"));            // closes only the card
    EXPECT_FALSE(t.view.confirming());
    EXPECT_TRUE(t.protocol.take().empty());
    t.click(TradeWindowView::ACCEPT_BUTTON);
    EXPECT_TRUE(t.view.confirming());
    t.send(State::OFFERING, State::OFFERING, Trade::ChangedBy::YOU);
    EXPECT_TRUE(t.view.confirming());  // the own change leaves the card open
    t.send(State::OFFERING, State::OFFERING, Trade::ChangedBy::PARTNER);
    EXPECT_FALSE(t.view.confirming());  // the partner's closes it
    t.key("Enter");
    t.key("Kp Enter");
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"accept_trade"}));
    // Accepted: the own side no longer reacts, Enter does nothing, Escape still closes.
    t.send(State::ACCEPTED);
    EXPECT_EQ(t.view.hit_at({float(t.view.corner().x + 20), float(t.view.corner().y + 105)}).kind,
              Hit::NONE);
    EXPECT_FALSE(t.key("3"));
    EXPECT_TRUE(t.key("Enter"));
    EXPECT_FALSE(t.view.confirming());
    EXPECT_TRUE(t.key("Escape"));
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"close_trade"}));
    // The partner changes the trade after the player accepted: the banner, until the next state.
    t.send(State::OFFERING, State::OFFERING, Trade::ChangedBy::PARTNER);
    EXPECT_TRUE(t.view.changed_banner());
    t.send(State::OFFERING, State::OFFERING, Trade::ChangedBy::PARTNER);
    EXPECT_FALSE(t.view.changed_banner());
}

TEST(TradeWindow, ClicksOnBothOffers) {
    Trading t;
    Trade& trade = t.send();
    trade.own_offer.items = {t.item(), t.item(Trading::stackable(), 40)};
    trade.partner_offer.items = {t.item()};
    t.send();
    t.click(t.view.cell_rect(false, 1));
    t.click(t.view.cell_rect(false, 0), true);
    t.click(t.view.cell_rect(false, 5));  // an empty cell
    t.click(t.view.cell_rect(true, 0));
    t.click(t.view.cell_rect(true, 3));
    t.click(t.view.field_box(false, TradeWindowView::Field::BANK));
    EXPECT_EQ(t.view.focused(), TradeWindowView::Field::BANK);
    t.click(TradeWindowView::CLOSE_BOX);
    EXPECT_EQ(t.protocol.take(),
              (std::vector<std::string>{"withdraw_trade_item 1", "look_trade_item false 0",
                                        "look_trade_item true 0", "close_trade"}));
    EXPECT_TRUE(t.view.shown());  // until the server closes the trade
    // After accepting, the partner's items can still be looked at.
    t.send(State::ACCEPTED);
    t.click(t.view.cell_rect(false, 0));
    t.click(t.view.cell_rect(true, 0));
    EXPECT_EQ(t.protocol.take(), (std::vector<std::string>{"look_trade_item true 0"}));
}

TEST(TradeWindow, SummariesAndMoreItemsThanCells) {
    Trading t;
    Trade::Offer offer;
    EXPECT_EQ(t.view.summary(offer), "nothing");
    offer.items = {t.item()};
    EXPECT_EQ(t.view.summary(offer), "1 item");
    offer.items.push_back(t.item());
    offer.gold = 500;
    EXPECT_EQ(t.view.summary(offer), "2 items and 500 gold");
    offer.bank = 1200000;
    EXPECT_EQ(t.view.summary(offer), "2 items, 500 gold and 1.200.000 bank gold");
    // A server that offers more than twelve items: the window paints twelve and stays whole.
    Trade& trade = t.send();
    for (int i = 0; i < 20; ++i) trade.partner_offer.items.push_back(i % 2 ? t.item() : nullptr);
    t.send();
    t.click(t.view.cell_rect(true, 10));
    EXPECT_TRUE(t.protocol.take().empty());  // cell 10 holds no item (a null the server sent)
    EXPECT_LE(t.view.pictures_made(), 1u);   // one picture for one type
}

}  // namespace
