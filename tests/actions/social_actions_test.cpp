/*
 * Tests the actions around other characters (NPC windows, trade, groups, riding, talking) and the
 * parsing and timing rules of scripted play. The action tests build an ActionWorld, put creatures,
 * windows or trades straight into its state, call the action and compare the lines recorded by
 * w.protocol. A refused request shows as a missing line, often beside a false result or a logged
 * error. Since take() empties the record, a comparison at the end of a test covers everything
 * since the previous take(). The scripted play test needs no world, as it calls static functions
 * with plain values.
 */
#include "action_fixture.h"
#include "actions/npc_trade_actions.h"
#include "actions/scripted_play.h"
#include "actions/small_actions.h"
#include "engine/log.h"

namespace {

using Calls = std::vector<std::string>;
using S = Creature::Shield;
using G = GroupAction::Choice;

TEST(NpcAction, TalkOpensOrApproaches) {
    ActionWorld w;
    NpcAction npc(w.state, w.protocol);
    AutoWalkAction auto_walk(w.state, w.protocol, *engine::WorkerPool::synchronous());
    // Two tiles from the character at (100, 100, 7), which is near enough for the window to open
    // without a step.
    w.add_creature(20, {102, 100, 7}, Creature::Kind::NPC);
    npc.talk_to(20, auto_walk, 0);
    EXPECT_EQ(w.protocol.take(), (Calls{"open_npc_window 20"}));

    // Five tiles away, so talk_to starts an approach instead. The destination is (104, 100, 7),
    // the tile beside the NPC, not the NPC's own tile.
    w.add_creature(21, {105, 100, 7}, Creature::Kind::NPC);
    npc.talk_to(21, auto_walk, 0);
    EXPECT_TRUE(npc.is_approaching());
    EXPECT_EQ(w.state.player.walk.auto_walk_destination, Position(104, 100, 7));
    auto_walk.update(0);
    // Throws away what the approach has recorded, so that the next comparison sees only the call
    // made by update().
    w.protocol.take();
    w.state.player.walk.server_step(HOME, {101, 100, 7}, 100);
    // At x 103 the character is two tiles from the NPC at 105, the same distance at which NPC 20
    // opened at once. The window therefore opens before the destination at 104 is reached, and the
    // approach ends.
    w.state.add_thing({103, 100, 7}, w.own);  // the server walked the character near
    npc.update();
    EXPECT_EQ(w.protocol.take(), (Calls{"open_npc_window 21"}));
    EXPECT_FALSE(npc.is_approaching());
}

TEST(NpcAction, ChoicesAreCheckedAndLogged) {
    ActionWorld w;
    NpcAction npc(w.state, w.protocol);
    w.state.npc_window =
        std::make_unique<NpcWindow>(NpcAction::NO_NPC, NpcWindow::Kind::SHOP, "Goods", 50, 0);
    // The entry's first value, 7, is what the protocol receives, not its index in the page. The
    // page index 0 goes out as 1, hence "choose_npc_entry 0 1 7 100".
    w.state.npc_window->pages.push_back({"Tools", {{7, "rope", 15, nullptr}}});
    engine::LogCapture log;
    // One over the shop's limit of 100: logged and not sent. The next call names an entry that the
    // page does not have, and 100 itself passes.
    npc.choose(0, 0, 101);
    npc.choose(0, 3, 1);
    npc.choose(0, 0, 100);
    // The same count of 101 now goes through, as the limit of 100 applies to the shop window and
    // not to the travel window.
    w.state.npc_window->kind = NpcWindow::Kind::TRAVEL;
    npc.choose(0, 0, 101);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"NPC: count 101 is off 1 to 100",
                                                      "NPC: the window has no entry 3 of page 0"}));
    EXPECT_EQ(w.protocol.take(),
              (Calls{"choose_npc_entry 0 1 7 100", "choose_npc_entry 0 1 7 101"}));
}

TEST(TradeAction, RequestsOffersAndMoney) {
    ActionWorld w;
    TradeAction trade(w.state, w.protocol);
    // Three creatures for the limits of a request: a player two tiles away may be asked, one three
    // tiles away may not, and an NPC may not even on the next tile.
    const CreaturePtr near = w.add_creature(30, {102, 100, 7}, Creature::Kind::PLAYER);
    const CreaturePtr far = w.add_creature(31, {103, 100, 7}, Creature::Kind::PLAYER);
    const CreaturePtr npc = w.add_creature(32, {101, 100, 7}, Creature::Kind::NPC);
    EXPECT_TRUE(trade.can_request(*near));
    EXPECT_FALSE(trade.can_request(*far));
    EXPECT_FALSE(trade.can_request(*npc));
    // With a trade already open, even the near player can't be asked.
    w.state.trade = std::make_unique<Trade>("Ilse");
    EXPECT_FALSE(trade.can_request(*near));
    w.state.trade->money = 10;
    w.open(0, ActionTypes::BAG, 4, {w.item(ActionTypes::FOOD)});
    // Fills the offer to its limit, so the refusal below comes from the full offer and not from
    // the container, which does hold an item in cell 0.
    for (int i = 0; i < TradeAction::OFFER_SLOTS; i++)
        w.state.trade->own_offer.items.push_back(w.item(ActionTypes::FOOD));
    EXPECT_FALSE(trade.offer_container_item(0, 0));  // the thirteenth
    w.state.trade->own_offer.items.pop_back();
    EXPECT_TRUE(trade.offer_container_item(0, 0));
    engine::LogCapture log;
    // One more than the 10 gold set above, with no bank gold to draw on. The amount is logged and
    // no set_trade_money line follows.
    trade.set_money(11, 0);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"Trade: 11 gold and 0 bank gold off 0 to 10 and 0"}));
    trade.accept();
    // The state is set by hand, as the recorder does not change it. The second accept() then sends
    // nothing, which is why only one accept_trade is expected.
    w.state.trade->own_state = Trade::State::ACCEPTED;
    trade.accept();
    // Once the transfer has begun, the offer can't be changed any more.
    w.state.trade->own_state = Trade::State::TRANSFER;
    EXPECT_FALSE(trade.offer_container_item(0, 0));
    EXPECT_EQ(w.protocol.take(), (Calls{"offer_container_item 0 0 430", "accept_trade"}));
}

