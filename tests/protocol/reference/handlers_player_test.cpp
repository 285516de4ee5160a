// The player and container handlers.

#include "parser_fixture.h"

namespace {

using PlayerHandlers = ParserTest;
using Slot = LocalPlayer::Slot;

// Setting the slot counts as new even when the item has the same type as the one worn, so both
// sets announce. The first clear removes something and the second finds the slot empty, which
// makes three events from four messages.
TEST_F(PlayerHandlers, InventoryAnnouncesEveryNewItemAndOnlyARealClear) {
    ModelEvents events(state);
    apply(op_of(Codes::SET_INVENTORY, Slot::ARMOR, item(141)),
          op_of(Codes::SET_INVENTORY, Slot::ARMOR, item(141)),
          op_of(Codes::CLEAR_INVENTORY, Slot::ARMOR), op_of(Codes::CLEAR_INVENTORY, Slot::ARMOR));
    const std::string armor = engine::Text::format("inventory_changed %d", int(Slot::ARMOR));
    EXPECT_EQ(events.take(), (std::vector<std::string>{armor, armor, armor}));
    EXPECT_TRUE(state.player.inventory.empty());
}

TEST_F(PlayerHandlers, StatsSkillsAndConditionsAnnounceWhatDiffers) {
    ModelEvents events(state);
    auto stats = std::make_unique<PlayerStats>();
    stats->health = 150;
    stats->max_health = 200;
    stats->level = 8;
    // The copy must be taken before stats is moved into the first message. It keeps health,
    // max_health and level, and differs only in fields that have no event of their own.
    auto quiet = std::make_unique<PlayerStats>(*stats);
    quiet->experience = 4200;
    quiet->level_percent = 30;
    quiet->soul = 100;
    // One entry per skill, and the handler insists on the count: the lists of seven pass, while
    // the list of six further down is refused.
    IntList levels(7, 10);
    IntList percents(7, 0);
    apply(op_of(Codes::STATS, std::move(stats)));
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"health_changed 150 200", "level_changed 8"}));
    apply(op_of(Codes::STATS, std::move(quiet)), op_of(Codes::SKILLS, levels, percents),
          op_of(Codes::SKILLS, levels, percents), op_of(Codes::CONDITIONS, n(1 | 64)),
          op_of(Codes::CONDITIONS, n(1 | 64)));
    // Five messages give two events. The quiet stats raise none although they are stored, as the
    // experience of 4200 shows, and the repeated skills and conditions change nothing.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"skills_changed", "conditions_changed"}));
    EXPECT_EQ(state.player.stats.experience, 4200);
    EXPECT_EQ(state.player.skill_levels[size_t(LocalPlayer::Skill::AXE)], 10);
    EXPECT_EQ(state.player.conditions(), LocalPlayer::POISONED | LocalPlayer::HASTED);
    // A skill list of the wrong length, or a stat beyond its width, is refused.
    EXPECT_EQ(apply(op_of(Codes::SKILLS, IntList(6, 1), percents)).problem,
              "opcode 0xA1: skill lists of the wrong length");
    auto huge = std::make_unique<PlayerStats>();
    huge->level = 70000;
    EXPECT_EQ(apply(op_of(Codes::STATS, std::move(huge))).problem,
              "opcode 0xA0: level 70000 out of range");
    // The refused record must leave the earlier one untouched, so the level is still 8 and not
    // 70000.
    EXPECT_EQ(state.player.stats.level, 8);
}

TEST_F(PlayerHandlers, VipsAndOutfitWindow) {
    ModelEvents events(state);
    engine::LogCapture log;
    // The second add reuses id 40 and replaces the entry, so one VIP remains under the new name.
    // Id 41 was never added: its state change is logged and creates no entry.
    apply(op_of(Codes::VIP_ADD, std::make_unique<VipEntry>(40, "Old", false)),
          op_of(Codes::VIP_ADD, std::make_unique<VipEntry>(40, "Bren Holt", false)),
          op_of(Codes::VIP_ONLINE, n(40)), op_of(Codes::VIP_OFFLINE, n(41)));
    ASSERT_EQ(state.vips.size(), 1u);
    EXPECT_EQ(state.vips.at(40).name, "Bren Holt");
    EXPECT_TRUE(state.vips.at(40).is_online);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Reference game: state of unknown VIP 41"});
    CreatureLook look;
    look.outfit.look_type = 133;
    apply(op_of(Codes::OUTFIT_WINDOW, look, n(128), n(140)));
    // The VIP messages raise none of the recorded events, so the look type from the outfit window
    // is all that is left to take.
    EXPECT_EQ(events.take(), std::vector<std::string>{"body_asked 133"});
}

