// The effect stage without a display: starting, timing, following and freeing looks, every
// start playing apart, the cap, the rules between looks and the stage's queries, the picture
// sizes, the warm-up, and the depth bodies.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/mesh3d.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/effects3d/world_look_stage.h"

namespace {

struct TestArt : LookArt {
    int msec = 1000;
    // One answer serves both calls, so a test picks per look whether it swallows what strikes it.
    bool takes = false;  // whether cut and hold answer true
};

// A look that records its poses and answers cuts as its art says.
class TestLook : public EffectLook {
public:
    // The length is read through _art because the art parameter has already been moved from. The
    // quad gives the look a piece to draw without loading a picture.
    TestLook(std::shared_ptr<const TestArt> art, const EffectCue& cue)
        : _art(std::move(art)), among(cue.among) {
        duration_msec = _art->msec;
        auto mesh = std::make_unique<engine::MeshInstance3D>("piece",
                                                             engine::MeshBuilder::mesh_of(engine::MeshBuilder::quad()));
        add(std::move(mesh));
    }
    // Logs the age alone, so an empty list proves that the stage hid the look without posing it.
    void pose(int age) override { poses.push_back(age); }
    std::vector<EffectLight> lights_at(int) const override { return {{{4, -2}, 3, 198}}; }
    // Logs the call before answering, so a refused cut can be checked as well as a taken one.
    bool cut(engine::Vec2 struck, int age) override {
        cuts.push_back({struck, age});
        return _art->takes;
    }
    bool hold(engine::Vec2, int msec, int) override {
        held = msec;
        return _art->takes;
    }
    // Hands back the count the cue held when the look was built; a later change to the cue does
    // not reach it.
    int hop() const override { return among; }

    std::shared_ptr<const TestArt> _art;
    int among = 0;
    std::vector<int> poses;
    std::vector<std::pair<engine::Vec2, int>> cuts;
    int held = 0;
};

std::shared_ptr<const TestArt> art(int msec = 1000, bool takes = false) {
    auto a = std::make_shared<TestArt>();
    a->msec = msec;
    a->takes = takes;
    return a;
}

// Replaces the factory of each class in the table with one that builds TestLook, so a test can
// start any listed name with TestArt. The view is 17 by 13 tiles of 32 px, which puts its middle,
// (272, 208), on the middle of tile (8, 6).
class EffectStageTest : public ::testing::Test {
protected:
    EffectStage stage{nullptr};
    const engine::RectF view{0, 0, 544, 416};

    void SetUp() override {
        const EffectStage::Factory test = [](const EffectStage::Art& a, const EffectCue& cue) -> std::unique_ptr<EffectLook> {
            // The cast gives null for null art or art of another type, and the factory then
            // returns no look.
            auto typed = std::dynamic_pointer_cast<const TestArt>(a);
            return typed ? std::make_unique<TestLook>(typed, cue) : nullptr;
        };
        for (const auto& [name, class_name] : EffectStage::LOOKS()) stage.classes[std::string(class_name)] = test;
    }
    // The unchecked cast holds because SetUp routes each listed class to TestLook; a test that
    // puts in another factory must not use it.
    static TestLook& look(EffectStage::Played* p) { return static_cast<TestLook&>(*p->look); }
    // Gives the tile's top left corner in view pixels and leaves the floor out, so floors are told
    // apart by z alone.
    static engine::Vec2 origin(const Position& p) { return {float(p.x * 32), float(p.y * 32)}; }
    void show(int z, int64_t now) { stage.show(view, z, origin, now); }
};

}  // namespace

TEST_F(EffectStageTest, ALookWaitsForItsStartAndEndsAtItsDuration) {
    EffectStage::Played* p = stage.add({10, 10, 7}, "fire", art(500), 1300);
    ASSERT_TRUE(p);
    // 1299 is the last millisecond before the start: the look exists but is neither visible nor
    // posed.
    for (int64_t now : {1000, 1299}) {
        stage.expire(now);
        show(7, now);
        EXPECT_FALSE(p->look->visible());
    }
    EXPECT_TRUE(look(p).poses.empty());
    stage.expire(1300);
    show(7, 1300);
    EXPECT_TRUE(p->look->visible());
    EXPECT_EQ(look(p).poses, (std::vector<int>{0}));
    // The end is exclusive: at 1799 the age is 499 of 500 and the look plays on, at 1800 the age
    // is 500 and it is freed.
    stage.expire(1799);
    EXPECT_TRUE(stage.plays());
    stage.expire(1800);
    EXPECT_FALSE(stage.plays());
    // One more show clears the pictures; then the stage is idle.
    EXPECT_TRUE(stage.is_live());
    show(7, 1800);
    EXPECT_FALSE(stage.is_live());
}

