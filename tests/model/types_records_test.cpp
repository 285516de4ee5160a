// Slots, creatures, outfits, items, containers, looks and the character list.
#include <gtest/gtest.h>

#include "content/item_type.h"
#include "model/character_list.h"
#include "model/creature.h"
#include "model/item.h"
#include "model/local_player_base.h"

namespace {

using Slot = LocalPlayerBase::Slot;
using Direction = Creature::Direction;

// Sets only the id and the flags; the other fields keep ItemType's defaults. Callers hold the
// result in a named local for as long as the items built from it are used.
ItemType type_with(int id, uint64_t flags) {
    ItemType type;
    type.id = id;
    type.flags = flags;
    return type;
}

TEST(TypesSlots, OrdinalsWireCodesAndConditionBits) {
    // A wire code is the slot's ordinal plus one: HEAD is 0 and travels as 1, CAPE is 11 and
    // travels as 12. Codes outside 1 to 12 have no slot, which is why 0 and 13 are refused below.
    EXPECT_EQ(int(Slot::HEAD), 0);
    EXPECT_EQ(LocalPlayerBase::wire_code_of(Slot::HEAD), 1);
    EXPECT_EQ(int(Slot::CAPE), 11);
    EXPECT_EQ(LocalPlayerBase::wire_code_of(Slot::CAPE), 12);
    // Starts on a slot other than the expected one, so that the check for CAPE proves the lookup
    // wrote its result through the reference (12 - 1 = 11).
    Slot slot = Slot::HEAD;
    EXPECT_TRUE(LocalPlayerBase::slot_of_wire_code(12, slot));
    EXPECT_EQ(slot, Slot::CAPE);
    EXPECT_FALSE(LocalPlayerBase::slot_of_wire_code(0, slot));
    EXPECT_FALSE(LocalPlayerBase::slot_of_wire_code(13, slot));
    // SKILL_COUNT has to stay one above the last ordinal; a skill added after FISHING breaks this
    // line until the count follows.
    EXPECT_EQ(int(LocalPlayerBase::Skill::FISHING), LocalPlayerBase::SKILL_COUNT - 1);

    // 129 is 128 + 1, so two bits are set. Each mask must overlap them, and the last check shows
    // that the two masks together leave no bit of 129 uncovered.
    const int conditions = 129;
    EXPECT_TRUE(conditions & LocalPlayerBase::POISONED);
    EXPECT_TRUE(conditions & LocalPlayerBase::IN_FIGHT);
    EXPECT_FALSE(conditions & ~(LocalPlayerBase::POISONED | LocalPlayerBase::IN_FIGHT));

    ItemType helmet;
    // The first cloth slot has to land on the first worn slot, so the two numberings are tied
    // together at their start.
    helmet.cloth_slot = ItemType::FIRST_CLOTH_SLOT;
    EXPECT_EQ(helmet.worn_slot(), Slot::HEAD);
}

TEST(TypesCreature, DirectionOfDelta) {
    struct Case {
        Position delta;
        Direction expected;
    };
    // Only the signs of x and y count: (3, -5) is NORTHEAST although y is larger, and z is
    // ignored. With x and y both zero the answer falls back to SOUTH, as in (0, 0, 1).
    const Case cases[] = {
        {{3, -5, 0}, Direction::NORTHEAST},  {{0, 2, 1}, Direction::SOUTH},
        {{0, 0, 1}, Direction::SOUTH},       {{-1, 0, 0}, Direction::WEST},
        {{0, -1, 0}, Direction::NORTH},      {{7, 0, 0}, Direction::EAST},
        {{-2, 3, 0}, Direction::SOUTHWEST},  {{1, 1, 0}, Direction::SOUTHEAST},
        {{-4, -4, 0}, Direction::NORTHWEST},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Creature::direction_of(test.delta), test.expected)
            << test.delta.x << "," << test.delta.y;
    }
    // The table has to work both ways, so a direction listed twice with different deltas, or a
    // delta listed under two directions, fails here.
    for (const Creature::Offset& offset : Creature::OFFSETS) {
        EXPECT_EQ(Creature::direction_of(offset.delta), offset.direction);
        EXPECT_EQ(Creature::offset_of(offset.direction), offset.delta);
    }
}

