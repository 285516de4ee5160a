// The figure stage: the camera's projection, the figures picture's sizes and regions, how
// creatures take and give back slots, measuring, posing from clips (the step's clock tied to
// the map, the body scaling), refused models and points; and, off-screen on the software GL,
// the generated figure at its four facings through the outline and reduction passes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "engine/display_video.h"
#include "engine/log.h"
#include "engine/model3d.h"
#include "engine/png.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/video_camera.h"
#include "../../engine/display_fixture.h"

using engine::Json;

namespace {

std::optional<Json> json_of(std::string_view text) { return Json::parse(text, nullptr); }

std::shared_ptr<engine::Model3D> figure_file() {
    static std::shared_ptr<engine::Model3D> model = [] {
        engine::ModelResult r = engine::ModelFile::load(std::string(GAME_SOURCE_DIR) + "/assets/models/figure.glb");
        EXPECT_TRUE(r.ok()) << r.problem;
        return std::shared_ptr<engine::Model3D>(std::move(r.model));
    }();
    return model;
}

// The generated test figure's rig: hips carry the spine, chest and head; thighs carry the feet.
Json rig(const std::string& extra = "{}") {
    Json r = *json_of(R"({"head": "head", "torso": "chest", "body": "hips", "body_width": 0.9,
        "feet": [["thigh_l", "foot_l"], ["thigh_r", "foot_r"]], "run": "run",
        "death": {"clip": "death", "to": 1.0, "ms": 600}})");
    const Json more = *json_of(extra);
    for (const auto& [k, v] : more.members()) r.set(k, v);
    return r;
}

std::unique_ptr<OutfitModel> model_of(const Json& r, std::array<double, 2> grow = {1, 1}) {
    auto m = std::make_unique<OutfitModel>();
    m->name = "figure";
    m->set_rig(r);
    m->grow = grow;
    return m;
}

std::unique_ptr<engine::Node3D> build(const OutfitModel&) { return figure_file()->instantiate(); }

CreatureMotion standing(Creature::Direction d = Creature::Direction::SOUTH) {
    CreatureMotion m;
    m.position = {10, 10, 7};
    m.direction = d;
    return m;
}

CreatureMotion walking_south(int y_to, int walked_px) {
    CreatureMotion m = standing();
    m.position = {10, y_to, 7};
    m.walking = true;
    m.walk_offset = {0, -(32 - walked_px)};
    return m;
}

}  // namespace

TEST(VideoCamera, ProjectsTheGroundWhereThePainterDrawsIt) {
    EXPECT_EQ(VideoCamera::rows_of(0, 1), 1);
    EXPECT_EQ(VideoCamera::rows_of(512, 1), 415);
    EXPECT_EQ(VideoCamera::rows_of(512, 2), 829);
    for (double h : {0.0, 0.3, 2.0}) {
        const VideoCamera::Point p = VideoCamera::seen(VideoCamera::standing({37.5, -12.0}, h));
        EXPECT_NEAR(p.x, 37.5, 1e-3);
        EXPECT_NEAR(p.y, -12.0, 1e-3);
    }
    const engine::Vec3 ground = VideoCamera::standing({100, 50}, 0);
    EXPECT_NEAR(ground.x, 1.0, 1e-6);
    EXPECT_NEAR(ground.z, 0.5, 1e-6);
    const VideoCamera::Point up = VideoCamera::seen({0, 1, 0});
    EXPECT_NEAR(up.y, -72.6543, 1e-3);
    engine::Camera3D camera;
    VideoCamera::aim(camera, {1, 0, 2}, 512);
    EXPECT_NEAR(camera.size, 4.14216704, 1e-5);
    EXPECT_NEAR(camera.transform().position.y, 16.18034, 1e-3);
    EXPECT_NEAR(camera.transform().position.z, 2 + 11.75571, 1e-3);
    EXPECT_FLOAT_EQ(camera.far_plane, 40);
}

TEST(FigureStage, PictureSizesRegionsAndWhatAFigureHandsBack) {
    EXPECT_EQ(FigureStage::picture_px(0, 1), (FigureStage::Size{768, 415}));
    EXPECT_EQ(FigureStage::picture_px(2, 1), (FigureStage::Size{768, 829}));
    EXPECT_EQ(FigureStage::picture_px(8, 4), (FigureStage::Size{3072, 8285}));
    const int widths[] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(FigureStage::outline_width(n), widths[n - 1]) << n;

    FigureStage stage(build, nullptr);
    EXPECT_EQ(stage.figures_size(), (FigureStage::Size{768, 415}));
    EXPECT_EQ(stage.region_of(0), (engine::Rect{0, 0, 128, 104}));
    EXPECT_EQ(stage.region_of(7), (engine::Rect{128, 104, 128, 104}));
    EXPECT_EQ(stage.region_of(24), (engine::Rect{0, 414, 256, 207}));

    auto model = model_of(rig());
    stage.accept_measured(5, *model);
    const FigureStage::Figure f = stage.figure_of(1, 5, *model, standing(), 0);
    ASSERT_TRUE(f.shown);
    EXPECT_EQ(stage.slot_index(1), 0);
    EXPECT_NEAR(f.stands.x, 64, 1e-9);
    EXPECT_NEAR(f.stands.y, 76, 1e-9);
    EXPECT_NEAR(f.placed.x, -48, 1e-9);
    EXPECT_NEAR(f.placed.y, -60, 1e-9);
    EXPECT_NEAR(f.size.x, 128, 1e-9);
    EXPECT_NEAR(f.size.y, 128.551, 1e-3);
    // The column of its own tile up to the top of its region is where the pointer finds it.
    EXPECT_TRUE(stage.covers(1, {320, 320}, {330, 270}));
    EXPECT_FALSE(stage.covers(1, {320, 320}, {300, 330}));
    EXPECT_FALSE(stage.covers(2, {320, 320}, {330, 330}));
}

