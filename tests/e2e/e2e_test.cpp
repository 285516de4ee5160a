// The client's protocol library against the test game server over loopback: entering, the map,
// walking and its refusal, pings, looks, containers, trade, logout and every way a connection
// ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clock.h"
#include "game_fixture.h"

namespace {

using Events = std::vector<std::string>;
using Scenario = GameServer::Scenario;

// Drives the client's protocol by direct calls against a game server in the same process, and
// checks the outcome in the server's world, in the client's GameState and in the list of events
// the Harness records. Each test builds its own Harness, so no connection or world is carried from
// one test to the next. Nothing travels between the two ends until poll_until or wait_received
// polls them, so a call such as walk needs a wait before its effect is checked. Tests that depend
// on time hand in a FakeClock, declared before the Harness that uses it, and move it with
// advance_msec.
TEST(EndToEnd, EntersWithTheMapAroundTheCharacter) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    EXPECT_EQ(h.events, (Events{"entered_world", "teleported"}));  // no message problem
    EXPECT_EQ(h.state.player_position(), Position(1010, 1010, 7));
    const CreaturePtr me = h.state.get_creature(h.state.player.id);
    ASSERT_NE(me, nullptr);
    EXPECT_TRUE(me->is_on_map);
    EXPECT_NE(h.state.map.find_tile(Position(1014, 1005, 7)), nullptr);  // the stair
    EXPECT_NE(h.state.get_creature(2147483649u), nullptr);               // the miller
    EXPECT_EQ(h.state.server_beat, GameServer::SERVER_BEAT);
}

TEST(EndToEnd, AStepIsConfirmedAndAStepIntoTheOakIsRefused) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    h.protocol->walk(Creature::Direction::NORTH);
    // The server's position and the client's copy may change in different polls, so both are
    // waited for; the next steps then start from a settled place.
    ASSERT_TRUE(h.poll_until([&] {
        return h.server->position_of(game_fixture::CHARACTER) == Position(1010, 1009, 7) &&
               h.state.get_creature(h.state.player.id)->position == Position(1010, 1009, 7);
    }));
    h.protocol->walk(Creature::Direction::SOUTH);
    h.protocol->walk(Creature::Direction::EAST);  // the oak stands east of the start
    const size_t before = h.server->log_lines().size();
    // Counted from zero, so what the server received earlier on this connection, the step north
    // included, counts toward the four.
    ASSERT_TRUE(h.wait_received(0, 4));
    // A refused step gives no new position to wait for. The condition here never holds, so this
    // polls both ends 40 more times, at least 20 ms, in which a wrongly allowed step would show.
    h.poll_until([&] { return false; }, 40);
    // South leads from (1010, 1009) back to (1010, 1010), and east would lead on to (1011, 1010).
    // Standing at the start again means that the first step was taken and the second was not.
    EXPECT_EQ(h.server->position_of(game_fixture::CHARACTER), Position(1010, 1010, 7));
    EXPECT_EQ(h.state.get_creature(h.state.player.id)->position, Position(1010, 1010, 7));
    EXPECT_GE(h.server->log_lines().size(), before);
    EXPECT_EQ(h.events, (Events{"entered_world", "teleported"}));
}

TEST(EndToEnd, AnAutoWalkStopsAtTheFirstBlockedStep) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    using D = Creature::Direction;
    // From (1010, 1010) the path runs to (1010, 1011), (1010, 1012), (1011, 1012) and (1011,
    // 1011). The second step north would enter the oak at (1011, 1010), so the walk ends there and
    // the last step west is dropped too; taking it would end at (1010, 1011).
    h.protocol->auto_walk({D::SOUTH, D::SOUTH, D::EAST, D::NORTH, D::NORTH, D::WEST});
    ASSERT_TRUE(h.wait_received(0, 2));
    ASSERT_TRUE(h.poll_until([&] {
        return h.state.get_creature(h.state.player.id)->position == Position(1011, 1011, 7);
    }));
    EXPECT_EQ(h.server->position_of(game_fixture::CHARACTER), Position(1011, 1011, 7));
}

