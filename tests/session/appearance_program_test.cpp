// The built game run off screen against the local test servers as Pim, whose outfit carries a
// chosen look: saying "mirror" makes the server ask for the appearance, the appearance window
// opens over the game with the body turning on its stage, and confirming it sends the look back
// as the set-outfit message. GAME_APPEARANCE_SHOT=path keeps the window's picture (to look at it
// or to make it the golden one).

#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

struct AppearanceRun {
    GameRun run;
    std::vector<std::string> server_log;
    std::vector<GameServer::Received> received;
};

// The picture is taken `wait_ms` after `moment` (a --screenshot-on value).
AppearanceRun run_as_pim(const TempDir& root, const std::string& shot, const std::string& typed,
                         const std::string& moment, int wait_ms) {
    Peer peer(GameServer::Scenario::NORMAL);
    AppearanceRun out;
    out.run = run_offscreen_as(
        peer, root, "Pim%20Quillby",
        shot_args("800x600", shot,
                  {"--screenshot-after=0", "--screenshot-on=" + moment,
                   "--screenshot-on-wait=" + std::to_string(wait_ms), "--type=" + typed}));
    peer.stop();
    out.server_log = peer.game->log_lines();
    out.received = peer.game->received();
    return out;
}

bool logged(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

TEST(AppearanceProgram, TheServersAskOpensTheAppearanceWindowOverTheGame) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build's first drawing comes too late for the typed words";
#endif
    TempDir root;
    const std::string shot = root.file("appearance.png");
    // A second and a half after the window opened: its stage stands, the body turning on it.
    const AppearanceRun ran = run_as_pim(root, shot, "mirror%0A", "appearance", 1500);
    ASSERT_EQ(ran.run.exit_code, 0) << ran.run.output;
    EXPECT_TRUE(logged(ran.server_log, "Game server: Pim Quillby may choose an appearance"));
    if (const char* keep = std::getenv("GAME_APPEARANCE_SHOT")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(keep, bytes.bytes);
    }
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok()) << got.error;
    // The window stands in the middle: compared there, tolerant of the figure's moment.
    expect_like_golden(got.image, "appearance_offscreen.png", 0.04, engine::Rect{60, 60, 680, 480});
    // The figure stands on the stage: something lit in the figure area, not only the well.
    int lit = 0;
    for (int y = 120; y < 400; y++)
        for (int x = 330; x < 470; x++) {
            const engine::Color c = got.image.pixel(x, y);
            lit += c.r + c.g + c.b > 300;
        }
    EXPECT_GT(lit, 400);
}

// Enter asks, a second Enter says yes: the chosen look goes back as the set-outfit message
// (look type 304, hair 1, beard 1, hair and beard colour 2, emblem and wrist 0, own skin).
TEST(AppearanceProgram, ConfirmingSendsTheChosenLookAsTheSetOutfitMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build's first drawing comes too late for the typed words";
#endif
    TempDir root;
    const std::string shot = root.file("confirmed.png");
    // The letters after the words are typed while the server's answer arrives: once the window
    // is open it takes every key, so the two Enters only reach it.
    // The picture (and the run's end) waits for the last key and a moment more.
    const AppearanceRun ran = run_as_pim(root, shot, "mirror%0Aabcdefgh%0A%0A", "typed", 500);
    ASSERT_EQ(ran.run.exit_code, 0) << ran.run.output;
    // GAME_APPEARANCE_WORLD_SHOT=path keeps the world after the window closed (Pim in it).
    if (const char* keep = std::getenv("GAME_APPEARANCE_WORLD_SHOT")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(keep, bytes.bytes);
    }
    std::vector<std::vector<uint8_t>> outfits;
    for (const GameServer::Received& r : ran.received)
        if (r.opcode == 211) outfits.push_back(r.payload);
    ASSERT_EQ(outfits.size(), 1u) << ran.run.output;
    EXPECT_EQ(outfits[0], (std::vector<uint8_t>{211, 48, 1, 1, 1, 2, 2, 0, 0, 0}));
    EXPECT_TRUE(logged(ran.server_log, "Game server: Pim Quillby wears look 304 (1 1 2 2 0 0 0)"));
}

}  // namespace
