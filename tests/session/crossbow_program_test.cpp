// The built game off screen against the test server's shooting range as Brask, who holds the
// hunting crossbow with a poacher three tiles south of him: the words of the arrow fan loose the
// crossbow's fan of bolts from where he stands (the look the fan plays for a caster holding the
// crossbow), and the same words spoken holding the ash bow loose the fan of arrows instead. Each
// run logs no refused look, art or piece and pictures its moment; the crossbow's fan is guarded by
// a tolerant golden picture of the part round Brask. GAME_CROSSBOW_SHOTS=folder keeps the
// pictures there (and the part, to make it the golden one).

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/files.h"
#include "engine/png.h"
#include "program_run.h"

namespace {

using namespace program_run;

constexpr const char* RANGE = "tests/server/world/range.world";

struct Fan {
    GameRun run;
    engine::PngResult picture;
};

// A run as Brask on the range at zoom step 3 without the grass's tufts (which sway with the
// clock), its picture taken as `moment` says; `edit` changes the range before the server starts.
Fan run_range(const std::string& name, const std::vector<std::string>& moment,
              const std::function<void(GameWorld&)>& edit = {}) {
    Peer peer(GameServer::Scenario::NORMAL, false, RANGE, edit);
    TempDir root;
    const std::string shot = root.file(name + ".png");
    std::vector<std::string> args = {"--account=100002", "--password=ironbark-22",
                                     "--character=Brask%20Holloway"};
    std::vector<std::string> more = {"--screenshot-after=0", "--zoom=3", "--cover=off"};
    more.insert(more.end(), moment.begin(), moment.end());
    for (const std::string& a : shot_args("800x600", shot, more)) args.push_back(a);
    Fan out;
    out.run = run_offscreen_with(peer, root, args);
    peer.stop();
    EXPECT_EQ(out.run.exit_code, 0) << out.run.output;
    EXPECT_TRUE(has(out.run.output, "Session: screenshot " + shot)) << out.run.output;
    expect_none_of(out.run.output, LOOK_REFUSALS);
    expect_none_of(out.run.output,
                   {"WorldView:", "FigureStage:", "FigureKite:", "RollShot: no shot for"});
    keep_in_folder(shot, "GAME_CROSSBOW_SHOTS", name);
    out.picture = load_shot(shot, 800, 600);
    return out;
}

// Brask says the fan's words and the picture is taken 150 ms after the server's answer, the fan
// half way out.
Fan loose_the_fan(const std::string& name, const std::function<void(GameWorld&)>& edit = {}) {
    return run_range(name,
                     {"--screenshot-on=typed,answer", "--screenshot-on-wait=150", "--type=fell wenna\n"},
                     edit);
}

// The part of the picture round Brask and the tiles south of him that the fan flies over, down
// to the world's lower edge.
engine::Rect round_the_fan() {
    const WorldOnScreen world = world_on_screen({800, 600}, 3.0);
    engine::Rect r = world.box(-1.6, -1.6, 3.2, 4.4);
    r.h = std::min(r.h, int(world.rect.y + world.rect.h) - r.y);
    return r;
}

// The share of the rectangle's px that differ by more than 48 in a channel between two pictures.
double differing(const engine::Image& a, const engine::Image& b, const engine::Rect& r) {
    long far = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            const engine::Color p = a.pixel(x, y), q = b.pixel(x, y);
            far += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 48;
        }
    }
    return double(far) / (double(r.w) * r.h);
}

}  // namespace

// Holding the crossbow, the fan is three steel bolts close together; holding the bow it is five
// wooden arrows spread wide, so the two pictures differ over the fan's tiles. The crossbow's
// picture stays close to its golden one (the grass sways with the clock, so a few px differ).
TEST(GameProgramCrossbow, TheArrowFanShotHoldingTheCrossbowLoosesBoltsOffscreen) {
    if (SANITIZED) GTEST_SKIP() << "the answer's moment falls between the sanitizer build's frames";
    const Fan bolts = loose_the_fan("crossbow_fan");
    ASSERT_TRUE(bolts.picture.ok());
    const engine::Image part = bolts.picture.image.cropped(round_the_fan());
    if (const char* keep = std::getenv("GAME_CROSSBOW_SHOTS"))
        engine::Png::save(part, std::string(keep) + "/crossbow_fan_offscreen.png");
    expect_like_golden(part, "crossbow_fan_offscreen.png", 0.03, std::nullopt, 1);
    const Fan arrows = loose_the_fan("bow_fan", [](GameWorld& world) {
        for (auto& [character, slots] : world.wields) {
            for (auto& [slot, item] : slots) {
                if (item == 923) item = 909;  // the ash bow in the crossbow's place
            }
        }
    });
    ASSERT_TRUE(arrows.picture.ok());
    EXPECT_GT(differing(bolts.picture.image, arrows.picture.image, round_the_fan()), 0.004)
        << "the fan looks the same from the crossbow and from the bow";
}

// Brask's first shot at the poacher: a quarter second after the hit came, the crossbow is raised
// and its bolt has just left it; the poacher does no stunts (his roll would come by the server's
// clock). The part round them stays close to its golden picture.
TEST(GameProgramCrossbow, TheCrossbowsFirstShotLoosesABoltOffscreen) {
    if (SANITIZED) GTEST_SKIP() << "the hit's moment falls between the sanitizer build's frames";
    const Fan s = run_range("crossbow_shot",
                            {"--attack=A Poacher", "--screenshot-on-text=physical",
                             "--screenshot-text-wait=250"},
                            no_stunts);
    ASSERT_TRUE(s.picture.ok());
    const engine::Image part = s.picture.image.cropped(round_the_fan());
    if (const char* keep = std::getenv("GAME_CROSSBOW_SHOTS"))
        engine::Png::save(part, std::string(keep) + "/crossbow_shot_offscreen.png");
    expect_like_golden(part, "crossbow_shot_offscreen.png", 0.03, std::nullopt, 1);
}
