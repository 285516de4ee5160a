// A spell that starts at its caster, off screen against the test server: Orrin, holding his fire
// wand, casts Fire Rain at a tile, where the server brings down a rain of fire; the rain's charge
// glows at his staff tip. The run's picture and its part round Orrin (the golden picture's
// source) are kept under $GAME_CASTER_SHOTS when that is set, for looking at.

#include <algorithm>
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

// Orrin walks three tiles west, clear of the oak by the start, casting Fire Rain three tiles south
// of him every 400 ms from the world's first drawing on (the rain lasts 1000 ms).
GameRun run_orrin(const Peer& peer, const TempDir& root, const std::string& shot, int after_msec) {
    return run_offscreen_as(peer, root, "Orrin%20Vale",
                            {"--window-size=800x600", "--weather=none", "--quit-after-screenshot",
                             "--logout-after=20000", "--screenshot=" + shot,
                             "--screenshot-after=" + std::to_string(after_msec), "--clicks=left,-3,0,300",
                             "--cast=Fire Rain", "--cast-every=400", "--cast-at=0,3"});
}

void keep_shot(const std::string& shot, const std::string& name) {
    if (const char* keep = std::getenv("GAME_CASTER_SHOTS")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(std::string(keep) + "/" + name + ".png", bytes.bytes);
    }
}

// The bright fire pixels inside the rectangle: red well above green, little blue.
int fiery_in(const engine::Image& picture, const engine::Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            const engine::Color c = picture.pixel(x, y);
            n += c.r >= 0xc0 && c.g >= 0x40 && c.b <= 0x60 && c.r - c.g >= 0x20;
        }
    }
    return n;
}

}  // namespace

// Orrin keeps casting Fire Rain three tiles south of him, so a rain always plays: each one's charge
// glows first at the art's staff tip for the way of the rain, above his hand, then holds its last
// frame at the live tip of his wand until the rain ends. By the wand, where its own flame lights
// at most 2 px (none in the golden picture of him standing there without casting), the held
// charges light many; the part round him stays close to its golden picture.
TEST(GameProgram, ASkyRainsChargeGlowsAtItsCastersWandTip) {
    if (SLOWED_BY_SANITIZER) GTEST_SKIP() << "the world is first drawn seconds late under the sanitizer";
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string shot = root.file("rain.png");
    const GameRun run = run_orrin(peer, root, shot, 4000);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    EXPECT_TRUE(has(run.output, "Session: click 1 (button 1) at (1007, 1010, 7)")) << run.output;
    EXPECT_TRUE(has(run.output, "Session: cast Fire Rain (5)")) << run.output;
    EXPECT_FALSE(has(run.output, "nothing asked")) << run.output;
    EXPECT_FALSE(has(run.output, "EffectStage:")) << run.output;
    EXPECT_FALSE(has(run.output, "Sky rain art")) << run.output;
    EXPECT_FALSE(has(run.output, "has no art to play")) << run.output;
    keep_shot(shot, "fire rain");
    const engine::PngResult got = engine::Png::load(shot);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got.image.width(), 800);
    ASSERT_EQ(got.image.height(), 600);
    const engine::PngResult plain =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/wand_aura_offscreen.png");
    ASSERT_TRUE(plain.ok());
    // The golden pictures are the part from (335, 80), 96 x 80 px: Orrin, his plate and the grass.
    const engine::Rect part = {335, 80, 96, 80}, wand = {370, 129, 9, 8}, art_tip = {372, 120, 10, 9};
    const auto in_part = [&part](engine::Rect r) { return engine::Rect{r.x - part.x, r.y - part.y, r.w, r.h}; };
    EXPECT_LE(fiery_in(plain.image, in_part(wand)), 2);
    EXPECT_GE(fiery_in(got.image, wand), 5) << "no charge held at the wand's tip";
    EXPECT_GE(fiery_in(got.image, art_tip), 2) << "no charge above Orrin's hand";
    const engine::Image around = got.image.cropped(part);
    if (const char* keep = std::getenv("GAME_CASTER_SHOTS")) {
        std::string problem;
        engine::Png::save(around, std::string(keep) + "/fire_rain_charge_offscreen.png", &problem);
    }
    const engine::PngResult want =
        engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/fire_rain_charge_offscreen.png");
    ASSERT_TRUE(want.ok());
    EXPECT_LT(far_share(around, want.image), 0.08) << "the part round Orrin is far from its golden picture";
}
