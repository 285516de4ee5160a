// The built game off screen against the test server, whose field rat rolls to and fro, charges
// at the character or leaps toward it when the character speaks the words of Roll, Charge or
// Earthquake: the server does the stunt, the game plays it (the roll's look on the tile left, the
// rat's roll and leap clips on its carried figure) without a refused look and pictures it (the
// roll's own picture and the clips are checked by
// tests/presentation/world/world_carriers_display_test.cpp).

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

// A picture a moment after the answer to the second cast.
GameRun run_offscreen(const Peer& peer, const TempDir& root, const std::string& shot,
                      const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--screenshot-after=0", "--screenshot-on=cast:2,answer",
                                     "--screenshot-on-wait=300"};
    args.insert(args.end(), more.begin(), more.end());
    return run_offscreen_as(peer, root, "Tessaly%20Wren", shot_args("1280x720", shot, args));
}

}  // namespace

TEST(GameProgramCarriers, TheRatRollsChargesAndLeapsOffscreen) {
    for (const char* spell : {"Roll", "Charge", "Earthquake"}) {
        Peer peer(GameServer::Scenario::NORMAL);
        TempDir root;
        const std::string shot = root.file("carried.png");
        const GameRun run =
            run_offscreen(peer, root, shot, {std::string("--cast=") + spell, "--cast-every=650"});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
        expect_none_of(run.output, LOOK_REFUSALS);
        expect_none_of(run.output, {"WorldView:"});  // no look or art refused
        // GAME_CARRIED_SHOT=path keeps the picture (its spell's name is put before the ".png")
        // and prints the run's lines and the server's.
        if (const char* keep = std::getenv("GAME_CARRIED_SHOT")) {
            std::string path = keep;
            path.insert(path.size() - 4, std::string("_") + spell);
            const engine::FileRead bytes = engine::Files::read_all(shot);
            if (bytes.ok) engine::Files::write_atomic(path, bytes.bytes);
        }
        peer.stop();
        bool done = false;
        for (const std::string& line : peer.game->log_lines()) {
            if (std::getenv("GAME_CARRIED_SHOT")) std::printf("server: %s\n", line.c_str());
            const std::string name = spell;
            const std::string did = name == "Roll"     ? " rolls"
                                    : name == "Charge" ? " charges"
                                                       : " leaps";
            done = done || line.find(did) != std::string::npos;
        }
        EXPECT_TRUE(done) << spell << "\n" << run.output;
        if (std::getenv("GAME_CARRIED_SHOT")) std::printf("%s\n", run.output.c_str());
        const engine::PngResult got = load_shot(shot, 1280, 720);
        ASSERT_TRUE(got.ok());
    }
}
