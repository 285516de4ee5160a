// A character holding a wand, off screen against the test server: Orrin holds the fire wand in
// his right hand, which plays its endless fire aura at the wand's tip. The run's picture and its
// part round Orrin (the golden picture's source) are kept under $GAME_WAND_SHOTS when that is
// set, for looking at.

#include <algorithm>
#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SLOWED_BY_SANITIZER = true;
#else
constexpr bool SLOWED_BY_SANITIZER = false;
#endif

namespace {

using namespace program_run;

GameRun run_offscreen(const Peer& peer, const TempDir& root, const char* character,
                      const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--window-size=800x600", "--weather=none", "--quit-after-screenshot",
                                     "--logout-after=20000"};
    args.insert(args.end(), more.begin(), more.end());
    return run_offscreen_as(peer, root, character, std::move(args));
}

void keep_shot(const std::string& shot, const std::string& name) { keep_in_folder(shot, "GAME_WAND_SHOTS", name); }

// The bright orange pixels of a fire glow inside the rectangle.
int orange_in(const engine::Image& picture, const engine::Rect& r) {
    return pixels_in(picture, r, [](engine::Color c) {
        return c.r >= 0xa8 && c.g >= 0x50 && c.g <= 0xb8 && c.b <= 0x40 && c.r - c.g >= 0x28;
    });
}

}  // namespace

// Orrin walks three tiles west, clear of the oak by the start, and stands holding his wand: the
// part of the picture round him stays close to its golden picture (grass sways and the figure
// breathes, so a few pixels differ), and the aura's flame glows at the wand in his hand, where
// no pixel of the world round him is so bright an orange.
TEST(GameProgram, AHeldWandPlaysItsAuraAtTheWandsTip) {
    if (SLOWED_BY_SANITIZER) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("wand.png");
    const GameRun run = run_offscreen(peer, root, "Orrin%20Vale",
                                      {"--screenshot=" + shot, "--screenshot-after=3500", "--clicks=left,-3,0,300"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: click 1 (button 1) at (1007, 1010, 7)")) << run.output;
    EXPECT_FALSE(has(run.output, "EffectStage:")) << run.output;
    EXPECT_FALSE(has(run.output, "FigureStage:")) << run.output;
    EXPECT_FALSE(has(run.output, "has no art to play")) << run.output;
    keep_shot(shot, "wand aura");
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got.image.width(), 800);
    ASSERT_EQ(got.image.height(), 600);
    // The golden picture is the part from (335, 80), 96 x 80 px: Orrin, his plate and the grass.
    const engine::Image around = got.image.cropped({335, 80, 96, 80});
    if (const char* keep = std::getenv("GAME_WAND_SHOTS")) {
        std::string problem;
        engine::Png::save(around, std::string(keep) + "/wand_aura_offscreen.png", &problem);
    }
    const engine::PngResult want =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/wand_aura_offscreen.png");
    ASSERT_TRUE(want.ok());
    EXPECT_LT(far_share(around, want.image), 0.08) << "the part round Orrin is far from its golden picture";
    // The flame: bright orange pixels by his hand (the wand's own red tip is darker).
    EXPECT_GE(orange_in(got.image, {355, 115, 40, 31}), 1) << "no wand aura by Orrin's hand";
}
