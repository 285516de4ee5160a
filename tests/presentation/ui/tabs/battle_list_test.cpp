// Which creatures the battle list shows and in which order, as the model changes.

#include "presentation/ui/tabs/battle_list.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

using Kind = Creature::Kind;

struct World {
    World() {
        state.player.id = 1;
        own = add(1, "Hero", {100, 100, 7}, Kind::PLAYER);
        list.changed.connect([this] { ++changes; });
    }
    CreaturePtr add(uint32_t id, const std::string& name, Position at, Kind kind = Kind::MONSTER,
                    int health = 100) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->name = name;
        c->kind = kind;
        c->health_percent = health;
        state.add_thing(at, c);
        return c;
    }
    void change(const CreaturePtr& c) { state.creature_changed.emit(c); }
    std::string names() {
        std::string out;
        for (const CreaturePtr& c : list.rows()) out += c->name + " ";
        return out;
    }
    std::string refreshed() {
        list.refresh();
        return names();
    }

    GameState state;
    BattleList list{state};
    CreaturePtr own;
    int changes = 0;
};

TEST(BattleList, Distance) {
    EXPECT_EQ(BattleList::distance({100, 100, 7}, {101, 99, 7}), 0);
    EXPECT_EQ(BattleList::distance({100, 100, 7}, {102, 100, 7}), 1);
    EXPECT_EQ(BattleList::distance({100, 100, 7}, {103, 102, 3}), 3);
}

TEST(BattleList, WhoIsListedAndInScanOrder) {
    World w;
    w.add(2, "Rat", {103, 101, 7});
    w.add(3, "Wolf", {95, 95, 7});  // the top row comes first
    w.add(4, "Ghost", {101, 100, 7})->invisible = true;
    auto shade = w.add(5, "Shade", {102, 100, 7}, Kind::PLAYER);
    shade->invisible = true;  // an invisible player is still seen
    w.add(6, "Corpse", {99, 99, 7}, Kind::MONSTER, 0);
    w.add(7, "Toad", {109, 100, 7});  // listed, but beyond the shown 8 columns
    w.add(8, "Bat", {103, 101, 7});   // the newer creature lies below the rat in the stack
    w.add(9, "Deep", {101, 101, 8});
    EXPECT_EQ(w.refreshed(), "Wolf Shade Bat Rat ");
    EXPECT_EQ(w.changes, 1);

    // Stepping towards the toad shows it in its place of the listing order.
    w.state.add_thing({101, 100, 7}, w.own);
    EXPECT_EQ(w.refreshed(), "Wolf Shade Toad Bat Rat ");

    // A listed creature that dies stays with its empty bar; it leaves with the map.
    auto rat = w.state.get_creature(2);
    rat->health_percent = 0;
    w.change(rat);
    EXPECT_EQ(w.refreshed(), "Wolf Shade Toad Bat Rat ");
    w.state.map.remove_creature(rat);
    EXPECT_EQ(w.refreshed(), "Wolf Shade Toad Bat ");
    // Back again, it is put behind all others.
    rat->health_percent = 50;
    w.state.add_thing({103, 101, 7}, rat);
    EXPECT_EQ(w.refreshed(), "Wolf Shade Toad Bat Rat ");
}

TEST(BattleList, SortModes) {
    World w;
    w.add(2, "rat", {103, 101, 7}, Kind::MONSTER, 40);
    w.add(3, "Rat", {101, 101, 7}, Kind::MONSTER, 40);
    w.add(4, "Adder", {104, 104, 7}, Kind::MONSTER, 90);
    w.list.refresh();
    w.list.choose_sort(BattleList::ASC_NAME);
    EXPECT_EQ(w.names(), "Adder rat Rat ");  // equal keys: the smaller id first
    w.list.choose_sort(BattleList::DESC_NAME);
    EXPECT_EQ(w.names(), "Rat rat Adder ");
    w.list.choose_sort(BattleList::DESC_HEALTH);
    EXPECT_EQ(w.names(), "Adder Rat rat ");  // equal health: the greater id first
    w.list.choose_sort(BattleList::DESC_HEALTH);
    EXPECT_EQ(w.list.sort(), BattleList::NO_SORT);
    EXPECT_EQ(w.names(), "Adder rat Rat ");
    w.list.choose_sort(BattleList::ASC_DISTANCE);
    EXPECT_EQ(w.names(), "Rat rat Adder ");
}

TEST(BattleList, RedrawsWithoutResortAndResortsOnItsKey) {
    World w;
    auto rat = w.add(2, "Rat", {103, 101, 7}, Kind::MONSTER, 40);
    w.add(3, "Wolf", {101, 101, 7}, Kind::MONSTER, 60);
    w.list.refresh();
    w.changes = 0;
    w.list.refresh();
    EXPECT_EQ(w.changes, 0);
    rat->health_percent = 80;
    w.change(rat);
    EXPECT_EQ(w.refreshed(), "Wolf Rat ");  // age order kept, the row redrawn
    EXPECT_EQ(w.changes, 1);
    w.list.choose_sort(BattleList::ASC_HEALTH);
    EXPECT_EQ(w.names(), "Wolf Rat ");
    rat->health_percent = 10;
    w.change(rat);
    EXPECT_EQ(w.refreshed(), "Rat Wolf ");
}

TEST(BattleList, Filters) {
    World w;
    w.add(2, "Rat", {103, 101, 7});
    auto bandit = w.add(3, "Bandit", {101, 101, 7}, Kind::PLAYER);
    bandit->skull = Creature::Skull::RED;
    auto friend_ = w.add(4, "Ally", {102, 102, 7}, Kind::PLAYER);
    friend_->shield = Creature::Shield::BLUE;
    w.add(5, "Peddler", {98, 98, 7}, Kind::NPC);
    w.list.refresh();
    EXPECT_EQ(w.names(), "Peddler Bandit Rat Ally ");
    w.changes = 0;
    w.list.toggle_filter("summons");  // hides nothing, but restarts and tells
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(w.names(), "Peddler Bandit Rat Ally ");
    w.list.toggle_filter("monsters");
    w.list.toggle_filter("npcs");
    EXPECT_EQ(w.names(), "Bandit Ally ");
    w.list.toggle_filter("group");
    EXPECT_EQ(w.names(), "Bandit ");
    w.list.toggle_filter("group");
    w.list.toggle_filter("skulls");
    EXPECT_EQ(w.names(), "Bandit ");
    bandit->skull = Creature::Skull::NONE;
    w.change(bandit);
    EXPECT_EQ(w.refreshed(), "");

    engine::LogCapture log;
    w.changes = 0;
    w.list.toggle_filter("horses");
    EXPECT_TRUE(log.has_error_containing("Battle list: no filter horses"));
    EXPECT_EQ(w.changes, 0);
}

}  // namespace
