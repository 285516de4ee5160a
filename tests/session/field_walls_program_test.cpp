// Field walls in the built game run off screen against the test server: spoken words lay a row
// of fire, energy and poison fields, vines and a force wall two tiles ahead of the character,
// which the field wall stage draws in place of the items.

#include <cstdlib>
#include <iostream>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

using namespace program_run;

TEST(GameProgramLooks, FieldWallsStandWhereTheServerLaidThem) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("walls.png");
    const char* before = std::getenv("ASAN_OPTIONS");
    const std::string kept = before ? before : "";
    setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const GameRun run = run_game(peer, root,
                                 as("Tessaly%20Wren", {"--window-size=800x600", "--type=ashk%20valla%0A",
                                                       "--screenshot=" + shot, "--screenshot-after=2500",
                                                       "--weather=none", "--quit-after-screenshot",
                                                       "--logout-after=20000"}),
                                 "--offscreen");
    if (before)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_NE(run.output.find("Session: screenshot " + shot), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("WorldView: field wall"), std::string::npos) << run.output;
    if (std::getenv("GAME_WALLS_SHOT")) std::cout << run.output;
    if (const char* keep = std::getenv("GAME_WALLS_SHOT")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(keep, bytes.bytes);
    }
    const engine::PngResult got = engine::Png::load(shot);
    const engine::PngResult plain =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/world_offscreen.png");
    ASSERT_TRUE(got.ok() && plain.ok());
    ASSERT_EQ(got.image.width(), 800);
    const auto changed = [&](int x0, int y0, int x1, int y1) {
        int far = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const engine::Color a = got.image.pixel(x, y), b = plain.image.pixel(x, y);
                far += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48;
            }
        return far;
    };
    // The character stands near (382, 140) of the 800 x 600 picture, facing south: the row of
    // walls stands across two tiles south of it; north of it only what moves by itself differs.
    EXPECT_GT(changed(250, 150, 520, 250), 1500) << "no walls south of the character";
    EXPECT_LT(changed(360, 40, 410, 110), 150);
}
