// Kind vocabularies, fight modes, targets, cooldowns and trade.
#include <gtest/gtest.h>

#include "content/item_type.h"
#include "model/cooldowns.h"
#include "model/fight_modes.h"
#include "model/game_message.h"
#include "model/kinds.h"
#include "model/trade.h"

namespace {

TEST(TypesKinds, NamesAndLookupsIgnoreCase) {
    // The counts pin the vocabularies that the numbers below rely on: rod_wind_hit is 182, the
    // last of 183. Inserting a name anywhere but at the end shifts the later numbers.
    EXPECT_EQ(MagicEffect::COUNT, 183);
    EXPECT_EQ(Missile::COUNT, 33);
    EXPECT_EQ(CreatureAura::COUNT, 7);
    EXPECT_EQ(FloatingText::COUNT, 11);
    EXPECT_EQ(GameMessage::COUNT, 23);

    struct Case {
        int found;
        int expected;
    };
    // A lookup gives the kind's number, or -1 when the whole name does not match. rod_wind is a
    // missile and only the start of an effect's name, so the effects do not know it; spaces do not
    // stand in for underscores.
    const Case cases[] = {
        {MagicEffect::kind_named("rod_wind_hit"), 182},
        {MagicEffect::kind_named("ROD_WIND_HIT"), 182},
        {MagicEffect::kind_named("rod_wind"), -1},
        {MagicEffect::kind_named("rod wind hit"), -1},
        {MagicEffect::kind_named(""), -1},
        {MagicEffect::kind_named("blood"), 0},
        {MagicEffect::kind_named("Great_Fan_Ice_W"), 160},
        {MagicEffect::kind_named("ultimate_pulse_death"), 129},
        {Missile::kind_named("rod_wind"), 32},
        {Missile::kind_named("magic_wall"), 15},
        {CreatureAura::kind_named("ultimate_death"), 6},
        {FloatingText::kind_named("plain"), 0},
        {FloatingText::kind_named("yellow"), 10},
        {GameMessage::kind_named("spell"), 22},
        {GameMessage::kind_named("look"), 18},
    };
    // The lookups already ran while the table was built, so the index is what tells a failing case
    // apart.
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;
    }
    EXPECT_EQ(Missile::name_of(Missile::Kind::MAGIC_WALL), "magic_wall");
    EXPECT_EQ(MagicEffect::name_of(MagicEffect::Kind::BLAST_AREA), "blast_area");
    // 183 is one past the last kind; it gives an empty name, and an empty name in turn looks up as
    // -1.
    EXPECT_EQ(MagicEffect::name_of(MagicEffect::Kind(183)), "");
    EXPECT_EQ(FloatingText::name_of(FloatingText::Kind::EXPERIENCE), "experience");
    EXPECT_EQ(GameMessage::name_of(GameMessage::Kind::RULE_VIOLATION_CONTINUE),
              "rule_violation_continue");
    // Every name goes back to its own kind.
    for (int k = 0; k < MagicEffect::COUNT; k++) {
        // Two kinds sharing a name would both look up as one number, so this loop also keeps the
        // names unique.
        EXPECT_EQ(MagicEffect::kind_named(MagicEffect::name_of(MagicEffect::Kind(k))), k);
    }

    const GameMessage said(GameMessage::Kind::SAY, "Orla", "hello");
    EXPECT_EQ(said.position, Position());
    EXPECT_EQ(said.channel_id, 0);
    EXPECT_FALSE(said.look);
}

