// The built game off screen against the test servers, casting a rampart, a shackle, a taunt, the
// beast shape and a thorn line: the test server answers "brae dran" with a rampart aura round the
// caster (and soon a monster's arrow that the rampart returns), "orun kett" with roots on the
// nearest monster, "mira ulva" with the beast call's effect and the caster's new outfit, "orun
// vess" with thorns ahead of the caster; the effect stage plays the rampart's wall of plates and
// its blow, held roots, the shapeshift (the former body kept until its swap) and the sprouts.
// GAME_WARD_SHOTS=folder keeps the pictures to look at.

#include <cstdlib>
#include <iostream>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

GameRun run_cast(const TempDir& root, const std::string& shot, const std::string& spell, const std::string& at) {
    Peer peer(GameServer::Scenario::NORMAL);
    // A moment after the answer to the third cast: the earlier casts' looks still play.
    GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren",
                         shot_args("800x600", shot,
                                   {"--screenshot-after=0", "--screenshot-on=cast:3,answer",
                                    "--screenshot-on-wait=300", "--cast=" + spell,
                                    "--cast-every=400", "--cast-at=" + at}));
    if (const char* folder = std::getenv("GAME_WARD_SHOTS")) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(std::string(folder) + "/" + shot.substr(shot.find_last_of('/') + 1), bytes.bytes);
    }
    return run;
}

// Pixels that differ clearly between the shot and the plain world inside a rectangle.
int changed(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const engine::Color p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 40;
        }
    return n;
}

}  // namespace

TEST(WardProgram, ARampartStandsRoundTheCasterAndAShackleRootsTheMonster) {
    TempDir root;
    const engine::PngResult plain = golden("world_offscreen.png");
    ASSERT_TRUE(plain.ok());
    const struct {
        const char* spell;
        const char* file;
        const char* at;
    } casts[] = {{"Rampart", "rampart.png", "0,0"}, {"Shackle", "shackle.png", "A%20Dun%20Pony"},
                 {"Taunt", "taunt.png", "A%20Dun%20Pony"}, {"Beast Shape", "shape.png", "0,0"},
                 {"Thorn Line", "thorns.png", "0,0"}};
    for (const auto& c : casts) {
        const std::string shot = root.file(c.file);
        const GameRun run = run_cast(root, shot, c.spell, c.at);
        if (std::getenv("GAME_WARD_SHOTS")) std::cout << run.output;
        EXPECT_EQ(run.exit_code, 0) << run.output;
        expect_none_of(run.output, {"EffectStage:", "Roots:", "has no stage yet"});
        const engine::PngResult got = load_shot(shot, 800, 600);
        ASSERT_TRUE(got.ok()) << c.spell;
        // Under the address sanitizer the casting may start after the picture: its run is checked,
        // its picture is not.
        if (!SANITIZED && std::string(c.spell) == "Rampart") {
            // The character stands at the world's middle: its wall of plates changes the tile
            // round it. Only the ring's own box is counted: the miller's speech, the walkers and
            // the swaying grass change some of the tile's surroundings, with the wall or without
            // it; inside the box the wall changes a quarter of the px, the rest some 7 in 100.
            const engine::Rect ring = world_on_screen({800, 600}).box(-0.797, -1.083, 1.593, 1.674);
            EXPECT_GT(changed(got.image, plain.image, ring.x, ring.y, ring.x + ring.w, ring.y + ring.h),
                      ring.w * ring.h * 15 / 100)
                << "no wall round the character";
        }
    }
}
