/*
 * Runs a GameState through its public calls and checks both the state it leaves and the signals it
 * sends. The fixture turns the death, forgetting and item-added signals into short texts in
 * `events`, so that one vector shows what was announced and in which order. A LocalPlayer is
 * checked alone at the end, with listeners of its own.
 */
#include "model/game_state.h"

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

class GameStateTest : public ::testing::Test {
protected:
    GameState state;
    WorldTypes types;
    std::vector<std::string> events;
    // Declared last so that it is destroyed first, while `state` and `events`, which the
    // listeners' connections reach, still exist.
    engine::ConnectionGroup connections;

    void SetUp() override {
        connections.add(state.creature_died.connect([this](const CreaturePtr& c, Position p) {
            events.push_back("died " + std::to_string(c->id) + " at " + std::to_string(p.x));
        }));
        connections.add(state.creature_forgotten.connect(
            [this](uint32_t id) { events.push_back("forgotten " + std::to_string(id)); }));
        connections.add(state.item_added.connect([this](Position p, const ItemPtr& item) {
            events.push_back("item " + std::to_string(item->type->id) + " at " +
                             std::to_string(p.x));
        }));
    }
    // Full health matters: a creature at 0 percent is announced as dead when it is taken off the
    // map, so a test that wants a death sets 0 itself.
    CreaturePtr known(uint32_t id, Position at) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->health_percent = 100;
        state.add_thing(at, c);
        return c;
    }
};

TEST_F(GameStateTest, MessagesKeepTheLastFiveHundred) {
    for (int i = 0; i < 501; i++)
        state.add_message(GameMessage(GameMessage::Kind::SAY, "a", std::to_string(i)));
    EXPECT_EQ(state.messages.size(), GameState::MAX_MESSAGES);
    EXPECT_EQ(state.messages.front().text, "1");
}

TEST_F(GameStateTest, ContainersAndTheFreeWindowNumber) {
    EXPECT_EQ(state.free_container_id(), 0);
    for (int id : {0, 1, 3}) {
        state.containers[id] =
            std::make_unique<ItemContainer>(id, item_of(types.common), "bag", 4, false,
                                            std::vector<ItemPtr>{item_of(types.common)});
    }
    // A number being waited for counts as taken: 0, 1 and 3 are open and 2 is awaited, so the next
    // free one is 4.
    state.awaited_container_id = 2;
    EXPECT_EQ(state.free_container_id(), 4);
    EXPECT_TRUE(state.container_item(1, 0));
    // One item means slot 0 alone is filled: 1 is past the end, -1 is below the range, and
    // container 2 is awaited but not open.
    EXPECT_FALSE(state.container_item(1, 1));
    EXPECT_FALSE(state.container_item(1, -1));
    EXPECT_FALSE(state.container_item(2, 0));
}

TEST_F(GameStateTest, AddThingTracksTheCharactersPosition) {
    const Position a(100, 100, 7), b(101, 100, 7);
    state.add_thing(a, item_of(types.ground));
    state.add_thing(b, item_of(types.ground));
    known(77, a);  // no character yet: the position stays
    EXPECT_FALSE(state.player.has_position);

    state.player.id = 5;
    state.player.walk.start_auto_walk(a);
    known(5, a);  // the first placement always tells the walk: arriving ends the auto-walk
    EXPECT_EQ(state.player.server_position, a);
    EXPECT_TRUE(state.player.has_position);
    EXPECT_FALSE(state.player.walk.is_auto_walking());

    state.player.walk.start_auto_walk(a);
    state.add_thing(a, state.get_creature(5));  // same place again: the walk hears nothing
    EXPECT_TRUE(state.player.walk.is_auto_walking());
    state.add_thing(b, state.get_creature(5));
    EXPECT_EQ(state.player_position(), b);
    EXPECT_EQ(events, (std::vector<std::string>{"item 100 at 100", "item 100 at 101"}));
}

TEST_F(GameStateTest, RemovalsAnnounceOnlyDeadCreatures) {
    const Position p(10, 10, 7);
    state.add_thing(p, item_of(types.ground));
    CreaturePtr living = known(1, p);
    CreaturePtr dead = known(2, p);
    dead->health_percent = 0;
    events.clear();
    // Positions count up from the ground at 0, which puts `dead` at 1 and `living` at 2. Taking 2
    // first leaves `dead` at 1; the other way round `living` would slide down to 1.
    EXPECT_EQ(state.remove_at(p, 2), Thing(living));  // the newest creature lies lowest
    EXPECT_EQ(state.remove_at(p, 1), Thing(dead));
    EXPECT_EQ(events, (std::vector<std::string>{"died 2 at 10"}));
}

