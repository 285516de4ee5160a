// The card looks built from the shipped art: the shouts turn to the knight's facing and the
// rampart lasts as long as its later card, a roll plays the card aimed nearest its way, a soul
// thread lies from the caster's staff tip to the target's chest or, without caster, is nothing,
// and every one builds from the warm-up cue without a number that is not one.

#include <gtest/gtest.h>

#include <cmath>

#include "content/effect_looks.h"
#include "engine/log.h"
#include "presentation/effects3d/card_looks.h"
#include "presentation/effects3d/looks.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using Dir = Creature::Direction;

// Loaded from the source tree on first use and then shared by the tests here. The art is const, so
// a test that needs other values has to copy it first.
const EffectLooks& shipped() {
    static const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    static const EffectLooks looks = EffectLooks::load_from(paths);
    return looks;
}

// An EXPECT rather than an ASSERT, because ASSERT can't be used in a function that returns a
// value. A missing look or one of another type therefore comes back as null, and callers must
// check it before use.
template <class Art>
std::shared_ptr<const Art> art_of(const std::string& name) {
    auto art = std::dynamic_pointer_cast<const Art>(shipped().art_of(name));
    EXPECT_TRUE(art) << name;
    return art;
}

EffectCue facing(Dir d) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    cue.facing = d;
    return cue;
}

// A quaternion and its negative are the same rotation, so the size of the dot product is compared
// with 1 and not the components with each other.
void expect_turned(const engine::Node3D& node, double radians, const std::string& what) {
    const engine::Quat want = Flipbook::about_up(radians), got = node.transform().rotation;
    const float dot = want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-5f) << what;
}

bool finite(const engine::Mat4& m) {
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Walks the node and its children depth first and checks global matrices, so a bad number is found
// wherever in the tree it arises.
bool all_finite(const engine::Node3D& node) {
    if (!finite(node.global_matrix())) return false;
    for (size_t i = 0; i < node.child_count(); i++) {
        if (!all_finite(node.child(i))) return false;
    }
    return true;
}

// Rounds up as the looks do, with a little slack so that a product landing a hair above a whole
// number, such as 800.0000000001, stays 800 and doesn't become 801.
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

}  // namespace

TEST(CardLooks, ShoutsTurnToTheFacingAndTheRampartEndsWithItsLaterCard) {
    const auto taunt = art_of<TauntArt>("taunt");
    const auto rampart = art_of<RampartArt>("rampart");
    ASSERT_TRUE(taunt && rampart);
    for (Dir d : {Dir::NORTH, Dir::EAST, Dir::SOUTH, Dir::WEST, Dir::NORTHEAST}) {
        const std::string what = "facing " + std::to_string(int(d));
        TauntShout t(taunt, facing(d));
        // The expected turn is worked out from the art's own aim, so the check holds for whichever
        // way the shipped card was drawn.
        expect_turned(t.shout(), Flipbook::turn(taunt->shout->aim, d), what);
        EXPECT_EQ(t.duration_msec, ceil_msec(taunt->shout->ends_msec()));
        RampartShout r(rampart, facing(d));
        expect_turned(r.shout(), Flipbook::turn(rampart->shout->aim, d), what);
        // The dust lies the same way for any facing; only the shout is turned.
        expect_turned(r.dust(), 0, what + " (dust)");
        EXPECT_EQ(r.dust().art().aim.x, rampart->dust->aim.x);
    }
    // Guards the checks above: were the turns for north and south equal, a look that ignored the
    // facing could pass them.
    if (Flipbook::turn(taunt->shout->aim, Dir::NORTH) == Flipbook::turn(taunt->shout->aim, Dir::SOUTH)) {
        ADD_FAILURE() << "the shipped shout turns the same both ways";
    }
    // Either card may be the later one.
    for (bool dust_later : {true, false}) {
        // Both the art and the card to be delayed are copied, since the shipped ones are shared.
        // Moving the phase by 5000 ms moves that card's end with it and makes it the later one.
        auto art = std::make_shared<RampartArt>(*rampart);
        auto later = std::make_shared<FlipbookArt>(dust_later ? *rampart->dust : *rampart->shout);
        later->phase_msec += 5000;
        (dust_later ? art->dust : art->shout) = later;
        RampartShout r(art, facing(Dir::SOUTH));
        EXPECT_EQ(r.duration_msec, ceil_msec(later->ends_msec())) << dust_later;
        r.pose(int(later->phase_msec));  // the later card's first frame, after the other's end
        EXPECT_EQ(r.dust().shown() >= 0, dust_later);
        EXPECT_EQ(r.shout().shown() >= 0, !dust_later);
        // The duration is the first age at which neither card shows a frame.
        r.pose(r.duration_msec);
        EXPECT_EQ(r.dust().shown(), -1);
        EXPECT_EQ(r.shout().shown(), -1);
    }
}

