// The vital link overlay without a display: links made by ticks and lengthened by auras, broken
// by short auras, their blocks (thread points, drop and heal slots and their draws), the
// pruning of played-out drops and heals, the twister, the blur taps and a block's reach.

#include <gtest/gtest.h>

#include <cmath>

#include "presentation/effects3d/vital_link_overlay.h"

namespace {

using V = VitalLinkOverlay;

V::Place at(int x, int y, bool seen = true) {
    return [x, y, seen]() -> std::optional<LookPlace> { return LookPlace{{x, y, 7}, {}, seen}; };
}

const V::Mapping MAPPING{{0, 0}, 1.0};

V::Block block_of(const V::Link& link, double now) {
    const std::optional<V::Block> b = V::frame_of(link, MAPPING, {1, -1}, {3, -1}, now);
    EXPECT_TRUE(b) << now;
    return b ? *b : V::Block{};
}

}  // namespace

TEST(VitalLinkOverlay, AurasWaitForATickAndShortAurasBreakLinks) {
    V overlay;
    // A tick without any aura: a link of 4500 ms.
    overlay.tick(1, at(1, 1), 2, at(3, 1), 1000);
    ASSERT_EQ(overlay.links().size(), 1u);
    EXPECT_EQ(overlay.links()[0].liga, 1000);
    EXPECT_EQ(overlay.links()[0].quebra, 5500);
    // An aura of 501 ms waits; one of 500 breaks the creature's live links at once.
    overlay.linked(9, 501, 1100);
    EXPECT_EQ(overlay.waiting().size(), 1u);
    overlay.linked(2, 500, 1200);
    EXPECT_EQ(overlay.links()[0].quebra, 1200);
    // A tick after the break starts a new link beside the fading one.
    overlay.tick(1, at(1, 1), 2, at(3, 1), 1300);
    EXPECT_EQ(overlay.links().size(), 2u);
    // An aura followed within 1000 ms by a tick of its pair starts the link at the aura's time,
    // breaking 500 ms before the aura ends; a longer one later moves the break later only.
    overlay.linked(5, 3000, 2000);
    overlay.tick(5, at(1, 1), 6, at(2, 2), 2600);
    EXPECT_EQ(overlay.links().back().liga, 2000);
    EXPECT_EQ(overlay.links().back().quebra, 4500);
    overlay.linked(6, 1000, 2700);
    overlay.tick(5, at(1, 1), 6, at(2, 2), 2800);
    EXPECT_EQ(overlay.links().back().quebra, 4500);  // never earlier
    overlay.linked(6, 8000, 2900);
    overlay.tick(5, at(1, 1), 6, at(2, 2), 3000);
    EXPECT_EQ(overlay.links().back().quebra, 10400);
    // An aura that got no tick within 1000 ms is forgotten.
    overlay.expire(2200);
    EXPECT_TRUE(overlay.waiting().empty());
}