TEST_F(PlayerHandlers, RefusedStepByWalkState) {
    struct Case {
        const char* name;
        bool auto_walking;
        int retries;
        bool stop;
        Creature::Direction facing;
        bool still_auto;
    };
    using D = Creature::Direction;
    // A refused step turns the player to the direction in the message, except while an auto-walk
    // still has a retry. Then the facing stays SOUTH and the walk goes on. With the retries used
    // up the walk ends and the turn to WEST is applied. Without an auto-walk the outcome does not
    // ask for a stop.
    const Case cases[] = {
        {"no auto-walk", false, 0, false, D::WEST, false},
        {"retry left", true, 0, true, D::SOUTH, true},
        {"retries used up", true, PlayerWalk::MAX_AUTO_WALK_RETRIES + 1, true, D::WEST, false},
    };
    state.player.id = 0x10000001;
    // The creature carries the player's own id, which is how the handler's turn becomes visible on
    // it.
    CreaturePtr own = place(state.player.id, {50, 50, 7});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one player and one creature, so facing and walk are put back first. SOUTH
        // differs from the WEST in the message, which lets a turn be told from no turn.
        own->direction = D::SOUTH;
        state.player.walk.stop_auto_walk();
        if (c.auto_walking) state.player.walk.start_auto_walk({60, 50, 7});
        // Set after the walk is started or stopped, so the handler sees the row's own count
        // whatever those calls do to it.
        state.player.walk.auto_walk_retries = c.retries;
        const Outcome outcome = apply(op_of(Codes::CANCEL_WALK, D::WEST));
        EXPECT_EQ(outcome.stop_walk, c.stop);
        EXPECT_EQ(own->direction, c.facing);
        EXPECT_EQ(state.player.walk.is_auto_walking(), c.still_auto);
    }
}

TEST_F(PlayerHandlers, ClearTargetCancelsOnlyAnAttackOnACreatureOnTheMap) {
    struct Case {
        const char* name;
        uint32_t attacking;
        bool on_map;
        bool cancel;
    };
    const Case cases[] = {
        {"nobody", 0, false, false},
        {"off the map", 70, false, false},
        {"on the map", 70, true, true},
    };
    // The creature is known to the state in all rows, so "off the map" differs from "on the map"
    // by its place alone.
    CreaturePtr target = state.get_or_add_creature(70);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the placement an earlier row may have left, so on_map alone decides whether
        // the target stands on the map.
        state.map.remove_creature(target);
        if (c.on_map) state.map.add_thing({3, 3, 7}, target);
        state.targets.attacking = c.attacking;
        state.player.walk.start_auto_walk({9, 9, 7});
        const Outcome outcome = apply(op_of(Codes::CLEAR_TARGET));
        EXPECT_EQ(outcome.cancel_attack, c.cancel);
        // The auto-walk ends together with a cancelled attack and otherwise runs on.
        EXPECT_EQ(state.player.walk.is_auto_walking(), !c.cancel);
        EXPECT_EQ(state.targets.attacking, c.attacking);  // the protocol clears it
    }
}

TEST_F(PlayerHandlers, CooldownsAnnounceEvenWhenTheRunningBlockStays) {
    ModelEvents events(state);
    apply(op_of(Codes::SPELL_GROUP_COOLDOWN, Cooldowns::Group::HEALING, n(2000)),
          op_of(Codes::SPELL_GROUP_COOLDOWN, Cooldowns::Group::HEALING, n(500)),
          op_of(Codes::MULTI_USE_COOLDOWN, n(1000)));
    EXPECT_EQ(events.take(), (std::vector<std::string>{"cooldowns_changed", "cooldowns_changed",
                                                       "cooldowns_changed"}));
    // The 500 block is shorter than the 2000 one already running, so the longer one stays in
    // force. The message is announced all the same, hence three events for three messages.
    const auto block = state.cooldowns.of_group(Cooldowns::Group::HEALING, clock.now_msec());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->duration, 2000);
    ASSERT_TRUE(state.cooldowns.of_potion(clock.now_msec()));
}

TEST_F(PlayerHandlers, NpcWindowTasksLooksNamesRidesAndTrade) {
    ModelEvents events(state);
    auto window = [](uint32_t npc) {
        return std::make_unique<NpcWindow>(npc, NpcWindow::Kind::SHOP, "Wares", 10, 0);
    };
    auto tasks = std::make_unique<TasksState>();
    tasks->streak = 4;
    auto look = std::make_unique<ItemLook>();
    look->type = &type(141);
    ItemNames names = {{141, "amber ring"}};
    // Nine messages, six events. Closing the window of NPC 5 does not match the open one, the item
    // names are stored silently, and closing a trade when none is open says nothing. Creature 92
    // gets a ride event although it had no ride to end.
    apply(op_of(Codes::NPC_WINDOW, window(0x80000001)), op_of(Codes::NPC_WINDOW_CLOSE, n(5)),
          op_of(Codes::TASKS_STATE, std::move(tasks)), op_of(Codes::ITEM_LOOK, std::move(look)),
          op_of(Codes::ITEM_NAMES, names), op_of(Codes::RIDE, n(90), n(91)),
          op_of(Codes::RIDE, n(92), n(0)), op_of(Codes::TRADE_CLOSE, false),
          op_of(Codes::TRADE_STATE, std::make_unique<Trade>("Bren Holt")));
    // Ids are unsigned: 0x80000001 is 2147483649, which a signed 32-bit number would show as
    // -2147483647.
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"npc_window_opened 2147483649", "tasks_changed 4",
                                        "item_looked 141", "ride_changed 90 91",
                                        "ride_changed 92 0", "trade_changed Bren Holt"}));
    ASSERT_TRUE(state.npc_window);  // closing another NPC's window leaves it open
    EXPECT_EQ(state.tasks->streak, 4);
    EXPECT_EQ(state.item_names, names);
    // A mount of 0 means no ride, so 92 leaves no entry and only the pair 90 on 91 is kept.
    EXPECT_EQ(state.riders, (std::map<uint32_t, uint32_t>{{90, 91}}));
    apply(op_of(Codes::NPC_WINDOW_CLOSE, n(0x80000001)), op_of(Codes::RIDE, n(90), n(0)),
          op_of(Codes::TRADE_CLOSE, true));
    EXPECT_EQ(events.take(), (std::vector<std::string>{"npc_window_closed 2147483649",
                                                       "ride_changed 90 0", "trade_closed 1"}));
    EXPECT_FALSE(state.npc_window);
    EXPECT_FALSE(state.trade);
    EXPECT_TRUE(state.riders.empty());
}