TEST(FigureStage, SlotsAreTakenGivenBackAndBigOnesGivenLast) {
    FigureStage stage(build, nullptr, 2);
    auto small = model_of(rig());
    auto big = model_of(rig(R"({"slot": {"tiles": 8, "stands_at": [128, 160]}})"));
    stage.accept_measured(5, *small);
    stage.accept_measured(6, *big);
    // Small slots 0 to 19 only; the measuring slots 20 to 23 are never a creature's.
    for (uint32_t id = 1; id <= 21; ++id) stage.figure_of(id, 5, *small, standing(), 0);
    EXPECT_EQ(stage.slot_index(20), 19);
    EXPECT_EQ(stage.slot_index(21), -1);
    EXPECT_FALSE(stage.figure_of(21, 5, *small, standing(), 0).shown);
    // Big slots: 28 and 29 before the measuring slots 24 to 27; the last taken decides the rows.
    EXPECT_EQ(stage.rows(), 0);
    stage.figure_of(100, 6, *big, standing(), 0);
    EXPECT_EQ(stage.slot_index(100), 28);
    EXPECT_EQ(stage.rows(), 2);
    EXPECT_EQ(stage.figures_size().h, 829);
    const FigureStage::Figure f = stage.figure_of(100, 6, *big, standing(), 0);
    EXPECT_NEAR(f.stands.x, 128, 1e-9);
    EXPECT_EQ(f.region.w, 256);
    stage.figure_of(101, 6, *big, standing(), 0);
    stage.figure_of(102, 6, *big, standing(), 0);
    EXPECT_EQ(stage.slot_index(101), 29);
    EXPECT_EQ(stage.slot_index(102), 24);
    // A creature whose model becomes big gives its small slot back in the same call.
    stage.figure_of(1, 6, *big, standing(), 0);
    EXPECT_EQ(stage.slot_index(1), 25);
    EXPECT_EQ(stage.shown_look(1), 6);
    stage.figure_of(21, 5, *small, standing(), 0);
    EXPECT_EQ(stage.slot_index(21), 0);
    // Creatures that left give their slots back; a fallen one named stays.
    stage.keep_only({21, 2}, {100});
    EXPECT_EQ(stage.slot_index(100), 28);
    EXPECT_EQ(stage.slot_index(3), -1);
    EXPECT_EQ(stage.slot_index(1), -1);
    EXPECT_EQ(stage.rows(), 2);
    stage.keep_only({21, 2});
    EXPECT_EQ(stage.rows(), 0);
    EXPECT_EQ(stage.shown_look(100), -1);
}

TEST(FigureStage, TheChainStaysWithinTheRenderersLimit) {
    FigureStage stage(build, nullptr, 8, 2);
    stage.set_density(4);
    EXPECT_EQ(stage.sharper(), 2);
    auto big = model_of(rig(R"({"slot": {"tiles": 8, "stands_at": [128, 160]}})"));
    stage.accept_measured(6, *big);
    int given = 0;
    for (uint32_t id = 100; id < 124; ++id) given += stage.figure_of(id, 6, *big, standing(), 0).shown;
    // First the sharpness goes down, then the rows: never a picture the renderer would squash.
    EXPECT_EQ(stage.sharper(), 1);
    EXPECT_LE(stage.figures_size().h, engine::View3D::MAX_SIDE);
    EXPECT_EQ(stage.rows(), 7);
    EXPECT_EQ(given, 21);
}

TEST(FigureStage, AStrikerFacesItsTargetInStepsOf45Degrees) {
    using D = Creature::Direction;
    struct Case {
        std::pair<int, int> toward;
        D facing;
        double aim;
    };
    const Case cases[] = {
        {{1, -1}, D::EAST, 45},   // one east, one north: the east row and 45 more, turn 135
        {{1, 1}, D::EAST, -45},   // exactly diagonal: east or west
        {{-1, 1}, D::WEST, 45},
        {{0, -2}, D::NORTH, 0},
        {{-3, 1}, D::WEST, 0},    // 288.4 degrees snaps to 270
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FigureStage::facing_of(D::SOUTH, c.toward), c.facing) << c.toward.first << "," << c.toward.second;
        EXPECT_NEAR(FigureStage::aim_turn(c.toward), c.aim, 1e-9) << c.toward.first << "," << c.toward.second;
    }
    EXPECT_EQ(FigureStage::facing_of(D::NORTH, std::nullopt), D::NORTH);
    EXPECT_EQ(FigureStage::aim_turn(std::nullopt), 0);
    FigureStage stage(build, nullptr);
    auto model = model_of(rig());
    stage.accept_measured(5, *model);
    stage.figure_of(1, 5, *model, standing(), 0, Json::object(), std::pair{1, -1});
    EXPECT_NEAR(stage.turn_of(1), 135, 1e-9);
    stage.figure_of(1, 5, *model, standing(), 2600);
    EXPECT_NEAR(stage.turn_of(1), 0, 1e-9);  // its own way again
}

