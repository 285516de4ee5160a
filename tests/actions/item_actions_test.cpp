/*
 * Checks the requests that moving, equipping, opening, using, looking, attacking and looting send
 * to the server. Most guards are table cases: each gets a fresh world, an optional setup and one
 * action, and the whole recorded call list is compared. Behaviour that depends on time is tested
 * separately by passing chosen millisecond values to update and editing the shared state between
 * calls as the server would. All actions in a world share that state and one recording protocol,
 * so a call made by one of them shows up in the checks of another.
 */
#include <functional>

#include "action_fixture.h"
#include "actions/attack_action.h"
#include "actions/container_action.h"
#include "actions/loot_action.h"
#include "actions/move_action.h"
#include "actions/use_actions.h"

namespace {

using T = ActionTypes;
using Slot = LocalPlayer::Slot;
using Calls = std::vector<std::string>;

// Window 0 has four cells, numbered 0 to 3: a shield (320), 37 coins (400), five runes (410) and
// an empty last cell. The cell numbers in the cases below rely on this layout.
struct ItemWorld : ActionWorld {
    ItemWorld()
        : move(state, protocol),
          containers(state, protocol),
          use(state, protocol),
          use_with(state, protocol),
          look(state, protocol),
          attack(state, protocol),
          modes(state, protocol),
          loot(state, protocol) {
        open(0, T::BACKPACK, 4, {item(T::SHIELD), item(T::COINS, 37), item(T::RUNE, 5)});
    }
    MoveAction move;
    ContainerAction containers;
    UseAction use;
    UseWithAction use_with;
    LookAction look;
    AttackAction attack;
    FightModesAction modes;
    LootAction loot;
};

// sent is compared with what act returns and calls with everything recorded. Where the tested
// method returns nothing, act returns a constant and the calls alone carry the check.
struct Case {
    const char* name;
    std::function<void(ItemWorld&)> setup;
    std::function<bool(ItemWorld&)> act;
    bool sent;
    Calls calls;
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A new world for each case keeps targets, windows and recorded calls from leaking into
        // the next one.
        ItemWorld w;
        // setup may be null, and calling an empty std::function would throw.
        if (c.setup) c.setup(w);
        EXPECT_EQ(c.act(w), c.sent) << c.name;
        // The list is compared without being emptied first, so calls made during setup count as
        // well. A setup that triggers a request must take it away itself.
        EXPECT_EQ(w.protocol.calls, c.calls) << c.name;
    }
}

// The tile next to HOME, which is (100, 100, 7).
const Position EAST{101, 100, 7};

