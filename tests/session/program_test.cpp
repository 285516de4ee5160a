// The built game program, run unattended against the local test servers: every way an
// unattended run ends, as a player or a script sees it (exit code and the session's lines).

#include "program_run.h"

namespace {

using namespace program_run;
using engine::Files;

TEST(GameProgram, EntersWritesTheFpsLogAndLogsOut) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string fps = root.file("fps.csv");
    const GameRun run =
        run_game(peer, root, as("Tessaly%20Wren", {"--fps-log=" + fps, "--fps-seconds=1"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Tessaly Wren in the world at (")) << run.output;
    EXPECT_TRUE(has(run.output, "Session: fps " + fps));
    EXPECT_FALSE(has(run.output, PASSWORD));
    const std::string csv = Files::read_all(fps).bytes;
    EXPECT_EQ(csv.rfind("segundo,fps,luz,", 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_EQ(peer.game->open_connections(), 0u);  // the logout closed it
}

TEST(GameProgram, ScriptedLogoutEndsTheRun) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run = run_game(peer, root, as("Orrin%20Vale", {"--logout-after=300"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Logout asked")) << run.output;
}

TEST(GameProgram, FailedRunsEndWithTheirText) {
    const struct {
        const char* name;
        GameServer::Scenario scenario;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"wrong password", GameServer::Scenario::NORMAL, as("Tessaly%20Wren", {}, "moss"),
         std::string("Session: login failed: ") + LoginServer::REFUSAL},
        {"no such character", GameServer::Scenario::NORMAL, as("Nobody"),
         "Session: character Nobody is not on the account"},
        {"entering refused", GameServer::Scenario::REFUSE, as("Tessaly%20Wren"),
         std::string("Session: session over: ") + GameServer::REFUSAL},
        {"closed in the game", GameServer::Scenario::CLOSE_IN_GAME, as("Tessaly%20Wren"),
         "Session: session over: " + login_text("connection_lost")},
        {"bad command line",
         GameServer::Scenario::NORMAL,
         {"--zoom=far"},
         "Session: --zoom takes a count of steps, not 'far'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(c.scenario);
        TempDir root;
        const GameRun run = run_game(peer, root, c.args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(has(run.output, c.line)) << run.output;
        EXPECT_FALSE(has(run.output, PASSWORD));
    }
}

TEST(GameProgram, AServerThatIgnoresTheLogoutIsLeftAfterTheWait) {
    Peer peer(GameServer::Scenario::NORMAL, true);
    TempDir root;
    const GameRun run = run_game(
        peer, root, as("Pim%20Quillby", {"--fps-log=" + root.file("f.csv"), "--fps-seconds=1"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the server did not answer the logout")) << run.output;
}

TEST(GameProgram, OnlyTheHeadlessRunExistsYet) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const GameRun run = run_game(peer, root, as("Tessaly%20Wren"), false);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(has(run.output, "run it with --headless")) << run.output;
}

}  // namespace