TEST_F(EffectStageTest, ALookOfNoLengthIsFreedUnposedAndOtherFloorsAreHidden) {
    EffectStage::Played* none = stage.add({10, 10, 7}, "fire", art(0), 1000);
    ASSERT_TRUE(none);
    // At age 0 a length of 0 is already used up, so expire frees the look before a show could pose
    // it.
    stage.expire(1000);
    EXPECT_EQ(stage.count(), 0u);
    // The look is on floor 6 while floor 7 is shown. It is well within its time, so the floor
    // alone keeps it hidden and unposed.
    EffectStage::Played* p = stage.add({10, 10, 6}, "blast", art(), 1000);
    show(7, 1100);
    EXPECT_FALSE(p->look->visible());
    EXPECT_TRUE(look(p).poses.empty());
    EXPECT_FALSE(stage.shown());
}

TEST_F(EffectStageTest, AFollowedLookMovesHidesAndEnds) {
    std::optional<EffectStage::Place> place = EffectStage::Place{{11, 10, 7}, {0, -8}, true};
    // The callback captures place by reference, so the test moves, hides or ends the followed
    // thing by changing that variable between calls.
    EffectStage::Played* p = stage.add({10, 10, 7}, "stunned", art(), 1000, nullptr, [&place] { return place; });
    show(7, 1000);
    // The place given by the callback replaces the tile the look was added on, (10, 10).
    EXPECT_EQ(p->position, (Position{11, 10, 7}));
    // The view's middle is (272, 208): the tile (11, 10) has its middle at (368, 336), 8 px up.
    EXPECT_NEAR(p->look->transform().position.x, (368 - 272) * 0.01, 1e-5);
    // A pixel is 0.01 units and screen y becomes z: 336 - 8 - 208 = 120 px gives 1.2, and x is 96
    // px or 0.96.
    EXPECT_NEAR(p->look->transform().position.z, (336 - 8 - 208) * 0.01, 1e-5);
    // Out of sight is not gone: the look is hidden but still counted, so it can come back when its
    // target does.
    place->seen = false;
    show(7, 1100);
    EXPECT_FALSE(p->look->visible());
    stage.expire(1100);
    EXPECT_EQ(stage.count(), 1u);
    // An empty place means the target is gone, and the next expire frees the look at age 200
    // although its length is 1000.
    place.reset();
    stage.expire(1200);
    EXPECT_EQ(stage.count(), 0u);
}

TEST_F(EffectStageTest, EveryStartPlaysAndTheStageIsCapped) {
    engine::LogCapture log;
    // Starts of one name on one tile in one moment are each a look of their own: two crowns
    // counted apart, two auras of different lengths, two casters' shots at one target, a repeat.
    EffectCue first_crown = EffectCue::on(Position{10, 10, 7}), second_crown = first_crown;
    second_crown.among = 1;
    EffectCue short_aura = EffectCue::on(7u), long_aura = short_aura;
    short_aura.lasts_msec = 2000, long_aura.lasts_msec = 6000;
    EffectCue west = EffectCue::on(Position{7, 12, 7}), north = EffectCue::on(Position{10, 6, 7});
    west.from = {-96, 64}, north.from = {0, -128};
    EffectCue west_again = west;
    // Each row starts one name twice on one tile at the same time; only the cues can differ, and
    // in the first and last rows they do not differ at all.
    const struct {
        const char* name;
        Position tile;
        EffectCue* a;
        EffectCue* b;
    } twice[] = {{"fire", {10, 10, 7}, nullptr, nullptr},
                 {"taunt_target", {10, 10, 7}, &first_crown, &second_crown},
                 {"stunned", {11, 10, 7}, &short_aura, &long_aura},
                 {"death_missile", {10, 12, 7}, &west, &north},
                 {"energy_missile", {10, 12, 7}, &west, &west_again}};
    for (const auto& t : twice) {
        const size_t before = stage.count();
        EffectStage::Played* a = stage.add(t.tile, t.name, art(), 1000, t.a);
        EffectStage::Played* b = stage.add(t.tile, t.name, art(), 1000, t.b);
        ASSERT_TRUE(a && b) << t.name;
        EXPECT_NE(a, b) << t.name;
        EXPECT_EQ(stage.count(), before + 2) << t.name;
        // The second look must hold its own cue's values, not those of the look started just
        // before it.
        if (t.b) {
            EXPECT_EQ(b->from.x, t.b->from.x) << t.name;
        }
    }
    // 500 starts pass the cap whatever the ten looks above take up. The count stops at MOST_LOOKS,
    // and the complaint is logged once, not for each start left out.
    for (int i = 0; i < 500; i++) stage.add({i % 40, i / 40, 7}, "energy", art(), 2000);
    EXPECT_EQ(stage.count(), EffectStage::MOST_LOOKS);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "EffectStage: 256 looks play at once; more are left out");
    // The stage is full here, yet the last error names the unknown look, so a wrong name is
    // reported even when the cap would refuse the start.
    EXPECT_FALSE(stage.add({1, 1, 7}, "no_such_look", art(), 1000));
    EXPECT_EQ(log.errors().back(), "EffectStage: no look no_such_look");
    EXPECT_FALSE(stage.add({1, 1, 7}, "fire", nullptr, 1000));
}

