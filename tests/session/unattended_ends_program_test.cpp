// The built game run unattended off screen to the end that its scripted picture and logs ask
// for: a picture whose moment never comes, or that cannot be written, fails the run; a picture
// due after the connection ended is still taken and the run leaves; an experience text over the
// character itself is a moment; the memory lines' script time is real time also while the
// frames' clock is stepped.

#include <cstdio>
#include <sstream>

#include "engine/files.h"
#include "program_run.h"

namespace {

using namespace program_run;
using engine::Files;

// A scripted attack on a creature that is not there: the damage text the picture waits for never
// floats, the scripted logout comes first and the run fails for the missing picture, with no
// picture of the character list taken in its place.
TEST(UnattendedEnds, APictureWhoseMomentNeverComesFailsTheRun) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("never.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         {"--window-size=800x600", "--screenshot=" + shot, "--weather=none",
                          "--quit-after-screenshot", "--attack=Nobody Here",
                          "--screenshot-on-text=physical", "--logout-after=2000"});
    peer.stop();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Logout asked")) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the picture " + shot +
                                    " was not taken: the run ended before its moment came"))
        << run.output;
    EXPECT_FALSE(has(run.output, "Session: screenshot")) << run.output;
    EXPECT_FALSE(Files::exists(shot));
}

// A picture that cannot be written fails the run too, its reason said once.
TEST(UnattendedEnds, APictureThatCannotBeWrittenFailsTheRun) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("no/such/folder/shot.png");
    const GameRun run = run_offscreen_as(peer, root, "Tessaly%20Wren",
                                         shot_args("800x600", shot, {"--screenshot-after=0"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    const std::string line = "Session: cannot write " + shot + " (";
    ASSERT_TRUE(has(run.output, line)) << run.output;
    const size_t after = run.output.find(line) + line.size();
    const std::string rest = run.output.substr(after, run.output.find('\n', after) - after);
    EXPECT_EQ(rest.find("cannot write"), std::string::npos) << run.output;  // not nested
    EXPECT_TRUE(
        has(run.output, "Session: the picture " + shot + " was not written (see the errors above)"))
        << run.output;
}

// The server closes the connection as soon as the character is in: the connection's window shows
// and the picture, due 3 s after entering, is taken over it; then the run leaves as asked.
TEST(UnattendedEnds, APictureDueAfterTheConnectionEndedIsTakenAndTheRunLeaves) {
    Peer peer(GameServer::Scenario::CLOSE_IN_GAME);
    TempDir root;
    const std::string shot = root.file("ended.png");
    const GameRun run = run_offscreen_as(
        peer, root, "Tessaly%20Wren",
        shot_args("800x600", shot, {"--screenshot-after=3000", "--end-window=shown"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the connection's window")) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_LT(run.output.find("Session: the connection's window"),
              run.output.find("Session: screenshot " + shot))
        << run.output;
    ASSERT_TRUE(load_shot(shot, 800, 600).ok());
}

// The field rat dies at the first hit and gives the character experience, floated over the
// character itself: that text is the picture's moment.
TEST(UnattendedEnds, AnExperienceTextOverTheCharacterIsAMoment) {
    Peer peer(GameServer::Scenario::NORMAL, false, "tests/server/world/falls.world",
              [](GameWorld& world) { world.rewards[world.creatures.front().id] = 25; });
    TempDir root;
    const std::string shot = root.file("experience.png");
    const GameRun run = run_offscreen_as(
        peer, root, "Tessaly%20Wren",
        shot_args("800x600", shot,
                  {"--screenshot-after=0", "--attack=A Field Rat",
                   "--screenshot-on-text=experience", "--screenshot-text-wait=0"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: floated experience '25' at (")) << run.output;
    EXPECT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
}

// Each "Memory: " line's script time, in ms.
std::vector<double> script_times(const std::string& output) {
    std::vector<double> times;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(", process ");
        if (line.find("Memory: static ") == std::string::npos || at == std::string::npos) continue;
        double msec = -1;
        if (std::sscanf(line.c_str() + at, ", process %lf ms", &msec) == 1) times.push_back(msec);
    }
    return times;
}

// A scripted picture steps the frames' clock, which stands still within a frame: the memory
// lines' script time is measured on the real clock, so it is not 0.
TEST(UnattendedEnds, TheMemoryLinesScriptTimeIsRealTimeUnderASteppedClock) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("mem.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("800x600", shot, {"--screenshot-after=6000", "--mem-log"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: a scripted picture: the clock moves at most"))
        << run.output;
    const std::vector<double> times = script_times(run.output);
    ASSERT_GE(times.size(), 2u) << run.output;
    EXPECT_GT(*std::max_element(times.begin(), times.end()), 0.0) << run.output;
}

}  // namespace
