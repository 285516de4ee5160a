// The kiting layer's clocks and weights: the strike layer's weight over a strike, guarding and
// carrying it into the next strike, the body front chosen for an aim and a travel, and the
// figure run's limited turning and walked distance.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/log.h"
#include "presentation/world/figure_kite.h"

using engine::Json;

namespace {

Json json_of(std::string_view text) {
    std::optional<Json> j = Json::parse(text, nullptr);
    EXPECT_TRUE(j) << text;
    return j ? *j : Json();
}

const Json ENTRY = json_of(R"({"clip": "swing", "from": 0, "to": 0.5, "ms": 500, "hit": 0.3})");

}  // namespace

TEST(FigureKite, TheStrikeLayerFadesInAndOut) {
    const CreatureStrike s(1000, "attack", Position(5, 5, 7));
    struct Case {
        int64_t at;
        double weight;
    };
    for (const Case c : {Case{0, 0.0}, {50, 0.5}, {100, 1.0}, {400, 1.0}, {500, 1.0}, {575, 0.5}, {650, 0.0}, {651, 0.0},
                         {-1, 0.0}}) {
        EXPECT_NEAR(FigureKite::weight(&ENTRY, s, 1000 + c.at), c.weight, 1e-9) << c.at;
    }
    EXPECT_EQ(FigureKite::weight(nullptr, s, 1100), 0.0);
    EXPECT_NEAR(FigureKite::left_ms(&ENTRY, s, 1100), 400.0, 1e-9);
    EXPECT_NEAR(FigureKite::strike_clip_time(&ENTRY, s, 1700), 0.5, 1e-9);  // clamped to its end
    EXPECT_NEAR(FigureKite::strike_clip_time(&ENTRY, s, 1200), 0.2, 1e-9);
}

TEST(FigureKite, GuardingAndCarryingTheWeight) {
    engine::Skeleton3D sk("skeleton");
    FigureKite kite(json_of(R"({"spine": [], "shoulders": []})"), sk);
    // Inactive, guarding does nothing; active and guarded the level rises by 1/100 a ms.
    EXPECT_EQ(kite.guard(0.2, true, 0), 0.2);
    kite.posed_with(0.8);
    EXPECT_NEAR(kite.guard(0.3, true, 10), 0.4, 1e-9);   // max(0, 0.3) + 10 / 100
    EXPECT_NEAR(kite.guard(0.0, false, 85), 0.0, 1e-9);  // falls by 1/150 a ms: 0.4 - 0.5
    // A new strike keeps the last pose's weight until its own reaches it.
    EXPECT_NEAR(kite.weigh(0.1, 2000), 0.8, 1e-9);
    EXPECT_NEAR(kite.weigh(0.5, 2000), 0.8, 1e-9);
    EXPECT_NEAR(kite.weigh(0.9, 2000), 0.9, 1e-9);
    EXPECT_NEAR(kite.weigh(0.2, 2000), 0.2, 1e-9);  // once reached, carried no more
    kite.stop();
    EXPECT_FALSE(kite.kiting());
    EXPECT_NEAR(kite.weigh(0.1, 3000), 0.1, 1e-9);  // nothing carried after a stop
}

TEST(FigureKite, TheFrontFollowsTheSteppingRule) {
    const std::vector<FigureKite::Loco> table = {
        {"ahead", 0, 2, 90}, {"side", 45, 2, 45}, {"right", 90, 2, 0}, {"back", 180, 2, 0}};
    // Aimed 90 degrees from the travel only the fronts -90 and -45 are allowed; with the hips
    // agreeing -45 costs 2 and -90 costs 4.
    const auto [side, side_clip] = FigureKite::front_of(180, 90, 0, table);
    EXPECT_EQ(side, -45);
    ASSERT_TRUE(side_clip);
    EXPECT_EQ(side_clip->clip, "side");
    // Aimed straight behind: the figure backpedals facing its target.
    const auto [back, back_clip] = FigureKite::front_of(270, 90, 0, table);
    EXPECT_TRUE(back == -45 || back == 0 || back == 45) << back;
    ASSERT_TRUE(back_clip);
    EXPECT_EQ(back_clip->clip, "back");
    EXPECT_FALSE(FigureKite::front_of(0, 0, 0, {}).second);
}

TEST(FigureKite, MissingBonesAndNoRunningClipAreLogged) {
    engine::LogCapture log;
    engine::Skeleton3D sk("skeleton");
    sk.add_bone("chest", -1, engine::Transform3D{});
    FigureKite kite(json_of(R"({"spine": ["chest"], "shoulders": ["arm_l", "arm_r"]})"), sk);
    EXPECT_FALSE(kite.bones_found());
    FigureRun run(json_of(R"({"run": {"ahead": [0, 0], "aside": [90, 2]}})"));
    EXPECT_EQ(run.stride, 0);
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_TRUE(log.has_error_containing("FigureKite: the rig's kite names bones its skeleton lacks: "));
    EXPECT_TRUE(log.has_error_containing("FigureRun: the rig's kite has no Loco clip running ahead: "));
}

