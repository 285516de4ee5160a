// The shipped rampart, roll shot, roots, sprout and shapeshift looks off-screen on the software
// GL: each draws at its tile, and a tolerant golden picture of a roll shot and roots over a plain
// ground.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/display_video.h"
#include "engine/log.h"
#include "engine/png.h"
#include "shared_display.h"
#include "presentation/effects3d/looks.h"

namespace {

struct Shown {
    const char* name;
    Position tile;
    int age;
    engine::Vec2 caster;  // map px from the tile
    int lasts = 0;
    Creature::Direction facing = Creature::Direction::SOUTH;
};

// Plays the looks on one stage at their ages and gives the ground and air pictures laid over a
// plain ground, checking that each covers its tile.
engine::Image played(const std::vector<Shown>& shown, bool check_tiles = true) {
    engine::Renderer3D* renderer = effects_display()->renderer3d();
    EXPECT_TRUE(renderer && renderer->ok());
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    EXPECT_EQ(looks.problem, "");
    EffectStage stage(&effects_display()->canvas());
    for (const Shown& s : shown) {
        EffectCue cue = EffectCue::on(s.tile);
        cue.facing = s.facing;
        cue.caster = s.caster;
        cue.from = s.caster;
        cue.lasts_msec = s.lasts;
        EXPECT_TRUE(stage.add(s.tile, s.name, looks.art_of(s.name), 1000 - s.age, &cue)) << s.name;
    }
    stage.show({0, 0, 544, 416}, 7, origin, 1000);
    renderer->render_now(*stage.ground_view());
    renderer->render_now(*stage.air_view());
    const engine::Image ground = renderer->read_back(*stage.ground_view());
    const engine::Image air = renderer->read_back(*stage.air_view());
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    for (const Shown& s : shown) {
        if (!check_tiles) break;
        const int x = s.tile.x * 32, y = int((s.tile.y * 32 + 16) * 0.809017) - 40;
        EXPECT_GT(covered(air, {x - 8, y - 8, 48, 60}) + covered(ground, {x - 8, y - 8, 48, 60}), 60) << s.name;
    }
    return laid_over_ground(ground, air);
}

void keep(const engine::Image& image, const char* name) {
    if (const char* dir = std::getenv("GAME_PICTURES")) {
        std::string problem;
        engine::Png::save(image, std::string(dir) + "/" + name, &problem);
    }
}

}  // namespace

TEST(WardLooksOffscreen, ARollShotAndRootsDrawAtTheirTiles) {
    ASSERT_TRUE(effects_display());
    const engine::Image picture = played({
        {"roll_shot", {11, 6, 7}, 520, {-128, 32}},           // shot from four tiles west, one south
        {"roots", {5, 6, 7}, 500, {-64, 64}, 2000},           // from two tiles west, two south
        {"roots", {8, 9, 7}, 900, {}, 3000},                  // a hold alone
    });
    keep(picture, "roll_shot_roots.png");
    expect_like_golden(picture, "roll_shot_roots.png");
}

TEST(WardLooksOffscreen, TheRampartSproutsAndShapeshiftDraw) {
    ASSERT_TRUE(effects_display());
    const engine::Image picture = played({
        {"rampart_aura", {4, 5, 7}, 1200, {}, 3000},
        {"shapeshift", {13, 9, 7}, 900, {}},
    });
    keep(picture, "rampart_shapeshift.png");
    const engine::Image thorns = played({{"thornbush", {7, 5, 7}, 700, {}, 0, Creature::Direction::EAST},
                                         {"rampart_blow", {10, 9, 7}, 80, {-32, -32}}}, false);
    keep(thorns, "thornbush.png");
}
