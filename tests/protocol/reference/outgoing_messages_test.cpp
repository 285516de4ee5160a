// Every request in the world to the exact bytes the server receives; every request outside the
// world to its error and no bytes; values that do not fit their fields refused, never cut.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../e2e/game_fixture.h"
#include "engine/log.h"
#include "protocol/reference/outgoing_messages.h"

namespace {

using Bytes = std::vector<uint8_t>;
using D = Creature::Direction;
using Slot = LocalPlayerBase::Slot;
using Kind = GameMessage::Kind;
using R = TasksState::Request;
using Call = std::function<void(GameProtocol&)>;

// One row of the table: the call to make and the complete payload the server must then hold. The
// name only labels a failure.
struct SendCase {
    const char* name;
    Call call;
    // Starts with the byte that tells the requests apart. Wider numbers follow low byte first: 600
    // is 88, 2 and 70000 is 112, 17, 1, 0.
    Bytes bytes;
};

// Builds the payload expected for speech: 150, the kind, a two-byte length and the characters. It
// copies the bytes of `text` as they are, so it suits ASCII only; the whisper row is written out
// by hand because é is two bytes in UTF-8 but the single byte 0xE9 on the wire.
Bytes text_message(uint8_t kind, const std::string& text) {
    Bytes b = {150, kind, uint8_t(text.size()), uint8_t(text.size() >> 8)};
    for (char c : text) b.push_back(uint8_t(c));
    return b;
}

TEST(OutgoingMessages, EachRequestInTheWorldSendsItsExactBytes) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    // The argument is the index of the message to wait for. Entering the world sends the fight
    // modes unasked, and they have to be in before the loop below starts counting.
    ASSERT_TRUE(h.wait_received(0));
    EXPECT_EQ(h.server->received()[0].payload, (Bytes{160, 2, 0, 1}));  // the recorded modes

