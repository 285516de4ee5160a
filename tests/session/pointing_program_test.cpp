// The built game off screen against the test server: what the pointer touches over the world is
// what is drawn there. In the hamlet the crate of apples stands two tiles west of the start and
// Brisa the Peddler two tiles south of it; the part of the figures picture kept for her reaches
// far above her head, yet a right click on the crate does not talk to her (nor does anything
// else: a container opens from its menu), while one on her body opens her window.
// GAME_POINTING_SHOTS=folder keeps the run's picture.

#include "program_run.h"

using namespace program_run;

TEST(PointingProgram, AFigureIsClickedWhereItIsDrawn) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    Peer peer(GameServer::Scenario::NORMAL, false, GameWorld::DEFAULT_PATH, no_sayings);
    TempDir root;
    const std::string shot = root.file("brisa.png");
    // The crate at 300 ms after the world's first drawing, Brisa's middle at 1500 ms; the picture
    // half a second after her window opened.
    const GameRun run = run_offscreen_as(
        peer, root, "Tessaly%20Wren",
        shot_args("800x600", shot,
                  {"--screenshot-after=0", "--clicks=right,-2,0,300;right,-2,1.7,1500",
                   "--screenshot-on=opened", "--screenshot-on-wait=500"}));
    peer.stop();
    keep_in_folder(shot, "GAME_POINTING_SHOTS", "brisa");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const size_t second = run.output.find("Session: click 2 (button 3) at (1008, 1012, 7)");
    const size_t opened = run.output.find("Session: screenshot moment 1 of 1: opened");
    ASSERT_NE(second, std::string::npos) << run.output;
    ASSERT_NE(opened, std::string::npos) << run.output;
    EXPECT_LT(second, opened) << "her window opened before she was clicked:\n" << run.output;
}