// In the container calls the numbers are window, cell, type and count, followed by the target.
// Coins go with their full 37, while the potion's 7 is its fluid and its count is sent as 1.
TEST(MoveAction, RequestsAndGuards) {
    // With no health left, even a drop that is otherwise valid must return false and send nothing.
    auto dead = [](ItemWorld& w) { w.own->health_percent = 0; };
    auto ring = [](ItemWorld& w) { w.wear(Slot::RING, T::RING); };
    run({
        {"a stack moves whole",
         nullptr,
         [](ItemWorld& w) { return w.move.drop(0, 1, EAST); },
         true,
         {"drop_container_item 0 1 400 37 (101, 100, 7)"}},
        {"a fluid moves as one",
         [](ItemWorld& w) { w.open(1, T::BAG, 2, {w.item(T::POTION, 7)}); },
         [](ItemWorld& w) { return w.move.move_to_cell(1, 0, 0, 3); },
         true,
         {"move_container_item 1 0 420 1 0 3"}},
        {"equip needs CLOTH",
         nullptr,
         [](ItemWorld& w) { return w.move.equip(0, 1, 0); },
         false,
         {}},
        {"equip_to does not",
         nullptr,
         [](ItemWorld& w) { return w.move.equip_to(0, 1, Slot::AMMO); },
         true,
         {"equip_container_item 0 1 400 37 AMMO"}},
        {"a shield dropped on the weapon hand goes to its own",
         nullptr,
         [](ItemWorld& w) { return w.move.equip_to(0, 0, Slot::LEFT_HAND); },
         true,
         {"equip_container_item 0 0 320 1 RIGHT_HAND"}},
        {"unequip into the backpack",
         [](ItemWorld& w) {
             // Putting on a backpack makes ContainerAction ask for its window. The take() below
             // discards that request so that the case sees just the unequip.
             w.wear(Slot::RING, T::RING);
             w.wear(Slot::BACKPACK, T::BACKPACK);
             w.protocol.take();
         },
         [](ItemWorld& w) { return w.move.unequip(Slot::RING); },
         true,
         {"store_inventory_item_in_slot RING 340 1 BACKPACK"}},
        {"unequip without a backpack drops at the server position",
         ring,
         [](ItemWorld& w) { return w.move.unequip(Slot::RING); },
         true,
         {"drop_inventory_item RING 340 1 (100, 100, 7)"}},
        {"store_worn at the capacity",
         ring,
         [](ItemWorld& w) { return w.move.store_worn(Slot::RING, 0, 4); },
         false,
         {}},
        {"store_worn in an empty cell",
         ring,
         [](ItemWorld& w) { return w.move.store_worn(Slot::RING, 0, 3); },
         true,
         {"move_inventory_item RING 340 1 0 3"}},
        {"pick_up names the stack position",
         [](ItemWorld& w) { w.put(EAST, w.item(T::FOOD)); },
         [](ItemWorld& w) { return w.move.pick_up(EAST, 0, 3); },
         true,
         {"store_map_item (101, 100, 7) 1 430 1 0 3"}},
        {"a creature on top moves nothing",
         [](ItemWorld& w) { w.add_creature(7, EAST, Creature::Kind::MONSTER); },
         [](ItemWorld& w) {
             // Source and target differ here, so it is the creature that stops the move and not
             // the guard for equal tiles.
             return w.move.move_on_map(EAST, {102, 100, 7});
         },
         false,
         {}},
        {"the same cell",
         nullptr,
         [](ItemWorld& w) { return w.move.move_to_cell(0, 1, 0, 1); },
         false,
         {}},
        {"the same tile",
         [](ItemWorld& w) { w.put(EAST, w.item(T::FOOD)); },
         [](ItemWorld& w) { return w.move.move_on_map(EAST, EAST); },
         false,
         {}},
        {"dead", dead, [](ItemWorld& w) { return w.move.drop(0, 1, EAST); }, false, {}},
    });
}