    // On the wire this becomes 100, 0, 200, 0, 7: two bytes for x, two for y and one for z.
    const Position p(100, 200, 7);
    // Items off the map use the same five bytes with x at 65535. In a container, y is 64 plus its
    // id and z the cell, so container 2, cell 5 is 255, 255, 66, 0, 5. Worn items have the slot
    // number in y, and items named only by type have 0 there. For a container item the cell is
    // repeated after the item id. A store request without a target cell sends 255 for it. Spells
    // travel as ordinary speech: "Light" becomes its words, and a choice or position follows after
    // a quotation mark.
    const std::vector<SendCase> cases = {
        {"walk north-east", [](GameProtocol& g) { g.walk(D::NORTHEAST); }, {106}},
        {"walk west", [](GameProtocol& g) { g.walk(D::WEST); }, {104}},
        {"auto-walk", [](GameProtocol& g) { g.auto_walk({D::EAST, D::EAST, D::SOUTH}); },
         {100, 3, 1, 1, 7}},
        {"stop", [](GameProtocol& g) { g.stop(); }, {105}},
        {"turn south", [](GameProtocol& g) { g.turn(D::SOUTH); }, {113}},
        {"fight modes", [](GameProtocol& g) { g.set_fight_modes(FightModes::Stance::DEFENSIVE, true, false); },
         {160, 3, 1, 0}},
        {"attack", [](GameProtocol& g) { g.attack(0x40000001u); }, {161, 1, 0, 0, 64}},
        {"attack none", [](GameProtocol& g) { g.attack(0); }, {161, 0, 0, 0, 0}},
        {"follow", [](GameProtocol& g) { g.follow(268435712u); }, {162, 0, 1, 0, 16}},
        {"use map item", [&](GameProtocol& g) { g.use_item(p, 600, 2, 3); },
         {130, 100, 0, 200, 0, 7, 88, 2, 2, 3}},
        {"use backpack", [](GameProtocol& g) { g.use_inventory_item(Slot::BACKPACK, 300, 0); },
         {130, 255, 255, 3, 0, 0, 44, 1, 0, 0}},
        {"use container item", [](GameProtocol& g) { g.use_container_item(2, 5, 650, 1); },
         {130, 255, 255, 66, 0, 5, 138, 2, 5, 1}},
        {"use carried", [](GameProtocol& g) { g.use_carried_item(700, 7); },
         {130, 255, 255, 0, 0, 0, 188, 2, 7, 0}},
        {"use container item with", [&](GameProtocol& g) { g.use_container_item_with(1, 4, 751, p, 100, 0); },
         {131, 255, 255, 65, 0, 4, 239, 2, 4, 100, 0, 200, 0, 7, 100, 0, 0}},
        {"use carried with", [&](GameProtocol& g) { g.use_carried_item_with(700, 1, p, 710, 1); },
         {131, 255, 255, 0, 0, 0, 188, 2, 1, 100, 0, 200, 0, 7, 198, 2, 1}},
        {"use on creature", [](GameProtocol& g) { g.use_container_item_on_creature(0, 1, 755, 7); },
         {132, 255, 255, 64, 0, 1, 243, 2, 1, 7, 0, 0, 0}},
        {"use carried on creature", [](GameProtocol& g) { g.use_carried_item_on_creature(780, 0, 9); },
         {132, 255, 255, 0, 0, 0, 12, 3, 0, 9, 0, 0, 0}},
        {"look container item", [](GameProtocol& g) { g.look_container_item(3, 2, 650); },
         {140, 255, 255, 67, 0, 2, 138, 2, 2}},
        {"look inventory", [](GameProtocol& g) { g.look_inventory_item(Slot::CAPE, 915); },
         {140, 255, 255, 12, 0, 0, 147, 3, 0}},
        {"look map item", [&](GameProtocol& g) { g.look_map_item(p, 400, 1); },
         {140, 100, 0, 200, 0, 7, 144, 1, 1}},
        {"look creature", [&](GameProtocol& g) { g.look_map_creature(p, 1); },
         {140, 100, 0, 200, 0, 7, 99, 0, 1}},
        {"up", [](GameProtocol& g) { g.open_parent_container(4); }, {136, 4}},
        {"close", [](GameProtocol& g) { g.close_container(9); }, {135, 9}},
        {"store container item", [](GameProtocol& g) { g.store_container_item(2, 5, 650, 3, 0); },
         {120, 255, 255, 66, 0, 5, 138, 2, 5, 255, 255, 64, 0, 255, 3, 0, 0, 0}},
        {"equip container item", [](GameProtocol& g) { g.equip_container_item(1, 0, 900, 1, Slot::HEAD); },
         {120, 255, 255, 65, 0, 0, 132, 3, 0, 255, 255, 1, 0, 0, 1, 0, 0, 0}},
        {"store inventory item", [](GameProtocol& g) { g.store_inventory_item(Slot::AMMO, 652, 20, 1); },
         {120, 255, 255, 10, 0, 0, 140, 2, 0, 255, 255, 65, 0, 255, 20, 0, 0, 0}},
        {"inventory to slot", [](GameProtocol& g) { g.store_inventory_item_in_slot(Slot::LEFT_HAND, 910, 1, Slot::RIGHT_HAND); },
         {120, 255, 255, 6, 0, 0, 142, 3, 0, 255, 255, 5, 0, 0, 1, 0, 0, 0}},
        {"inventory to cell", [](GameProtocol& g) { g.move_inventory_item(Slot::RING, 913, 1, 2, 4); },
         {120, 255, 255, 9, 0, 0, 145, 3, 0, 255, 255, 66, 0, 4, 1, 0, 0, 0}},
        {"drop inventory item", [&](GameProtocol& g) { g.drop_inventory_item(Slot::FEET, 905, 1, p); },
         {120, 255, 255, 8, 0, 0, 137, 3, 0, 100, 0, 200, 0, 7, 1, 0, 0, 0}},
        {"drop container item", [&](GameProtocol& g) { g.drop_container_item(0, 3, 650, 70000, p); },
         {120, 255, 255, 64, 0, 3, 138, 2, 3, 100, 0, 200, 0, 7, 112, 17, 1, 0}},
        {"container to container", [](GameProtocol& g) { g.move_container_item(1, 2, 650, 5, 3, 0); },
         {120, 255, 255, 65, 0, 2, 138, 2, 2, 255, 255, 67, 0, 0, 5, 0, 0, 0}},
        {"store map item", [&](GameProtocol& g) { g.store_map_item(p, 2, 650, 9, 0, 255); },
         {120, 100, 0, 200, 0, 7, 138, 2, 2, 255, 255, 64, 0, 255, 9, 0, 0, 0}},
        {"move map item", [&](GameProtocol& g) { g.move_map_item(p, 1, 600, 1, Position(101, 201, 6)); },
         {120, 100, 0, 200, 0, 7, 88, 2, 1, 101, 0, 201, 0, 6, 1, 0, 0, 0}},
        {"equip map item", [&](GameProtocol& g) { g.equip_map_item(p, 3, 601, 1, Slot::BACKPACK); },
         {120, 100, 0, 200, 0, 7, 89, 2, 3, 255, 255, 3, 0, 0, 1, 0, 0, 0}},
        {"say", [](GameProtocol& g) { g.talk(Kind::SAY, "hello"); }, text_message(1, "hello")},
        {"yell", [](GameProtocol& g) { g.talk(Kind::YELL, "oi"); }, text_message(3, "oi")},
        {"whisper latin-1", [](GameProtocol& g) { g.talk(Kind::WHISPER, "caf\xC3\xA9"); },
         {150, 2, 4, 0, 'c', 'a', 'f', 0xE9}},
        {"cast", [](GameProtocol& g) { g.cast_spell("Light"); }, text_message(1, "lume sa")},
        {"cast with choice", [](GameProtocol& g) { g.cast_spell("Light", "blue"); },
         text_message(1, "lume sa \"blue")},
        {"cast at", [](GameProtocol& g) { g.cast_spell_at("Light", Position(100, 200, 7)); },
         text_message(1, "lume sa \"100,200,7")},
        {"outfit", [](GameProtocol& g) {
             Outfit o;
             o.look_type = 300;
             // Seven different values, so that two fields written in the wrong order would show in
             // the bytes.
             o.head = 1; o.body = 2; o.legs = 3; o.feet = 4; o.emblem = 5; o.wrist = 6; o.skin = 7;
             g.make_body(o);
         }, {211, 44, 1, 1, 2, 3, 4, 5, 6, 7}},
        {"NPC window", [](GameProtocol& g) { g.open_npc_window(0x80000001u); }, {240, 1, 0, 0, 128}},
        {"NPC choice", [](GameProtocol& g) { g.choose_npc_entry(5, 2, 300, 70000); },
         {241, 5, 0, 0, 0, 2, 44, 1, 112, 17, 1, 0}},
        {"tasks open", [](GameProtocol& g) { g.ask_tasks(R::OPEN, 0, 0); }, {250, 0}},
        {"tasks choose", [](GameProtocol& g) { g.ask_tasks(R::CHOOSE, 2, 1); }, {250, 1, 2, 1}},
        {"tasks reroll", [](GameProtocol& g) { g.ask_tasks(R::REROLL, 1, 9); }, {250, 2, 1}},
        {"claim daily", [](GameProtocol& g) { g.ask_tasks(R::CLAIM_DAILY, 2, 0); }, {250, 3, 2}},
        {"claim weekly", [](GameProtocol& g) { g.ask_tasks(R::CLAIM_WEEKLY, 1, 0); }, {250, 3, 4}},
        {"daily chest", [](GameProtocol& g) { g.ask_tasks(R::OPEN_DAILY_CHEST, 0, 0); }, {250, 3, 6}},
        {"weekly chest", [](GameProtocol& g) { g.ask_tasks(R::OPEN_WEEKLY_CHEST, 0, 0); }, {250, 3, 7}},
        {"track", [](GameProtocol& g) { g.ask_tasks(R::TRACK, 300, 0); }, {250, 4, 44, 1}},
        {"untrack", [](GameProtocol& g) { g.ask_tasks(R::UNTRACK, 300, 0); }, {250, 5}},
        {"abandon", [](GameProtocol& g) { g.ask_tasks(R::ABANDON, 2, 0); }, {250, 6, 2, 0}},
        {"shop", [](GameProtocol& g) { g.ask_tasks(R::SHOP, 0, 0); }, {250, 7}},
        {"allow riding", [](GameProtocol& g) { g.allow_riding(3); }, {242, 1, 3, 0, 0, 0}},
        {"ride", [](GameProtocol& g) { g.ride(4); }, {242, 2, 4, 0, 0, 0}},
        {"dismount", [](GameProtocol& g) { g.dismount(); }, {242, 3, 0, 0, 0, 0}},
        {"trade with", [](GameProtocol& g) { g.trade_with(268435712u); }, {243, 0, 1, 0, 16}},
        {"offer container item", [](GameProtocol& g) { g.offer_container_item(1, 3, 650); },
         {244, 255, 255, 65, 0, 3, 138, 2, 3}},
        {"offer inventory item", [](GameProtocol& g) { g.offer_inventory_item(Slot::NECKLACE, 911); },
         {244, 255, 255, 2, 0, 0, 143, 3, 0}},
        {"withdraw", [](GameProtocol& g) { g.withdraw_trade_item(2); }, {245, 2}},
        {"money", [](GameProtocol& g) { g.set_trade_money(70000, 5); }, {246, 112, 17, 1, 0, 5, 0, 0, 0}},
        {"accept", [](GameProtocol& g) { g.accept_trade(); }, {247}},
        {"look partner's item", [](GameProtocol& g) { g.look_trade_item(true, 2); }, {248, 1, 2}},
        {"close trade", [](GameProtocol& g) { g.close_trade(); }, {249}},
        {"invite", [](GameProtocol& g) { g.invite_to_group(6); }, {163, 6, 0, 0, 0}},
        {"join", [](GameProtocol& g) { g.join_group(6); }, {164, 6, 0, 0, 0}},
        {"revoke", [](GameProtocol& g) { g.revoke_group_invitation(6); }, {165, 6, 0, 0, 0}},
        {"pass leadership", [](GameProtocol& g) { g.pass_group_leadership(6); }, {166, 6, 0, 0, 0}},
        {"leave group", [](GameProtocol& g) { g.leave_group(); }, {167}},
    };
    // The rows share one connection and one game state and run in table order.
    for (const SendCase& c : cases) {
        // The count before the call is also the index the new message will have.
        const size_t before = h.server->received().size();
        c.call(*h.protocol);
        // Fatal, because the next line would otherwise index a message that has not arrived.
        ASSERT_TRUE(h.wait_received(before)) << c.name;
        EXPECT_EQ(h.server->received()[before].payload, c.bytes) << c.name;
    }
    // Send-then-record: the model holds what was sent.
    EXPECT_EQ(h.state.fight_modes.stance, FightModes::Stance::DEFENSIVE);
    // The follow row comes after both attack rows, and no later row replaces its target.
    EXPECT_EQ(h.state.targets.following, 268435712u);
}