TEST(CardLooks, ARollPlaysTheCardNearestItsWay) {
    const auto art = art_of<RollArt>("roll");
    ASSERT_TRUE(art);
    // Half the square root of two: the landing (-2, -2) made unit length is (-0.707, -0.707).
    const float d = float(std::sqrt(0.5));
    struct Case {
        std::vector<EffectCue::TileOffset> tiles;
        Dir facing;
        Vec2 way;
    };
    const Case cases[] = {
        {{}, Dir::SOUTHWEST, {0, 1}},          // no landing, a diagonal facing: south
        {{{0, 0}}, Dir::NORTHEAST, {0, 1}},    // a zero landing is none
        {{{0, 0}}, Dir::NORTH, {0, -1}},       // the facing's step
        {{{3, 0}, {1, 0}}, Dir::NORTH, {1, 0}},  // the first landing, made unit length
        {{{-2, -2}}, Dir::SOUTH, {-d, -d}},
    };
    // Each case expects a way, and the card and its turn are then derived from that way through
    // the art, so the test needs no knowledge of how many cards are shipped or where they aim.
    for (const Case& c : cases) {
        EffectCue cue = facing(c.facing);
        cue.tiles = c.tiles;
        Roll roll(art, cue);
        const std::string what = "way (" + std::to_string(c.way.x) + ", " + std::to_string(c.way.y) + ")";
        EXPECT_NEAR(roll.way().x, c.way.x, 1e-6) << what;
        EXPECT_NEAR(roll.way().y, c.way.y, 1e-6) << what;
        const FlipbookArt& card = art->card_for(c.way);
        // Compared by address: the roll must play the art's own card, not merely one that looks
        // alike.
        EXPECT_EQ(&roll.card().art(), &card) << what;
        // The nearest card seldom aims exactly along the way, and the rest of the angle is made up
        // by turning it.
        expect_turned(roll.card(), Flipbook::turn_to(card.aim, c.way), what);
        EXPECT_EQ(roll.duration_msec, ceil_msec(card.ends_msec())) << what;
        roll.pose(0);
        EXPECT_EQ(roll.card().shown(), card.frame_at(0)) << what;
    }
}