TEST(FigureStage, WithoutADisplayNothingIsMeasuredOrShown) {
    FigureStage stage(build, nullptr);
    auto model = model_of(rig());
    int heard = 0;
    stage.measured.connect([&] { heard++; });
    stage.measure(5, *model);
    stage.measure(5, *model);
    EXPECT_TRUE(stage.measuring());
    EXPECT_FALSE(stage.shows(5));
    stage.frame(nullptr);
    EXPECT_FALSE(stage.measuring());
    EXPECT_EQ(heard, 1);
    stage.measure(5, *model);  // recorded: never queued again
    EXPECT_FALSE(stage.measuring());
    EXPECT_FALSE(stage.figure_of(1, 5, *model, standing(), 0).shown);
}

TEST(FigurePosing, TheStepsClockIsTiedToTheMap) {
    // Walking south from y 4 to y 5 with 8 px walked: (1 + 0.25) / 2 of the clip.
    EXPECT_NEAR(walked_of(walking_south(5, 8)), 1.25, 1e-9);
    EXPECT_NEAR(walked_of(walking_south(6, 0)), 0.0, 1e-9);
    EXPECT_NEAR(walked_of(walking_south(7, 0)), 1.0, 1e-9);
    CreatureMotion along = walking_south(5, 0);
    along.stride = 3.5;
    EXPECT_NEAR(walked_of(along), 1.5, 1e-9);

    auto model = model_of(rig());
    const Json stance = *json_of(R"({"walk": "Walking"})");
    CreatureMotion run = walking_south(5, 8);
    run.running = true;
    EXPECT_EQ(step_clip(*model, run, stance), "Walking");  // the stance's walk, no kite
    EXPECT_EQ(step_clip(*model, run, Json::object()), "run");
    EXPECT_EQ(step_clip(*model, walking_south(5, 8), Json::object()), "Walking");
    auto kiting = model_of(rig(R"({"kite": {}})"));
    run.hasted = true;
    EXPECT_EQ(step_clip(*kiting, run, stance), "run");

    auto root = figure_file()->instantiate();
    auto posed = PosedFigure::build(5, *model, root.get(), nullptr);
    ASSERT_TRUE(posed);
    const FigureStep step = step_of(*posed, walking_south(5, 8), Json::object());
    EXPECT_NEAR(step.rest_time, 0.625 * posed->length_of("Walking"), 1e-6);
    EXPECT_NEAR(step.cycle, 2.0, 1e-9);
    // Two creatures standing with one clip show the same frame at one clock time.
    auto root2 = figure_file()->instantiate();
    auto other = PosedFigure::build(5, *model, root2.get(), nullptr);
    const Json stand = *json_of(R"({"stand": "stand"})");
    EXPECT_EQ(posed->pose(standing(), stand, 12345), "stand");
    other->pose(standing(), stand, 12345);
    for (int b = 0; b < posed->skeleton().bone_count(); ++b) {
        EXPECT_EQ(posed->skeleton().bone_pose(b), other->skeleton().bone_pose(b));
    }
    EXPECT_EQ(posed->pose(walking_south(5, 8), Json::object(), 0), "Walking");
}

TEST(FigurePosing, ANewPoseEasesInOverTheEaseTime) {
    FigureStage stage(build, nullptr);
    auto model = model_of(rig());
    stage.accept_measured(5, *model);
    const Json stand = *json_of(R"({"stand": "stand"})");
    stage.figure_of(1, 5, *model, standing(), 1000, stand);
    EXPECT_FALSE(stage.easing(1));  // the first pose snaps in
    const PosedFigure& posed = *stage.slot(stage.slot_index(1)).posed.at(5);
    const int thigh = posed.skeleton().find_bone("thigh_l");
    stage.figure_of(1, 5, *model, walking_south(5, 16), 1000, stand);
    EXPECT_TRUE(stage.easing(1));
    const engine::Quat at_start = posed.skeleton().bone_pose(thigh).rotation;
    stage.figure_of(1, 5, *model, walking_south(5, 16), 1060, stand);
    EXPECT_TRUE(stage.easing(1));
    const engine::Quat half_way = posed.skeleton().bone_pose(thigh).rotation;
    stage.figure_of(1, 5, *model, walking_south(5, 16), 1120, stand);
    EXPECT_FALSE(stage.easing(1));
    const engine::Quat there = posed.skeleton().bone_pose(thigh).rotation;
    EXPECT_NE(at_start, there);
    EXPECT_NEAR(half_way.x, (at_start.x + there.x) / 2, 0.02);
    // A slot given to another creature snaps into its first pose.
    stage.keep_only({});
    stage.figure_of(2, 5, *model, standing(), 2000, stand);
    EXPECT_FALSE(stage.easing(2));
}

TEST(FigurePosing, BodyScalingGivesTheHeadItsGrowOnEveryAxis) {
    auto model = model_of(rig(), {1.2, 1.1});
    auto root = figure_file()->instantiate();
    auto posed = PosedFigure::build(5, *model, root.get(), nullptr);
    ASSERT_TRUE(posed);
    posed->rest();
    const engine::Mat4 head = posed->skeleton().bone_global_pose(posed->head);
    auto column = [&](int c) {
        return engine::Vec3{head.at(0, c), head.at(1, c), head.at(2, c)}.length();
    };
    EXPECT_NEAR(column(0), 1.2, 1e-4);
    EXPECT_NEAR(column(1), 1.2, 1e-4);
    EXPECT_NEAR(column(2), 1.2, 1e-4);
    EXPECT_EQ(posed->spine, posed->skeleton().find_bone("spine"));
    EXPECT_EQ(posed->twisting.size(), 2u);
}

