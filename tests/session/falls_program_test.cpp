// The built game off screen against the test server's falls world: the field rat, drawn as a 3D
// figure, dies at the first hit and falls as that figure, then lies there with its own outline
// for a shadow; so do the troll, the cave spider and the citizen in its place; the character's
// own death falls for its model's death clip.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

using namespace program_run;

namespace {

constexpr const char* FALLS_WORLD = "tests/server/world/falls.world";
// Where the rat lies on a 1280 x 720 screen at zoom step 3, west of the character.
constexpr engine::Rect RAT_AT = {255, 205, 130, 60};
// Where the rat stands and bleeds when hit, at the same size and zoom.
constexpr engine::Rect BLEEDS_AT = {230, 150, 180, 130};
// Where the character falls on an 800 x 600 screen at zoom step 3 (tiles from its own, at the
// world's middle), and the world round it and its shade (the rat, west, left out).
engine::Rect character_at() {
    return world_on_screen({800, 600}, 3.0).box(-0.491, -1.396, 0.996, 1.724);
}
engine::Rect round_the_character() {
    return world_on_screen({800, 600}, 3.0).box(-1.222, -1.642, 3.054, 3.284);
}

// The run's picture is close to the golden picture `name` of tests/session/golden/ in the
// rectangle `part` (less than `share` of its px far off).
void expect_near_golden(const engine::Image& got, const char* name, const engine::Rect& part,
                        double share = 0.06) {
    expect_like_golden(got, name, share, part);
}

// The game attacks the field rat (or what stands in its place) and takes its picture `wait_msec`
// after the damage text of its one hit floated; the run's picture and end are checked.
GameRun hit_and_shot(Peer& peer, const TempDir& root, const std::string& shot, int wait_msec) {
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("1280x720", shot,
                                   {"--zoom=3", "--screenshot-after=0", "--cover=off",
                                    "--attack=A Field Rat", "--screenshot-on-text=physical",
                                    "--screenshot-text-wait=" + std::to_string(wait_msec)}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    return run;
}

TEST(FallsWorld, ItsRatIsMortalAndAMortalLineNeedsItsCreature) {
    GameWorld world;
    std::string problem;
    ASSERT_TRUE(world.load(std::string(GAME_SOURCE_DIR) + "/" + FALLS_WORLD, &problem)) << problem;
    ASSERT_EQ(world.creatures.size(), 1u);
    EXPECT_EQ(world.mortals.count(world.creatures.front().id), 1u);
    TempDir root;
    const std::string path = root.file("bad.world");
    ASSERT_EQ(engine::Files::write_atomic(path, "creature 5 1 1 7 100 21 \"a rat\"\nmortal 6\n"),
              "");
    GameWorld refused;
    problem.clear();
    EXPECT_FALSE(refused.load(path, &problem));
    EXPECT_NE(problem.find(":2: "), std::string::npos) << problem;
}

// The rat is hit, dies and falls: a second after the damage text of its one hit floated, it lies on
// its side as its 3D figure (no 2D sheet), darkening the grass of its tile with its outline.
TEST(GameProgramFalls, TheRatFallsAndLiesAsItsFigure) {
    Peer peer(GameServer::Scenario::NORMAL, false, FALLS_WORLD);
    TempDir root;
    const std::string shot = root.file("fall.png");
    const GameRun run = run_offscreen_as(
        peer, root, "Tessaly%20Wren",
        {"--window-size=1280x720", "--zoom=3", "--screenshot=" + shot, "--screenshot-after=0",
         "--weather=none", "--cover=off", "--quit-after-screenshot", "--logout-after=20000",
         "--attack=A Field Rat", "--screenshot-on-text=physical", "--screenshot-text-wait=1000"});
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_FALSE(has(run.output, "FigureStage:")) << run.output;
    const std::vector<std::string>& served = peer.game->log_lines();
    EXPECT_NE(std::find(served.begin(), served.end(), "Game server: a field rat died"),
              served.end());
    keep_if_asked(shot, "GAME_FALL_SHOT");  // GAME_FALL_SHOT=path keeps the picture
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok()) << got.error;
    // The world area round the character and the rat, (215, 70) to (1020, 505).
    expect_like_golden(got.image, "fall_offscreen.png", 0.06, engine::Rect{215, 70, 805, 435});
    // The lying body is there, long and low: its fur is no grass green.
    const auto fur = [](engine::Color c) { return !(c.g > c.r + 12 && c.g > c.b + 12); };
    EXPECT_GT(pixels_in(got.image, RAT_AT, fur), 1200) << "no body where the rat lies";
}

// The rat's one hit, a moment after its damage text floated: blood leaves the rat's figure from
// its wound bone (its spine, the flank of the blood table) as it begins to fall.
TEST(GameProgramFalls, TheHitRatBleedsFromItsFiguresWoundBone) {
    if (SANITIZED) GTEST_SKIP() << "the blood's moment falls between the sanitizer build's frames";
    Peer peer(GameServer::Scenario::NORMAL, false, FALLS_WORLD);
    TempDir root;
    const std::string shot = root.file("bleeds.png");
    const GameRun run = hit_and_shot(peer, root, shot, 60);
    expect_none_of(run.output, {"BloodSplashes:", "FigureStage:"});
    keep_if_asked(shot, "GAME_BLEED_SHOT");  // GAME_BLEED_SHOT=path keeps the picture
    const engine::PngResult got = load_shot(shot, 1280, 720);
    ASSERT_TRUE(got.ok());
    // The world round the rat's head and flank (the character and what the hit throws, which
    // lands by the hit's time, left out). The spray moves fast: on a loaded machine the picture
    // lands a frame or so off the golden one's, so more of it may differ than in a still one.
    expect_near_golden(got.image, "bleed_offscreen.png", {225, 150, 140, 140}, 0.15);
    // The blood's red on and round the rat (not the damage number's orange).
    const auto blood = [](engine::Color c) { return c.r >= 90 && c.g < 50 && c.b < 55; };
    EXPECT_GT(pixels_in(got.image, BLEEDS_AT, blood), 25) << "no blood on the rat";
}

// The character says "farewell" and dies: it falls for its model's death clip (700 ms; its 2D
// dying sheet would take 600) before the death window opens.
TEST(GameProgramFalls, TheCharacterFallsForItsModelsDeathClip) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build's first drawing comes too late for the typed death";
#endif
    Peer peer(GameServer::Scenario::NORMAL, false, FALLS_WORLD);
    TempDir root;
    const std::string shot = root.file("death.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         {"--window-size=800x600", "--screenshot=" + shot,
                          "--screenshot-after=6000", "--weather=none", "--quit-after-screenshot",
                          "--logout-after=20000", "--type=farewell%0A", "--end-window=respawn"});
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the death's window, 700 ms after the fall began"))
        << run.output;
}

