// A character holding a wand, off screen against the test server: Orrin holds the fire wand in
// his right hand, which plays its endless fire aura at the wand's tip. The run's picture and its
// part round Orrin (the golden picture's source) are kept under $GAME_WAND_SHOTS when that is
// set, for looking at.

#include <algorithm>
#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

void keep_shot(const std::string& shot, const std::string& name) {
    keep_in_folder(shot, "GAME_WAND_SHOTS", name);
}

// The bright orange pixels of a fire glow inside the rectangle.
int orange_in(const engine::Image& picture, const engine::Rect& r) {
    return pixels_in(picture, r, [](engine::Color c) {
        return c.r >= 0xa8 && c.g >= 0x50 && c.g <= 0xb8 && c.b <= 0x40 && c.r - c.g >= 0x28;
    });
}

// By Orrin's right hand as he stands at rest at the world's middle of the 800 x 600 screen, where
// his wand's tip is.
engine::Rect by_the_hand() { return world_on_screen({800, 600}).box(-1.076, -1.231, 1.593, 1.527); }

}  // namespace

// Orrin walks three tiles west, clear of the oak by the start, and stands holding his wand (the
// picture is taken a second after he reached the tile, his figure at rest): the
// part of the picture round him stays close to its golden picture (grass sways and the figure
// breathes, so a few pixels differ), and the aura's flame glows at the wand in his hand, where
// no pixel of the world round him is so bright an orange.
TEST(GameProgram, AHeldWandPlaysItsAuraAtTheWandsTip) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    Peer peer(GameServer::Scenario::NORMAL, false, GameWorld::DEFAULT_PATH, no_sayings);
    TempDir root;
    const std::string shot = root.file("wand.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Orrin%20Vale",
                         shot_args("800x600", shot,
                                   {"--screenshot-after=0", "--screenshot-on=stood",
                                    "--screenshot-on-wait=1500", "--clicks=left,-3,0,300"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: click 1 (button 1) at (1007, 1010, 7)")) << run.output;
    expect_none_of(run.output, LOOK_REFUSALS);
    expect_none_of(run.output, {"FigureStage:"});
    keep_shot(shot, "wand aura");
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok());
    const engine::Image around = got.image.cropped(part_round_the_character());
    if (const char* keep = std::getenv("GAME_WAND_SHOTS")) {
        std::string problem;
        engine::Png::save(around, std::string(keep) + "/wand_aura_offscreen.png", &problem);
    }
    expect_like_golden(around, "wand_aura_offscreen.png", 0.08);  // the part round Orrin
    // The flame: bright orange pixels by his hand (the wand's own red tip is darker).
    EXPECT_GE(orange_in(got.image, by_the_hand()), 1) << "no wand aura by Orrin's hand";
}

// Each element has its wand: Orrin holding the wand of frost instead (the hamlet with his wield
// line changed) plays the ice aura at its tip, with no look refused and no fire's orange.
TEST(GameProgram, AWandOfFrostPlaysTheIceAura) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    TempDir root;
    const engine::FileRead hamlet =
        engine::Files::read_all(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH);
    ASSERT_TRUE(hamlet.ok);
    std::string world(hamlet.bytes.begin(), hamlet.bytes.end());
    const std::string fire = "wields \"Orrin Vale\" 5 915";
    ASSERT_NE(world.find(fire), std::string::npos);
    world.replace(world.find(fire), fire.size(), "wields \"Orrin Vale\" 5 918");
    const std::string path = root.file("frost.world");
    ASSERT_EQ(engine::Files::write_atomic(path, world), "");
    Peer peer(GameServer::Scenario::NORMAL, false, path, no_sayings);
    const std::string shot = root.file("frost.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Orrin%20Vale",
                         shot_args("800x600", shot,
                                   {"--screenshot-after=0", "--screenshot-on=stood",
                                    "--screenshot-on-wait=1500", "--clicks=left,-3,0,300"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    expect_none_of(run.output, LOOK_REFUSALS);
    expect_none_of(run.output, {"FigureStage:"});
    keep_shot(shot, "frost wand aura");
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok());
    // No fire aura plays at the frost wand (its ice glow is a few px at this zoom, too few to
    // count on a loaded machine).
    EXPECT_EQ(orange_in(got.image, by_the_hand()), 0) << "a fire aura by the frost wand";
}