TEST(FigurePosing, ModelsThatCannotBePosedAreRefusedAndMissingClipsRest) {
    struct Case {
        const char* rig;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"head": "skull"})", "lacks the bone skull"},
        {R"({"feet": [["thigh_l", "toe"]]})", "lacks the foot bones"},
        {R"({"body_width": 0})", "body width or grow of 0 or less"},
    };
    for (const Case& c : cases) {
        auto model = model_of(rig(c.rig));
        auto root = figure_file()->instantiate();
        std::string problem;
        EXPECT_FALSE(PosedFigure::build(5, *model, root.get(), &problem)) << c.rig;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    auto model = model_of(rig());
    std::string problem;
    engine::Node3D bare("bare");
    EXPECT_FALSE(PosedFigure::build(5, *model, &bare, &problem));
    EXPECT_NE(problem.find("no skeleton"), std::string::npos);
    auto shrunk = model_of(rig(), {0.0, 1.0});
    auto r0 = figure_file()->instantiate();
    EXPECT_FALSE(PosedFigure::build(5, *shrunk, r0.get(), &problem));

    // A stage never shows such a model, and does not try again.
    FigureStage stage(build, nullptr);
    auto broken = model_of(rig(R"({"head": "skull"})"));
    stage.accept_measured(9, *broken);
    EXPECT_FALSE(stage.figure_of(1, 9, *broken, standing(), 0).shown);
    EXPECT_EQ(stage.slot_index(1), -1);

    // A clip the model lacks shows the rest pose; one of length 0 is shown at time 0.
    auto sits = model_of(rig(R"({"sit": "sitting"})"));
    auto root = figure_file()->instantiate();
    auto posed = PosedFigure::build(5, *sits, root.get(), nullptr);
    ASSERT_TRUE(posed);
    EXPECT_EQ(posed->missing_clips, std::vector<std::string>{"sitting"});
    posed->play("Walking", 0.3);
    posed->play("sitting", 0.3);
    EXPECT_EQ(posed->skeleton().bone_pose(posed->skeleton().find_bone("thigh_l")).rotation,
              posed->skeleton().bone_rest(posed->skeleton().find_bone("thigh_l")).rotation);
    auto empty = std::make_shared<engine::Clip>();
    empty->name = "still";
    posed->player().clips.push_back(empty);
    posed->play("still", 5.0);
    EXPECT_EQ(posed->player().position(), 0.0f);
    CreatureMotion seated = standing();
    seated.seated = true;
    EXPECT_EQ(posed->pose(seated, Json::object(), 1000), "sitting");
}

TEST(FigureStage, FallenFiguresAndPoints) {
    FigureStage stage(build, nullptr);
    auto model = model_of(rig());
    stage.accept_measured(5, *model);
    // Death "to" 1.0 over 600 ms: half way at 300 ms, then held.
    ASSERT_TRUE(stage.fallen_figure_of(1, 5, *model, Creature::Direction::EAST, 300).shown);
    EXPECT_NEAR(stage.turn_of(1), 90, 1e-9);
    const int i = stage.slot_index(1);
    PosedFigure& posed = *stage.slot(i).posed.at(5);
    EXPECT_NEAR(posed.player().position(), 0.5, 1e-6);
    stage.fallen_figure_of(1, 5, *model, Creature::Direction::EAST, 5000);
    EXPECT_NEAR(posed.player().position(), 1.0, 1e-6);

    stage.figure_of(1, 5, *model, standing(), 0);
    const auto head = stage.bone_at(1, "head");
    ASSERT_TRUE(head);
    // The head stands above the feet: up the picture, over the middle of the tile.
    EXPECT_NEAR(head->x, 16, 2);
    EXPECT_LT(head->y, 16 - 20);
    EXPECT_FALSE(stage.bone_at(1, "tail"));
    EXPECT_FALSE(stage.bone_at(2, "head"));
    // Points through a clip leave the shown pose as it was, whatever the figure's turn.
    const std::vector<engine::Transform3D> before = posed.skeleton().pose();
    const auto south = stage.points_in(1, "attack", {0.0, 0.2}, "hand_r");
    EXPECT_EQ(posed.skeleton().pose(), before);
    ASSERT_EQ(south.size(), 2u);
    stage.figure_of(1, 5, *model, standing(Creature::Direction::EAST), 0);
    const auto east = stage.points_in(1, "attack", {0.0, 0.2}, "hand_r");
    ASSERT_EQ(east.size(), 2u);
    EXPECT_NEAR(east[1].x, south[1].x, 1e-5);
    EXPECT_NEAR(east[1].z, south[1].z, 1e-5);
    // A node outside any hand attachment, or none at all, answers empty.
    EXPECT_TRUE(stage.points_in(1, "attack", {0.0}, "figure_body").empty());
    EXPECT_TRUE(stage.points_in(1, "attack", {0.0}, "nothing").empty());
}

