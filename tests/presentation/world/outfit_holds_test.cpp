// Outfit holds: a creature whose outfit changes inside a shapeshift started in the same frame
// keeps its former body until the swap; any other change shows at once.

#include <gtest/gtest.h>

#include "presentation/world/outfit_holds.h"

TEST(OutfitHolds, AShapeshiftKeepsTheFormerBodyUntilItsSwapAndOtherChangesShowAtOnce) {
    OutfitHolds holds;
    OutfitHolds::Held held;
    std::map<uint32_t, Position> places = {{1, {10, 10, 7}}, {2, {12, 10, 7}}};
    const auto place_of = [&](uint32_t id) -> std::optional<Position> {
        auto it = places.find(id);
        return it == places.end() ? std::nullopt : std::optional<Position>(it->second);
    };
    // Both change from the adventurer's look (302) to the rat's (21); only 1 stands in a shapeshift.
    EXPECT_TRUE(holds.changed(1, 21, 302, held));
    EXPECT_TRUE(holds.changed(2, 21, 302, held));
    EXPECT_EQ(held, (OutfitHolds::Held{{1, 302}, {2, 302}}));
    holds.swap_on({10, 10, 7}, 1420);
    EXPECT_EQ(holds.settle(place_of, held), std::vector<uint32_t>{2});  // let go at once
    EXPECT_EQ(held, (OutfitHolds::Held{{1, 302}}));
    EXPECT_TRUE(holds.waits(1));
    // A second change while held keeps the first former look; the swap's time lets it go.
    EXPECT_FALSE(holds.changed(1, 27, 21, held));
    EXPECT_TRUE(holds.settle(place_of, held).empty());  // still waiting for its swap
    EXPECT_TRUE(holds.release_due(1419, held).empty());
    EXPECT_EQ(holds.release_due(1420, held), std::vector<uint32_t>{1});
    EXPECT_TRUE(held.empty());
    EXPECT_FALSE(holds.waits(1));

    // Nothing is held for a creature the stage does not show, or shows with its new look already;
    // a swap of an earlier frame holds nobody changed later.
    EXPECT_FALSE(holds.changed(3, 21, -1, held));
    EXPECT_FALSE(holds.changed(1, 21, 21, held));
    holds.swap_on({10, 10, 7}, 3000);
    EXPECT_TRUE(holds.settle(place_of, held).empty());
    EXPECT_TRUE(holds.changed(1, 27, 21, held));
    EXPECT_EQ(holds.settle(place_of, held), std::vector<uint32_t>{1});
    EXPECT_TRUE(held.empty());
}
