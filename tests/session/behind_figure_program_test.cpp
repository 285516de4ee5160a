// The built game off screen against the test server: a look that plays just behind a big 3D
// figure (a fire ball bursting one tile north of a marsh troll, in the air over the world's
// picture) is hidden by the figure's own posed body, not by a box standing in for it: where the
// troll's outline stands the troll shows, and beside the outline, inside the troll's box (over
// its shoulders, beside its head), the look shows. Pictures of the green with and without the
// troll, each with and without the spell, give the outline and the look's own pixels. The
// lights are held off: the burst lights the troll's belly, which is no look showing through.

#include <algorithm>
#include <vector>

#include "program_run.h"

using namespace program_run;

namespace {

constexpr const char* BEHIND_WORLD = "tests/server/world/behind.world";
constexpr const char* PLAIN_WORLD = "tests/server/world/plain.world";
constexpr int W = 800, H = 600;
// The world round the character and the troll on the screen at zoom step 3, in tiles from the
// character's own at the world's middle (the panels and the plates of the battle list left out).
const engine::Rect AROUND = world_on_screen({W, H}, 3.0).box(-1.753, -2.101, 3.586, 4.203);

// The fire ball's age in its picture: it has burst, three tiles ahead of the caster.
constexpr int BURST_AGE_MSEC = 450;

// The run's picture at zoom step 3: with `spell` once the fire ball has burst (at that age of its
// look, whenever the frames come), else once the world has been drawn a while.
engine::Image picture(const char* world, bool spell, const char* name) {
    Peer peer(GameServer::Scenario::NORMAL, false, world);
    TempDir root;
    const std::string shot = root.file("behind.png");
    std::vector<std::string> more = {"--screenshot-after=0", "--cover=off", "--zoom=3",
                                     "--lights=off"};
    if (spell) {
        more.insert(more.end(), {"--type=ashk lorren\n", "--screenshot-on=typed,look",
                                 "--screenshot-on-wait=" + std::to_string(BURST_AGE_MSEC)});
    } else {
        more.insert(more.end(), {"--screenshot-on=drawn", "--screenshot-on-wait=1500"});
    }
    const GameRun run =
        run_offscreen_as(peer, root, "Tessaly%20Wren", shot_args("800x600", shot, more));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: screenshot " + shot)) << run.output;
    expect_none_of(run.output, LOOK_REFUSALS);
    keep_in_folder(shot, "GAME_BEHIND_SHOTS", name);  // GAME_BEHIND_SHOTS=folder keeps them
    const engine::PngResult got = load_shot(shot, W, H);
    return got.ok() ? got.image : engine::Image();
}

// Where two pictures differ by more than `most` in a channel.
std::vector<bool> differs(const engine::Image& a, const engine::Image& b, int most) {
    std::vector<bool> out(size_t(W) * H, false);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const engine::Color p = a.pixel(x, y), q = b.pixel(x, y);
            out[size_t(y) * W + x] =
                std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > most;
        }
    return out;
}

// The mask grown (`grow` > 0) or shrunk by that many px in every direction.
std::vector<bool> grown(const std::vector<bool>& mask, int grow) {
    const int r = std::abs(grow);
    std::vector<bool> out(mask.size(), false);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            bool any = false, all = true;
            for (int dy = -r; dy <= r; dy++)
                for (int dx = -r; dx <= r; dx++) {
                    const int u = std::clamp(x + dx, 0, W - 1), v = std::clamp(y + dy, 0, H - 1);
                    const bool m = mask[size_t(v) * W + u];
                    any = any || m;
                    all = all && m;
                }
            out[size_t(y) * W + x] = grow > 0 ? any : all;
        }
    return out;
}

}  // namespace

TEST(GameProgramFigures, ALookBehindABigFigureIsHiddenByTheFiguresOwnOutline) {
    if (SANITIZED) GTEST_SKIP() << "the spell's moment falls between the sanitizer build's frames";
    const engine::Image plain = picture(PLAIN_WORLD, false, "plain");
    const engine::Image look = picture(PLAIN_WORLD, true, "look");
    const engine::Image troll = picture(BEHIND_WORLD, false, "troll");
    const engine::Image both = picture(BEHIND_WORLD, true, "both");
    ASSERT_FALSE(plain.empty() || look.empty() || troll.empty() || both.empty());

    // The troll's outline (where it differs strongly from the bare green: its body, its shade and
    // its plate) and the outline's box; the look's pixels on the bare green and behind the troll.
    const std::vector<bool> outline = differs(troll, plain, 48);
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = AROUND.y; y < AROUND.y + AROUND.h; y++)
        for (int x = AROUND.x; x < AROUND.x + AROUND.w; x++)
            if (outline[size_t(y) * W + x]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    ASSERT_GT(x1, x0);
    const std::vector<bool> alone = differs(look, plain, 48);
    const std::vector<bool> behind = differs(both, troll, 48);
    const std::vector<bool> inside = grown(outline, -2), outside = grown(outline, 3);
    // The two runs with the spell take their pictures a frame or so apart in the burst: beside
    // the outline the burst of the one run is looked for a few px round the other's.
    const std::vector<bool> near_behind = grown(behind, 4);
    int under = 0, hidden_shown = 0, beside = 0, beside_shown = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            const size_t i = size_t(y) * W + x;
            if (!alone[i]) continue;
            if (inside[i]) {
                under++;
                hidden_shown += behind[i];
            } else if (!outside[i]) {
                beside++;
                beside_shown += near_behind[i];
            }
        }
    const std::string counts =
        "in the box " + std::to_string(x0) + "," + std::to_string(y0) + " to " +
        std::to_string(x1) + "," + std::to_string(y1) + ": " + std::to_string(hidden_shown) +
        " of " + std::to_string(under) + " px of the look under the outline show, " +
        std::to_string(beside_shown) + " of " + std::to_string(beside) + " beside it";
    EXPECT_GT(under, 200) << "the look does not pass behind the troll; " << counts;
    EXPECT_LT(hidden_shown, under / 10) << "the look shows through the troll's body; " << counts;
    EXPECT_GT(beside, 5) << "the look stands nowhere beside the troll's outline; " << counts;
    EXPECT_GT(beside_shown, beside / 2) << "the look is hidden beside the outline; " << counts;
}