// A slot keeps at most POSED_KEPT built figures, letting go of the least recently shown; a
// forgotten look type takes its figures, the slots showing it, its held looks and its measuring
// with it, and is not shown again.
TEST(FigureStage, ASlotKeepsAFewBuiltFiguresAndAForgottenLookTypeGoesWhole) {
    FigureStage stage(build, nullptr);
    auto model = model_of(rig());
    for (int lt = 1; lt <= 6; ++lt) stage.accept_measured(lt, *model);
    for (int lt : {1, 2, 3, 4, 1, 5, 6})
        ASSERT_TRUE(stage.figure_of(9, lt, *model, standing(), 0).shown);
    const int i = stage.slot_index(9);
    ASSERT_GE(i, 0);
    const FigureStage::Slot& slot = stage.slot(i);
    ASSERT_EQ(slot.posed.size(), FigureStage::POSED_KEPT);
    for (int lt : {1, 4, 5, 6}) EXPECT_EQ(slot.posed.count(lt), 1u) << lt;  // 1 was shown again
    EXPECT_EQ(slot.margins.size(), FigureStage::POSED_KEPT);
    EXPECT_EQ(slot.pivot->child_count(), FigureStage::POSED_KEPT);  // the dropped ones are unhung

    stage.held_looks[9] = 6;
    stage.forget_look(6);
    EXPECT_EQ(stage.slot_index(9), -1);
    EXPECT_EQ(slot.posed.count(6), 0u);
    EXPECT_EQ(slot.pivot->child_count(), FigureStage::POSED_KEPT - 1);
    EXPECT_FALSE(stage.shows(6));
    EXPECT_TRUE(stage.held_looks.empty());
    EXPECT_TRUE(stage.figure_of(10, 5, *model, standing(), 0).shown);
    // Forgotten while waiting to be measured, first in the queue or behind another: it leaves
    // the queue.
    EXPECT_FALSE(stage.figure_of(11, 6, *model, standing(), 0).shown);  // queued again
    stage.measure(7, *model);
    stage.forget_look(7);
    EXPECT_TRUE(stage.measuring());
    stage.forget_look(6);
    EXPECT_FALSE(stage.measuring());
}

// The tip in hand: of the held pieces in order, the first "ponta" node inside one, else the
// first piece whose hold strikes; a hidden piece or one the rig does not hold gives none; the
// right hand's bone from the "espada_longa" hold; all turned with the figure.
TEST(FigureStage, TheTipOfTheHeldPieceAndTheRightHand) {
    FigureStage stage(build, nullptr);
    auto model = model_of(rig(R"({"holds": {
        "club": {"bone": "hand_r", "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
                 "strikes": {"attack": {"clip": "attack", "from": 0, "to": 0.5, "ms": 500, "hit": 0.3}}},
        "wand": {"bone": "hand_r", "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
        "espada_longa": {"bone": "hand_r", "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]}}})"));
    stage.accept_measured(5, *model);
    ASSERT_TRUE(stage.figure_of(1, 5, *model, standing(), 0).shown);
    EXPECT_FALSE(stage.tip_of(1, *model));  // nothing held yet
    EXPECT_FALSE(stage.tip_3d_of(2, *model));  // no slot
    const auto hand = stage.hand_3d_of(1, *model);
    ASSERT_TRUE(hand);
    EXPECT_GT(hand->y, 0.5);  // a hand well above the feet (in tiles)

    engine::Node3D& root = *stage.shown_root(1);
    engine::Skeleton3D* sk = nullptr;
    root.each([&](engine::Node3D& n) { if (!sk) sk = engine::as_skeleton(&n); });
    ASSERT_TRUE(sk);
    auto& grip = sk->add(std::make_unique<engine::BoneAttachment3D>("grip", "hand_r"));
    engine::Node3D& club = grip.add_child("club");
    // The club strikes but has no tip: it stands in until a piece with one is found.
    const auto club_tip = stage.tip_3d_of(1, *model);
    ASSERT_TRUE(club_tip);
    EXPECT_NEAR(club_tip->y, hand->y, 1e-4);
    engine::Node3D& wand = grip.add_child("wand");
    wand.add_child(std::string(FigureStage::TIP)).set_position({0, 0.32f, 0});  // a tile up the hand
    const auto wand_tip = stage.tip_3d_of(1, *model);
    ASSERT_TRUE(wand_tip);
    EXPECT_NEAR(std::abs(wand_tip->y - hand->y) + std::abs(wand_tip->x - hand->x) + std::abs(wand_tip->z - hand->z),
                1.0, 0.75);  // the tip lies about a tile from the hand, wherever the hand points
    const auto px = stage.tip_of(1, *model);
    ASSERT_TRUE(px);
    // Hidden, the wand gives no tip and the club stands in again; a piece the rig does not hold
    // never counts.
    wand.set_visible(false);
    EXPECT_NEAR(stage.tip_3d_of(1, *model)->y, club_tip->y, 1e-4);
    club.set_visible(false);
    grip.add_child("stick").add_child(std::string(FigureStage::TIP));
    EXPECT_FALSE(stage.tip_3d_of(1, *model));
    // Turned to face east, the hand's offset turns with the figure.
    stage.figure_of(1, 5, *model, standing(Creature::Direction::EAST), 0);
    const auto east = stage.hand_3d_of(1, *model);
    ASSERT_TRUE(east);
    EXPECT_NEAR(east->y, hand->y, 1e-3);
    EXPECT_GT(std::abs(east->x - hand->x) + std::abs(east->z - hand->z), 0.05);
    // Without the right hand's hold there is no hand.
    auto bare = model_of(rig());
    EXPECT_FALSE(stage.hand_3d_of(1, *bare));
}

// --- off-screen ---------------------------------------------------------------------------

namespace {

std::unique_ptr<engine::VideoDisplay> open_offscreen() {
    return test_display::open_offscreen(64, 64);
}

// Compares with tests/presentation/world/figure_golden/<name>, or writes it there when
// GAME_WRITE_GOLDEN is set.
void expect_like_golden(const engine::Image& image, const std::string& name) {
    test_display::expect_like_golden_at(image, "tests/presentation/world/figure_golden/" + name,
                                        {24, true, 0.01});
}

int opaque_in(const engine::Image& im) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) n += im.pixel(x, y).a > 0;
    return n;
}

}  // namespace