TEST_F(EffectStageTest, StruckBlowsAndEnds) {
    // The art answers true, so this look accepts cuts; with false the fire would play as a look of
    // its own.
    EffectStage::Played* nova = stage.add({10, 10, 7}, "ultimate_fire", art(2000, true), 1000);
    // A fire the nova takes plays nowhere else; the nova is told where, from its tile.
    EXPECT_EQ(stage.add({12, 9, 7}, "fire", art(), 1200), nova);
    // The cut place is in pixels from the nova's tile: (12 - 10) * 32 = 64 and (9 - 10) * 32 =
    // -32. The age beside it is 1200 - 1000 = 200.
    EXPECT_EQ(look(nova).cuts.back().first, (engine::Vec2{64, -32}));
    EXPECT_EQ(look(nova).cuts.back().second, 200);
    EXPECT_NE(stage.add({12, 9, 6}, "fire", art(), 1200), nova);  // another floor
    // A shield takes a blow only with a cue, at its place.
    EffectStage::Played* shield = stage.add({5, 5, 7}, "magic_shield", art(5000, true), 1000);
    EXPECT_NE(stage.add({5, 5, 7}, "mana_loss", art(), 1100), shield);
    EffectCue cue = EffectCue::on(Position{5, 5, 7});
    // The caster's offset, one tile east of the struck tile, is what the shield gets as the place
    // of the blow.
    cue.caster = {32, 0};
    EXPECT_EQ(stage.add({5, 5, 7}, "mana_loss", art(), 1200, &cue), shield);
    EXPECT_EQ(look(shield).cuts.back().first, (engine::Vec2{32, 0}));
    // A break ends the shield at the next expiry and plays itself.
    EffectStage::Played* brk = stage.add({5, 5, 7}, "manashield_break", art(), 1300);
    ASSERT_TRUE(brk);
    // The break shortens the shield instead of removing it: 1300 - 1000 = 300, so the shield's
    // pointer stays good until expire(1300) frees it.
    EXPECT_EQ(shield->look->duration_msec, 300);
    stage.expire(1300);
    for (const EffectStage::Played& p : stage.played()) EXPECT_NE(p.look_name, "magic_shield");
}