TEST(SmallActions, GroupChoicesRideAndTalk) {
    ActionWorld w;
    GroupAction group(w.state, w.protocol);
    const CreaturePtr other = w.add_creature(40, {102, 100, 7}, Creature::Kind::PLAYER);
    // Each row pairs the character's own shield with the other one's and lists the choices
    // offered. An empty list means that nothing can be asked, as for BLUE, a member who does not
    // lead, facing a player without a shield.
    const struct {
        S own, its;
        std::vector<G> choices;
    } cases[] = {
        {S::NONE, S::WHITE_YELLOW, {G::JOIN}},
        {S::NONE, S::NONE, {G::INVITE}},
        {S::YELLOW, S::BLUE, {G::PASS_LEADERSHIP}},
        {S::YELLOW, S::WHITE_BLUE, {G::REVOKE}},
        {S::YELLOW, S::NONE, {G::INVITE}},
        {S::BLUE, S::NONE, {}},
        {S::WHITE_YELLOW, S::NONE, {}},
    };
    // The same two creatures serve all rows, so both shields are set anew each time. The shield
    // numbers in the message identify a failing row.
    for (const auto& c : cases) {
        w.own->shield = c.own;
        other->shield = c.its;
        EXPECT_EQ(group.choices(*other), c.choices) << int(c.own) << " " << int(c.its);
    }
    w.own->shield = S::BLUE;
    // Asking about the own character gives the choice that concerns only itself.
    EXPECT_EQ(group.choices(*w.own), (std::vector<G>{G::LEAVE}));
    // Declining has no call of its own: it goes out as revoke_group_invitation with the id passed
    // in.
    group.ask(G::DECLINE, 40);

    // The function decides which looks can be ridden; here only 900 can.
    RideAction ride(w.state, w.protocol, [](int look) { return look == 900; });
    other->outfit.look_type = 900;
    EXPECT_TRUE(ride.can_ride(*other));
    // The key is the creature ridden and the value its rider, so creature 40 is now taken by 41.
    w.state.riders[40] = 41;
    EXPECT_FALSE(ride.can_ride(*other));
    ride.dismount();  // not in a ride

    TalkAction talk(w.state, w.protocol);
    // Leading spaces are cut and trailing ones kept, as the recorded text shows. Text of nothing
    // but blanks is refused and not sent.
    EXPECT_TRUE(talk.say("   hello there  "));
    EXPECT_FALSE(talk.say(" \t "));
    EXPECT_EQ(w.protocol.take(),
              (Calls{"revoke_group_invitation 40", "talk say \"hello there  \""}));
}

TEST(ScriptedPlay, ClicksAndGates) {
    // The fields are button, tile x, tile y and time in milliseconds. Tiles may be fractional or
    // negative.
    const auto click = ScriptedClick::read("right,1.5,-2,300");
    ASSERT_TRUE(click.has_value());
    EXPECT_EQ(click->button, ScriptedClick::Button::RIGHT);
    EXPECT_EQ(click->tile_x, 1.5);
    EXPECT_EQ(click->msec, 300);
    // One fault each: an unknown button, a missing time, a tile that is no number, a negative
    // time, a fractional time and a field too many.
    for (const char* bad :
         {"middle,1,1,0", "left,1,1", "left,x,1,0", "left,1,1,-5", "left,1,1,2.5", "left,1,1,0,0"})
        EXPECT_FALSE(ScriptedClick::read(bad).has_value()) << bad;
    // A drawn of -1 holds back every cast. The first cast is due at once, an interval of 0 allows
    // no second, and a most of -1 sets no limit. With the last cast at 100 and an interval of 500,
    // time 599 is too early and 600 is due.
    const struct {
        int64_t drawn;
        int casts;
        int64_t last, every, now;
        int most;
        bool due;
    } casts[] = {{-1, 0, 0, 0, 0, -1, false},       {100, 0, 0, 0, 100, -1, true},
                 {100, 1, 100, 0, 9000, -1, false}, {100, 1, 100, 500, 599, -1, false},
                 {100, 1, 100, 500, 600, -1, true}, {100, 3, 100, 500, 9000, 3, false}};
    for (const auto& c : casts)
        EXPECT_EQ(ScriptedPlay::cast_due(c.drawn, c.casts, c.last, c.every, c.now, c.most), c.due)
            << c.casts << " " << c.now;
    // The two checks treat -1 differently: act_due takes it as due already, while act_after_due is
    // not due when its second argument is -1.
    EXPECT_TRUE(ScriptedPlay::act_due(-1, 0));
    EXPECT_FALSE(ScriptedPlay::act_due(2000, 1999));
    EXPECT_TRUE(ScriptedPlay::act_after_due(0, 100, 100));
    EXPECT_FALSE(ScriptedPlay::act_after_due(0, -1, 100));
}

}  // namespace