// The painter lays each figure's quad against the picture's size when it paints; at a new
// density (a zoom, a larger window) it paints before the picture is drawn again, so the picture
// must already have its new size, or every figure is cut from the wrong place.
TEST(FigureStageOffscreen, ThePictureTakesANewDensitysSizeBeforeItIsDrawnAgain) {
    auto display = open_offscreen();
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->renderer3d());
    for (const int sharper : {1, 2}) {
        FigureStage stage(build, &display->canvas(), 1, sharper);
        display->renderer3d()->render(*stage.view());
        for (const int density : {3, 2, 1}) {
            stage.set_density(density);
            const FigureStage::Size size = stage.figures_size();
            ASSERT_NE(stage.texture(), nullptr);
            EXPECT_EQ(stage.texture()->width(), size.w) << density << " " << sharper;
            EXPECT_EQ(stage.texture()->height(), size.h) << density << " " << sharper;
        }
    }
}

TEST(FigureStageOffscreen, MeasuresThenShowsTheFigureAtItsFourFacings) {
    auto display = open_offscreen();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    FigureStage stage(build, &display->canvas(), 1, 2);
    stage.set_density(2);
    auto model = model_of(rig());
    int heard = 0;
    stage.measured.connect([&] { heard++; });
    stage.measure(5, *model);
    // Stood in the first frame, read three frames later.
    for (int f = 0; f < 4; ++f) stage.frame(renderer);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(stage.shows(5));
    EXPECT_FALSE(stage.measuring());

    const Creature::Direction ways[] = {Creature::Direction::NORTH, Creature::Direction::EAST,
                                        Creature::Direction::SOUTH, Creature::Direction::WEST};
    std::vector<FigureStage::Figure> shown;
    for (uint32_t id = 1; id <= 4; ++id) {
        CreatureMotion m = walking_south(5, int(id) * 6);
        m.direction = ways[id - 1];
        shown.push_back(stage.figure_of(id, 5, *model, m, 0));
        ASSERT_TRUE(shown.back().shown);
    }
    renderer->render(*stage.view());
    const engine::Image whole = renderer->read_back(*stage.view());
    ASSERT_EQ(whole.width(), 768 * 2);
    ASSERT_EQ(whole.height(), 829);
    // The four regions side by side: the figures picture cut as the painter cuts it.
    const engine::Rect r0 = shown[0].region;
    engine::Image strip = engine::Image::make(r0.w * 4, r0.h);
    for (int i = 0; i < 4; ++i) {
        const engine::Rect r = shown[size_t(i)].region;
        const engine::Image part = renderer->read_back(*stage.view(), r);
        EXPECT_GT(opaque_in(part), 300) << i;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) strip.set_pixel(i * r0.w + x, y, part.pixel(x, y));
    }
    expect_like_golden(strip, "four_facings.png");
    // Nothing moved: nothing is drawn again.
    const int64_t drawn = stage.view()->times_drawn();
    EXPECT_FALSE(renderer->render(*stage.view()));
    EXPECT_EQ(stage.view()->times_drawn(), drawn);
}

// --- the shipped figures --------------------------------------------------------------------

#include "content/outfit_catalog.h"
#include "content/outfit_palette.h"
#include "presentation/world/outfit_figures.h"

namespace {

constexpr int ADVENTURER = 302;  // look types of data/outfits.json
constexpr int RAT = 21;
constexpr int SPIDER = 38;
constexpr int TROLL = 15;
constexpr int CITIZEN_MALE = 128;
constexpr int CITIZEN_FEMALE = 136;
constexpr int PEDDLER = 130;
constexpr int PONY = 371;

struct Shipped {
    engine::Paths paths{GAME_SOURCE_DIR, ::testing::TempDir()};
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures figures{paths};
};

}  // namespace

