// Missile, rain, meteor and thrown spells off screen: the test server answers each spoken spell with its
// missile and effects, which the effect stage plays as their 3D looks. Each run's picture is
// kept under $GAME_SPELL_SHOTS when that is set, for looking at.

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

GameRun run_offscreen(const Peer& peer, const TempDir& root, const std::vector<std::string>& more) {
    const char* before = std::getenv("ASAN_OPTIONS");
    const std::string kept = before ? before : "";
    setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    std::vector<std::string> args = {"--window-size=800x600", "--weather=none", "--quit-after-screenshot",
                                     "--logout-after=20000"};
    args.insert(args.end(), more.begin(), more.end());
    GameRun run = run_game(peer, root, as("Tessaly%20Wren", args), "--offscreen");
    if (before)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    return run;
}

// The picture's share of pixels that differ much from the world without a spell.
double changed(const engine::Image& got, const engine::Image& plain) {
    long far = 0;
    for (int y = 0; y < got.height(); y++) {
        for (int x = 0; x < got.width(); x++) {
            const engine::Color a = got.pixel(x, y), b = plain.pixel(x, y);
            far += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48;
        }
    }
    return double(far) / (got.width() * got.height());
}

}  // namespace

TEST(GameProgram, SpokenMissileAndRainSpellsPlayTheirLooks) {
    if (SLOWED_BY_SANITIZER) GTEST_SKIP() << "the spell's moment falls between the sanitizer build's frames";
    const engine::PngResult plain =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    // Typed at 150 ms a key; the picture is taken while the answer plays.
    const struct {
        const char* words;
        int after_msec;
    } spells[] = {{"tesh kell", 1800}, {"ashk orb", 1650}, {"tesh sen", 1700}, {"hrim lorren", 2050},
                  {"ashk grom", 2500}, {"fell lanca", 1820}, {"fell estrela", 2120}};
    for (const auto& s : spells) {
        Peer peer(GameServer::Scenario::NORMAL);
        TempDir root;
        const std::string shot = root.file("spell.png");
        const GameRun run = run_offscreen(peer, root,
                                          {"--screenshot=" + shot, "--type=" + std::string(s.words) + "\n",
                                           "--screenshot-after=" + std::to_string(s.after_msec)});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
        EXPECT_FALSE(has(run.output, "EffectStage:")) << run.output;
        EXPECT_FALSE(has(run.output, "has no art to play")) << run.output;
        EXPECT_FALSE(has(run.output, "which has no stage yet")) << run.output;
        // The off-screen display draws with the software GL, whose presets spare the costly parts.
        EXPECT_TRUE(has(run.output, "GraphicsQuality: llvmpipe")) << run.output;
        EXPECT_TRUE(has(run.output, "draws the effects without multisampling or the float buffer")) << run.output;
        if (const char* keep = std::getenv("GAME_SPELL_SHOTS")) {
            const engine::FileRead bytes = engine::Files::read_all(shot);
            if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/" + s.words + ".png", bytes.bytes);
        }
        const engine::PngResult got = engine::Png::load(shot);
        ASSERT_TRUE(got.ok()) << s.words;
        EXPECT_GT(changed(got.image, plain.image), 0.0005) << s.words << " shows nothing";
    }
}

TEST(GameProgram, ACastArrowRainFallsAheadOfTheCaster) {
    if (SLOWED_BY_SANITIZER) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    const engine::PngResult plain =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("rain.png");
    const GameRun run = run_offscreen(peer, root, {"--screenshot=" + shot, "--screenshot-after=5000",
                                                   "--cast=Arrow Rain", "--cast-every=400", "--cast-at=0,3"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_FALSE(has(run.output, "EffectStage:")) << run.output;
    EXPECT_FALSE(has(run.output, "Arrow rain art")) << run.output;
    EXPECT_TRUE(has(run.output, "cast Arrow Rain (1)")) << run.output;
    EXPECT_FALSE(has(run.output, "nothing asked")) << run.output;
    if (const char* keep = std::getenv("GAME_SPELL_SHOTS")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/arrow rain.png", bytes.bytes);
    }
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok());
    EXPECT_GT(changed(got.image, plain.image), 0.0005) << "the arrow rain shows nothing";
}

TEST(GameProgram, CastNovasTheBlightStormABeamAndTheCrystalArrowPlayTheirLooks) {
    if (SLOWED_BY_SANITIZER) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    const engine::PngResult plain =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    for (const char* spell : {"Fire Nova", "Storm Nova", "Poison Storm", "Energy Beam", "Crystal Arrow"}) {
        Peer peer(GameServer::Scenario::NORMAL);
        TempDir root;
        const std::string shot = root.file("nova.png");
        const GameRun run = run_offscreen(peer, root, {"--screenshot=" + shot, "--screenshot-after=5000",
                                                       "--cast=" + std::string(spell), "--cast-every=500"});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
        EXPECT_TRUE(has(run.output, "cast " + std::string(spell) + " (1)")) << run.output;
        EXPECT_FALSE(has(run.output, "nothing asked")) << run.output;
        EXPECT_FALSE(has(run.output, "EffectStage:")) << run.output;
        EXPECT_FALSE(has(run.output, "has no art to play")) << run.output;
        if (const char* keep = std::getenv("GAME_SPELL_SHOTS")) {
            const engine::FileRead bytes = engine::Files::read_all(shot);
            if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/" + spell + ".png", bytes.bytes);
        }
        const engine::PngResult got = engine::Png::load(shot);
        ASSERT_TRUE(got.ok()) << spell;
        EXPECT_GT(changed(got.image, plain.image), 0.0005) << spell << " shows nothing";
    }
}
