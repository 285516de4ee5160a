/*
 * Signals on the player and the game state are emitted by hand, and the tests count how often the
 * status block repaints and which readings it hands to its painter. The fixture's two callbacks
 * stand for the outside: one makes a portrait and counts the requests, the other keeps the last
 * readings. Nothing is painted until the view has been placed.
 */
#include <gtest/gtest.h>

#include "../../../actions/action_fixture.h"
#include "presentation/ui/frame/status_view.h"

namespace {

struct Status : ActionWorld {
    Status() {
        // The callbacks hold this fixture's address, so it has to stay where it was built.
        view.setup(
            state,
            [this](const Outfit&) {
                ++asked;
                return std::optional<engine::Image>(engine::Image::make(4, 4));
            },
            [this](const engine::Json&, double, const StatusReadings& r) { last = r; });
        // Set after setup() and before place(), whose first paint reads these values.
        state.player.name = "Hedda";
        state.player.stats.health = 80, state.player.stats.max_health = 120;
        state.player.stats.level = 9;
    }
    StatusView view;
    StatusReadings last;
    int asked = 0;
};

TEST(StatusBlock, RepaintsOnTheOwnReadingsOnly) {
    Status w;
    w.state.player.health_changed.emit(1, 2);
    EXPECT_EQ(w.view.repaints(), 0);  // not placed yet: nothing to paint
    w.view.place(engine::Json::object(), 1.0);
    EXPECT_EQ(w.view.repaints(), 1);
    EXPECT_EQ(w.last.name, "Hedda");
    EXPECT_EQ(w.last.life, 80);
    EXPECT_EQ(w.last.most_life, 120);
    EXPECT_EQ(w.last.level, 9);
    EXPECT_NE(w.last.portrait, nullptr);

    w.state.player.mana_changed.emit(1, 2);
    w.state.player.level_changed.emit(10);
    // One paint from place() and one for each of the two signals.
    EXPECT_EQ(w.view.repaints(), 3);
    CreaturePtr other = w.add_creature(77, {101, 100, 7}, Creature::Kind::MONSTER, "Rat");
    w.state.outfit_changed.emit(other);
    w.state.barrier_changed.emit(other);
    EXPECT_EQ(w.view.repaints(), 3);  // another creature's changes repaint nothing
    // The barrier is read from the player's creature, so it is set there before the signal goes
    // out.
    w.own->barrier_percent = 40;
    w.state.barrier_changed.emit(w.own);
    EXPECT_EQ(w.view.repaints(), 4);
    EXPECT_EQ(w.last.barrier, 40);
}

TEST(StatusBlock, PortraitIsKeptUntilTheOutfitChanges) {
    Status w;
    w.view.place(engine::Json::object(), 1.0);
    w.state.player.health_changed.emit(1, 2);
    EXPECT_EQ(w.asked, 1);
    w.state.outfit_changed.emit(w.own);
    EXPECT_EQ(w.asked, 2);
    // Without the player's creature: no portrait and no barrier, asked again later.
    w.state.player.id = 999;
    // No creature has the id 999, so this repaint has nothing to take an outfit from.
    w.state.player.health_changed.emit(1, 2);
    EXPECT_EQ(w.last.portrait, nullptr);
    EXPECT_EQ(w.last.barrier, 0);
    w.state.player.id = ActionWorld::OWN_ID;
    w.state.player.health_changed.emit(1, 2);
    // One request more than before the creature went missing: the kept portrait was dropped, and
    // the repaint after its return asks anew.
    EXPECT_EQ(w.asked, 3);
    EXPECT_NE(w.last.portrait, nullptr);
}

}  // namespace