TEST(CardLooks, ASoulThreadLiesFromTheStaffTipToTheChestOrIsNothing) {
    const auto art = art_of<SoulThreadArt>("soul_leech_thread");
    ASSERT_TRUE(art);
    // This cue has no caster, so the thread has nowhere to start from. The look has no children,
    // and posing it must still be harmless.
    SoulThread none(art, facing(Dir::SOUTH));
    EXPECT_EQ(none.child_count(), 0u);
    EXPECT_EQ(none.duration_msec, 0);  // dropped at the first expiry
    none.pose(0);

    const float tile = FlipbookFrames::TILE;
    struct Case {
        Vec2 caster;
        Dir way;  // from the caster toward the target
    };
    // The caster's offset points from the target to the caster, so the way is its reverse: three
    // tiles west means east. At (64, 64) both axes are equal and the vertical one wins, giving
    // north.
    for (const Case& c : {Case{{-96, 0}, Dir::EAST}, Case{{0, 64}, Dir::NORTH}, Case{{32, -96}, Dir::SOUTH},
                          Case{{64, 64}, Dir::NORTH}}) {
        EffectCue cue = facing(Dir::SOUTH);
        cue.caster = c.caster;
        SoulThread thread(art, cue);
        ASSERT_TRUE(thread.thread());
        // The caster's pixels are turned into world units, while the tip is kept in tiles for each
        // way and has to be scaled by the tile's size before the two are added.
        const Vec3 tip = EffectLook::units_of(c.caster) + art->tip_of(c.way) * tile;
        EXPECT_NEAR((thread.tip() - tip).length(), 0, 1e-6);
        // The target's tile is the look's origin, so the chest lies straight above it.
        EXPECT_NEAR((thread.chest() - Vec3{0, float(art->chest_tiles) * tile, 0}).length(), 0, 1e-6);
        EXPECT_EQ(thread.duration_msec, ceil_msec(art->thread->ends_msec()));
        const engine::Mat4 lay = thread.thread()->transform().matrix();
        // The card's origin falls on the staff tip and the point one tile along its x axis on the
        // chest. One card is thus stretched to any distance between the two.
        EXPECT_NEAR((lay.point({0, 0, 0}) - thread.tip()).length(), 0, 1e-5);
        EXPECT_NEAR((lay.point({tile, 0, 0}) - thread.chest()).length(), 0, 1e-5);  // a card unit is a tile
        thread.pose(0);
        EXPECT_EQ(thread.thread()->shown(), art->thread->frame_at(0));
    }
    // Posed in a world, the thread turns to the camera that renders it.
    engine::Node3D world;
    auto& camera = world.add(std::make_unique<engine::Camera3D>());
    // The camera is made to see the layer the look is drawn on, and is tilted by 0.3 radians so
    // that its view differs from VIDEO_CAMERA.
    camera.cull_mask = EffectLook::AIR;
    camera.set_rotation(engine::Quat::axis_angle({1, 0, 0}, -0.3f));
    const Vec3 back = camera.global_matrix().direction({0, 0, 1}).normalized();
    EffectCue cue = facing(Dir::SOUTH);
    cue.caster = {-96, 32};
    auto& thread = world.add(std::make_unique<SoulThread>(art, cue));
    // Read anew at each call, since posing lays the thread again. This is the card's z axis, which
    // is at right angles to the line of sight when the card faces the camera.
    const auto across = [&thread] { return thread.thread()->transform().matrix().direction({0, 0, 1}).normalized(); };
    // Until its first pose the thread is laid for VIDEO_CAMERA, the direction used when no camera
    // has been asked.
    EXPECT_NEAR(dot(across(), SoulThread::VIDEO_CAMERA), 0, 1e-5);
    thread.pose(10);
    EXPECT_NEAR(dot(across(), back), 0, 1e-5);
    // Without this, the two checks before it could both hold for a thread that never turned.
    EXPECT_GT(std::abs(dot(across(), SoulThread::VIDEO_CAMERA)), 1e-3);
    // A ray of no length still lays a sound card.
    const Vec3 p{0.1f, 0.2f, 0.3f};
    // Tip and chest in one point leave no direction to normalize, which would otherwise fill the
    // matrix with numbers that are not finite.
    EXPECT_TRUE(finite(SoulThread::ray_space(p, p, SoulThread::VIDEO_CAMERA, tile)));
}

TEST(CardLooks, EveryOneBuildsFromTheWarmUpCue) {
    // Captured before anything is built, so that errors logged by the constructors are seen at the
    // end.
    engine::LogCapture log;
    const auto classes = built_look_classes();
    for (const auto& [look, class_name] :
         {std::pair{"taunt", "TauntShout"}, {"rampart", "RampartShout"}, {"roll", "Roll"},
          {"soul_leech_thread", "SoulThread"}}) {
        // Looks are built by class name through the table, which also proves that each of the four
        // is registered there.
        const auto factory = classes.find(class_name);
        ASSERT_NE(factory, classes.end()) << class_name;
        EffectCue cue = EffectCue::on(Position{0, 0, 0});
        cue.tiles = {{0, 0}};
        std::unique_ptr<EffectLook> built = factory->second(shipped().art_of(look), cue);
        ASSERT_TRUE(built) << class_name;
        EXPECT_EQ(built->class_name(), class_name);
        // Halfway through its length; the soul thread, which has no caster here, has length 0 and
        // is posed at 0.
        built->pose(built->duration_msec / 2);
        EXPECT_TRUE(all_finite(*built)) << class_name;
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}
