/*
 * Builds a creature's menu from the game state and checks which entries it offers and what
 * choosing one does. The world fixture hands the same state to the four actions and to the builder
 * of the entries, so a test changes the state, asks for the entries and reads their labels. A
 * chosen entry runs its action, whose calls gather in the protocol until they are taken, while a
 * copied name lands in a string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "actions/attack_action.h"
#include "actions/npc_trade_actions.h"
#include "actions/small_actions.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/creature_menu.h"

namespace {

constexpr int MOUNT_LOOK = 900;

struct MenuWorld : ActionWorld {
    MenuWorld()
        : attack(state, protocol),
          ride(state, protocol, [](int look) { return look == MOUNT_LOOK; }),
          group(state, protocol),
          trade(state, protocol) {
        state.player.server_position = HOME;
        state.player.has_position = true;
        state.player.name = "Hedda";
    }
    // The labels, "-" for a separator.
    std::vector<std::string> labels(const Creature& c) {
        std::vector<std::string> out;
        // An empty entry is a separator. The list is built anew on each call, so it shows the
        // state of that moment.
        for (const MenuView::Entry& e : entries(c)) out.push_back(e ? e->label : "-");
        return out;
    }
    MenuView::Entries entries(const Creature& c) {
        return CreatureMenu::entries(state, c, attack, ride, group, trade,
                                     frame_test::texts().section("creature_menu"),
                                     [this](const std::string& t) { copied = t; });
    }
    void choose(const Creature& c, const std::string& label) {
        // Separators are skipped before a label is read. A label that is not found is recorded as
        // a failure, and the test goes on.
        for (const MenuView::Entry& e : entries(c))
            if (e && e->label == label) return e->run();
        ADD_FAILURE() << "no entry " << label;
    }
    AttackAction attack;
    RideAction ride;
    GroupAction group;
    TradeAction trade;
    std::string copied;
};

using Labels = std::vector<std::string>;

TEST(CreatureMenu, EntriesByWhoAndWhere) {
    MenuWorld w;
    const CreaturePtr rat = w.add_creature(20, {101, 100, 7}, Creature::Kind::MONSTER, "Rat");
    const CreaturePtr up = w.add_creature(21, {101, 101, 6}, Creature::Kind::MONSTER, "Bat");
    const CreaturePtr ana = w.add_creature(22, {100, 101, 7}, Creature::Kind::PLAYER, "Ana");
    EXPECT_EQ(w.labels(*w.own), Labels({"Copy name"}));  // outside a group
    EXPECT_EQ(w.labels(*up), Labels({"Copy name"}));     // another floor
    EXPECT_EQ(w.labels(*rat), Labels({"Attack", "Follow", "-", "Copy name"}));
    EXPECT_EQ(w.labels(*ana), Labels({"Attack", "Follow", "Trade with Ana", "-", "Invite to group",
                                      "-", "Copy name"}));
    w.state.targets.set_attacking(20);
    w.state.targets.set_following(20);
    EXPECT_EQ(w.labels(*rat), Labels({"Stop attacking", "Stop following", "-", "Copy name"}));
    // Separators do not count: four entries with one separator among them give 3.
    EXPECT_EQ(CreatureMenu::options_of(w.entries(*rat)), 3);

    w.own->shield = Creature::Shield::YELLOW;  // leading a group
    EXPECT_EQ(w.labels(*w.own), Labels({"Leave group", "-", "Copy name"}));
}

TEST(CreatureMenu, RidingEntriesAndTheRuns) {
    MenuWorld w;
    const CreaturePtr horse = w.add_creature(30, {101, 100, 7}, Creature::Kind::MONSTER, "Mare");
    horse->outfit.look_type = MOUNT_LOOK;
    EXPECT_EQ(w.labels(*horse), Labels({"Attack", "Follow", "Ride", "-", "Copy name"}));
    w.own->outfit.look_type = MOUNT_LOOK;
    const CreaturePtr ana = w.add_creature(22, {100, 101, 7}, Creature::Kind::PLAYER, "Ana");
    EXPECT_EQ(w.labels(*ana)[2], "Let others ride");

    // Empties the list of earlier calls, so that the count below covers just these three choices.
    // Copying a name sends nothing, hence two calls.
    w.protocol.take();
    w.choose(*horse, "Ride");
    w.choose(*ana, "Invite to group");
    w.choose(*horse, "Copy name");
    const std::vector<std::string> calls = w.protocol.take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("ride"), std::string::npos);
    EXPECT_NE(calls[1].find("22"), std::string::npos);
    EXPECT_EQ(w.copied, "Mare");
}

TEST(CreatureMenu, ANameIsNeverAFormat) {
    MenuWorld w;
    const CreaturePtr odd = w.add_creature(22, {100, 101, 7}, Creature::Kind::PLAYER, "%s%n%d");
    // The name must land in the label as plain text; a printf-style pass over it would take %s, %n
    // and %d for conversions.
    EXPECT_EQ(w.labels(*odd)[2], "Trade with %s%n%d");
}

}  // namespace
