/*
 * Walks a player through three regions and checks the name banner that fades in, stays and fades
 * out. The view reads the position from the game state on each update and starts again when the
 * region changes. Time passes only through the seconds given to update.
 */
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "model/game_state.h"
#include "presentation/ui/frame/region_name_view.h"

namespace {

struct Banner {
    Banner() {
        MapRegions::Region town;
        town.name = "Millbrook";
        town.kind = "city";
        town.x0 = 100, town.x1 = 150, town.y0 = 100, town.y1 = 150;
        // A copy of the town, so it keeps the kind and lies wholly inside; the smaller region wins
        // where they overlap.
        MapRegions::Region square = town;
        square.name = "Market Square";
        square.x0 = 120, square.x1 = 130, square.y0 = 120, square.y1 = 130;
        MapRegions::Region lake = town;
        lake.name = "Still Lake";
        lake.kind = "water";
        // The lake begins 12 beyond the town's edge at 150.
        lake.x0 = 162, lake.x1 = 200;
        regions.regions = {town, square, lake};
        view.setup(state, regions, frame_test::theme());
        view.place({0, 0, 800, 600}, 1.0);
    }
    // Moves the player and updates with no time passing, so a new name is seen at opacity 0.
    void at(int x, int y) {
        state.player.has_position = true;
        state.player.server_position = {x, y, 7};
        view.update(0);
    }
    GameState state;
    MapRegions regions;
    RegionNameView view;
};

TEST(RegionName, FadesInStaysAndFadesOut) {
    Banner b;
    b.view.update(1.0);
    EXPECT_EQ(b.view.shown_name(), "");  // no position yet
    b.at(110, 110);
    EXPECT_EQ(b.view.shown_name(), "Millbrook");
    EXPECT_EQ(b.view.opacity(), 0);
    b.view.update(0.2);
    // Half after 0.2 s, so the fade in takes 0.4 s.
    EXPECT_DOUBLE_EQ(b.view.opacity(), 0.5);
    b.view.update(1.0);
    EXPECT_EQ(b.view.opacity(), 1);
    b.view.update(1.6);  // 2.8 s: falling
    EXPECT_NEAR(b.view.opacity(), 0.5, 1e-9);
    const engine::RectF r = b.view.name_rect();
    EXPECT_GT(r.w, 108);
    EXPECT_NEAR(r.x + r.w / 2, 400, 1);
    b.view.update(0.5);  // 3.3 s: gone
    EXPECT_EQ(b.view.shown_name(), "");
    EXPECT_EQ(b.view.name_rect().w, 0);
    b.at(112, 112);  // still inside: never twice
    // 95 is 5 outside the town's edge at 100. Small steps over the border must not show the name
    // again.
    b.at(95, 112);   // within the margin
    b.view.update(1.0);
    EXPECT_EQ(b.view.shown_name(), "");
}

TEST(RegionName, NewRegionsRestartAndLeavingClears) {
    Banner b;
    b.at(110, 110);
    b.view.update(1.0);
    b.at(125, 125);  // a region inside the town
    EXPECT_EQ(b.view.shown_name(), "Market Square");
    EXPECT_EQ(b.view.opacity(), 0);
    b.at(300, 300);  // no region at all: cleared at once
    EXPECT_EQ(b.view.shown_name(), "");
    b.at(125, 125);
    EXPECT_EQ(b.view.shown_name(), "Market Square");
    // 170 is 20 past the town's edge.
    b.at(170, 110);  // beyond the town's margin, into the lake
    EXPECT_EQ(b.view.shown_name(), "Still Lake");
}

}  // namespace
