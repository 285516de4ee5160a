// Missile, rain, meteor and thrown spells off screen: the test server answers each spoken spell with its
// missile and effects, which the effect stage plays as their 3D looks. Each run's picture is
// kept under $GAME_SPELL_SHOTS when that is set, for looking at.

#include <cstdlib>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

// A picture taken `wait_msec` after the server's first answer once `moment` (a --screenshot-on
// step) came: the look it starts is playing.
GameRun run_offscreen(const Peer& peer, const TempDir& root, const std::string& shot,
                      const std::string& moment, int wait_msec,
                      const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--screenshot-after=0",
                                     "--screenshot-on=" + moment + ",answer",
                                     "--screenshot-on-wait=" + std::to_string(wait_msec)};
    args.insert(args.end(), more.begin(), more.end());
    return run_offscreen_as(peer, root, "Tessaly%20Wren", shot_args("800x600", shot, args));
}

// From the answer to a repeated cast to its picture.
constexpr int CAST_WAIT_MSEC = 250;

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
    if (SANITIZED) GTEST_SKIP() << "the spell's moment falls between the sanitizer build's frames";
    const engine::PngResult plain = golden("world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    // Typed at 150 ms a key; the picture is taken while the answer plays, so long after it.
    const struct {
        const char* words;
        int wait_msec;
    } spells[] = {{"tesh kell", 270},   {"ashk orb", 270},  {"tesh sen", 320},
                  {"hrim lorren", 220}, {"ashk grom", 970}, {"fell lanca", 140},
                  {"fell estrela", 140}, {"fell pedra", 140}};
    for (const auto& s : spells) {
        Peer peer(GameServer::Scenario::NORMAL);
        TempDir root;
        const std::string shot = root.file("spell.png");
        const GameRun run = run_offscreen(peer, root, shot, "typed", s.wait_msec,
                                          {"--type=" + std::string(s.words) + "\n"});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
        expect_none_of(run.output, LOOK_REFUSALS);
        expect_none_of(run.output, {"which has no stage yet"});
        // The off-screen display draws with the software GL, whose presets spare the costly parts.
        EXPECT_TRUE(has(run.output, "GraphicsQuality: llvmpipe")) << run.output;
        EXPECT_TRUE(has(run.output, "draws the effects without multisampling or the float buffer")) << run.output;
        if (const char* keep = std::getenv("GAME_SPELL_SHOTS")) {
            const engine::FileRead bytes = engine::Files::read_all(shot);
            if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/" + s.words + ".png", bytes.bytes);
        }
        const engine::PngResult got = load_shot(shot, 800, 600);
        ASSERT_TRUE(got.ok()) << s.words;
        EXPECT_GT(changed(got.image, plain.image), 0.0005) << s.words << " shows nothing";
    }
}

TEST(GameProgram, ACastArrowRainFallsAheadOfTheCaster) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    const engine::PngResult plain = golden("world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("rain.png");
    const GameRun run = run_offscreen(peer, root, shot, "cast:2", CAST_WAIT_MSEC,
                                      {"--cast=Arrow Rain", "--cast-every=400", "--cast-at=0,3"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    expect_none_of(run.output, {"EffectStage:", "Arrow rain art", "nothing asked"});
    EXPECT_TRUE(has(run.output, "cast Arrow Rain (1)")) << run.output;
    if (const char* keep = std::getenv("GAME_SPELL_SHOTS")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/arrow rain.png", bytes.bytes);
    }
    const engine::PngResult got = load_shot(shot, 800, 600);
    ASSERT_TRUE(got.ok());
    EXPECT_GT(changed(got.image, plain.image), 0.0005) << "the arrow rain shows nothing";
}

TEST(GameProgram, CastNovasTheBlightStormABeamAndTheCrystalArrowPlayTheirLooks) {
    if (SANITIZED) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    const engine::PngResult plain = golden("world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    for (const char* spell : {"Fire Nova", "Storm Nova", "Poison Storm", "Energy Beam", "Crystal Arrow"}) {
        Peer peer(GameServer::Scenario::NORMAL);
        TempDir root;
        const std::string shot = root.file("nova.png");
        const GameRun run = run_offscreen(peer, root, shot, "cast:2", CAST_WAIT_MSEC,
                                          {"--cast=" + std::string(spell), "--cast-every=500"});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
        EXPECT_TRUE(has(run.output, "cast " + std::string(spell) + " (1)")) << run.output;
        expect_none_of(run.output, LOOK_REFUSALS);
        expect_none_of(run.output, {"nothing asked"});
        if (const char* keep = std::getenv("GAME_SPELL_SHOTS")) {
            const engine::FileRead bytes = engine::Files::read_all(shot);
            if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/" + spell + ".png", bytes.bytes);
        }
        const engine::PngResult got = load_shot(shot, 800, 600);
        ASSERT_TRUE(got.ok()) << spell;
        EXPECT_GT(changed(got.image, plain.image), 0.0005) << spell << " shows nothing";
    }
}