TEST(EndToEnd, LooksTalkContainersAndTradeAreAnswered) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    // Searches the whole message list on every poll, so it doesn't matter how many other messages
    // come before or after; the text must match in full.
    auto said = [&](const std::string& text) {
        return h.poll_until([&] {
            for (const GameMessage& m : h.state.messages) {
                if (m.text == text) return true;
            }
            return false;
        });
    };
    h.protocol->look_map_item(Position(1011, 1010, 7), 400, 1);
    EXPECT_TRUE(said("You see an old oak."));
    h.protocol->talk(GameMessage::Kind::SAY, "good morning");
    EXPECT_TRUE(said("good morning"));

    // The client picks the window's number and sends it with the request, and the opened container
    // is then found in the state under that same number.
    const int64_t window = h.state.free_container_id();
    h.protocol->use_item(Position(1008, 1010, 7), 603, 1, int(window));
    ASSERT_TRUE(h.poll_until([&] { return h.state.containers.count(window) == 1; }));
    EXPECT_EQ(h.state.containers[window]->items.size(), 2u);
    h.protocol->close_container(int(window));
    // The closing is waited for before the backpack is opened as window 0. If the first window had
    // that number too, its entry could otherwise satisfy the next wait.
    ASSERT_TRUE(h.poll_until([&] { return h.state.containers.count(window) == 0; }));

    h.protocol->use_inventory_item(LocalPlayerBase::Slot::BACKPACK, 601, 0);
    ASSERT_TRUE(h.poll_until([&] { return h.state.containers.count(0) == 1; }));

    h.protocol->trade_with(268435712u);
    ASSERT_TRUE(h.poll_until([&] { return h.state.trade != nullptr; }));
    h.protocol->close_trade();
    ASSERT_TRUE(h.poll_until([&] { return h.state.trade == nullptr; }));
    // A message problem or a lost connection during any of these exchanges would have added an
    // entry, so the unchanged list covers the whole test.
    EXPECT_EQ(h.events, (Events{"entered_world", "teleported"}));
}

TEST(EndToEnd, TheTasksTabAndTheBankAreServed) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    h.protocol->ask_tasks(TasksState::Request::OPEN, 0, 0);
    ASSERT_TRUE(h.poll_until([&] { return h.state.tasks != nullptr; }));
    ASSERT_EQ(h.state.tasks->dailies.size(), 3u);
    EXPECT_EQ(h.state.tasks->dailies[0].state, TasksState::TaskState::READY);
    EXPECT_EQ(h.state.tasks->dailies[2].options.size(), 2u);
    ASSERT_EQ(h.state.tasks->quests.size(), 3u);
    EXPECT_EQ(h.state.tasks->days.size(), 7u);
    // Claims the first daily, seen as READY above. The wait reads the tasks through the state on
    // each poll and keeps no pointer to them, so it works whether an answer updates the object or
    // replaces it.
    h.protocol->ask_tasks(TasksState::Request::CLAIM_DAILY, 0, 0);
    ASSERT_TRUE(h.poll_until(
        [&] { return h.state.tasks->dailies[0].state == TasksState::TaskState::CLAIMED; }));
    h.protocol->ask_tasks(TasksState::Request::ABANDON, 2, 0);
    ASSERT_TRUE(h.poll_until([&] { return h.state.tasks->quests.size() == 2; }));
    // The trade says what the player may offer.
    h.protocol->trade_with(268435712u);
    ASSERT_TRUE(h.poll_until([&] { return h.state.trade != nullptr; }));
    EXPECT_GT(h.state.trade->money, 0);
    // The locker in the house opens its chest.
    const int64_t window = h.state.free_container_id();
    h.protocol->use_item(Position(1015, 1004, 7), 554, 1, int(window));
    ASSERT_TRUE(h.poll_until([&] { return h.state.containers.count(window) == 1; }));
}

TEST(EndToEnd, ACharacterDiesAndEntersAgainWhole) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    h.protocol->talk(GameMessage::Kind::SAY, "Farewell");
    // The spoken word brings about the death, and the server's end of the connection goes with it.
    // The client's state is still readable afterwards, which is how the health of 0 is checked.
    ASSERT_TRUE(h.poll_until([&] { return !h.protocol->is_in_world(); }));
    const CreaturePtr me = h.state.get_creature(h.state.player.id);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->health_percent, 0);
    EXPECT_EQ(h.events.back(), "connection_ended connection_lost");

    // This harness starts a server of its own with the world read anew from its file, while the
    // first one stays alive until the test ends.
    game_fixture::Harness back;
    ASSERT_TRUE(back.enter_and_wait());
    EXPECT_EQ(back.state.player_position(), Position(1010, 1010, 7));
    EXPECT_GT(back.state.get_creature(back.state.player.id)->health_percent, 0);
}