TEST(VitalLinkOverlay, BlocksCarryTheThreadDropsAndHeals) {
    V overlay;
    overlay.tick(1, at(1, 1), 2, at(3, 1), 1000);
    const V::Link& link = overlay.links()[0];
    // A tick at T: a drop from T + 150 to T + 670, a heal from T + 570 to T + 1470.
    EXPECT_EQ(link.tiques, std::vector<double>{1150});
    ASSERT_EQ(link.curas.size(), 1u);
    EXPECT_EQ(link.curas[0].start, 1570);
    EXPECT_EQ(link.curas[0].draws, V::draws_of(1573));
    // The thread shows 1 + round_half_even(26 x grow) points, none below 2, 27 once grown.
    const struct {
        double now;
        float points;
    } threads[] = {{1000, 0}, {1003, 2}, {1075, 14}, {1150, 27}, {4000, 27}};
    for (const auto& t : threads) {
        const std::optional<V::Block> b = V::frame_of(link, MAPPING, {1, -1}, {3, -1}, t.now);
        ASSERT_EQ(bool(b), t.points > 0) << t.now;
        if (b) {
            EXPECT_EQ((*b)[13], t.points) << t.now;
        }
    }
    const V::Block drop = block_of(link, 1200);
    EXPECT_EQ(drop[20], 50);
    EXPECT_EQ(drop[21], 1);
    EXPECT_EQ(drop[22], -1);
    EXPECT_EQ(drop[26], -1);
    const V::Block heal = block_of(link, 1600);
    EXPECT_EQ(heal[26], 30);
    EXPECT_FLOAT_EQ(heal[30], float(V::draws_of(1573)[0]));
    EXPECT_EQ(heal[29], 0.8f);
    EXPECT_EQ(heal[76], 6);  // max(6, 0.2 x 32)
    EXPECT_EQ(heal[12], 32);
    // Four live drops: the three oldest fill the slots.
    V four;
    for (int i = 0; i < 4; i++) four.tick(1, at(1, 1), 2, at(3, 1), 2000 + 50 * i);
    const V::Block full = block_of(four.links()[0], 2500);
    EXPECT_EQ(full[20], 350);
    EXPECT_EQ(full[22], 300);
    EXPECT_EQ(full[24], 250);
    EXPECT_EQ(V::round_half_even(0.5), 0);
    EXPECT_EQ(V::round_half_even(1.5), 2);
    EXPECT_EQ(V::round_half_even(2.5), 2);
}

TEST(VitalLinkOverlay, ALongLinkKeepsOnlyWhatMayStillBeDrawn) {
    V overlay;
    overlay.linked(1, 60000, 0);
    for (int i = 0; i < 50; i++) {
        overlay.tick(1, at(1, 1), 2, at(3, 1), 1000 * i);
        overlay.expire(1000 * i + 10);
    }
    ASSERT_EQ(overlay.links().size(), 1u);
    EXPECT_LE(overlay.links()[0].tiques.size(), 1u);
    EXPECT_LE(overlay.links()[0].curas.size(), 2u);
    overlay.expire(59500 + 350);
    EXPECT_TRUE(overlay.links().empty());
}

TEST(VitalLinkOverlay, TwisterTapsAndReach) {
    // The reference generator's reals for a few seeds (as every other MT19937 gives them).
    Twister t(573);
    EXPECT_DOUBLE_EQ(t.random(), 0.6961833516312915);
    EXPECT_DOUBLE_EQ(t.random(), 0.6509187878042019);
    EXPECT_DOUBLE_EQ(Twister(0).random(), 0.8444218515250481);
    EXPECT_DOUBLE_EQ(Twister((1ull << 40) + 5).random(), 0.5043802970418443);
    const V::Draws d = V::draws_of(1573);
    EXPECT_DOUBLE_EQ(d[0], 0.09317099774637899);
    EXPECT_DOUBLE_EQ(d[1], 0.13932046626713634);
    EXPECT_DOUBLE_EQ(d[2], 1.1628769876398857);
    // At sigma 1 the seven taps are 1, 12, 51, 88, 51, 12, 1 over 216.
    const std::vector<float> taps = V::blur_taps(1.0);
    ASSERT_EQ(taps.size(), 7u);
    const float want[7] = {1, 12, 51, 88, 51, 12, 1};
    for (int i = 0; i < 7; i++) EXPECT_NEAR(taps[size_t(i)], want[i] / 216.0f, 1e-6f);
    // The reach: both creatures and two tiles above them, 1.3 tiles round, lower by 0.12 of
    // their distance.
    V::Link link;
    link.liga = 0;
    const V::Block b = block_of(link, 500);
    const engine::RectF r = V::reach_of(b);
    EXPECT_FLOAT_EQ(r.x, std::floor(32 - 41.6f));
    EXPECT_GT(r.h, 2 * 0.5878f * 32 + 2 * 41.6f);
}