TEST_F(EffectStageTest, TellsAndHops) {
    EffectStage::Played* wall = stage.add({8, 8, 7}, "rampart_aura", art(5000, true), 1000);
    EffectCue blow = EffectCue::on(Position{9, 8, 7});
    blow.caster = {-32, 0};
    // Unlike the nova's fire, this blow plays itself even though the wall answers true; the wall
    // is merely told of it.
    EXPECT_NE(stage.add({9, 8, 7}, "rampart_blow", art(), 1100, &blow), wall);
    // The blow lands on (9, 8), one tile east of its caster on the wall's tile (8, 8), hence 32 px
    // east.
    EXPECT_EQ(look(wall).cuts.back().first, (engine::Vec2{32, 0}));
    EffectCue still = EffectCue::on(Position{8, 8, 7});
    stage.add({8, 8, 7}, "rampart_blow", art(), 1200, &still);
    EXPECT_EQ(look(wall).cuts.back().first, (engine::Vec2{0, 0}));
    // A chain's hop counts from the hop that left from its caster's tile within 400 ms.
    for (const auto& [later, among] : {std::pair{399, 1}, std::pair{400, 0}}) {
        // A fresh stage for each case keeps the hop of one from being counted in the other.
        EffectStage s{nullptr};
        s.classes = stage.classes;
        s.add({3, 3, 7}, "chain_fire", art(), 1000);
        EffectCue hop = EffectCue::on(Position{4, 3, 7});
        // From (4, 3) this points one tile west to (3, 3), where the first hop was started.
        hop.caster = {-32, 0};
        // The 7 is a wrong count on purpose: the stage must overwrite it in the caller's cue, with
        // 0 as well as with 1. The first look lasts 1000 ms and still plays in both cases, so it
        // is the 400 ms limit that decides.
        hop.among = 7;
        s.add({4, 3, 7}, "chain_fire", art(), 1000 + later, &hop);
        EXPECT_EQ(hop.among, among) << later;
    }
}

TEST_F(EffectStageTest, CutStandsHoldAndNearness) {
    EffectCue shot = EffectCue::on(Position{10, 10, 7});
    shot.from = {-128, -22};  // left four tiles west and 0.7 tiles north of the landing
    stage.add({10, 10, 7}, "death_missile", art(1000, true), 1000, &shot);
    // (8, 10) is halfway along the flight, where the line passes 22 / 2 = 11 px north of the
    // tile's middle. The tile below lies 32 px further off and is missed.
    EXPECT_TRUE(stage.cut("death_missile", {8, 10, 7}, 1100));   // 0.35 tiles off the line
    EXPECT_FALSE(stage.cut("death_missile", {8, 11, 7}, 1100));  // 1.35 tiles off
    EXPECT_FALSE(stage.cut("death_missile", {8, 10, 6}, 1100));
    // A taken cut does not end the look: it still stands on its landing tile, on that floor alone.
    EXPECT_TRUE(stage.stands("death_missile", {10, 10, 7}));
    EXPECT_FALSE(stage.stands("death_missile", {10, 10, 6}));
    // The hold is asked for one tile south of the landing and still finds the look.
    EXPECT_TRUE(stage.hold("death_missile", {10, 11, 7}, 800, 1100));
    // Three tiles off on both axes is near, a fourth to the east is not, and the floor must match.
    EXPECT_TRUE(stage.near_a_look({13, 13, 7}));
    EXPECT_FALSE(stage.near_a_look({14, 13, 7}));
    EXPECT_FALSE(stage.near_a_look({13, 13, 6}));
}

