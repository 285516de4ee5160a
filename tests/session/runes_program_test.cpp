// The built game off screen against the test server's runes world: the character uses a spark
// rune on the field rat beside it, the server answers with the rune's flight and hit, and the
// character's 3D figure holds the rune up at the rat.

#include <algorithm>

#include "engine/png.h"
#include "program_run.h"

using namespace program_run;

namespace {

constexpr const char* RUNES_WORLD = "tests/server/world/runes.world";

// The rune is used on the rat two tiles east; the picture is taken a moment after the hit
// arrives, while the gesture plays.
TEST(GameProgramRunes, ARuneUsedOnTheRatPlaysTheRuneGesture) {
    Peer peer(GameServer::Scenario::NORMAL, false, RUNES_WORLD);
    TempDir root;
    const std::string shot = root.file("rune.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("1280x720", shot,
                                   {"--zoom=3", "--cover=off", "--use=751,2,0",
                                    "--screenshot-on=answer", "--screenshot-on-wait=150"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_TRUE(has(run.output, "WorldStrikes: Tessaly Wren began the cast_rune gesture"))
        << run.output;
    EXPECT_FALSE(has(run.output, "FigureStage:")) << run.output;
    expect_none_of(run.output, LOOK_REFUSALS);
    const std::vector<std::string>& served = peer.game->log_lines();
    EXPECT_NE(std::find(served.begin(), served.end(),
                        "Game server: Tessaly Wren used a rune on a field rat"),
              served.end());
    keep_if_asked(shot, "GAME_RUNE_SHOT");  // GAME_RUNE_SHOT=path keeps the picture
    const engine::PngResult got = load_shot(shot, 1280, 720);
    ASSERT_TRUE(got.ok()) << got.error;
    // The character and the rat, where the gesture and the hit show.
    expect_like_golden(got.image, "rune_offscreen.png", 0.08, engine::Rect{500, 200, 400, 280});
}

}  // namespace
