// The built game off screen against the test server as Brask, who carries the ash bow on the
// east meadow where a poacher with a bow of his own stands: Brask's first shot at the poacher
// leaves at the bow's release and its hits wait for the arrow; the poacher, hit, rolls aside and
// shoots back as he rolls, the roll shot's look in place of the plain arrow. Each run logs no
// refused look, art or piece and pictures its moment against a tolerant golden picture.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

// The pictures are tied to moments after a hit: under the address sanitizer the game runs many
// times slower and those moments fall between its frames, so only the logs are checked there.

namespace {

using namespace program_run;

struct Shot {
    GameRun run;
    engine::PngResult picture;
    std::vector<std::string> server;  // the server's log lines
};

// A run as Brask that takes its picture as `more` says. His attack waits for the world's first
// drawing, which a loaded machine can hold back by seconds while the fight would go on unseen.
Shot run_archer(const std::string& name, const std::vector<std::string>& more,
                const std::function<void(GameWorld&)>& edit = {}) {
    Peer peer(GameServer::Scenario::NORMAL, false, GameWorld::DEFAULT_PATH, edit);
    TempDir root;
    const std::string shot = root.file(name + ".png");
    std::vector<std::string> args = shot_args("1280x720", shot, {"--act-after=0"});
    args.insert(args.end(), more.begin(), more.end());
    Shot out;
    std::vector<std::string> brask = {"--account=100002", "--password=ironbark-22",
                                      "--character=Brask%20Holloway"};
    brask.insert(brask.end(), args.begin(), args.end());
    out.run = run_offscreen_with(peer, root, brask);
    peer.stop();
    out.server = peer.game->log_lines();
    EXPECT_EQ(out.run.exit_code, 0) << out.run.output;
    EXPECT_TRUE(has(out.run.output, "Session: screenshot " + shot)) << out.run.output;
    // No look, art or piece refused on the way.
    expect_none_of(out.run.output, LOOK_REFUSALS);
    expect_none_of(out.run.output,
                   {"WorldView:", "RollShot: no shot for", "FigureStage:", "FigureKite:"});
    out.picture = engine::Png::load(shot);
    // GAME_ARCHER_SHOT=folder keeps the picture there and prints the run's lines.
    if (const char* keep = std::getenv("GAME_ARCHER_SHOT")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok)
            engine::Files::write_atomic(std::string(keep) + "/" + name + ".png", bytes.bytes);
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

// The world's part around Brask and the poacher, (560, 60) on the screen, 320 x 240 px, stays
// close to its golden picture: at most `share` of its pixels differ by more than 48 in a channel
// from every golden pixel within `reach` px of theirs (a reach of 1 forgives the meadow's tufts,
// which sway with the clock and so stand a px or two apart from one run to the next).
// GAME_ARCHER_SHOT=folder keeps that part there as <name>_part.png (to make it the golden one).
void expect_part_like_golden(const engine::Image& got, const std::string& name, double share,
                             int reach = 0) {
    const engine::Image part = got.cropped({560, 60, 320, 240});
    if (const char* keep = std::getenv("GAME_ARCHER_SHOT"))
        engine::Png::save(part, std::string(keep) + "/" + name + "_part.png");
    expect_like_golden(part, name + "_offscreen.png", share, std::nullopt, reach);
}

}  // namespace

// Brask's first shot at the poacher: a quarter second after the hit came, the arrow has just left
// the drawn bow (its shot plays two and a half times faster) and the blood and the damage number
// on the poacher wait for it to land. The poacher does no stunts: his roll comes 900 ms after the
// hit by the server's clock, which a loaded machine's frames would bring into the picture.
TEST(GameProgramArcher, TheFirstShotOfTheBowLeavesAtItsReleaseOffscreen) {
    const Shot s = run_archer("first_shot",
                              {"--attack=A Poacher", "--screenshot-after=0",
                               "--screenshot-on-text=physical", "--screenshot-text-wait=250"},
                              no_stunts);
    ASSERT_TRUE(s.picture.ok());
    ASSERT_EQ(s.picture.image.width(), 1280);
    // Runs differ from the golden one by 0.02-0.1% this way (2-6.6% px for px, the tufts' sway);
    // the roll shot's moment differs from it by 3.5%.
    if (!SANITIZED) expect_part_like_golden(s.picture.image, "first_shot", 0.01, 1);
}

// The poacher, hit from afar, rolls aside 900 ms later and shoots back a quarter second into his
// roll (each hit makes him roll, east first, then back): the picture, taken half a second into
// his second roll, shows him late in his roll west with the roll shot's missile in flight from
// where he stood.
TEST(GameProgramArcher, ThePoacherShootsBackAsHeRollsOffscreen) {
    const Shot s =
        run_archer("roll_shot", {"--attack=A Poacher", "--screenshot-after=0",
                                 "--screenshot-on=rolled:2", "--screenshot-on-wait=500"});
    EXPECT_TRUE(has(s.run.output, "Session: screenshot moment 1 of 1: rolled (2)")) << s.run.output;
    EXPECT_TRUE(logged(s.server, "rolls")) << s.run.output;
    EXPECT_TRUE(logged(s.server, "a roll shot at Brask Holloway")) << s.run.output;
    ASSERT_TRUE(s.picture.ok());
    ASSERT_EQ(s.picture.image.width(), 1280);
    // The tumbling figure's pose follows the frame the picture falls on.
    if (!SANITIZED) expect_part_like_golden(s.picture.image, "roll_shot", 0.12);
}