// Equipping may first need the other hand cleared. The blocking item is stored at once, and the
// equip stays pending until update sees that hand empty.
TEST(MoveAction, HandSwapsOnATimeline) {
    struct Swap {
        const char* name;
        int held;     // in the other hand
        int equip;    // the cell's item type
        Calls first;  // at once
        // True when the equip itself has not been sent yet and waits for the other hand.
        bool pending;
    };
    // The axe needs both hands and two swords exclude each other, so those two are stored first. A
    // sword and a shield fit together, so the sword is equipped at once.
    const Swap swaps[] = {
        {"shield beside a two-handed axe",
         T::GREAT_AXE,
         T::SHIELD,
         {"store_inventory_item LEFT_HAND 330 1 0"},
         true},
        {"sword beside a shield",
         T::SHIELD,
         T::SWORD,
         {"equip_container_item 0 0 310 1 LEFT_HAND"},
         false},
        {"sword beside a sword",
         T::SECOND_SWORD,
         T::SWORD,
         {"store_inventory_item RIGHT_HAND 311 1 0"},
         true},
    };
    for (const Swap& s : swaps) {
        ItemWorld w;
        w.state.containers[0]->items[0] = w.item(s.equip);
        const Slot own = w.catalog->get_type(s.equip)->worn_slot();
        // The held item goes into the hand the new one does not use. A shield belongs in
        // RIGHT_HAND, so the axe is put in LEFT_HAND; a sword belongs in LEFT_HAND, so the other
        // item goes in RIGHT_HAND.
        w.wear(own == Slot::LEFT_HAND ? Slot::RIGHT_HAND : Slot::LEFT_HAND, s.held);
        EXPECT_TRUE(w.move.equip(0, 0, 1000)) << s.name;
        EXPECT_EQ(w.protocol.take(), s.first) << s.name;
        EXPECT_EQ(w.move.has_pending_equip(), s.pending) << s.name;
    }

    ItemWorld w;  // the delayed equip follows the item to its new cell
    // Kept so that the very same item can be put back in another cell below.
    const ItemPtr shield = w.state.containers[0]->items[0];
    w.wear(Slot::LEFT_HAND, T::GREAT_AXE);
    w.move.equip(0, 0, 1000);
    w.protocol.take();
    // The axe is still in the hand, so this frame must not start the delay.
    w.move.update(1100);
    w.state.player.set_inventory_item(Slot::LEFT_HAND, nullptr);
    // Plays the server's answer: the stored axe takes cell 0 and pushes the shield to cell 2. The
    // equip must name cell 2 and not the 0 it was asked with.
    w.state.containers[0]->items = {w.item(T::GREAT_AXE), w.item(T::COINS, 3), shield};
    w.move.update(1200);  // first seen empty
    w.move.update(1699);
    EXPECT_TRUE(w.protocol.calls.empty());
    // The hand was first seen empty at 1200 and the delay is 500 ms, so 1699 is too early and 1700
    // sends.
    w.move.update(1700);
    EXPECT_EQ(w.protocol.take(), (Calls{"equip_container_item 0 2 320 1 RIGHT_HAND"}));
    EXPECT_FALSE(w.move.has_pending_equip());

    ItemWorld stuck;  // the other hand stays full: given up after 4000 ms
    stuck.wear(Slot::LEFT_HAND, T::GREAT_AXE);
    stuck.move.equip(0, 0, 0);
    stuck.protocol.take();
    // The axe never leaves the hand, and the loop runs well past the limit to show that giving up
    // sends no late equip.
    for (int64_t t = 0; t <= 6000; t += 100) stuck.move.update(t);
    EXPECT_FALSE(stuck.move.has_pending_equip());
    EXPECT_TRUE(stuck.protocol.calls.empty());
}

// Follows the window number reserved for the backpack from the request through a timeout, a
// successful opening and a closing by the server.
TEST(ContainerAction, BackpackWindowIsReservedWithATimeLimit) {
    ItemWorld w;
    // Windows 0 and 1 are now taken, so the backpack is asked for under number 2. Window 0 being
    // open does not prevent the request.
    w.open(1, T::BAG, 2, {});
    w.wear(Slot::BACKPACK, T::BACKPACK);  // the slot's change asks for the backpack
    EXPECT_EQ(w.protocol.take(), (Calls{"use_inventory_item BACKPACK 300 2"}));
    EXPECT_EQ(w.state.awaited_container_id, 2);
    w.containers.keep_backpack_open();  // waiting: nothing more
    w.put(EAST, w.item(T::CHEST));
    // Number 2 is reserved though no window has it yet, so the chest must get 3. Sharing the
    // number would let one answer replace the other.
    EXPECT_TRUE(w.use.open_on(EAST));
    EXPECT_EQ(w.protocol.take(), (Calls{"use_item (101, 100, 7) 500 1 3"}));

    // The limit counts from the first update after the request, not from the request itself.
    // Starting at 10000, the wait still holds at 14999 and ends at 15000.
    w.containers.update(10000);  // first frame of the wait
    w.containers.update(14999);
    EXPECT_EQ(w.state.awaited_container_id, 2);
    w.containers.update(15000);  // the server never answered: the number is free again
    EXPECT_EQ(w.state.awaited_container_id, GameState::NO_CONTAINER);
    EXPECT_FALSE(w.containers.is_waiting());

    // After the timeout the backpack can be asked for again, and the freed number 2 is used once
    // more.
    w.containers.keep_backpack_open();
    EXPECT_EQ(w.protocol.take(), (Calls{"use_inventory_item BACKPACK 300 2"}));
    w.open(2, T::BACKPACK, 8, {});
    w.state.container_changed.emit(2);  // opened: the wait ends, nothing more is asked
    EXPECT_FALSE(w.containers.is_waiting());
    // Erasing the window and then signalling is how a close by the server looks to the action.
    w.state.containers.erase(2);
    w.state.container_changed.emit(2);  // the server closed it: asked again at once
    EXPECT_EQ(w.protocol.take(), (Calls{"use_inventory_item BACKPACK 300 2"}));
}