TEST_F(PlayerHandlers, ListenerThatReplacesTheWindowLeavesLaterListenersAWholeRecord) {
    std::string seen;
    // This listener destroys the record the state holds while the signal is still being delivered.
    // The handler therefore has to keep the announced record alive until the last listener has
    // returned, or the second one would read a freed title.
    engine::ScopedConnection first =
        state.npc_window_opened.connect([this](const NpcWindow&) { state.npc_window.reset(); });
    engine::ScopedConnection second =
        state.npc_window_opened.connect([&](const NpcWindow& w) { seen = w.title; });
    apply(op_of(Codes::NPC_WINDOW,
                std::make_unique<NpcWindow>(7, NpcWindow::Kind::BANK, "Vault", 0, 0)));
    EXPECT_EQ(seen, "Vault");
}

class ContainerHandlers : public ParserTest {
protected:
    ContainerPtr container(int id, int capacity, int count) const {
        std::vector<ItemPtr> items;
        // Each item's count is its starting slot, so the counts alone show later which items moved
        // or dropped out.
        for (int i = 0; i < count; i++) items.push_back(item(141, i));
        return std::make_unique<ItemContainer>(id, item(150), "Bag", capacity, false,
                                               std::move(items));
    }
    std::vector<int> counts(int id) const {
        std::vector<int> out;
        for (const ItemPtr& i : state.containers.at(id)->items) out.push_back(i->count);
        return out;
    }
};

TEST_F(ContainerHandlers, OpenAddUpdateRemoveAndClose) {
    ModelEvents events(state);
    engine::LogCapture log;
    // Opening window 2 again replaces it. It is full with 8 of 8, so the added 99 goes in front
    // and the last item, count 7, falls off the end.
    apply(op_of(Codes::OPEN_CONTAINER, container(2, 8, 8)),
          op_of(Codes::OPEN_CONTAINER, container(2, 8, 8)),
          op_of(Codes::ADD_CONTAINER_ITEM, n(2), item(141, 99)));
    EXPECT_EQ(counts(2), (std::vector<int>{99, 0, 1, 2, 3, 4, 5, 6}));
    // Slot 1 changes from 0 to 50, and slot 8 is past the last slot, 7. Removing slot 0 drops the
    // 99 and leaves slots 0 to 6, so slot 7 is now missing too. Messages for window 3, which is
    // not open, are ignored without a log entry.
    apply(op_of(Codes::UPDATE_CONTAINER_ITEM, n(2), n(1), item(141, 50)),
          op_of(Codes::UPDATE_CONTAINER_ITEM, n(2), n(8), item(141, 51)),
          op_of(Codes::REMOVE_CONTAINER_ITEM, n(2), n(0)),
          op_of(Codes::REMOVE_CONTAINER_ITEM, n(2), n(7)),
          op_of(Codes::ADD_CONTAINER_ITEM, n(3), item(141)),
          op_of(Codes::UPDATE_CONTAINER_ITEM, n(3), n(0), item(141)),
          op_of(Codes::REMOVE_CONTAINER_ITEM, n(3), n(0)), op_of(Codes::CLOSE_CONTAINER, n(3)));
    EXPECT_EQ(counts(2), (std::vector<int>{50, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"Reference game: container 2 has no slot 8 to change",
                                        "Reference game: container 2 has no slot 7 to empty"}));
    apply(op_of(Codes::CLOSE_CONTAINER, n(2)));
    EXPECT_TRUE(state.containers.empty());
    // Two opens, one add, one update, one removal and the close make six. The messages that hit a
    // missing slot or window announce nothing.
    EXPECT_EQ(events.take(), std::vector<std::string>(6, "container_changed 2"));
    // A window number beyond a byte is refused, not cut to another window.
    EXPECT_EQ(apply(op_of(Codes::OPEN_CONTAINER, container(258, 8, 0))).problem,
              "opcode 0x6E: container 258 is malformed");
    // Cut to a byte, 258 would become 2, and a window 2 would be standing here.
    EXPECT_TRUE(state.containers.empty());
}

}  // namespace