TEST(EndToEnd, TheStairLeadsUpWithAWholeNewView) {
    game_fixture::Harness h;
    ASSERT_TRUE(h.enter_and_wait());
    using D = Creature::Direction;
    // Past the oak to the door in the south wall, then in and onto the stair.
    for (D d :
         {D::NORTH, D::EAST, D::EAST, D::EAST, D::EAST, D::NORTH, D::NORTH, D::NORTH, D::NORTH}) {
        // One step is sent at a time: first the server must have received something new, then ten
        // more polls give its answer time to reach the client before the next step.
        const size_t before = h.server->received().size();
        h.protocol->walk(d);
        ASSERT_TRUE(h.wait_received(before));
        h.poll_until([&] { return false; }, 10);
    }
    // The nine steps lead from (1010, 1010) to (1010, 1009), (1014, 1009) and (1014, 1005), the
    // stair's tile. The character comes out one floor up, z going from 7 to 6, and one tile
    // further south.
    ASSERT_TRUE(h.poll_until([&] { return h.state.player_position() == Position(1014, 1006, 6); }))
        << h.state.player_position().x << "," << h.state.player_position().y << ","
        << h.state.player_position().z;
    EXPECT_EQ(h.events.back(), "teleported");
}

TEST(EndToEnd, EveryWayAConnectionEnds) {
    struct Case {
        Scenario scenario;
        const char* password;
        Events events;
    };
    // The expected strings follow the format built in the Harness constructor: the event, the
    // failure's name and the text, or for the waiting list the text and the seconds, here 12.
    const std::vector<Case> cases = {
        {Scenario::REFUSE,
         game_fixture::PASSWORD,
         {std::string("enter_failed server_refused ") + GameServer::REFUSAL}},
        {Scenario::NORMAL,
         "wrong",
         {"enter_failed server_refused Your character could not be found."}},
        {Scenario::WAITING_LIST,
         game_fixture::PASSWORD,
         {std::string("waiting_list ") + GameServer::WAITING_TEXT + " 12"}},
        {Scenario::CLOSE_IN_GAME,
         game_fixture::PASSWORD,
         {"entered_world", "teleported", "connection_ended connection_lost"}},
    };
    for (const Case& c : cases) {
        game_fixture::Harness h;
        // Set before entering, since the scenario decides how the server answers the login.
        h.server->set_scenario(c.scenario);
        h.enter(game_fixture::ACCOUNT, c.password);
        // EXPECT, unlike ASSERT, doesn't leave the test, so the remaining cases still run when one
        // fails. The comparison is >= because one poll may bring several events at once.
        EXPECT_TRUE(h.poll_until([&] { return h.events.size() >= c.events.size(); }));
        // Twenty more polls let a surplus event arrive, so that the exact comparison below would
        // catch it.
        h.poll_until([&] { return false; }, 20);
        EXPECT_EQ(h.events, c.events);
        EXPECT_FALSE(h.protocol->is_in_world());
    }
}

TEST(EndToEnd, SilenceTimesOutBeforeAndInTheWorld) {
    for (bool in_world : {false, true}) {
        engine::FakeClock clock(1000);
        game_fixture::Harness h(nullptr, &clock);
        // Before the world, the server must be silent from the start, or the login would be
        // answered. In the other run it falls silent only once the client is in.
        if (!in_world) h.server->set_scenario(Scenario::SILENT);
        h.enter();
        if (in_world) {
            ASSERT_TRUE(h.poll_until([&] { return h.protocol->is_in_world(); }));
            h.server->set_scenario(Scenario::SILENT);  // no more pings
        } else {
            // The clock may jump only after the server has the connection and the client has had
            // some polls to notice it, so that the timeout strikes while the client waits for an
            // answer.
            h.poll_until([&] { return h.server->open_connections() == 1; });
            h.poll_until([] { return false; }, 20);
        }
        // One millisecond past the limit, so the test doesn't depend on whether the limit itself
        // already counts as a timeout.
        clock.advance_msec(Transport::TIMEOUT_MSEC + 1);
        ASSERT_TRUE(h.poll_until([&] {
            return !h.events.empty() && h.events.back().find("timed_out") != std::string::npos;
        }));
        EXPECT_EQ(h.events.back(),
                  in_world ? "connection_ended timed_out" : "enter_failed timed_out");
    }
}