// The last number of use_container_item is the window for the result. A bag opened from window 0
// reuses 0, while food gets 1, the lowest number not in use.
TEST(ContainerAction, UseOpenAndUp) {
    run({
        {"a container replaces its parent",
         [](ItemWorld& w) { w.state.containers[0]->items[0] = w.item(T::BAG); },
         [](ItemWorld& w) { return w.containers.use_in(0, 0); },
         true,
         {"use_container_item 0 0 301 0"}},
        {"food gets the first free number",
         [](ItemWorld& w) { w.state.containers[0]->items[0] = w.item(T::FOOD); },
         [](ItemWorld& w) { return w.containers.use_in(0, 0); },
         true,
         {"use_container_item 0 0 430 1"}},
        {"a rune is aimed, not used",
         nullptr,
         [](ItemWorld& w) { return w.containers.use_in(0, 2); },
         false,
         {}},
        {"open_in needs a container",
         nullptr,
         [](ItemWorld& w) { return w.containers.open_in(0, 1); },
         false,
         {}},
        {"up without a parent",
         nullptr,
         [](ItemWorld& w) { return w.containers.up(0); },
         false,
         {}},
        {"up from a bag",
         [](ItemWorld& w) { w.open(4, T::BAG, 2, {}, true); },
         [](ItemWorld& w) { return w.containers.up(4); },
         true,
         {"open_parent_container 4"}},
        {"no window number fits a byte",
         [](ItemWorld& w) {
             // Together with window 0 this takes all the numbers from 0 to 255, so the next free
             // one would be 256.
             for (int i = 1; i <= 255; i++) w.open(i, T::BAG, 1, {});
             // Food is needed here because a container would reuse its parent's window and never
             // look for a free number.
             w.state.containers[0]->items[0] = w.item(T::FOOD);
         },
         [](ItemWorld& w) { return w.containers.use_in(0, 0); },
         false,
         {}},
    });
}