// The picture of the character's own fall, taken at the logged start of the fall and before the
// death's window veils the world: the character goes down as its 3D figure with its shade.
TEST(GameProgramFalls, TheCharacterFallsAsItsFigureBeforeTheDeathsWindow) {
    if (SANITIZED)
        GTEST_SKIP() << "the sanitizer build's first drawing comes too late for the typed death";
    Peer peer(GameServer::Scenario::NORMAL, false, FALLS_WORLD);
    TempDir root;
    const std::string shot = root.file("falling.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("800x600", shot,
                                   {"--screenshot-after=0", "--cover=off", "--type=farewell%0A",
                                    "--end-window=respawn", "--screenshot-on=fell",
                                    "--screenshot-on-wait=450", "--zoom=3"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: screenshot moment 1 of 1: fell (1)")) << run.output;
    EXPECT_FALSE(has(run.output, "Session: the death's window")) << run.output;
    EXPECT_FALSE(has(run.output, "FigureStage:")) << run.output;
    keep_if_asked(shot, "GAME_CHARACTER_FALL_SHOT");  // GAME_CHARACTER_FALL_SHOT=path keeps it
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok());
    expect_near_golden(got.image, "character_fall_offscreen.png", round_the_character());
    // The figure itself, going down on its tile: no grass green there.
    const auto figure = [](engine::Color c) { return !(c.g > c.r + 12 && c.g > c.b + 12); };
    EXPECT_GT(pixels_in(got.image, character_at(), figure), 1500) << "no figure where it falls";
}

// Long after its fall, with the death's window open (and left open: no respawn is pressed), the
// character's own body still lies where it fell: no corpse comes for it (the connection ends
// with the death), so its fallen figure stays, unfaded, behind the window.
TEST(GameProgramFalls, TheCharacterLiesBehindTheDeathsWindow) {
    if (SANITIZED)
        GTEST_SKIP() << "the sanitizer build's first drawing comes too late for the typed death";
    Peer peer(GameServer::Scenario::NORMAL, false, FALLS_WORLD);
    TempDir root;
    // The end window's picture is taken 1.5 s after the window opens, 2.2 s after the fall
    // began: a body that faded would be more than half gone by then.
    const std::string shot = root.file("lying.png"), card = root.file("lying_end.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("800x600", shot,
                                   {"--screenshot-after=0", "--cover=off", "--type=farewell%0A",
                                    "--end-window=shown", "--screenshot-on=fell",
                                    "--screenshot-on-wait=2600", "--zoom=3"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the death's window, 700 ms after the fall began")) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + card)) << run.output;
    EXPECT_FALSE(has(run.output, "FigureStage:")) << run.output;
    keep_if_asked(card, "GAME_CHARACTER_LYING_SHOT");  // GAME_CHARACTER_LYING_SHOT=path keeps it
    const engine::PngResult got = load_shot(card, 800, 600);
    ASSERT_TRUE(got.ok());
    // The body on its tile behind the window's veil: no grass green there.
    const auto figure = [](engine::Color c) { return !(c.g > c.r + 6 && c.g > c.b + 6); };
    EXPECT_GT(pixels_in(got.image, character_at(), figure), 1200) << "no body where it fell";
}

// Every beast and person that stands as a 3D figure dies as one against the real server: the
// field rat's place is taken in turn by each look, hit once, and a second after its damage text
// floated its body lies on the grass (it neither vanishes nor pops to a sheet that the figure
// stage knows nothing of), with no problem logged.
TEST(GameProgramFalls, EveryModelledKindFallsAndLiesWhereItDied) {
    if (SANITIZED) GTEST_SKIP() << "one run a kind is too slow for the sanitizer build";
    struct Kind {
        const char* name;
        int look_type;
        int body_px;  // at least this many px of no grass green where it lies
    };
    // The troll's hide is a green the grass test takes for grass: its belly, loincloth, tusks,
    // eyes and outline make its count.
    const Kind kinds[] = {
        {"marsh_troll", 15, 1200}, {"cave_spider", 38, 600}, {"citizen_male", 128, 1000}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Peer peer(GameServer::Scenario::NORMAL, false, FALLS_WORLD,
                  [&](GameWorld& world) { world.creatures.front().look_type = kind.look_type; });
        TempDir root;
        const std::string shot = root.file("fall.png");
        const GameRun run = hit_and_shot(peer, root, shot, 1000);
        expect_none_of(run.output, {"FigureStage:", "WorldView:"});
        const std::vector<std::string>& served = peer.game->log_lines();
        EXPECT_NE(std::find(served.begin(), served.end(), "Game server: a field rat died"),
                  served.end());
        keep_in_folder(shot, "GAME_FALL_SHOTS", kind.name);  // GAME_FALL_SHOTS=folder keeps them
        const engine::PngResult got = load_shot(shot, 1280, 720);
        ASSERT_TRUE(got.ok());
        const auto body = [](engine::Color c) { return !(c.g > c.r + 12 && c.g > c.b + 12); };
        EXPECT_GT(pixels_in(got.image, RAT_AT, body), kind.body_px) << "no body where it died";
    }
}

// A death leaves one body at a time: the rat falls and fades as its figure while its corpse item
// waits, then the corpse the server left lies there (its 2D picture); an adventurer's corpse, a
// player's corpse carrying its look, lies as its 3D figure from the end of the fall, taking the
// fallen body over. Each picture is taken a while after the damage text of the one hit.
TEST(GameProgramFalls, OneBodyLiesAfterADeathAndAPlayersCorpseLiesAsItsFigure) {
    if (SANITIZED) GTEST_SKIP() << "one run a moment is too slow for the sanitizer build";
    struct Case {
        const char* name;
        int look_type;
        int corpse;
        int wait_msec;
        int body_px;  // at least this many px of no grass green where it lies
    };
    const Case cases[] = {{"rat_falling", 21, 851, 1000, 1200},
                          {"rat_corpse", 21, 851, 4000, 150},
                          {"adventurer_falling", 302, 850, 1000, 1500},
                          {"adventurer_corpse", 302, 850, 4000, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(GameServer::Scenario::NORMAL, false, FALLS_WORLD, [&](GameWorld& world) {
            world.creatures.front().look_type = c.look_type;
            world.corpses[world.creatures.front().id] = c.corpse;
        });
        TempDir root;
        const std::string shot = root.file("body.png");
        const GameRun run = hit_and_shot(peer, root, shot, c.wait_msec);
        expect_none_of(run.output, {"FigureStage:", "WorldView:"});
        keep_in_folder(shot, "GAME_BODY_SHOTS", c.name);  // GAME_BODY_SHOTS=folder keeps them
        const engine::PngResult got = load_shot(shot, 1280, 720);
        ASSERT_TRUE(got.ok());
        const auto body = [](engine::Color px) { return !(px.g > px.r + 12 && px.g > px.b + 12); };
        EXPECT_GT(pixels_in(got.image, RAT_AT, body), c.body_px) << "no body where it died";
    }
}

}  // namespace