TEST(EndToEnd, ARefusedConnectionFailsTheEntering) {
    game_fixture::Harness h;
    // The port is read while the server still runs; after stop() nothing listens there and the
    // connection is refused. The wait below goes on polling the stopped server, so its poll() must
    // allow that.
    const int port = h.server->port();
    h.server->stop();
    h.protocol->enter_world("127.0.0.1", port, game_fixture::ACCOUNT, game_fixture::PASSWORD,
                            game_fixture::CHARACTER);
    ASSERT_TRUE(h.poll_until([&] { return !h.events.empty(); }));
    EXPECT_EQ(h.events, Events{"enter_failed connection_failed"});
}

TEST(EndToEnd, ALogoutAfterWhichTheConnectionTimesOutIsALogout) {
    engine::FakeClock clock(1000);
    game_fixture::Harness h(nullptr, &clock);
    ASSERT_TRUE(h.enter_and_wait());
    // Silenced before the logout is sent, so no answer to it can come and the timeout is what ends
    // the connection.
    h.server->set_scenario(Scenario::SILENT);
    h.protocol->logout();
    clock.advance_msec(Transport::TIMEOUT_MSEC + 1);
    ASSERT_TRUE(h.poll_until([&] { return h.has_event("logged_out"); }));
    // The timeout is reported as logged_out, with no connection_ended beside it, because the
    // client had already asked to leave.
    EXPECT_EQ(h.events, (Events{"entered_world", "teleported", "logged_out"}));
}

// The character that fights is in a fight while the blows go on, and out of it once a quiet
// while has passed without one.
TEST(EndToEnd, AttackingPutsTheCharacterInAFightUntilAQuietWhilePasses) {
    engine::FakeClock clock(1000);
    game_fixture::Harness h(nullptr, &clock);
    ASSERT_TRUE(h.enter_and_wait());
    // The conditions are a set of bits, so the fight's bit is masked out and other conditions
    // don't disturb the check.
    const auto fighting = [&] {
        return (h.state.player.conditions() & LocalPlayer::IN_FIGHT) != 0;
    };
    EXPECT_FALSE(fighting());
    h.protocol->attack(1073741825u);  // the field rat
    ASSERT_TRUE(h.poll_until(fighting));
    const size_t before = h.server->received().size();
    h.protocol->attack(0);
    ASSERT_TRUE(h.wait_received(before));  // the server has stopped the blows
    // Stepped, so that the pings keep the connection from falling silent.
    constexpr int64_t STEP_MSEC = 5000;
    // Stops short of the step that reaches the limit. With a limit of 20000, for instance, it
    // checks at 5000, 10000 and 15000, and the advance after the loop makes 20000, where the fight
    // must end.
    for (int64_t waited = 0; waited + STEP_MSEC < GameWorld::IN_FIGHT_MSEC; waited += STEP_MSEC) {
        clock.advance_msec(STEP_MSEC);
        h.poll_until([] { return false; }, 10);
        ASSERT_TRUE(fighting()) << waited + STEP_MSEC << " ms after the last blow";
    }
    clock.advance_msec(STEP_MSEC);
    EXPECT_TRUE(h.poll_until([&] { return !fighting(); }));
    // Shows that the fight ended by itself and not through a lost connection.
    EXPECT_TRUE(h.protocol->is_in_world());
}

}  // namespace

// Pim wears a body with a chosen look; "mirror" makes the server ask for the appearance with the
// worn outfit, and the outfit the client sends back is worn and shown to the character.
TEST(EndToEnd, TheMirrorAsksForTheAppearanceAndTheChosenOutfitIsWorn) {
    game_fixture::Harness h;
    h.enter(game_fixture::ACCOUNT, game_fixture::PASSWORD, "Pim Quillby");
    // The same condition as in enter_and_wait, which can't be used here because it enters with the
    // default character.
    ASSERT_TRUE(
        h.poll_until([&] { return h.protocol->is_in_world() && h.state.map.tile_count() > 0; }));
    // This pointer is kept to the end: the check after make_body expects the new outfit on the
    // same creature object.
    const CreaturePtr me = h.state.get_creature(h.state.player.id);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->outfit.look_type, 304);
    EXPECT_EQ(std::vector<int>({me->outfit.head, me->outfit.body, me->outfit.legs, me->outfit.feet,
                                me->outfit.emblem, me->outfit.wrist, me->outfit.skin}),
              std::vector<int>({1, 1, 2, 2, 0, 0, 0}));
    std::vector<Outfit> asked;
    h.state.body_asked.connect([&](const Outfit& o) { asked.push_back(o); });
    h.protocol->talk(GameMessage::Kind::SAY, "mirror");
    ASSERT_TRUE(h.poll_until([&] { return !asked.empty(); }));
    EXPECT_TRUE(asked[0].same_as(me->outfit));
    Outfit chosen = asked[0];
    chosen.head = 3;
    chosen.legs = 6;
    const size_t before = h.server->received().size();
    h.protocol->make_body(chosen);
    ASSERT_TRUE(h.wait_received(before));
    // After the leading 211 comes the look type with its low byte first, 48 + 1 * 256 = 304, then
    // head 3, body 1, legs 6, feet 2 and zeros for emblem, wrist and skin.
    EXPECT_EQ(h.server->received().back().payload,
              (std::vector<uint8_t>{211, 48, 1, 3, 1, 6, 2, 0, 0, 0}));
    ASSERT_TRUE(h.poll_until([&] { return me->outfit.head == 3; }));
    EXPECT_EQ(me->outfit.legs, 6);
}