TEST(TypesFightModes, ChangesAreAnnouncedOnce) {
    FightModes modes;
    EXPECT_EQ(modes.stance, FightModes::Stance::BALANCED);
    EXPECT_FALSE(modes.chase);
    EXPECT_TRUE(modes.secure);
    int changes = 0;
    // The returned connection is not kept, and the listener still hears the later change.
    modes.changed.connect([&] { changes++; });
    // These are the modes already in force, so nothing is announced. The next call differs in one
    // value and is announced once.
    modes.set_modes(FightModes::Stance::BALANCED, false, true);
    EXPECT_EQ(changes, 0);
    modes.set_modes(FightModes::Stance::BALANCED, false, false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(modes.secure);

    CombatTargets targets;
    std::vector<std::pair<uint32_t, uint32_t>> attacks;
    std::vector<std::pair<uint32_t, uint32_t>> follows;
    // Listeners get the new id first and the replaced one second.
    targets.attacking_changed.connect([&](uint32_t id, uint32_t old) {
        attacks.push_back({id, old});
    });
    targets.following_changed.connect([&](uint32_t id, uint32_t old) {
        follows.push_back({id, old});
    });
    // 0 means no target. Clearing when there is none and setting 5 again are silent, so four calls
    // give two announcements: (5, 0) and (0, 5).
    targets.set_attacking(0);
    targets.set_attacking(5);
    targets.set_attacking(5);
    targets.set_attacking(0);
    targets.set_following(9);
    EXPECT_EQ(attacks, (std::vector<std::pair<uint32_t, uint32_t>>{{5, 0}, {0, 5}}));
    EXPECT_EQ(follows, (std::vector<std::pair<uint32_t, uint32_t>>{{9, 0}}));
    EXPECT_EQ(targets.following, 9u);
}

TEST(TypesCooldowns, LongerBlocksReplaceRunningOnes) {
    using Group = Cooldowns::Group;
    Cooldowns cooldowns;
    // The arguments are the length and the current time, so this block ends at 0 + 2000.
    cooldowns.block_group(Group::ATTACK, 2000, 0);
    cooldowns.block_group(Group::ATTACK, 1000, 500);  // 1500 left is not less than 1000
    EXPECT_EQ(cooldowns.of_group(Group::ATTACK, 500)->ends_at, 2000);
    // At 500 the running block has 1500 left, less than the new 2000, so it is replaced and ends
    // at 500 + 2000 = 2500.
    cooldowns.block_group(Group::ATTACK, 2000, 500);
    EXPECT_EQ(cooldowns.of_group(Group::ATTACK, 500)->ends_at, 2500);
    // The end time itself is already free: blocked at 2499, open at 2500.
    EXPECT_TRUE(cooldowns.of_group(Group::ATTACK, 2499));
    EXPECT_FALSE(cooldowns.of_group(Group::ATTACK, 2500));
    EXPECT_FALSE(cooldowns.of_group(Group::HEALING, 0));

    cooldowns.block_group(Group::SUPPORT, 0, 100);  // stored, but never running
    EXPECT_FALSE(cooldowns.of_group(Group::SUPPORT, 100));
    cooldowns.block_group(Group::ATTACK, 0, 600);  // a running block stays
    EXPECT_EQ(cooldowns.of_group(Group::ATTACK, 600)->ends_at, 2500);

    // The block runs from 1000 to 2000. At 1250 it has 750 of 1000 left, which is 0.75; after the
    // end the time left stays at 0 instead of going negative. A block of length 0 gives 0.0 rather
    // than a division by zero.
    const Cooldowns::Block block(1000, 1000);
    EXPECT_DOUBLE_EQ(block.part_left(1250), 0.75);
    EXPECT_EQ(block.left(3000), 0);
    EXPECT_DOUBLE_EQ(Cooldowns::Block(0, 0).part_left(0), 0.0);

    // Carries both rune flags, to show that the healing one decides which group an item waits for.
    ItemType both;
    both.flags = ItemType::HEALING_RUNE | ItemType::RUNE;
    ItemType rune;
    rune.flags = ItemType::RUNE;
    ItemType potion;
    potion.flags = ItemType::POTION;
    // From here the rune group is blocked until 1000 and multi-use until 300. A plain rune follows
    // the first, a potion the second.
    cooldowns.block_group(Group::RUNE, 1000, 0);
    cooldowns.block_multi_use(300, 0);
    EXPECT_FALSE(cooldowns.of_item(&both, 10));  // follows the healing group, which is free
    EXPECT_EQ(cooldowns.of_item(&rune, 10)->ends_at, 1000);
    EXPECT_EQ(cooldowns.of_item(&potion, 10)->ends_at, 300);
    EXPECT_EQ(cooldowns.of_potion(10)->ends_at, 300);
    // This would end at 10 + 200 = 210, before the running 300, so the longer block stays.
    cooldowns.block_multi_use(200, 10);
    EXPECT_EQ(cooldowns.of_potion(10)->ends_at, 300);
    // A null type has no block; callers need not check before asking.
    EXPECT_FALSE(cooldowns.of_item(nullptr, 10));
    EXPECT_FALSE(cooldowns.of_item(&potion, 300));

    // Group names match by exact case, unlike the kind names above: "Rune" is not found.
    EXPECT_EQ(Cooldowns::group_named("rune"), 3);
    EXPECT_EQ(Cooldowns::group_named("attack"), 0);
    EXPECT_EQ(Cooldowns::group_named("Rune"), -1);
}

TEST(TypesTrade, OfferedCellsAndDefaults) {
    ItemType fish;
    fish.id = 659;
    ItemType coin;
    coin.id = 652;
    // Each call makes a new item, so an offer can match a bag cell only by type and count, never
    // by pointer.
    auto item = [](const ItemType& type, int count) { return std::make_shared<Item>(type, count); };
    const ItemContainer bag(0, nullptr, "bag", 8, false,
                            {item(coin, 3), item(fish, 2), item(fish, 2), item(fish, 2)});

    Trade trade("Bram");
    EXPECT_EQ(trade.own_state, Trade::State::OFFERING);
    EXPECT_EQ(trade.partner_state, Trade::State::OFFERING);
    EXPECT_EQ(trade.changed_by, Trade::ChangedBy::NOBODY);

    struct Case {
        std::vector<ItemPtr> offer;
        std::vector<int> cells;
    };
    // Each offered item takes the first matching cell that is still free, in the order of the
    // offer. Two fish of 2 give cells 1 and 2, not 1 twice; a second coin stack finds no cell
    // left. Counts must be equal: 5 fish are not gathered from cells of 2.
    const Case cases[] = {
        {{item(fish, 2), item(fish, 2)}, {1, 2}},
        {{item(fish, 5)}, {}},
        {{item(coin, 3), item(coin, 3)}, {0}},
        {{item(fish, 2), item(coin, 3)}, {1, 0}},
    };
    for (const Case& test : cases) {
        // The same trade serves all cases, so cells taken for one offer must not stay taken for
        // the next.
        trade.own_offer.items = test.offer;
        EXPECT_EQ(trade.offered_cells(bag), test.cells);
    }
}

}  // namespace
