// The built game off screen, started twice on one user folder: the first start measures the 3D
// models before it asks to enter, the second finds them measured and asks at once.

#include "program_run.h"

using namespace program_run;

namespace {

// The "waited N ms for the 3D models" of a run's log, or -1 without one.
int waited_msec(const std::string& output) {
    const std::string said = "Session: waited ";
    const size_t at = output.find(said);
    if (at == std::string::npos) return -1;
    return std::atoi(output.c_str() + at + said.size());
}

}  // namespace

TEST(GameProgramMeasuring, AWarmUserFolderEntersWithoutMeasuringTheModelsAgain) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    // Each run ends with its picture of the world's first drawing.
    const std::vector<std::string> args =
        shot_args("640x480", root.file("world.png"), {"--screenshot-on=drawn"});
    const GameRun first = run_offscreen_as(peer, root, "Tessaly%20Wren", args);
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_TRUE(has(first.output, " in the world at ")) << first.output;
    EXPECT_GT(waited_msec(first.output), 0) << first.output;
    EXPECT_FALSE(has(first.output, "FigureStage:")) << first.output;

    const GameRun second = run_offscreen_as(peer, root, "Tessaly%20Wren", args);
    ASSERT_EQ(second.exit_code, 0) << second.output;
    ASSERT_TRUE(has(second.output, " in the world at ")) << second.output;
    EXPECT_EQ(waited_msec(second.output), 0) << second.output;
    EXPECT_FALSE(has(second.output, "FigureStage:")) << second.output;
}