// Heights are foreshortened to about 0.809 of the view and rounded up: 832 * 0.809 = 673.1 gives
// 674, and 208 * 0.809 = 168.3 gives 169. Widths only take density and scale.
TEST(EffectStagePictures, SizesFollowDensityAndScale) {
    const struct {
        int density;
        double scale;
        int w, h;
    } cases[] = {{1, 1.0, 544, 337}, {2, 1.0, 1088, 674}, {1, 0.5, 272, 169}, {1, 0.75, 408, 253},
                 {1, 0.0001, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(EffectStage::picture_size({544, 416}, c.density, c.scale), (std::pair{c.w, c.h}))
            << c.density << " " << c.scale;
    }
    // An empty view still gives one pixel each way, so a picture never has a zero side.
    EXPECT_EQ(EffectStage::picture_size({0, 0}, 1, 1.0), (std::pair{1, 1}));
}

TEST(EffectStageTable, LooksAndRules) {
    EXPECT_EQ(EffectStage::LOOKS().size(), 190u);
    EXPECT_EQ(EffectStage::class_of("fire_orb.flight"), "FireOrbFlight");
    EXPECT_EQ(EffectStage::class_of("field_energy"), "");
    EXPECT_EQ(EffectStage::class_of("energy_strike"), "StrikeLook");
    int names_with_art = 0;
    for (const auto& [name, cls] : EffectStage::LOOKS()) {
        // A name with a part after a dot shares the art reader of the part before it:
        // fire_orb.flight is looked up as fire_orb. With no dot, find gives npos and substr keeps
        // the whole name. A look added to the table without a reader breaks the count below.
        if (EffectLooks::READERS().count(std::string(name).substr(0, std::string(name).find('.')))) names_with_art++;
    }
    EXPECT_EQ(names_with_art, 190);
}

TEST(DepthBodiesTest, CopiesFollowTheListAndTheirSources) {
    engine::Node3D a("a"), b("b");
    a.add(std::make_unique<engine::MeshInstance3D>("m", engine::MeshBuilder::mesh_of(engine::MeshBuilder::quad())));
    b.add(std::make_unique<engine::MeshInstance3D>("m", engine::MeshBuilder::mesh_of(engine::MeshBuilder::quad())));
    // An offset on the child shows that the copy takes over the pose of the pieces, not just the
    // place of the root.
    a.child(0).set_position({0, 0.5f, 0});
    DepthBodies bodies;
    bodies.place({{1, &a, engine::Mat4::identity(), {1, 0, 2}}});
    ASSERT_EQ(bodies.count(), 1u);
    const engine::Node3D* copy = bodies.copy_of(1);
    EXPECT_EQ(copy->transform().position, (engine::Vec3{1, 0, 2}));
    EXPECT_EQ(copy->child(0).transform().position, (engine::Vec3{0, 0.5f, 0}));
    EXPECT_EQ(copy->child(0).layers, EffectLook::AIR | EffectLook::GROUND);
    EXPECT_EQ(engine::as_mesh(const_cast<engine::Node3D*>(&copy->child(0)))->render_priority(), -128);
    a.child(0).set_position({0, 0.7f, 0});  // posed again each place
    bodies.place({{1, &a, engine::Mat4::identity(), {1, 0, 2}}});
    // The same id with the same model root keeps its copy, so the pointer stays good and only the
    // pose is renewed.
    EXPECT_EQ(bodies.copy_of(1), copy);
    EXPECT_EQ(copy->child(0).transform().position, (engine::Vec3{0, 0.7f, 0}));
    bodies.place({{1, &b, engine::Mat4::identity(), {0, 0, 0}}});  // a new model root
    EXPECT_EQ(bodies.count(), 1u);
    // The child count shows that the old copy has left the tree too, not merely the lookup by id.
    EXPECT_EQ(bodies.child_count(), 1u);
    bodies.place({});
    EXPECT_EQ(bodies.count(), 0u);
    EXPECT_EQ(bodies.child_count(), 0u);
}

// The world view's bodies: a creature drawn from a posed model hides looks with a copy of that
// model, placed by the figure stage's placement; one handed without a model hides nothing.
TEST_F(EffectStageTest, WorldBodiesCopyTheFiguresModel) {
    WorldLookStage world(nullptr);
    // The world's inner stage has its own factories, so it needs the test ones before it can start
    // a look with TestArt.
    world.stage().classes = stage.classes;
    ASSERT_TRUE(world.stage().add({8, 6, 7}, "fire", art(), 1000));
    engine::Node3D figure("figure");
    figure.add(std::make_unique<engine::MeshInstance3D>("torso", engine::MeshBuilder::mesh_of(engine::MeshBuilder::quad())));
    figure.child(0).set_position({0, 0.2f, 0});
    const engine::Mat4 turned = engine::Transform3D{{}, engine::Quat::euler_degrees(0, 90, 0), {1, 1, 1}}.matrix();
    // Both bodies stand near the fire on its floor; they differ in that the second has no model.
    world.set_bodies({{1, {8, 7, 7}, {0, 0}, &figure, turned}, {2, {7, 6, 7}, {0, 0}, nullptr, {}}});
    // The view and the tile origins arrive with show, so the bodies are read after it.
    world.stage().show(view, 7, origin, 1100);
    const DepthBodies& bodies = world.stage().bodies();
    ASSERT_EQ(bodies.count(), 1u);
    EXPECT_FALSE(bodies.copy_of(2));
    const engine::Node3D* copy = bodies.copy_of(1);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->child_count(), 1u);
    EXPECT_EQ(copy->child(0).name(), "torso");
    EXPECT_EQ(copy->child(0).transform().position, (engine::Vec3{0, 0.2f, 0}));
    // One tile south of the view's middle, turned as the figure is.
    const engine::Mat4 m = copy->transform().matrix();
    EXPECT_NEAR(m.origin().z, 0.32f, 1e-4f);
    // A quarter turn about y sends the x axis along z, so a copy that lost the turn would give
    // about 0 here.
    EXPECT_NEAR(m.direction({1, 0, 0}).z, turned.direction({1, 0, 0}).z, 1e-4f);
}
