// The arrow rain look: its way from the caster or the facing, the card nearest that way and its
// turn, where its three flipbooks stand, their frames on the grid and the look's length.

#include <gtest/gtest.h>

#include <cmath>

#include "presentation/effects3d/arrow_rain_look.h"
#include "presentation/effects3d/looks.h"

namespace {

std::shared_ptr<FlipbookArt> book(int frames, double phase = 0) {
    auto b = std::make_shared<FlipbookArt>();
    b->fps = 20;
    b->frames = frames;
    b->phase_msec = phase;
    b->msec = frames * 50;
    b->pieces.assign(size_t(frames), {});  // frames with nothing to lay
    return b;
}

ArrowRainArt::Card card(engine::Vec2 aim, double phase = 0) {
    ArrowRainArt::Card c;
    c.aim = aim;
    auto leaves = book(16, phase);  // 800 ms
    leaves->aim = aim;
    c.leaves = leaves;
    c.area = book(24, phase);  // 1200 ms
    c.falls = book(40, phase);
    c.arrows = {{0, 6, 0, {0, 0}}, {6, 6, 1200, {1, 0}}};  // the last ends at 1200 + 300
    c.rain = book(30, phase);
    return c;
}

std::shared_ptr<const ArrowRainArt> art_of(std::vector<ArrowRainArt::Card> cards) {
    auto art = std::make_shared<ArrowRainArt>();
    art->cards = std::move(cards);
    return art;
}

}  // namespace

TEST(ArrowRainLook, TheWayComesFromTheCasterElseTheFacing) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    cue.caster = {64, 0};  // two tiles east
    const engine::Vec2 west = ArrowRain::way_of(cue);
    EXPECT_FLOAT_EQ(west.x, -1);
    EXPECT_FLOAT_EQ(west.y, 0);
    cue.caster = {};
    cue.facing = Creature::Direction::NORTH;
    EXPECT_FLOAT_EQ(ArrowRain::way_of(cue).y, -1);
    cue.facing = Creature::Direction::NORTHEAST;
    EXPECT_FLOAT_EQ(ArrowRain::way_of(cue).y, 1);  // a diagonal: south

    cue.caster = {64, 0};
    ArrowRain rain(art_of({card({-1, 0})}), cue);
    const engine::Vec3 at = rain.leaves().transform().position;
    EXPECT_NEAR(at.x, 0.64, 1e-6);  // the leaves at the caster
    EXPECT_NEAR(at.z, 0.0, 1e-6);
    EXPECT_EQ(rain.turn(), 0.0);
    EXPECT_EQ(rain.area().transform().rotation, engine::Quat());
    EXPECT_EQ(rain.arrows().transform().position, engine::Vec3());
}

TEST(ArrowRainLook, TheNearestCardIsTurnedOntoTheWay) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    cue.caster = {-64, -64};  // north-west: the way is south-east
    const auto art = art_of({card({1, 0}), card({0, -1}), card({-1, 0})});
    ArrowRain rain(art, cue);
    EXPECT_EQ(&rain.card(), &art->cards[0]);
    EXPECT_NEAR(rain.turn(), -engine::PI / 4, 1e-6);  // east brought clockwise onto south-east
    const engine::Quat turned = Flipbook::about_up(rain.turn());
    EXPECT_EQ(rain.leaves().transform().rotation, turned);
    EXPECT_EQ(rain.arrows().transform().rotation, turned);
    EXPECT_EQ(rain.area().transform().rotation, engine::Quat());
}

TEST(ArrowRainLook, FramesFollowTheGridAndTheLookLastsUntilItsLastArrow) {
    EffectCue cue = EffectCue::on(Position{10, 10, 7});
    ArrowRain rain(art_of({card({0, 1})}), cue);
    EXPECT_EQ(rain.duration_msec, 1500);  // leaves 800, area 1200, last arrow 1500
    ArrowRain phased(art_of({card({0, 1}, 30)}), cue);
    // Phase 30 at 20 fps: the grid starts at -20 ms.
    phased.pose(0);
    EXPECT_EQ(phased.leaves().shown(), 0);
    phased.pose(5);
    EXPECT_EQ(phased.leaves().shown(), 1);
    EXPECT_EQ(phased.arrows().shown(), 1);
    phased.pose(2000);
    EXPECT_EQ(phased.arrows().shown(), -1);  // past the rain's last frame
}