TEST(TypesCreature, StepsSightAndDeath) {
    Creature wolf(0x40000001u);
    EXPECT_EQ(wolf.kind, Creature::Kind::MONSTER);
    EXPECT_EQ(wolf.direction, Direction::SOUTH);
    EXPECT_EQ(wolf.step_started_msec, Creature::NEVER);

    // A step onto the same position is ignored as a whole: direction, start time and target all
    // keep their initial values.
    wolf.start_step({5, 5, 7}, {5, 5, 7}, 100);
    EXPECT_EQ(wolf.direction, Direction::SOUTH);
    EXPECT_EQ(wolf.step_started_msec, Creature::NEVER);
    EXPECT_EQ(wolf.step_to, Position());

    // The delta is (4 - 5, 0) = (-1, 0), so the step also turns the creature west before its ends
    // and start time are checked.
    wolf.start_step({5, 5, 7}, {4, 5, 7}, 100);
    EXPECT_EQ(wolf.direction, Direction::WEST);
    EXPECT_EQ(wolf.step_from, Position(5, 5, 7));
    EXPECT_EQ(wolf.step_to, Position(4, 5, 7));
    EXPECT_EQ(wolf.step_started_msec, 100);
    // NEVER in the start time is what marks that no step is being shown; stopping goes back to it.
    wolf.stop_step();
    EXPECT_EQ(wolf.step_started_msec, Creature::NEVER);

    // No health has been set so far, and such a creature counts as dead. Code that needs a living
    // one must set health_percent first; 1 is already enough.
    EXPECT_TRUE(wolf.is_dead());
    wolf.health_percent = 1;
    EXPECT_FALSE(wolf.is_dead());

    // Invisibility hides a monster but not a player, so the answer depends on the kind as well as
    // on the flag.
    EXPECT_TRUE(wolf.can_be_seen());
    wolf.invisible = true;
    EXPECT_FALSE(wolf.can_be_seen());
    Creature player(0x10000001u);
    player.kind = Creature::Kind::PLAYER;
    player.invisible = true;
    EXPECT_TRUE(player.can_be_seen());
}

TEST(TypesOutfit, DefaultsCopyAndCompare) {
    Outfit plain;
    // The seven colours end with wrist and skin. Skin alone starts at 1, so a fresh outfit is not
    // all zeros.
    EXPECT_EQ(plain.colours(), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
    Outfit dressed;
    dressed.look_type = 128;
    dressed.wrist = 3;
    dressed.skin = 4;
    EXPECT_FALSE(plain.same_as(dressed));
    // After the copy the two outfits agree in look_type too, which colours() does not list: wrist
    // 3 and skin 4 show up there as the sixth and seventh numbers, 128 nowhere.
    plain.copy_from(dressed);
    EXPECT_TRUE(plain.same_as(dressed));
    EXPECT_EQ(plain.colours(), (std::array<int, 7>{0, 0, 0, 0, 0, 3, 4}));
    // The pointer leads into this very outfit, so writing through it changes the part. look_type
    // is no colour part and gives null, which callers have to check.
    EXPECT_EQ(plain.part_named("wrist"), &plain.wrist);
    EXPECT_EQ(plain.part_named("look_type"), nullptr);
}

TEST(TypesItem, LootAndFluid) {
    const ItemType coins = type_with(1, ItemType::STACKABLE | ItemType::PICKUPABLE);
    const ItemType bag = type_with(2, ItemType::CONTAINER | ItemType::PICKUPABLE);
    const ItemType vial = type_with(3, ItemType::FLUID_CONTAINER | ItemType::PICKUPABLE);
    // Both types can be picked up; the container flag is what keeps the bag from being loot.
    EXPECT_TRUE(Item(coins, 5).is_loot());
    EXPECT_FALSE(Item(bag).is_loot());
    // The count is read as a fluid only for a fluid container: 7 on the vial is fluid 7, while 5
    // coins give 0.
    EXPECT_EQ(Item(coins, 5).fluid(), 0);
    EXPECT_EQ(Item(vial, 7).fluid(), 7);
    // Without a count argument the item holds 0, not 1.
    const Item fresh(coins);
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.rarity, Item::Rarity::COMMON);
    EXPECT_FALSE(fresh.fallen);
}