TEST(OutgoingMessages, RefusedRequestsSendNothing) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    // Lets the fight modes sent on entry arrive first; otherwise they could be taken for the
    // marker message in the loop below.
    ASSERT_TRUE(h.wait_received(0));
    struct Refusal {
        Call call;
        // The one error expected in the log, or null for a request that is dropped without a word,
        // as a diagonal turn is.
        const char* log;
    };
    // The numbers sit just past their limits: 256 for a byte, container id 64 for a place, 256
    // bytes for speech. The weekly claim fails on a derived value: it is sent as its index plus 3,
    // so 253 becomes 256. R(200) lies outside the named requests and is reported by number.
    const std::vector<Refusal> cases = {
        {[](GameProtocol& g) { g.turn(D::NORTHWEST); }, nullptr},
        {[](GameProtocol& g) { g.use_item(Position(1, 1, 7), 600, 0, 256); },
         "Reference game: the use request is refused: 256 does not fit in u8"},
        {[](GameProtocol& g) { g.use_container_item(64, 0, 600, 1); },
         "Reference game: the use request is refused: the container id does not fit in a place"},
        {[](GameProtocol& g) { g.close_container(300); },
         "Reference game: the container request is refused: 300 does not fit in u8"},
        {[](GameProtocol& g) { g.ask_tasks(R::CLAIM_WEEKLY, 253, 0); },
         "Reference game: the tasks request is refused: 256 does not fit in u8"},
        {[](GameProtocol& g) { g.drop_inventory_item(Slot::HEAD, 900, -1, Position(1, 1, 7)); },
         "Reference game: the move request is refused: -1 does not fit in u32"},
        {[](GameProtocol& g) { g.ask_tasks(R(200), 0, 0); }, "Reference game: tasks request 200 unknown"},
        {[](GameProtocol& g) { g.talk(Kind::SAY, ""); }, "Reference game: cannot say 0 bytes"},
        {[](GameProtocol& g) { g.talk(Kind::SAY, std::string(256, 'a')); },
         "Reference game: cannot say 256 bytes"},
        {[](GameProtocol& g) { g.talk(Kind::PRIVATE, "psst"); },
         "Reference game: PRIVATE is not said aloud"},
        {[](GameProtocol& g) { g.talk(Kind::SAY, "snow \xE2\x98\x83"); },
         "Reference game: the speech has a character outside ISO-8859-1"},
        {[](GameProtocol& g) { g.cast_spell("Moon Bridge"); },
         "Reference game: the server has no spell Moon Bridge"},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        // A fresh capture for each row, so that errors from earlier rows do not count.
        engine::LogCapture log;
        const size_t before = h.server->received().size();
        cases[i].call(*h.protocol);
        if (cases[i].log) {
            // Compares the complete list of errors, so a second message about the same refusal
            // would fail as well.
            EXPECT_EQ(log.errors(), std::vector<std::string>{cases[i].log}) << i;
        } else {
            EXPECT_TRUE(log.errors().empty()) << i;
        }
        // A marker request: whatever arrives next must be it, so nothing came before it.
        h.protocol->accept_trade();
        ASSERT_TRUE(h.wait_received(before)) << i;
        // 247 is the single byte of accept_trade. Had the refused call sent something, that would
        // stand at this index instead.
        EXPECT_EQ(h.server->received()[before].payload, Bytes{247}) << i;
    }
    // A 255-byte speech is the longest that goes out: 259 bytes.
    const size_t before = h.server->received().size();
    // One byte below the refused length of 256. The four bytes in front of the text, 150, the kind
    // and the two-byte length, bring 255 to 259.
    h.protocol->talk(Kind::SAY, std::string(255, 'z'));
    ASSERT_TRUE(h.wait_received(before));
    EXPECT_EQ(h.server->received()[before].payload.size(), 259u);
}

