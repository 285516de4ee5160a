// The built game off screen against the test server's seats world: the character enters on a
// chair, the miller sits on another and Wenna on a bench by the table, each facing the seat's
// way, and a pony (the mount) stands by as a 3D figure; the picture stays close to its golden one.

#include <algorithm>
#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

using namespace program_run;

TEST(SeatsWorld, LoadsWithItsSittersAndAPonyFacingEast) {
    GameWorld world;
    std::string problem;
    ASSERT_TRUE(world.load(std::string(GAME_SOURCE_DIR) + "/tests/server/world/seats.world", &problem)) << problem;
    const auto pony = std::find_if(world.creatures.begin(), world.creatures.end(),
                                   [](const GameWorld::Creature& c) { return c.look_type == 371; });
    ASSERT_NE(pony, world.creatures.end());
    EXPECT_EQ(pony->direction, 1);
    // A facing outside the four ways, or of no creature, is refused with its line.
    TempDir root;
    for (const char* bad : {"faces 5 4", "faces 6 1"}) {
        const std::string path = root.file("bad.world");
        const std::string text = std::string("creature 5 1 1 7 100 371 \"a pony\"\n") + bad + "\n";
        ASSERT_EQ(engine::Files::write_atomic(path, text), "");
        GameWorld refused;
        problem.clear();
        EXPECT_FALSE(refused.load(path, &problem)) << bad;
        EXPECT_NE(problem.find(":2: "), std::string::npos) << problem;
        EXPECT_NE(problem.find("faces"), std::string::npos) << problem;
    }
}

TEST(GameProgramSeats, SittersAndThePonyOffscreen) {
    Peer peer(GameServer::Scenario::NORMAL, false, "tests/server/world/seats.world");
    TempDir root;
    const std::string shot = root.file("seats.png");
    const GameRun run = run_offscreen_as(peer, root, "Tessaly%20Wren",
                                         shot_args("800x600", shot, {"--screenshot-after=1500"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_FALSE(has(run.output, "FigureStage:")) << run.output;  // no model refused, no clip lacking
    keep_if_asked(shot, "GAME_SEATS_SHOT");  // GAME_SEATS_SHOT=path keeps the picture
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok()) << got.error;
    // The world area only, its frame's edge left out: the sitters, the seats and the pony.
    const engine::RectF world = program_run::world_on_screen({800, 600}).rect;
    expect_like_golden(got.image, "seats_offscreen.png", 0.06,
                       engine::Rect{int(world.x) + 2, int(world.y) + 2, int(world.w) - 4, int(world.h) - 4});
}