// Aiming takes two steps: start or start_spell remembers what is used, and use_on_tile picks the
// target from what stands on the tile. A creature is named by its id, as 7 is here; bare ground is
// named by position, type 100 and stack position 0.
TEST(UseActions, UseAimAndLook) {
    auto monster_east = [](ItemWorld& w) { w.add_creature(7, EAST, Creature::Kind::MONSTER); };
    run({
        {"a closed chest is opened, not used",
         [](ItemWorld& w) { w.put(EAST, w.item(T::CHEST)); },
         [](ItemWorld& w) { return w.use.use_on(EAST); },
         false,
         {}},
        {"a corpse is not used",
         [](ItemWorld& w) { w.put(EAST, w.item(T::CORPSE)); },
         [](ItemWorld& w) { return w.use.use_on(EAST); },
         false,
         {}},
        {"food is used",
         [](ItemWorld& w) { w.put(EAST, w.item(T::FOOD)); },
         [](ItemWorld& w) { return w.use.use_on(EAST); },
         true,
         {"use_item (101, 100, 7) 430 1 1"}},
        {"a rune on a monster",
         monster_east,
         [](ItemWorld& w) { return w.use_with.start(0, 2) && w.use_with.use_on_tile(EAST); },
         true,
         {"use_container_item_on_creature 0 2 410 7"}},
        {"a rune on bare ground",
         nullptr,
         [](ItemWorld& w) { return w.use_with.start(0, 2) && w.use_with.use_on_tile(EAST); },
         true,
         {"use_container_item_with 0 2 410 (101, 100, 7) 100 0"}},
        {"the rune's cell was emptied",
         nullptr,
         [](ItemWorld& w) {
             // The rune is in the last cell, so pop_back removes it after aiming began. The cell
             // has to be checked again when the target is chosen.
             w.use_with.start(0, 2);
             w.state.containers[0]->items.pop_back();
             return w.use_with.use_on_tile(EAST);
         },
         false,
         {}},
        {"a player spell on the own tile names the character",
         nullptr,
         [](ItemWorld& w) {
             // The flag marks a spell that needs a player as its target, so the tile is turned
             // into the name of the character standing there.
             return w.use_with.start_spell("Heal Friend", true) && w.use_with.use_on_tile(HOME);
         },
         true,
         {"cast_spell \"Heal Friend\" \"Hedda\""}},
        {"a player spell on an empty tile",
         nullptr,
         [](ItemWorld& w) {
             // Nobody stands on this tile, so there is no name to cast at and nothing is sent.
             return w.use_with.start_spell("Heal Friend", true) && w.use_with.use_on_tile(EAST);
         },
         false,
         {}},
        {"a tile spell",
         nullptr,
         [](ItemWorld& w) {
             // Without the flag the spell goes to the position, whoever is or is not there.
             return w.use_with.start_spell("Fire Rain") && w.use_with.use_on_tile(EAST);
         },
         true,
         {"cast_spell_at \"Fire Rain\" (101, 100, 7)"}},
        {"a potion on oneself",
         [](ItemWorld& w) { w.state.containers[0]->items[1] = w.item(T::RUNE, 1); },
         [](ItemWorld& w) { return w.use_with.use_on_self(0, 1); },
         true,
         {"use_container_item_on_creature 0 1 410 5"}},
        {"look at a creature over items",
         [](ItemWorld& w) {
             // The ground is at stack position 0 and the creature comes before the food, so the
             // look names position 1.
             w.put(EAST, w.item(T::FOOD));
             w.add_creature(7, EAST, Creature::Kind::MONSTER);
         },
         [](ItemWorld& w) { return w.look.look_at(EAST); },
         true,
         {"look_map_creature (101, 100, 7) 1"}},
    });
    // The rest checks the signals and the remembered look subject, which the case table cannot
    // see.
    ItemWorld w;
    std::vector<bool> aims;
    w.use_with.aiming_changed.connect([&](bool a) { aims.push_back(a); });
    w.add_creature(7, EAST, Creature::Kind::MONSTER);
    uint32_t used_on = 0;
    w.use_with.used_on_creature.connect([&](uint32_t id) { used_on = id; });
    w.use_with.start(0, 2);
    w.use_with.use_on_tile(EAST);
    // One use ends the aim, so listeners hear true at the start and a single false afterwards.
    EXPECT_EQ(aims, (std::vector<bool>{true, false}));
    EXPECT_EQ(used_on, 7u);
    EXPECT_FALSE(w.use_with.is_aiming());
    w.look.look_in(0, 1);
    // If this replaced the subject, the answer to the look at the coins would be matched with the
    // wrong item.
    w.look.look_worn(Slot::RING);  // nothing worn: the subject stays
    ASSERT_TRUE(w.state.look_asked.has_value());
    EXPECT_EQ(w.state.look_asked->item, w.state.containers[0]->items[1]);
}