TEST(ShippedFigures, EveryModelBuildsWithItsBonesAndClips) {
    Shipped s;
    ASSERT_EQ(s.outfits->problem, "");
    const auto models = s.outfits->models();
    ASSERT_TRUE(models.count(ADVENTURER));
    ASSERT_TRUE(models.count(RAT));
    for (const auto& [look_type, model] : models) {
        std::unique_ptr<engine::Node3D> root = s.figures.figure(*model);
        ASSERT_TRUE(root) << look_type;
        std::string problem;
        auto posed = PosedFigure::build(look_type, *model, root.get(), &problem);
        ASSERT_TRUE(posed) << problem;
        EXPECT_TRUE(posed->missing_clips.empty()) << look_type;
        EXPECT_GE(posed->spine, 0) << look_type;
    }
    // The outfit's four colours from the palette; with no shown piece nothing is lined or tucked.
    Outfit outfit;
    outfit.look_type = ADVENTURER;
    outfit.head = 78;
    outfit.body = 69;
    const OutfitModel& adventurer = *models.at(ADVENTURER);
    const auto tints = OutfitFigures::colours_of(adventurer, outfit, {});
    EXPECT_EQ(tints[0], OutfitPalette::colour(78));
    EXPECT_EQ(OutfitFigures::skin_under(adventurer, {}), 0);
    EXPECT_TRUE(OutfitFigures::tucked(adventurer, {}).empty());
    EXPECT_TRUE(OutfitFigures::covered_by(adventurer, {}).empty());
    // Under the worn tunic the body takes the lining colour and the waist is tucked.
    const std::vector<OutfitFigures::Held> tunic = {{"tunic", nullptr}};
    EXPECT_EQ(OutfitFigures::colours_of(adventurer, outfit, tunic)[1], (engine::Color{96, 72, 56, 255}));
    EXPECT_EQ(OutfitFigures::tucked(adventurer, tunic), std::vector<std::string>{"tuck"});
    // A palette picture too small to hold its plate colour gives none.
    EXPECT_FALSE(OutfitFigures::plate_of(engine::Image::make(4, 4)));
    EXPECT_TRUE(OutfitFigures::plate_of(engine::Image::make(5, 5)));
}

namespace {

// Each look type of `rows` walking at its four facings, a row each (a big figure taken at every
// second pixel), compared with the golden picture `name`. Rows listed in `seated` sit instead,
// facing each of the four ways in turn, and must show their sitting clip.
void four_facings_of(const std::vector<int>& rows, const std::string& name,
                     const std::set<size_t>& seated = {}) {
    auto display = open_offscreen();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    Shipped s;
    ASSERT_EQ(s.outfits->problem, "");
    FigureStage stage([&](const OutfitModel& m) { return s.figures.figure(m); }, &display->canvas(), 2, 2);
    stage.set_density(2);
    for (int look : rows) {
        ASSERT_TRUE(s.outfits->model_of(look)) << look;
        stage.measure(look, *s.outfits->model_of(look));
    }
    for (int f = 0; f < 16; ++f) stage.frame(renderer);
    for (int look : rows) ASSERT_TRUE(stage.shows(look)) << look;
    Outfit outfit;
    outfit.look_type = ADVENTURER;
    outfit.head = 41;
    outfit.body = 67;
    outfit.legs = 90;
    outfit.feet = 97;
    const Creature::Direction ways[] = {Creature::Direction::NORTH, Creature::Direction::EAST,
                                        Creature::Direction::SOUTH, Creature::Direction::WEST};
    std::vector<engine::Rect> regions;
    for (uint32_t id = 1; id <= 4 * rows.size(); ++id) {
        const int look = rows[(id - 1) / 4];
        const OutfitModel& model = *s.outfits->model_of(look);
        const bool sits = seated.count((id - 1) / 4) > 0;
        CreatureMotion m = sits ? standing() : walking_south(5, int(id) * 4);
        m.seated = sits;
        m.direction = ways[(id - 1) % 4];
        const Json stance = FigureStage::stance_of(model, {});
        const FigureStage::Figure f = stage.figure_of(id, look, model, m, 0, stance);
        ASSERT_TRUE(f.shown) << id;
        const FigureStage::Slot& slot = stage.slot(stage.slot_index(id));
        if (sits) {
            EXPECT_EQ(slot.posed.at(slot.look_type)->key(), "sit") << id;
        }
        OutfitFigures::paint(slot.posed.at(slot.look_type)->root(), OutfitFigures::colours_of(model, outfit, {}));
        regions.push_back(f.region);
    }
    renderer->render(*stage.view());
    // The regions as the painter cuts them, a row each; a big one taken at every second pixel.
    const int w = regions[0].w, h = regions[0].h;
    engine::Image sheet = engine::Image::make(w * 4, h * int(rows.size()));
    for (size_t i = 0; i < regions.size(); ++i) {
        const engine::Rect r = regions[i];
        const engine::Image part = renderer->read_back(*stage.view(), r);
        EXPECT_GT(opaque_in(part), 150) << i;
        const int step = r.w / w;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                sheet.set_pixel(int(i % 4) * w + x, int(i / 4) * h + y, part.pixel(x * step, y * step));
            }
    }
    expect_like_golden(sheet, name);
}

}  // namespace

TEST(ShippedFiguresOffscreen, EveryShippedFigureAtItsFourFacings) {
    // The player's outfit, the rat, the cave spider and the marsh troll (a big figure, in a big
    // slot); the hamlet's people.
    Shipped s;
    ASSERT_EQ(FigureStage::slot_of(*s.outfits->model_of(TROLL)).first, FigureStage::BIG_SLOT_TILES);
    four_facings_of({ADVENTURER, RAT, SPIDER, TROLL}, "shipped_four_facings.png");
    four_facings_of({CITIZEN_MALE, CITIZEN_FEMALE, PEDDLER}, "shipped_people.png");
    // The pony walking; the player's outfit and a citizen seated, facing each way.
    four_facings_of({PONY, ADVENTURER, CITIZEN_FEMALE}, "shipped_pony_and_seated.png", {1, 2});
}

