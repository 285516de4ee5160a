// The built game off screen against the test server as Orrin, who carries the ash bow on the
// east meadow where a poacher with a bow of his own stands: Orrin's first shot at the poacher
// leaves at the bow's release and its hits wait for the arrow; when Orrin says the words of Roll
// the poacher rolls aside and shoots at him as he rolls, the roll shot's look in place of the
// plain arrow. Each run logs no refused look or art and pictures its moment.

#include <cstdio>
#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

struct Shot {
    GameRun run;
    engine::PngResult picture;
    std::vector<std::string> server;  // the server's log lines
};

// A run as Orrin that takes its picture as `more` says.
Shot run_archer(const std::string& name, const std::vector<std::string>& more) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file(name + ".png");
    std::vector<std::string> args = {"--window-size=1280x720", "--screenshot=" + shot, "--weather=none",
                                     "--quit-after-screenshot", "--logout-after=20000"};
    args.insert(args.end(), more.begin(), more.end());
    Shot out;
    out.run = run_offscreen_as(peer, root, "Orrin%20Vale", args);
    peer.stop();
    out.server = peer.game->log_lines();
    EXPECT_EQ(out.run.exit_code, 0) << out.run.output;
    EXPECT_TRUE(has(out.run.output, "Session: screenshot " + shot)) << out.run.output;
    // No look, art or piece refused on the way.
    for (const char* refused : {"has no art to play", "EffectStage:", "WorldView:", "RollShot: no shot for",
                                "FigureStage:", "FigureKite:"}) {
        EXPECT_FALSE(has(out.run.output, refused)) << refused << "\n" << out.run.output;
    }
    out.picture = engine::Png::load(shot);
    // GAME_ARCHER_SHOT=folder keeps the picture there and prints the run's lines.
    if (const char* keep = std::getenv("GAME_ARCHER_SHOT")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/" + name + ".png", bytes.bytes);
        std::printf("%s\n", out.run.output.c_str());
        for (const std::string& line : out.server) std::printf("server: %s\n", line.c_str());
    }
    return out;
}

bool logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(GameProgramArcher, TheFirstShotOfTheBowLeavesAtItsReleaseOffscreen) {
    const char* w = std::getenv("GAME_ARCHER_WAIT");
    // The picture is taken a moment after the first damage number over the poacher came.
    const char* after = std::getenv("GAME_ARCHER_AFTER");
    const Shot s = run_archer("first_shot", {"--attack=A Poacher", std::string("--screenshot-after=") + (after ? after : "0"), "--screenshot-on-text=physical",
                                             std::string("--screenshot-text-wait=") + (w ? w : "250")});
    ASSERT_TRUE(s.picture.ok());
    ASSERT_EQ(s.picture.image.width(), 1280);
}

TEST(GameProgramArcher, ThePoacherShootsBackAsHeRollsOffscreen) {
    const char* w = std::getenv("GAME_ARCHER_WAIT2");
    const Shot s = run_archer("roll_shot", {"--attack=A Poacher", "--screenshot-after=0", "--screenshot-on-text=physical",
                                            std::string("--screenshot-text-wait=") + (w ? w : "850")});
    EXPECT_TRUE(logged(s.server, "rolls")) << s.run.output;
    EXPECT_TRUE(logged(s.server, "a roll shot at Orrin Vale")) << s.run.output;
    ASSERT_TRUE(s.picture.ok());
    ASSERT_EQ(s.picture.image.width(), 1280);
}
