// The built game off screen against the test server's runes world: the character uses a spark
// rune on the field rat beside it, the server answers with the rune's flight and hit, and the
// character's 3D figure holds the rune out at the rat.

#include <algorithm>
#include <cstdlib>

#include "engine/png.h"
#include "program_run.h"

using namespace program_run;

namespace {

constexpr const char* RUNES_WORLD = "tests/server/world/runes.world";

// A picture of the runes world, the rune used on the rat, taken `wait_ms` after the server's
// first answer; kept at the path the environment variable `keep` names, if given and set.
struct RuneRun {
    GameRun run;
    std::vector<std::string> served;
    engine::PngResult picture;
};

RuneRun run_runes(int wait_ms, const char* keep = nullptr) {
    Peer peer(GameServer::Scenario::NORMAL, false, RUNES_WORLD);
    TempDir root;
    const std::string shot = root.file("rune.png");
    const std::vector<std::string> more = {"--screenshot-after=0",
                                           "--zoom=3",
                                           "--cover=off",
                                           "--use=751,2,0",
                                           "--screenshot-on=answer",
                                           "--screenshot-on-wait=" + std::to_string(wait_ms)};
    RuneRun got;
    got.run = run_offscreen_as(peer, root, "Tessaly%20Wren", shot_args("1280x720", shot, more));
    peer.stop();
    got.served = peer.game->log_lines();
    EXPECT_EQ(got.run.exit_code, 0) << got.run.output;
    EXPECT_TRUE(has(got.run.output, "Session: screenshot " + shot)) << got.run.output;
    if (keep) keep_if_asked(shot, keep);
    got.picture = load_shot(shot, 1280, 720);
    return got;
}

// The px of `r` in which the two pictures differ by more than 48 in a colour channel.
int differing_px(const engine::Image& a, const engine::Image& b, const engine::Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            const engine::Color p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(p.r - q.r) > 48 || std::abs(p.g - q.g) > 48 || std::abs(p.b - q.b) > 48;
        }
    }
    return n;
}

// The rune is used on the rat two tiles east; the picture is taken while the gesture holds the
// rune out at it, and set beside one taken once the gesture is over: the arm held out east of
// the body must show.
TEST(GameProgramRunes, ARuneUsedOnTheRatPlaysTheRuneGesture) {
    const RuneRun cast = run_runes(300, "GAME_RUNE_SHOT");  // =path keeps it
    const std::string& output = cast.run.output;
    EXPECT_TRUE(has(output, "WorldStrikes: Tessaly Wren began the cast_rune gesture")) << output;
    EXPECT_FALSE(has(output, "FigureStage:")) << output;
    expect_none_of(output, LOOK_REFUSALS);
    EXPECT_NE(std::find(cast.served.begin(), cast.served.end(),
                        "Game server: Tessaly Wren used a rune on a field rat"),
              cast.served.end());
    ASSERT_TRUE(cast.picture.ok()) << cast.picture.error;
    // The character and the rat, where the gesture and the hit show.
    expect_like_golden(cast.picture.image, "rune_offscreen.png", 0.08,
                       engine::Rect{500, 200, 400, 280});

    // The same run once the gesture is over, its arm down again.
    const RuneRun after = run_runes(1000);
    ASSERT_TRUE(after.picture.ok()) << after.picture.error;
    const engine::Rect before_body{634, 196, 26, 28};  // the arm's reach toward the rat
    const int differing = differing_px(cast.picture.image, after.picture.image, before_body);
    EXPECT_GE(differing, before_body.w * before_body.h / 5)
        << "the rune gesture does not show beside the character's body";
}

// The red px of the damage text inside `r`.
int damage_red(const engine::Image& picture, const engine::Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            const engine::Color c = picture.pixel(x, y);
            n += c.r >= 0xc0 && c.g <= 0x60 && c.b <= 0x60;
        }
    }
    return n;
}

// The rune's spark leaves the hand at the gesture's release and flies two tiles: its hit and the
// damage "12" the server sent with the flight wait for its landing. Shortly after the answer the
// spark is still at the hand and no "12" floats over the rat; once it has landed the "12" does.
TEST(GameProgramRunes, TheRunesDamageWaitsForItsSpark) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    const engine::Rect over_rat{740, 185, 90, 55};  // above the rat, under its name plate
    const RuneRun flying = run_runes(120);
    ASSERT_TRUE(flying.picture.ok()) << flying.picture.error;
    EXPECT_EQ(damage_red(flying.picture.image, over_rat), 0) << "the damage shows before the spark lands";
    const RuneRun landed = run_runes(700);
    ASSERT_TRUE(landed.picture.ok()) << landed.picture.error;
    EXPECT_GE(damage_red(landed.picture.image, over_rat), 20) << "no damage over the rat once the spark landed";
}

}  // namespace
