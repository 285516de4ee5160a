// Scripted play end to end: the built game runs one scripted option against the local test
// servers and the game server's log shows the request the option sent, byte for byte. Each case
// is a test of its own with its own servers on free ports, so the cases may run side by side.

#include <cstdlib>

#include "program_run.h"

namespace {

using namespace program_run;

struct ScriptCase {
    const char* name;
    std::vector<std::string> args;  // after the account, password and character
    const char* bytes;              // the request, in hex, as the server logs it
    bool sent;                      // false: no such request may be sent
    const char* line;               // a progress line the run prints, or ""
};

// Wenna Thistle is 0x10000100, Brisa the Peddler 0x80000002 and A Field Rat 0x40000001 (the
// model writes the names of monsters and NPCs capitalised). The backpack (window 0) holds coins
// 650 (cell 0), spark runes 751 (cell 1) and a leather cap 900 (cell 2); the oak 400 stands east
// of the start (1010, 1010, 7).
const ScriptCase CASES[] = {
    {"TypeSaysTheLine",
     {"--type=hello%0A", "--logout-after=3000"},
     "96 01 05 00 68 65 6c 6c 6f",
     true,
     ""},
    {"TypeWithoutEnterSaysNothing",
     {"--type=hello", "--logout-after=3000"},
     "96 01 05 00 68 65 6c 6c 6f",
     false,
     ""},
    {"AttackTheNearestOfTheName",
     {"--attack=A Field Rat", "--logout-after=600"},
     "a1 01 00 00 40",
     true,
     "Session: attack A Field Rat 1073741825 at (1003, 1015, 7), 10 tiles away"},
    {"AttackWaitsForActAt",
     {"--attack=A Field Rat", "--act-at=99999999999", "--logout-after=600"},
     "a1 01 00 00 40",
     false,
     ""},
    {"EquipFromTheBackpack",
     {"--equip=900", "--logout-after=900"},
     "78 ff ff 40 00 02 84 03 02 ff ff 01 00 00 01 00 00 00",
     true,
     ""},
    {"UseOnATileBeside",
     {"--use=751,1,0", "--logout-after=900"},
     "83 ff ff 40 00 01 ef 02 01 f3 03 f2 03 07 90 01 01",
     true,
     "Session: used 751 with (1011, 1010, 7) "},
    {"CastSaysTheWords",
     {"--cast=Light", "--logout-after=600"},
     "96 01 07 00 6c 75 6d 65 20 73 61",
     true,
     "Session: cast Light (1) "},
    {"StanceIsSent", {"--stance=Defensive", "--logout-after=600"}, "a0 03 00 01", true, ""},
    {"FollowAttackChases", {"--follow-attack=on", "--logout-after=600"}, "a0 02 01 01", true, ""},
    {"AttackPlayersEndsSecure",
     {"--attack-players=on", "--logout-after=600"},
     "a0 02 00 00",
     true,
     ""},
    {"InviteToTheGroup",
     {"--invite=Wenna%20Thistle", "--logout-after=600"},
     "a3 00 01 00 10",
     true,
     "Session: invited Wenna Thistle 268435712 to group"},
    {"JoinTheGroupThatAsked",
     {"--join=Wenna%20Thistle", "--logout-after=600"},
     "a4 00 01 00 10",
     true,
     "Session: joined the group of Wenna Thistle 268435712"},
    {"AskForATrade",
     {"--trade=Wenna%20Thistle", "--logout-after=600"},
     "f3 00 01 00 10",
     true,
     "Session: asked Wenna Thistle 268435712 for a trade"},
    {"OfferInTheTrade",
     {"--trade=Wenna%20Thistle", "--offer=650", "--logout-after=600"},
     "f4 ff ff 40 00 00 8a 02 00",
     true,
     "Session: offered item 650 of container 0"},
    {"AcceptTheTrade",
     {"--trade=Wenna%20Thistle", "--offer=650", "--accept-trade", "--logout-after=600"},
     "f7",
     true,
     "Session: accepted the trade with Wenna Thistle"},
    {"OpenTheNearestNpcWindow", {"--npc-window", "--logout-after=600"}, "f0 02 00 00 80", true, ""},
    // The outfit table lists the pony among the mounts, so the character asks to ride it.
    {"RideTheDunPony",
     {"--ride=A%20Dun%20Pony", "--logout-after=600"},
     "f2 02 03 00 00 40",
     true,
     "Session: asked to ride"},
};

class ScriptedPlayRun : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptedPlayRun, SendsItsRequest) {
    const ScriptCase& c = GetParam();
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run = run_game(peer, root, as("Tessaly%20Wren", c.args));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Logout asked")) << run.output;
    if (*c.line) {
        EXPECT_TRUE(has(run.output, c.line)) << run.output;
    }
    int seen = 0;
    std::string log;
    for (const GameServer::Received& r : peer.game->received()) {
        log += GameServer::spaced_hex(r.payload) + "\n";
        seen += GameServer::spaced_hex(r.payload) == c.bytes;
    }
    EXPECT_EQ(seen, c.sent ? 1 : 0) << log;
}

INSTANTIATE_TEST_SUITE_P(Options, ScriptedPlayRun, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ScriptCase>& param) {
                             return std::string(param.param.name);
                         });

// Each cast comes its interval or more after the one before (a loaded machine's frames may come
// later, never sooner), and the server hears every cast the run logs (the last one may meet the
// logout on its way). The run leaves once the fourth cast was asked (its picture taken then), so
// however slowly a loaded machine enters and draws, it casts as often.
TEST(ScriptedPlay, CastsAgainAtItsInterval) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run = run_offscreen_as(
        peer, root, "Tessaly%20Wren",
        shot_args("640x480", root.file("casts.png"),
                  {"--screenshot-after=0", "--screenshot-on=cast:4", "--cast=Light",
                   "--cast-every=300"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    int casts = 0;
    for (const GameServer::Received& r : peer.game->received()) {
        casts += GameServer::spaced_hex(r.payload) == "96 01 07 00 6c 75 6d 65 20 73 61";
    }
    std::vector<int> logged_msec;  // of "Session: cast Light (n) <ms> ms after entering"
    for (size_t at = run.output.find("Session: cast Light ("); at != std::string::npos;
         at = run.output.find("Session: cast Light (", at + 1)) {
        const size_t after = run.output.find(") ", at);
        logged_msec.push_back(std::atoi(run.output.c_str() + after + 2));
    }
    EXPECT_GE(casts, 3);
    EXPECT_LE(size_t(casts), logged_msec.size()) << run.output;
    EXPECT_GE(size_t(casts) + 1, logged_msec.size()) << run.output;
    for (size_t i = 1; i < logged_msec.size(); i++)
        EXPECT_GE(logged_msec[i] - logged_msec[i - 1], 300) << run.output;
    EXPECT_TRUE(has(run.output, "Session: cast Light (2) ")) << run.output;
}

TEST(ScriptedPlay, AnUnknownSpellEndsTheStart) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run = run_game(peer, root, as("Tessaly%20Wren", {"--cast=Moonbeam"}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(has(run.output, "Session: --cast names no spell of the spells tab: 'Moonbeam'"))
        << run.output;
}

TEST(ScriptedPlay, TheHotkeysAreSavedWhenTheGameEnds) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run = run_game(peer, root, as("Tessaly%20Wren", {"--logout-after=200"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string saved = engine::Files::read_all(root.file("user/settings.cfg")).bytes;
    EXPECT_TRUE(has(saved, "[hotkeys]")) << saved;
    EXPECT_TRUE(has(saved, R"({"key": "F8", "spell": "Light"})")) << saved;
}

}  // namespace