TEST(TypesContainer, AddUpdateRemove) {
    const ItemType stone = type_with(9, 0);
    // The three share one type and are told apart by pointer, so the list comparisons below check
    // for the same objects in the same order.
    auto a = std::make_shared<Item>(stone, 1);
    auto b = std::make_shared<Item>(stone, 2);
    auto c = std::make_shared<Item>(stone, 3);
    struct Case {
        int capacity;
        std::vector<ItemPtr> before;
        std::vector<ItemPtr> after;  // after adding c
    };
    // A new item goes to the front, and a full container loses its last one: with capacity 2, {a,
    // b} becomes {c, a}; with capacity 3 nothing is lost.
    const Case cases[] = {
        {2, {a, b}, {c, a}}, {3, {a, b}, {c, a, b}},
        {0, {}, {c}},  // nothing to drop: the new item is still taken
        {0, {a}, {c}},       {1, {}, {c}},
    };
    for (const Case& test : cases) {
        ItemContainer box(1, a, "box", test.capacity, false, test.before);
        box.add_item(c);
        EXPECT_EQ(box.items, test.after) << "capacity " << test.capacity;
    }

    // Two items, so the valid indices are 0 and 1. Index 2 equals the size and is refused like -1,
    // although the capacity of 4 would have room, and the items stay as they were.
    ItemContainer box(3, nullptr, "box", 4, true, {a, b});
    EXPECT_FALSE(box.update_item(2, c));
    EXPECT_FALSE(box.update_item(-1, c));
    EXPECT_EQ(box.items, (std::vector<ItemPtr>{a, b}));
    // An update swaps the item in place, while a removal closes the gap: after index 0 is removed,
    // c has moved from index 1 to 0.
    EXPECT_TRUE(box.update_item(1, c));
    EXPECT_EQ(box.items, (std::vector<ItemPtr>{a, c}));
    EXPECT_FALSE(box.remove_item(2));
    EXPECT_FALSE(box.remove_item(-1));
    EXPECT_TRUE(box.remove_item(0));
    EXPECT_EQ(box.items, (std::vector<ItemPtr>{c}));
}

TEST(TypesLook, WantsCard) {
    const ItemType wall = type_with(300, ItemType::NOT_MOVEABLE);
    const ItemType sword = type_with(907, ItemType::PICKUPABLE);
    auto monster = std::make_shared<Creature>(7u);
    auto player = std::make_shared<Creature>(8u);
    player->kind = Creature::Kind::PLAYER;
    EXPECT_FALSE(LookSubject::of_creature(monster).wants_card());
    EXPECT_TRUE(LookSubject::of_creature(player).wants_card());
    EXPECT_FALSE(LookSubject::of_item(std::make_shared<Item>(wall), LookSubject::Place::GROUND)
                     .wants_card());
    const LookSubject worn =
        LookSubject::of_item(std::make_shared<Item>(sword), LookSubject::Place::WORN);
    EXPECT_TRUE(worn.wants_card());
    EXPECT_EQ(worn.place, LookSubject::Place::WORN);
    EXPECT_EQ(LookSubject::of_creature(player).place, LookSubject::Place::GROUND);
    // A subject with neither a creature nor an item has to be answered as well, and wants no card.
    EXPECT_FALSE(LookSubject().wants_card());
    const LookDescription read;
    // UNSAID and -1.0 stand for values that were not read, which keeps them apart from a real 0.
    EXPECT_EQ(read.attack, LookDescription::UNSAID);
    EXPECT_EQ(read.weight, -1.0);
}

TEST(TypesCharacterList, TakeDetails) {
    CharacterList list;
    list.characters.emplace_back("Orla", "Fenmoor", "127.0.0.1", 7172);
    list.characters.emplace_back("Bram", "Fenmoor", "127.0.0.1", 7172);
    list.characters.emplace_back("Tam", "Fenmoor", "127.0.0.1", 7172);
    // The key must equal the character's name exactly. The last field lists outfit parts by name,
    // and parts left out keep their defaults.
    const std::map<std::string, CharacterDetails> details = {
        {"Orla", {"warden", 12, {{"look_type", 130}, {"head", 2}, {"wrist", 5}}}},
        {"bram", {"mystic", 30, {{"look_type", 131}}}},  // another case: not merged
        {"Tam", {"ranger", 4, {}}},
        {"Nobody", {"ranger", 9, {}}},
    };
    // The same details are taken twice with a copy made in between; the checks run on both states,
    // so a second merge must change nothing.
    list.take_details(details);
    const CharacterList once = list;
    list.take_details(details);

    // The cast gives both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (const CharacterList* merged : {&once, static_cast<const CharacterList*>(&list)}) {
        const CharacterEntry& orla = merged->characters[0];
        EXPECT_EQ(orla.vocation, "warden");
        EXPECT_EQ(orla.level, 12);
        EXPECT_EQ(orla.outfit.look_type, 130);
        // Head 2 and wrist 5 come from the details; the closing 1 is the default skin, which was
        // not given.
        EXPECT_EQ(orla.outfit.colours(), (std::array<int, 7>{2, 0, 0, 0, 0, 5, 1}));
        const CharacterEntry& bram = merged->characters[1];
        EXPECT_EQ(bram.vocation, "");
        EXPECT_EQ(bram.outfit.look_type, 0);
        const CharacterEntry& tam = merged->characters[2];
        EXPECT_EQ(tam.vocation, "ranger");
        EXPECT_EQ(tam.level, 4);
        // An empty part list leaves the outfit at its defaults although vocation and level were
        // taken.
        EXPECT_TRUE(tam.outfit.same_as(Outfit()));
    }
    // Details for a name that is not in the list add no entry.
    EXPECT_EQ(list.characters.size(), 3u);
}

}  // namespace