// Attacking and following exclude each other: the one under way is cancelled with id 0 before the
// new request goes out, and the order of the calls is part of the check.
TEST(AttackAction, TargetsAndModes) {
    // Both monsters are three tiles away, one to the east and one to the south, so neither is
    // nearer and the order of adding decides.
    auto two = [](ItemWorld& w) {
        w.add_creature(7, {103, 100, 7}, Creature::Kind::MONSTER);
        w.add_creature(8, {100, 103, 7}, Creature::Kind::MONSTER);
    };
    run({
        {"attacking the attacked one stops",
         [](ItemWorld& w) { w.state.targets.attacking = 7; },
         [](ItemWorld& w) {
             // Repeating the attack on the current target works as a toggle and sends id 0.
             w.attack.attack(7);
             return true;
         },
         true,
         {"attack 0"}},
        {"attack while following",
         [two](ItemWorld& w) {
             two(w);
             w.state.targets.following = 8;
         },
         [](ItemWorld& w) {
             w.attack.attack(7);
             return true;
         },
         true,
         {"follow 0", "attack 7"}},
        {"follow while attacking",
         [two](ItemWorld& w) {
             two(w);
             w.state.targets.attacking = 8;
         },
         [](ItemWorld& w) {
             w.attack.follow(7);
             return true;
         },
         true,
         {"attack 0", "follow 7"}},
        {"the own id",
         nullptr,
         [](ItemWorld& w) {
             // 5 is the player's own id, which must be ignored.
             w.attack.attack(5);
             return false;
         },
         false,
         {}},
        {"nearest: ties keep the first met",
         two,
         [](ItemWorld& w) {
             w.attack.attack_nearest();
             return true;
         },
         true,
         {"attack 7"}},
        {"nearest skips NPCs, players, the dead, other floors and 7 rows",
         [](ItemWorld& w) {
             // Creatures 7 to 10 are closer than 12, but each breaks one rule: an NPC, a player, a
             // dead monster and another floor.
             w.add_creature(7, EAST, Creature::Kind::NPC);
             w.add_creature(8, {100, 101, 7}, Creature::Kind::PLAYER);
             w.add_creature(9, {99, 100, 7}, Creature::Kind::MONSTER)->health_percent = 0;
             w.add_creature(10, {100, 100, 6}, Creature::Kind::MONSTER);
             // Seven rows away is just out of reach, while creature 12, six columns and six rows
             // away, still counts.
             w.add_creature(11, {100, 107, 7}, Creature::Kind::MONSTER);
             w.add_creature(12, {106, 106, 7}, Creature::Kind::MONSTER);
         },
         [](ItemWorld& w) {
             w.attack.attack_nearest();
             return true;
         },
         true,
         {"attack 12"}},
        {"nearest already attacked",
         [two](ItemWorld& w) {
             // Creature 7 would be picked again. Passing it on to attack would toggle the fight
             // off, so nothing may be sent.
             two(w);
             w.state.targets.attacking = 7;
         },
         [](ItemWorld& w) {
             w.attack.attack_nearest();
             return false;
         },
         false,
         {}},
        {"a walk while following stops the follow",
         [two](ItemWorld& w) {
             two(w);
             w.state.targets.following = 7;
         },
         [](ItemWorld& w) {
             // A manual step would fight with the follow, so the follow is ended with id 0.
             w.attack.on_walk();
             return true;
         },
         true,
         {"follow 0"}},
        {"the same stance",
         nullptr,
         [](ItemWorld& w) {
             // BALANCED is already the stance of a new world, so there is no change to send.
             w.modes.set_stance(FightModes::Stance::BALANCED);
             return false;
         },
         false,
         {}},
        {"chase keeps stance and secure",
         nullptr,
         [](ItemWorld& w) {
             // One request carries stance, chase and secure together, so the two untouched values
             // must be sent along as they are.
             w.modes.set_chase(true);
             return true;
         },
         true,
         {"set_fight_modes 1 true true"}},
        {"walking while attacking turns chase off",
         [](ItemWorld& w) { w.state.fight_modes.chase = true; },
         [](ItemWorld& w) {
             // The argument tells that the player walks while attacking. Chase goes from true to
             // false, and stance and secure keep their values.
             w.modes.on_walk(true);
             return true;
         },
         true,
         {"set_fight_modes 1 false true"}},
    });
}