// The protocol is built directly, without the harness and without entering, so the calls meet it
// in its initial phase.
TEST(OutgoingMessages, OutsideTheWorldEveryRequestLogsAndSendsNothing) {
    auto& t = game_fixture::Tables::get();
    // Kept as a local so that the test can check afterwards that the requests left the model
    // alone.
    GameState state;
    ReferenceGameProtocol::Setup setup;
    setup.data_root = GAME_SOURCE_DIR;
    ReferenceGameProtocol protocol(*t.data, *t.catalog, state, setup);
    const Position p(1, 2, 7);
    // Pairs a call with the words its error begins with. Related requests share their words:
    // dismount reports "ride", close_trade reports "trade", and cast_spell reports "talk" because
    // a spell goes out as speech.
    const std::vector<std::pair<Call, const char*>> cases = {
        {[](GameProtocol& g) { g.walk(D::NORTH); }, "walk"},
        {[](GameProtocol& g) { g.auto_walk({D::NORTH}); }, "auto-walk"},
        {[](GameProtocol& g) { g.stop(); }, "stop"},
        {[](GameProtocol& g) { g.turn(D::NORTH); }, "turn"},
        {[](GameProtocol& g) { g.set_fight_modes(FightModes::Stance::OFFENSIVE, true, true); }, "fight modes"},
        {[](GameProtocol& g) { g.attack(5); }, "attack"},
        {[](GameProtocol& g) { g.follow(5); }, "follow"},
        {[&](GameProtocol& g) { g.use_item(p, 1, 0, 0); }, "use"},
        {[](GameProtocol& g) { g.use_carried_item(1, 0); }, "use"},
        {[&](GameProtocol& g) { g.use_carried_item_with(1, 0, p, 2, 0); }, "use with"},
        {[](GameProtocol& g) { g.use_carried_item_on_creature(1, 0, 3); }, "use on a creature"},
        {[&](GameProtocol& g) { g.look_map_creature(p, 1); }, "look"},
        {[](GameProtocol& g) { g.open_parent_container(1); }, "up"},
        {[](GameProtocol& g) { g.close_container(1); }, "close"},
        {[&](GameProtocol& g) { g.move_map_item(p, 0, 1, 1, p); }, "move"},
        {[](GameProtocol& g) { g.talk(Kind::SAY, "hi"); }, "talk"},
        {[](GameProtocol& g) { g.cast_spell("Light"); }, "talk"},
        {[](GameProtocol& g) { g.make_body(Outfit()); }, "appearance"},
        {[](GameProtocol& g) { g.open_npc_window(1); }, "NPC window"},
        {[](GameProtocol& g) { g.choose_npc_entry(1, 1, 1, 1); }, "NPC choice"},
        {[](GameProtocol& g) { g.ask_tasks(R::OPEN, 0, 0); }, "tasks"},
        {[](GameProtocol& g) { g.dismount(); }, "ride"},
        {[](GameProtocol& g) { g.close_trade(); }, "trade"},
        {[](GameProtocol& g) { g.leave_group(); }, "group"},
        {[](GameProtocol& g) { g.logout(); }, "logout"},
    };
    for (const auto& [call, words] : cases) {
        engine::LogCapture log;
        call(protocol);
        // Exactly one error for each call, for example "Reference game: walk while not in the
        // world". cast_spell is held to this too, although it passes through the speech path.
        EXPECT_EQ(log.errors(), std::vector<std::string>{"Reference game: " + std::string(words) +
                                                         " while not in the world"});
    }
    // attack(5) and follow(5) were among the calls above. Targets are recorded only once a request
    // has been sent, so both are still 0.
    EXPECT_EQ(state.targets.attacking, 0u);
    EXPECT_EQ(state.targets.following, 0u);
    // The table asked for OFFENSIVE; BALANCED is the value the state started with.
    EXPECT_EQ(state.fight_modes.stance, FightModes::Stance::BALANCED);
    EXPECT_TRUE(protocol.spell_choices("Light").empty());  // works in any phase
}

