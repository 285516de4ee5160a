// The wand aura's looping frame: it loops over every frame but the last, and a card of one
// frame shows that frame.

#include <gtest/gtest.h>

#include "presentation/effects3d/looks.h"

TEST(WandAura, LoopsOverAllFramesButTheLastAndShowsAOneFrameCard) {
    FlipbookArt card;
    card.frames = 9;
    card.fps = 12;
    const struct {
        int age;
        int frame;
    } cases[] = {{0, 0}, {83, 0}, {84, 1}, {650, 7}, {700, 0}, {1400, 0}, {1500, 2}};
    for (const auto& c : cases) EXPECT_EQ(WandAura::round_frame(card, c.age), c.frame) << c.age;
    card.frames = 1;
    for (int age : {0, 40, 5000}) EXPECT_EQ(WandAura::round_frame(card, age), 0) << age;
    card.frames = 2;
    EXPECT_EQ(WandAura::round_frame(card, 900), 0);
}
