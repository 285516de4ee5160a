// Spells that start at their caster, off screen against the test server, with Orrin holding his
// fire wand: Fire Rain cast at a tile brings down a rain of fire whose charge glows at his staff
// tip, and Death Smite shot at a traveller flies as a doom orb from his hand. Each run's picture
// (and the part round Orrin, the golden picture's source) is kept under $GAME_CASTER_SHOTS when
// that is set, for looking at.

#include <algorithm>
#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

// Orrin walks three tiles west, clear of the oak by the start, casting Fire Rain three tiles south
// of him every 400 ms from the world's first drawing on (the rain lasts 1000 ms). The picture is
// taken `wait_msec` after the answer to the first cast from where he stands, once five were cast.
GameRun run_orrin(const Peer& peer, const TempDir& root, const std::string& shot, int wait_msec) {
    return run_offscreen_as(
        peer, root, "Orrin%20Vale",
        shot_args("800x600", shot,
                  {"--screenshot-after=0", "--screenshot-on=cast:5,stood,cast,answer",
                   "--screenshot-on-wait=" + std::to_string(wait_msec), "--clicks=left,-3,0,300",
                   "--cast=Fire Rain", "--cast-every=400", "--cast-at=0,3"}));
}

// From the answer to the picture: a rain's charge is held at the wand's tip, an orb by the hand.
constexpr int RAIN_WAIT_MSEC = 500;
constexpr int ORB_WAIT_MSEC = 0;

void keep_shot(const std::string& shot, const std::string& name) {
    keep_in_folder(shot, "GAME_CASTER_SHOTS", name);
}

// The pixels of a doom orb's glow inside the rectangle: blue and red well above green (none on
// the green, its grass or the figures there).
int doom_in(const engine::Image& picture, const engine::Rect& r) {
    return pixels_in(picture, r, [](engine::Color c) { return c.b >= c.g + 24 && c.r >= c.g + 8; });
}

// The bright fire pixels inside the rectangle: red well above green, little blue.
int fiery_in(const engine::Image& picture, const engine::Rect& r) {
    return pixels_in(picture, r, [](engine::Color c) {
        return c.r >= 0xc0 && c.g >= 0x40 && c.b <= 0x60 && c.r - c.g >= 0x20;
    });
}

}  // namespace

// Orrin keeps casting Fire Rain three tiles south of him, so a rain always plays: each one's charge
// glows first at the art's staff tip for the way of the rain, above his hand, then holds its last
// frame at the live tip of his wand until the rain ends. By the wand, where its own flame lights
// at most 2 px (none in the golden picture of him standing there without casting), the held
// charges light many; the part round him stays close to its golden picture.
TEST(GameProgram, ASkyRainsChargeGlowsAtItsCastersWandTip) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    Peer peer(GameServer::Scenario::NORMAL, false, GameWorld::DEFAULT_PATH, no_sayings);
    TempDir root;
    const std::string shot = root.file("rain.png");
    const GameRun run = run_orrin(peer, root, shot, RAIN_WAIT_MSEC);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: click 1 (button 1) at (1007, 1010, 7)")) << run.output;
    EXPECT_TRUE(has(run.output, "Session: cast Fire Rain (5)")) << run.output;
    EXPECT_TRUE(has(run.output, "from (1007, 1010, 7): asked")) << run.output;
    expect_none_of(run.output, LOOK_REFUSALS);
    expect_none_of(run.output, {"nothing asked", "Sky rain art"});
    keep_shot(shot, "fire rain");
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok());
    const engine::PngResult plain = golden("wand_aura_offscreen.png");
    ASSERT_TRUE(plain.ok());
    // The golden pictures are the part round Orrin; his wand's tip stands left of his middle.
    const engine::Rect part = part_round_the_character(),
                       wand = world_on_screen({800, 600}).box(-0.478, -0.542, 0.359, 0.394);
    const auto in_part = [&part](engine::Rect r) {
        return engine::Rect{r.x - part.x, r.y - part.y, r.w, r.h};
    };
    EXPECT_LE(fiery_in(plain.image, in_part(wand)), 2);
    const int held = fiery_in(got.image, wand);
    EXPECT_GE(held, 5) << "no charge held at the wand's tip (" << held << " px)";
    const engine::Image around = got.image.cropped(part);
    if (const char* keep = std::getenv("GAME_CASTER_SHOTS")) {
        std::string problem;
        engine::Png::save(around, std::string(keep) + "/fire_rain_charge_offscreen.png", &problem);
    }
    expect_like_golden(around, "fire_rain_charge_offscreen.png", 0.08);  // the part round Orrin
}

// On a bare green Orrin casts Death Smite at the traveller three tiles south of him every 100 ms,
// and the test server answers each with a doom orb shot from him to her. A hand missile leaves the
// caster's right fist where his posed figure holds it, so the orbs stream from his hand, one
// within a tile of it in every frame (they fly 8 tiles a second, 0.8 tile apart), on down to her.
// The picture is taken when the answer to the tenth cast has come, its orb by his hand.
TEST(GameProgram, HandMissilesLeaveTheCastersHand) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    Peer peer(GameServer::Scenario::NORMAL, false, "tests/server/world/green.world");
    TempDir root;
    const std::string shot = root.file("orbs.png");
    const GameRun run = run_offscreen_as(
        peer, root, "Orrin%20Vale",
        shot_args("800x600", shot,
                  {"--screenshot-after=0", "--screenshot-on=cast:10,answer",
                   "--screenshot-on-wait=" + std::to_string(ORB_WAIT_MSEC), "--cast=Death Smite",
                   "--cast-every=100", "--cast-at=Tamsin Reed"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: cast Death Smite (10)")) << run.output;
    expect_none_of(run.output, LOOK_REFUSALS);
    expect_none_of(run.output, {"nothing asked"});
    keep_shot(shot, "doom orbs");
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok());
    // Orrin stands in the middle of the view, facing south, his feet just below its middle and
    // his right fist on the picture's left of his middle; the traveller's plate starts two tiles
    // below his feet. A flight from his chest would leave from his middle.
    const WorldOnScreen world = world_on_screen({800, 600});
    const int by_hand = doom_in(got.image, world.box(-0.637, -1.379, 0.558, 1.477)),
              by_chest = doom_in(got.image, world.box(-0.080, -1.379, 0.398, 1.477));
    EXPECT_GE(by_hand, 6) << "no orb by Orrin's hand (" << by_hand << " px)";
    EXPECT_LT(by_chest * 2, by_hand) << "the orbs leave from Orrin's middle (" << by_chest
                                     << " px there, " << by_hand << " by his hand)";
    // Nothing of the kind beside him.
    EXPECT_EQ(doom_in(got.image, world.box(-3.266, -1.970, 2.390, 4.924)) +
                  doom_in(got.image, world.box(0.717, -1.970, 2.390, 4.924)),
              0);
}