// Brask enters on the east meadow with the ash bow in place of the sword; the poacher in sight
// shows his bow, and when Brask says the words of Roll the poacher rolls aside and shoots an
// arrow at him from where the roll began.
TEST(EndToEnd, TheArcherEntersWithHisBowAndThePoacherShootsAsHeRolls) {
    game_fixture::Harness h;
    h.enter("100002", "ironbark-22", "Brask Holloway");
    ASSERT_TRUE(
        h.poll_until([&] { return h.protocol->is_in_world() && h.state.map.tile_count() > 0; }));
    EXPECT_EQ(h.state.player_position(), Position(1042, 1010, 7));
    using Slot = LocalPlayer::Slot;
    // Being in the world with a map doesn't yet mean that the equipment has arrived, so it gets a
    // wait of its own.
    ASSERT_TRUE(h.poll_until([&] { return h.state.player.inventory.count(Slot::RIGHT_HAND) > 0; }));
    EXPECT_EQ(h.state.player.inventory.at(Slot::RIGHT_HAND)->type->id, 909);
    const CreaturePtr poacher = h.state.get_creature(1073741828u);
    ASSERT_TRUE(poacher);
    ASSERT_TRUE(h.poll_until([&] { return poacher->worn.count(Slot::RIGHT_HAND) > 0; }));
    EXPECT_EQ(poacher->worn.at(Slot::RIGHT_HAND)->id, 909);
    EXPECT_EQ(poacher->worn.size(), 1u);

    std::vector<std::pair<Position, Position>> shots;
    h.state.missile_shot.connect(
        [&](Position from, Position to, Missile::Kind) { shots.emplace_back(from, to); });
    h.protocol->talk(GameMessage::Kind::SAY, "kai rho");
    ASSERT_TRUE(h.poll_until([&] { return !shots.empty(); }));
    EXPECT_EQ(shots[0], std::make_pair(Position(1045, 1007, 7), Position(1042, 1010, 7)));
    // The roll took him two tiles east, from x 1045 to 1047, while the arrow's origin above is
    // still the tile he left.
    EXPECT_EQ(poacher->position, Position(1047, 1007, 7));  // the roll is over when it shoots
}

// The miller calls out his wares to a character as it comes near and then once a minute, not
// every few seconds into its chat.
TEST(EndToEnd, AnNpcSaysItsWordsOnArrivalAndThenOnceAMinute) {
    engine::FakeClock clock(1000);
    game_fixture::Harness h(nullptr, &clock);
    ASSERT_TRUE(h.enter_and_wait());
    // Counts every call since the character entered, so the checks below compare running totals.
    const auto heard = [&] {
        int count = 0;
        for (const GameMessage& m : h.state.messages) {
            if (m.text == "Fresh flour today, milled this morning!") count++;
        }
        return count;
    };
    clock.advance_msec(GameServer::SAY_LOOK_MSEC);  // the NPCs look who is near
    ASSERT_TRUE(h.poll_until([&] { return heard() == 1; }));
    // Time passes in steps, the pings going on, with no second call before the minute is up.
    for (int64_t waited = 5000; waited < GameWorld::SAY_EVERY_MSEC; waited += 5000) {
        // If SAY_EVERY_MSEC is 60000, the loop makes eleven steps and checks up to 55000; the
        // advance after it completes the 60000 at which the second call is due.
        clock.advance_msec(5000);
        h.poll_until([] { return false; }, 40);
        EXPECT_EQ(heard(), 1) << "after " << waited << " ms";
    }
    clock.advance_msec(5000);
    EXPECT_TRUE(h.poll_until([&] { return heard() == 2; }));
    EXPECT_TRUE(h.protocol->is_in_world());
}
