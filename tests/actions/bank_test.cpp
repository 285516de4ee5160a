/*
 * Drives the bank window against recorded protocol calls, with the server played by hand. A test
 * changes the containers in the shared state, emits container_changed as the server's answer, and
 * passes its own millisecond times to update, which sends the queued moves and looks. The recorded
 * strings are the evidence, and take() empties the list so that each check sees just the calls
 * since the last one.
 */
#include "action_fixture.h"
#include "actions/bank_action.h"

namespace {

using T = ActionTypes;
using Calls = std::vector<std::string>;

// containers and look are declared before bank because members are built in declaration order and
// bank's constructor receives both.
struct BankWorld : ActionWorld {
    BankWorld()
        : containers(state, protocol),
          look(state, protocol),
          bank(state, protocol, containers, look) {
        bank.opened.connect([this] { opened++; });
        open(0, T::BACKPACK, 8, {});
        containers.backpack_window = 0;
    }
    // The locker opens in window 1; the server then replaces it by the chest.
    void open_locker(std::vector<ItemPtr> chest_items, bool more = false) {
        // The chest is in cell 0 of window 1, so the first signal yields "use_container_item 1 0
        // 500 1". The chest then arrives under the same window number.
        std::vector<ItemPtr> locker = {item(T::CHEST)};
        if (more) locker.push_back(item(T::FOOD));
        open(1, T::LOCKER, 4, locker);
        state.container_changed.emit(1);
        open(1, T::CHEST, 20, std::move(chest_items), true);
        state.container_changed.emit(1);
    }
    ContainerAction containers;
    LookAction look;
    BankAction bank;
    int opened = 0;
};

TEST(Bank, LockerOpensItsChestThenShows) {
    BankWorld w;
    w.open_locker({w.item(T::BAG)});
    EXPECT_EQ(w.protocol.take(), (Calls{"use_container_item 1 0 500 1"}));
    // Two signals were emitted, but the locker that merely led to the chest did not count as an
    // opening.
    EXPECT_EQ(w.opened, 1);
    EXPECT_TRUE(w.bank.is_open());
    EXPECT_FALSE(w.bank.can_go_back());  // in the chest
    w.open(1, T::BAG, 4, {}, true);      // a bag opened inside it
    w.state.container_changed.emit(1);
    EXPECT_TRUE(w.bank.can_go_back());

    BankWorld bare;  // a locker without a chest is shown itself
    bare.open(1, T::LOCKER, 4, {bare.item(T::FOOD)});
    bare.state.container_changed.emit(1);
    EXPECT_EQ(bare.opened, 1);
    EXPECT_TRUE(bare.protocol.calls.empty());
}

TEST(Bank, WithdrawalsArePacedAndDroppedWithoutAnswer) {
    BankWorld w;
    w.open_locker({w.item(T::COINS, 3), w.item(T::FOOD), w.item(T::COINS, 4)});
    w.protocol.take();
    // Five coins are drawn from stacks of 3 and 4: all 3 first, then 2 of the 4, stepping over the
    // food. Requests are 600 ms apart, so 1599 is too early and 1600 is due.
    w.bank.amount = 5;
    w.bank.withdraw(0);
    w.bank.update(1000);
    EXPECT_EQ(w.protocol.take(), (Calls{"store_container_item 1 0 400 3 0"}));
    w.state.containers[1]->items.erase(w.state.containers[1]->items.begin());  // answered
    w.state.container_changed.emit(1);
    w.bank.update(1599);
    EXPECT_TRUE(w.protocol.calls.empty());
    w.bank.update(1600);
    EXPECT_EQ(w.protocol.take(), (Calls{"store_container_item 1 1 400 2 0"}));

    w.state.container_changed.emit(1);  // answered, though the stack stays
    w.bank.amount = BankAction::ALL;
    w.bank.withdraw(1);  // no answer comes: dropped after 900 ms
    w.bank.update(2200);
    EXPECT_EQ(w.protocol.take(), (Calls{"store_container_item 1 1 400 4 0"}));
    w.bank.update(3100);
    w.bank.update(4000);
    EXPECT_TRUE(w.protocol.calls.empty());

    // Going from the last cell down keeps the numbers of the cells still to come valid.
    w.state.containers[0]->items = {w.item(T::FOOD), w.item(T::RUNE, 2)};
    w.bank.deposit_all();  // last cell first
    w.bank.update(5000);
    w.state.container_changed.emit(0);
    w.bank.update(5600);
    EXPECT_EQ(w.protocol.take(),
              (Calls{"store_container_item 0 1 410 2 1", "store_container_item 0 0 430 1 1"}));
}

TEST(Bank, SearchLearnsNamesQuietlyAndClosingKeepsThem) {
    BankWorld w;
    w.open_locker({w.item(T::COINS, 3), w.item(T::FOOD)});
    w.protocol.take();
    w.bank.search.set_text("  gold ");
    w.bank.update(0);
    EXPECT_EQ(w.protocol.take(), (Calls{"look_container_item 1 0 400"}));
    ASSERT_TRUE(w.state.look_asked.has_value());
    EXPECT_TRUE(w.state.look_asked->quiet);
    // These two lines play the answer to the quiet look, which frees the search to ask about the
    // next type at 100.
    w.state.look_asked.reset();
    w.state.item_named.emit(w.state.containers[1]->items[0], "Gold Coins");
    w.bank.update(100);
    EXPECT_EQ(w.protocol.take(), (Calls{"look_container_item 1 1 430"}));
    EXPECT_EQ(w.bank.search.cells(*w.bank.container()), (std::vector<int>{0}));
    w.bank.update(1100);  // no answer: nameless, hidden
    EXPECT_EQ(w.bank.search.names().at(T::FOOD), "");

    w.state.containers.erase(1);
    w.state.container_changed.emit(1);
    EXPECT_FALSE(w.bank.is_open());
    EXPECT_EQ(w.bank.search.text(), "");
    // Coins and the nameless food both stay known, so two names remain.
    EXPECT_EQ(w.bank.search.names().size(), 2u);
}

}  // namespace
