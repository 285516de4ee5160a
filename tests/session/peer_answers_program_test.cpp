// What a player asks of the world and the local test servers answer: the built game drags a
// thing over the world off screen, or equips one from its backpack, and the server moves it in
// its world and tells the client where it went; a group invitation declined ends it.
// GAME_PEER_SHOTS=folder keeps the pictures to look at.

#include "engine/text.h"
#include "program_run.h"

namespace {

using namespace program_run;

// The copper coins (650, a stack of 7) lie south-west of the start (1010, 1010, 7); the oak
// stands east of it.
constexpr int COINS = 650;
const Position COINS_AT{1009, 1011, 7};

int64_t count_on(const GameWorld& world, const Position& p, int item_id) {
    int64_t n = 0;
    auto tile = world.tiles.find(p);
    if (tile == world.tiles.end()) return 0;
    for (const GameWorld::Item& item : tile->second) n += item.id == item_id ? item.count : 0;
    return n;
}

struct DragCase {
    const char* name;
    const char* drag;         // --drag
    Position to;              // where the coins were dragged
    const char* server_line;  // what the server logs of the move
    bool moved;               // false: the server refused it and the coins stay
};

const DragCase DRAGS[] = {
    {"ThrownTwoTilesAway",
     "--drag=-1,1,1,2",
     {1011, 1012, 7},
     "Game server: Tessaly Wren moved 650 x7 from (1009, 1011, 7) to (1011, 1012, 7)",
     true},
    {"RefusedOntoTheOak",
     "--drag=-1,1,1,0",
     {1011, 1010, 7},
     "Game server: Tessaly Wren cannot move 650: the tile is blocked",
     false},
};

class DraggedCoins : public ::testing::TestWithParam<DragCase> {};

TEST_P(DraggedCoins, GoWhereTheServerPutsThem) {
    const DragCase& c = GetParam();
    Peer peer(GameServer::Scenario::NORMAL, false, GameWorld::DEFAULT_PATH, no_sayings);
    TempDir root;
    const std::string shot = root.file("drag.png");
    // A moved stack waits for the server's answer on the map; a refused one for the drag alone.
    const std::string moment = c.moved ? "--screenshot-on=placed" : "--screenshot-on=drawn";
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("800x600", shot, {c.drag, moment, "--screenshot-on-wait=300"}));
    peer.stop();
    keep_in_folder(shot, "GAME_PEER_SHOTS", c.name);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const std::string drag_line = "Session: drag from (1009, 1011, 7) to " +
                                  engine::Text::format("(%d, %d, %d)", c.to.x, c.to.y, c.to.z);
    EXPECT_TRUE(has(run.output, drag_line)) << run.output;
    const std::vector<std::string>& log = peer.game->log_lines();
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    EXPECT_TRUE(has(all, c.server_line)) << all;
    const GameWorld& world = peer.game->world();
    EXPECT_EQ(count_on(world, COINS_AT, COINS), c.moved ? 0 : 7);
    EXPECT_EQ(count_on(world, c.to, COINS), c.moved ? 7 : 0);
    // The client put the stack where the server said, on the tile it was thrown to.
    const std::string put =
        engine::Text::format("Session: item 650 put on (%d, %d, %d)", c.to.x, c.to.y, c.to.z);
    EXPECT_EQ(has(run.output, put), c.moved) << run.output;
    expect_none_of(run.output, {"removal of a thing that is not there"});
}

INSTANTIATE_TEST_SUITE_P(Drags, DraggedCoins, ::testing::ValuesIn(DRAGS),
                         [](const ::testing::TestParamInfo<DragCase>& param) {
                             return std::string(param.param.name);
                         });

// The leather cap (900) equipped from the backpack leaves its cell for the head; the server's
// backpack no longer holds it and the client reads both answers without a problem.
TEST(ItemMoves, EquippingFromTheBackpackMovesTheCapToTheHead) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run =
        run_game(peer, root, as("Tessaly%20Wren", {"--equip=900", "--logout-after=1500"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::string all;
    for (const std::string& line : peer.game->log_lines()) all += line + "\n";
    const GameWorld& world = peer.game->world();
    const std::string from = engine::Text::format("from container %d to slot 1", world.backpack);
    EXPECT_TRUE(has(all, "Game server: Tessaly Wren moved 900 x1 " + from)) << all;
    for (const GameWorld::Item& item : world.containers[size_t(world.backpack)].items)
        EXPECT_NE(item.id, 900);
    expect_none_of(run.output, {"container 0 has no slot", "inventory slot"});
}

// The character invites Wenna Thistle (0x10000100), the server marks her invited and the group
// card shows the invitation sent; Escape on the card (the first one turns the chat line off)
// withdraws it, as it declines one received, and the server ends it with her shield.
TEST(GroupAnswers, EscapeOnTheCardEndsTheInvitationAtTheServer) {
    Peer peer(GameServer::Scenario::NORMAL, false, GameWorld::DEFAULT_PATH, no_sayings);
    TempDir root;
    const std::string shot = root.file("declined.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("800x600", shot,
                                   {"--invite=Wenna%20Thistle", "--type=%1B%1B",
                                    "--screenshot-on=typed", "--screenshot-on-wait=1000"}));
    peer.stop();
    keep_in_folder(shot, "GAME_PEER_SHOTS", "declined");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    int declines = 0;
    for (const GameServer::Received& r : peer.game->received())
        declines += GameServer::spaced_hex(r.payload) == "a5 00 01 00 10";
    EXPECT_EQ(declines, 1);
    std::string all;
    for (const std::string& line : peer.game->log_lines()) all += line + "\n";
    EXPECT_TRUE(has(all, "Game server: Tessaly Wren ended the invitation of Wenna Thistle")) << all;
}

}  // namespace