// Checks the builders directly, without a protocol or a connection, for the place encoding that
// the byte tables above rely on.
TEST(OutgoingMessages, BuildersHoldTheFieldsOfTheirPlaces) {
    using O = ReferenceOutgoing;
    // Container 2, cell 5: x is 65535 to mark a place off the map, y is 64 + 2 = 66 and z is the
    // cell.
    const O::Place cell = O::container_position(2, 5);
    EXPECT_EQ(cell.x, 65535);
    EXPECT_EQ(cell.y, 66);
    EXPECT_EQ(cell.z, 5);
    // For worn items y is the slot number itself, from 1 for the head to 12 for the cape, which
    // stays below the 64 where containers begin.
    EXPECT_EQ(O::inventory_position(Slot::HEAD).y, 1);
    EXPECT_EQ(O::inventory_position(Slot::CAPE).y, 12);
    // Ids up to 63 are the ones that fit. The place carries a `valid` flag instead of a cut value,
    // and a request made with such a place is refused, as the container 64 row above shows.
    EXPECT_FALSE(O::container_position(64, 0).valid);
    // A path is cut to its first 127 steps and not refused: 200 steps give the request byte, the
    // count byte and 127 steps, 129 bytes in total.
    EXPECT_EQ(O::auto_walk_message(std::vector<D>(200, D::NORTH)).size(), 2u + 127u);
}

}  // namespace