// A run asks for one item at a time and judges the result by whether the item has left the map, by
// failure messages and by elapsed time.
TEST(LootAction, RunsArePacedAndBounded) {
    ItemWorld w;
    w.wear(Slot::BACKPACK, T::BACKPACK);
    // Drops the window request that wearing the backpack caused.
    w.protocol.take();
    const ItemPtr lower = w.item(T::FOOD), upper = w.item(T::COINS, 3), east = w.item(T::FOOD);
    w.put(HOME, lower);
    // Put down last, the coins lie above the food. With the ground at 0 and the player at 1, they
    // are at stack position 2.
    w.put(HOME, upper);
    w.put(EAST, east);
    EXPECT_TRUE(w.loot.loot(0));
    EXPECT_EQ(w.protocol.take(), (Calls{"equip_map_item (100, 100, 7) 2 400 3 BACKPACK"}));
    // Plays the server taking the coins. The food moves up to position 2, which is why the next
    // request names 2 again.
    w.state.map.remove_at(HOME, w.state.map.find_tile(HOME)->index_of(Thing(upper)));  // taken
    w.loot.update(300);
    EXPECT_TRUE(w.protocol.calls.empty());  // 500 ms pace
    // The first request went out at 0, so the next is due at 500 even though the coins were gone
    // earlier.
    w.loot.update(500);
    EXPECT_EQ(w.protocol.take(), (Calls{"equip_map_item (100, 100, 7) 2 430 1 BACKPACK"}));
    // The food is still on the tile, so without this message it would be asked for again instead
    // of the run moving east.
    w.state.add_message(GameMessage(GameMessage::Kind::FAILURE, "", "You cannot take this."));
    w.loot.update(1000);  // refused: the own tile is given up
    EXPECT_EQ(w.protocol.take(), (Calls{"equip_map_item (101, 100, 7) 1 430 1 BACKPACK"}));
    // The eastern item never leaves: asked again every 1000 ms, three times, then given up.
    for (int64_t t = 1000; t <= 10000; t += 100) w.loot.update(t);
    // The request sent at 1000 was already taken above, so this list holds just the repeats.
    EXPECT_EQ(w.protocol.take().size(), size_t(LootAction::MAX_RESENDS));
    EXPECT_FALSE(w.loot.is_looting());

    ItemWorld front;
    front.wear(Slot::BACKPACK, T::BACKPACK);
    front.protocol.take();
    // Facing west makes (99, 100, 7) the tile in front. Its food is chosen although the own tile
    // has food too.
    front.own->direction = Creature::Direction::WEST;
    front.put(HOME, front.item(T::FOOD));
    front.put({99, 100, 7}, front.item(T::FOOD));
    front.put({99, 101, 7}, front.item(T::CORPSE));
    EXPECT_TRUE(front.loot.take_near());
    // A corpse lies on this tile, and it does not count as something to take.
    EXPECT_FALSE(front.loot.can_take({99, 101, 7}));
    EXPECT_EQ(front.protocol.take(), (Calls{"equip_map_item (99, 100, 7) 1 430 1 BACKPACK"}));

    ItemWorld bare;  // without a backpack nothing is taken
    // Window 0 is open here, but the requests store into the worn BACKPACK slot, and that slot is
    // empty.
    bare.put(HOME, bare.item(T::FOOD));
    EXPECT_FALSE(bare.loot.loot(0));
    EXPECT_FALSE(bare.loot.take_near());
    EXPECT_TRUE(bare.protocol.calls.empty());

    ItemWorld dies;
    dies.wear(Slot::BACKPACK, T::BACKPACK);
    dies.put(HOME, dies.item(T::FOOD));
    dies.loot.loot(0);
    // Dying in the middle of a run must end it at the next update, before the pace or a repeat is
    // considered.
    dies.own->health_percent = 0;
    dies.loot.update(100);
    EXPECT_FALSE(dies.loot.is_looting());
}

}  // namespace