TEST(FigureStageOffscreen, MeasuringGivesUpAfterItsTriesAndDropsABigModelWhoseSlotsAreTaken) {
    auto display = open_offscreen();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    // A model that never reaches the picture: every mesh hidden.
    auto hidden = [](const OutfitModel&) {
        std::unique_ptr<engine::Node3D> root = figure_file()->instantiate();
        root->each([](engine::Node3D& n) {
            if (engine::as_mesh(&n)) n.set_visible(false);
        });
        return root;
    };
    FigureStage stage(hidden, &display->canvas(), 1, 1);
    auto model = model_of(rig());
    int heard = 0;
    stage.measured.connect([&] { heard++; });
    stage.measure(5, *model);
    int frames = 0;
    while (stage.measuring() && frames < 500) {
        stage.frame(renderer);
        frames++;
    }
    // Stood in frame 1, read at frames 4, 7, ... and given up at the 41st read.
    EXPECT_EQ(frames, 1 + FigureStage::MEASURE_FRAMES * (FigureStage::MEASURE_TRIES + 1));
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(stage.shows(5));
    // Forgotten: the next creature that needs it queues it again.
    EXPECT_FALSE(stage.figure_of(1, 5, *model, standing(), 0).shown);
    EXPECT_TRUE(stage.measuring());

    // A big model queued while a creature stands on a measuring big slot is dropped at once.
    FigureStage big_stage(build, &display->canvas(), 1, 1);
    auto big = model_of(rig(R"({"slot": {"tiles": 8, "stands_at": [128, 160]}})"));
    big_stage.accept_measured(6, *big);
    big_stage.figure_of(100, 6, *big, standing(), 0);
    ASSERT_EQ(big_stage.slot_index(100), 24);
    int dropped = 0;
    big_stage.measured.connect([&] { dropped++; });
    big_stage.measure(7, *big);
    EXPECT_EQ(big_stage.rows(), 2);  // while a big model waits
    big_stage.frame(renderer);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(big_stage.rows(), 1);
    EXPECT_FALSE(big_stage.measuring());
    EXPECT_FALSE(big_stage.shows(7));
}

// Frames that pose only some figures draw only their parts of the picture, yet the picture is
// the one a whole drawing gives: no figure leaves a trace where it stood, none is cut.
TEST(ShippedFiguresOffscreen, DrawingOnlyThePosedFiguresGivesTheWholePicture) {
    auto display = open_offscreen();
    ASSERT_TRUE(display);
    engine::Renderer3D* renderer = display->renderer3d();
    ASSERT_TRUE(renderer && renderer->ok());
    Shipped s;
    ASSERT_EQ(s.outfits->problem, "");
    FigureStage stage([&](const OutfitModel& m) { return s.figures.figure(m); }, &display->canvas(), 1, 2);
    stage.set_density(2);
    const OutfitModel& adventurer = *s.outfits->model_of(ADVENTURER);
    const OutfitModel& rat = *s.outfits->model_of(RAT);
    stage.measure(ADVENTURER, adventurer);
    stage.measure(RAT, rat);
    for (int f = 0; f < 8; ++f) stage.frame(renderer);
    ASSERT_TRUE(stage.shows(ADVENTURER) && stage.shows(RAT));
    // The first figure holds a sword and swings it from the fourth frame on: its blade reaches
    // past the model's own meshes.
    stage.use_pieces(&s.figures);
    const CreatureStrike blow(200, "attack", Position(11, 6, 7));
    auto pose = [&](uint32_t id, int frame) {
        const bool human = id % 2 == 1;
        CreatureMotion m = walking_south(5 + frame / 8, (frame * 4) % 32);
        m.direction = frame % 16 < 8 ? Creature::Direction::SOUTH : Creature::Direction::EAST;
        const OutfitModel& model = human ? adventurer : rat;
        if (id == 1) {
            FigureStage::Doing d;
            d.held = {{"espada_longa", s.outfits->equipment_palette_of(907)}};
            d.bearing = FigureStage::Bearing::BATTLE;
            if (frame >= 4) {
                d.strike = &blow;
                d.struck = FigureStage::strike_time(FigureStage::played_for(model, &blow, d.held), blow, frame * 50);
            }
            return stage.figure_of(id, ADVENTURER, model, m, frame * 50, d);
        }
        return stage.figure_of(id, human ? ADVENTURER : RAT, model, m, frame * 50, FigureStage::stance_of(model, {}));
    };
    for (uint32_t id = 1; id <= 4; ++id) ASSERT_TRUE(pose(id, 0).shown);
    renderer->render(*stage.view());
    for (int frame = 1; frame <= 12; ++frame) {
        pose(1, frame);            // always moves
        if (frame % 3 == 0) pose(2, frame);
        if (frame == 6) stage.keep_only({1, 2, 4});  // 3 leaves: its slot is cleared
        EXPECT_FALSE(stage.view()->regions.empty()) << frame;
        renderer->render(*stage.view());
    }
    const engine::Image parts = renderer->read_back(*stage.view());
    engine::View3D& view = *stage.view();
    renderer->render_now(view);  // the whole picture, the same poses
    const engine::Image whole = renderer->read_back(view);
    ASSERT_EQ(parts.width(), whole.width());
    int differ = 0;
    engine::Rect where;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (!(parts.pixel(x, y) == whole.pixel(x, y))) {
                differ++;
                where = where.united({x, y, 1, 1});
            }
    EXPECT_EQ(differ, 0) << where.x << " " << where.y << " " << where.w << " " << where.h;
    EXPECT_EQ(opaque_in(renderer->read_back(view, stage.region_of(2))), 0);  // where 3 stood
}