TEST(FigureRun, TurnsAtItsRateAndCountsTheGroundWalked) {
    FigureRun run(json_of(R"({"run": {"ahead": [0, 1.5]}})"));
    EXPECT_EQ(run.run_clip(), "ahead");
    EXPECT_EQ(run.stride, 1.5);
    EXPECT_EQ(run.face(0, false, {10, 10}, 1000), 0);  // the first facing is taken at once
    // 180 degrees away after 100 ms: 30 degrees of turn, the same in the same ms.
    EXPECT_NEAR(run.face(180, false, {10, 10.5}, 1100), 330, 1e-9);
    EXPECT_NEAR(run.face(90, false, {10, 10.5}, 1100), 330, 1e-9);
    EXPECT_EQ(run.turning, -1);
    EXPECT_NEAR(run.walked, 0.5, 1e-9);
    // After 300 ms without a call the facing is stale: it turns at once.
    EXPECT_NEAR(run.face(180, false, {10, 11}, 1400), 180, 1e-9);
    EXPECT_NEAR(run.walked, 1.0, 1e-9);
    // A jump of more than a tile is not walked.
    run.face(180, false, {10, 13}, 1450);
    EXPECT_NEAR(run.walked, 1.0, 1e-9);
    run.forget();
    EXPECT_EQ(run.walked, 0);
    EXPECT_FALSE(run.facing());
}

TEST(FigureKite, ThePhaseMatchFindsWhereTheFeetAgree) {
    // The left foot lifts over the first half of the cycle, the right over the second.
    std::vector<std::array<double, 2>> heights;
    for (int i = 0; i < FigureKite::HEIGHT_SAMPLES; ++i) {
        const double s = std::sin(2 * 3.14159265358979323846 * i / FigureKite::HEIGHT_SAMPLES);
        heights.push_back({std::max(0.0, s) * 0.2, std::max(0.0, -s) * 0.2});
    }
    const double cycle = 2.0;
    for (int truth : {0, 12, 30, 47}) {
        std::vector<std::pair<double, std::array<double, 2>>> looks;
        for (double ahead : {-0.12, -0.04, 0.04, 0.12, 0.2, 0.5, 0.58, 0.66}) {
            const double at = std::fmod(double(truth) / FigureKite::HEIGHT_SAMPLES + ahead / cycle + 2.0, 1.0);
            const double s = std::sin(2 * 3.14159265358979323846 * at);
            looks.push_back({ahead, {std::max(0.0, s) * 0.2, std::max(0.0, -s) * 0.2}});
        }
        EXPECT_EQ(FigureKite::phase_match(heights, cycle, looks), truth);
    }
    EXPECT_EQ(FigureKite::phase_match({}, cycle, {}), 0);
    EXPECT_EQ(FigureKite::phase_match(heights, 0.0, {}), 0);  // no cycle: no division
}

TEST(FigureKite, AFootPlantsFollowsWithinReachAndLetsGo) {
    FigureKite::Foot foot;
    const engine::Vec3 low = {5, 0.01f, 5}, high = {5, 0.2f, 5};
    // Down on the ground while anchoring: the toe becomes the anchor, held fully.
    FigureKite::plant(foot, low, {5, 0, 5}, 0.1, true, 1000);
    ASSERT_TRUE(foot.anchor);
    EXPECT_EQ(foot.hold, 1.0);
    // Still down, the body drags the toe 0.3 away: the anchor follows to 0.15 from it.
    FigureKite::plant(foot, low, {5.3f, 0, 5}, 0.5, true, 1016);
    ASSERT_TRUE(foot.anchor);
    EXPECT_NEAR(foot.anchor->x, 5.15, 1e-5);
    // Lifted: held 0.75 at the lift, let go after 125 ms.
    FigureKite::plant(foot, high, {5.3f, 0, 5}, 0.1, true, 1032);
    EXPECT_EQ(foot.lift_ms, 1032);
    EXPECT_NEAR(foot.hold, 0.75, 1e-3);
    FigureKite::plant(foot, high, {5.3f, 0, 5}, 0.1, true, 1100);
    EXPECT_GT(foot.hold, 0);
    FigureKite::plant(foot, high, {5.3f, 0, 5}, 0.1, true, 1157);
    EXPECT_EQ(foot.hold, 0);
    EXPECT_FALSE(foot.anchor);
    EXPECT_EQ(foot.lift_ms, -1);
    // Standing still (no body step) a foot is never taken as down.
    FigureKite::Foot idle;
    FigureKite::plant(idle, low, {5, 0, 5}, 0.0, true, 1000);
    EXPECT_FALSE(idle.anchor);
    EXPECT_EQ(idle.hold, 0);
}
