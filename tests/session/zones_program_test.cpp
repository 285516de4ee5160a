// The built game off screen against the test server's zones world: the character enters inside
// the hamlet's protection zone and attacks a sparring knight who stands one tile east, outside
// it. Struck at, the knight fights with his long sword drawn; the character strikes with the same
// sword sheathed at the hip, as a zone asks.

#include <algorithm>

#include "program_run.h"

using namespace program_run;

namespace {

constexpr const char* ZONES_WORLD = "tests/server/world/zones.world";

TEST(ZonesWorld, ItsCharacterEntersInTheZoneBesideAnArmedKnightOutsideIt) {
    GameWorld world;
    std::string problem;
    ASSERT_TRUE(world.load(std::string(GAME_SOURCE_DIR) + "/" + ZONES_WORLD, &problem)) << problem;
    ASSERT_EQ(world.creatures.size(), 1u);
    const Position knight = world.creatures.front().position;
    // The client's zone table keeps x 1013-1015 of rows 1004-1007 safe.
    EXPECT_TRUE(world.start.x >= 1013 && world.start.x <= 1015 && world.start.y >= 1004 &&
                world.start.y <= 1007)
        << world.start.x << " " << world.start.y;
    EXPECT_EQ(knight.x, world.start.x + 1);
    EXPECT_EQ(knight.y, world.start.y);
}

TEST(GameProgramZones, TheZoneKeepsTheCharactersSwordSheathedWhileTheKnightsIsDrawn) {
    Peer peer(GameServer::Scenario::NORMAL, false, ZONES_WORLD);
    TempDir root;
    const std::string shot = root.file("zones.png");
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("1280x720", shot,
                                   {"--zoom=3", "--cover=off", "--attack=A Sparring Knight",
                                    "--screenshot-on=borne:3", "--screenshot-on-wait=600"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_FALSE(has(run.output, "FigureStage:")) << run.output;
    // The knight, calm at first, draws his sword once he is fought; the character's stays
    // sheathed in the zone through every blow. The picture waits for the third of these moves.
    EXPECT_TRUE(has(run.output, "World view: A Sparring Knight bears the espada_longa sheathed"))
        << run.output;
    EXPECT_TRUE(has(run.output, "World view: A Sparring Knight holds the espada_longa in hand"))
        << run.output;
    EXPECT_TRUE(has(run.output, "World view: Tessaly Wren bears the espada_longa sheathed"))
        << run.output;
    EXPECT_FALSE(has(run.output, "World view: Tessaly Wren holds the espada_longa in hand"))
        << run.output;
    keep_if_asked(shot, "GAME_ZONES_SHOT");  // GAME_ZONES_SHOT=path keeps the picture
    const engine::PngResult got = load_shot(shot, 1280, 720);
    ASSERT_TRUE(got.ok()) << got.error;
    expect_like_golden(got.image, "zones_offscreen.png", 0.06);
}

}  // namespace