TEST_F(GameStateTest, PlayerFellLaysTheCharacterDown) {
    const Position p(10, 10, 7);
    state.player.id = 5;
    state.player_fell();  // not known: nothing
    CreaturePtr own = known(5, p);
    // Takes the creature off through the map itself, so that it is still known by its id but
    // stands nowhere.
    state.map.remove_creature(own);
    state.player_fell();  // not on the map: nothing
    EXPECT_EQ(own->health_percent, 100);
    state.add_thing(p, own);
    state.player_fell();
    EXPECT_EQ(own->health_percent, 0);
    EXPECT_FALSE(own->is_on_map);
    EXPECT_EQ(events, (std::vector<std::string>{"died 5 at 10"}));
}

TEST_F(GameStateTest, ForgettingCreatures) {
    const Position centre(100, 100, 7);
    state.player.id = 5;
    CreaturePtr own = known(5, Position(300, 300, 7));
    CreaturePtr near = known(6, Position(101, 100, 7));
    CreaturePtr far = known(7, Position(150, 100, 7));
    // Both `own` and `far` are out of reach of the centre, 200 and 50 tiles away, but the
    // character itself is kept.
    state.forget_unaware_creatures(centre);
    EXPECT_TRUE(own->is_on_map);
    EXPECT_TRUE(near->is_on_map);
    EXPECT_FALSE(far->is_on_map);
    // Off the map is not forgotten: 7 can still be looked up by id, and no "forgotten 7" appears
    // in `events`.
    EXPECT_TRUE(state.get_creature(7));

    state.forget_creature(6);
    state.forget_creature(1234);
    EXPECT_FALSE(state.get_creature(6));
    EXPECT_FALSE(near->is_on_map);
    EXPECT_EQ(events, (std::vector<std::string>{"forgotten 6"}));
}

TEST_F(GameStateTest, RidesAndMounts) {
    state.player.id = 5;
    EXPECT_EQ(state.mount_of(5), 0u);
    EXPECT_FALSE(state.player_in_ride());
    // The key is the mount and the value its rider, so creature 9 carries 5.
    state.riders[9] = 5;
    EXPECT_EQ(state.mount_of(5), 9u);
    EXPECT_TRUE(state.player_in_ride());
    // Replaces the whole table: now the character is the mount, carrying 8, and that counts as
    // being in a ride as well.
    state.riders = {{5, 8}};
    EXPECT_TRUE(state.player_in_ride());
}

TEST(LocalPlayerTest, NotificationsFireOnlyForChanges) {
    LocalPlayer player;
    std::vector<std::string> fired;
    engine::ConnectionGroup c;
    c.add(player.health_changed.connect([&](int64_t, int64_t) { fired.push_back("health"); }));
    c.add(player.level_changed.connect([&](int64_t) { fired.push_back("level"); }));
    c.add(player.skills_changed.connect([&] { fired.push_back("skills"); }));
    c.add(player.conditions_changed.connect([&] { fired.push_back("conditions"); }));
    c.add(player.inventory_changed.connect([&](LocalPlayer::Slot) { fired.push_back("slot"); }));

    PlayerStats stats;
    stats.experience = 10;
    player.set_stats(stats);
    EXPECT_TRUE(fired.empty());
    stats.level = 2;
    stats.health = 50;
    player.set_stats(stats);
    // Setting the values already held, here and with conditions 0, fires nothing.
    player.set_skills(player.skill_levels, player.skill_percents);
    player.set_conditions(0);
    player.set_conditions(LocalPlayer::POISONED | LocalPlayer::IN_FIGHT);
    player.set_inventory_item(LocalPlayer::Slot::HEAD, nullptr);
    WorldTypes types;
    ItemPtr hat = item_of(types.common);
    player.set_inventory_item(LocalPlayer::Slot::HEAD, hat);
    player.set_inventory_item(LocalPlayer::Slot::HEAD, hat);
    // Emptying the slot removes its entry, which is why `inventory` is empty rather than holding a
    // null item.
    player.set_inventory_item(LocalPlayer::Slot::HEAD, nullptr);
    EXPECT_TRUE(player.inventory.empty());
    EXPECT_EQ(fired, (std::vector<std::string>{"health", "level", "conditions", "slot", "slot"}));
}

}  // namespace
