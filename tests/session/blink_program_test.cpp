// Flash off screen against the test server: the speaker's gesture, the look on the tile it
// leaves and the one where it lands (two tiles the way it faces) play as its body does, the
// female set for Tessaly in the adventurer's female outfit, the male set for Orrin in the male
// one. Each run's picture (the world's cover off), taken as the landing plays, is kept under
// $GAME_BLINK_SHOTS when that is set, for looking at.

#include "program_run.h"

using namespace program_run;

namespace {

constexpr const char* BLINK_WORLD = "tests/server/world/blink.world";

// From the landing look's start to the picture: the ring of the landing round the hidden mage,
// the tear behind it.
constexpr int LANDED_WAIT_MSEC = 60;

}  // namespace

TEST(GameProgramBlink, FlashPlaysTheLooksOfTheMagesBody) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    const struct {
        const char* character;
        const char* body;   // the looks' ending played
        const char* other;  // the one never played
    } mages[] = {{"Tessaly%20Wren", "female", "male"}, {"Orrin%20Vale", "male", "female"}};
    for (const auto& m : mages) {
        Peer peer(GameServer::Scenario::NORMAL, false, BLINK_WORLD);
        TempDir root;
        const std::string shot = root.file("blink.png");
        // The gesture, the going, its tear and the landing: four looks once the words are said.
        const GameRun run = run_offscreen_as(
            peer, root, m.character,
            shot_args("800x600", shot,
                      {"--screenshot-after=0", "--cover=off", "--type=fenn tesh\n",
                       "--screenshot-on=typed,look:4",
                       "--screenshot-on-wait=" + std::to_string(LANDED_WAIT_MSEC)}));
        peer.stop();
        EXPECT_EQ(run.exit_code, 0) << run.output;
        ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
        expect_none_of(run.output, LOOK_REFUSALS);
        for (const char* look : {"flash_gesture_", "flash_out_", "flash_in_"}) {
            EXPECT_TRUE(has(run.output, "Session: look " + std::string(look) + m.body + " began"))
                << m.character << "\n"
                << run.output;
            EXPECT_FALSE(has(run.output, "Session: look " + std::string(look) + m.other + " began"))
                << m.character << "\n"
                << run.output;
        }
        EXPECT_TRUE(has(run.output, "Session: look flash_tear_2 began")) << run.output;
        keep_in_folder(shot, "GAME_BLINK_SHOTS", m.body);
    }
}
