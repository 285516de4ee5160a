// Field walls and the vital link in the built game run off screen against the test server:
// spoken words lay a row of fire, energy and poison fields, vines and a force wall two tiles
// ahead of the character, which the field wall stage draws in place of the items; other words
// link the character as a druid to the peddler nearby, whose thread the link overlay draws.

#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

using namespace program_run;

namespace {

// The game run off screen saying the words, its screenshot kept at `keep` (an environment
// variable naming a path) when set.
engine::Image said(const std::string& words, const std::string& moment, const char* keep) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("said.png");
    // The picture comes `moment` (a --screenshot-on value: the words said, or the server's answer
    // after them) and a while: when the walls stand (or the link's thread hangs) for certain,
    // about as long after the words as four seconds after entering is.
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("800x600", shot,
                                   {"--type=" + words + "%0A", "--screenshot-after=0",
                                    "--screenshot-on=" + moment, "--screenshot-on-wait=2300"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("Session: screenshot " + shot), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("WorldView: field wall"), std::string::npos) << run.output;
    if (const char* path = std::getenv(keep)) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(path, bytes.bytes);
    }
    engine::PngResult got = load_shot(shot, 800, 600);
    return std::move(got.image);
}

// Pixels of a region far from the default world's golden picture.
int changed(const engine::Image& got, int x0, int y0, int x1, int y1) {
    const engine::PngResult plain =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/world_offscreen.png");
    EXPECT_TRUE(plain.ok());
    if (!plain.ok() || got.width() != plain.image.width() || got.height() != plain.image.height()) return -1;
    int far = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const engine::Color a = got.pixel(x, y), b = plain.image.pixel(x, y);
            far += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48;
        }
    return far;
}

}  // namespace

TEST(GameProgramLooks, FieldWallsStandWhereTheServerLaidThem) {
    const engine::Image got = said("ashk%20valla", "typed", "GAME_WALLS_SHOT");
    ASSERT_EQ(got.width(), 800);
    // The character stands at the world's middle of the 800 x 600 picture, facing south: the row
    // of walls stands across two tiles south of it (the walls stay: the picture is taken late, so
    // a slow run has met the words).
    // Under the address sanitizer the words reach the server so late that the walls may still
    // be rising when the picture is taken: the run itself is checked, its picture is not.
    if (SANITIZED) return;
    // The walls change as they play (about six tiles' px four seconds in, three seven seconds in).
    const WorldOnScreen world = world_on_screen({800, 600});
    const engine::Rect south = world.box(-5.258, 0.492, 10.755, 4.924);
    EXPECT_GT(changed(got, south.x, south.y, south.x + south.w, south.y + south.h),
              int(2 * world.tile.x * world.tile.y))
        << "no walls south of the character";
}

TEST(GameProgramLooks, AVitalLinkThreadHangsBetweenDruidAndAlly) {
    const engine::Image got = said("vael%20lenna", "typed,answer", "GAME_LINK_SHOT");
    ASSERT_EQ(got.width(), 800);
    if (SANITIZED) return;  // as for the walls: the run is checked, its picture is not
    // The peddler stands about two tiles west and two south of the character (she may walk a
    // little): the thread between them lays a light green over the tiles between, where the
    // default world's picture has none.
    const engine::PngResult plain =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    const engine::Rect between = world_on_screen({800, 600}).box(-5.258, -1.970, 10.755, 7.387);
    int thread = 0;
    for (int y = between.y; y < between.y + between.h; y++)
        for (int x = between.x; x < between.x + between.w; x++) {
            const engine::Color c = got.pixel(x, y), p = plain.image.pixel(x, y);
            const bool far = std::max({std::abs(c.r - p.r), std::abs(c.g - p.g), std::abs(c.b - p.b)}) > 40;
            thread += far && c.g > 140 && c.g > c.r + 30 && c.g > c.b + 30;
        }
    EXPECT_GT(thread, 40) << "no thread";
}
