// Group invitations from the creatures' shields, the group card's choices and keys, and the
// death window's countdown and input.

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "presentation/ui/tabs/death_window_view.h"
#include "presentation/ui/tabs/group_card_view.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using Shield = Creature::Shield;
using Kind = GroupInvitations::Kind;

// Joins a group card on a 640x480 canvas to a protocol that records commands, so a test changes
// shields or passes keys and presses and then reads what was sent with take(). The action is built
// from the state and the protocol, so the members keep that order. The player's id is set first,
// so that creature 1 counts as the player's own.
struct Group {
    Group() {
        state.player.id = 1;
        auto texts = HudTexts::load_from(tab_fixture::paths());
        card.setup(state, *tab_fixture::content().theme, texts->section("group_card"), canvas.root());
        card.use_group(action);
        card.place({0, 0, 640, 480}, 1.0);
    }
    // The invitations follow creature_changed, so it is emitted by hand after the fields are set.
    // An empty name keeps the old one.
    void shield(uint32_t id, Shield s, const std::string& name = "") {
        auto c = state.get_or_add_creature(id);
        if (!name.empty()) c->name = name;
        c->shield = s;
        state.creature_changed.emit(c);
    }
    bool key(const std::string& name, bool shift = false) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = name;
        e.modifiers.shift = shift;
        return card.handle(e);
    }

    engine::Canvas canvas{640, 480};
    GameState state;
    RecordingProtocol protocol{&state};
    GroupAction action{state, protocol};
    GroupCardView card;
};

TEST(GroupInvitations, FollowTheShieldsInTheirOrder) {
    Group g;
    GroupInvitations& inv = *g.card.invitations;
    g.shield(7, Shield::WHITE_BLUE, "Bram");
    EXPECT_EQ(inv.kind(), Kind::SENT);
    g.shield(8, Shield::WHITE_YELLOW, "Ada");
    g.shield(9, Shield::WHITE_YELLOW, "Cid");
    EXPECT_EQ(inv.shown_id(), 8u);  // received first, the earliest of them
    EXPECT_EQ(inv.player_name(), "Ada");
    // BLUE is no invitation, so 8 drops out and 9 moves up; the sent one to 7 is older but still
    // ranks behind a received one.
    g.shield(8, Shield::BLUE);
    EXPECT_EQ(inv.shown_id(), 9u);
    g.shield(9, Shield::NONE);
    g.shield(7, Shield::WHITE_YELLOW);  // keeps its place, now received
    EXPECT_EQ(inv.kind(), Kind::RECEIVED);
    g.shield(1, Shield::WHITE_YELLOW);  // the player's own creature
    EXPECT_EQ(inv.shown_id(), 7u);
    g.state.map.remove_creature(g.state.get_creature(7));  // out of view, still known
    EXPECT_EQ(inv.shown_id(), 7u);
    // Leaving the map did not end the invitation; forgetting the creature does.
    g.state.forget_creature(7);
    EXPECT_EQ(inv.kind(), Kind::NONE);
    EXPECT_EQ(inv.player_name(), "");
}

TEST(GroupCard, ChoicesKeysAndPresses) {
    Group g;
    g.shield(8, Shield::WHITE_YELLOW, "Ada");
    ASSERT_TRUE(g.card.shown());
    EXPECT_FALSE(g.key("Enter", true));
    EXPECT_TRUE(g.key("Enter"));
    // The shield has not changed since Enter, so the card still stands and takes Escape too. The
    // Enter with Shift adds no command to the list.
    EXPECT_TRUE(g.key("Escape"));
    EXPECT_EQ(g.protocol.take(), (std::vector<std::string>{"join_group 8", "revoke_group_invitation 8"}));
    const engine::Vec2 c = g.card.corner();
    InputEvent press;
    press.type = InputType::MOUSE_DOWN;
    press.button = engine::MouseButton::LEFT;
    press.x = c.x + 200;
    press.y = c.y + 120;
    EXPECT_TRUE(g.card.handle(press));
    EXPECT_EQ(g.protocol.take(), (std::vector<std::string>{"revoke_group_invitation 8"}));
    EXPECT_EQ(c, (engine::Vec2{170, 62}));

    // A sent invitation can only be withdrawn: one button is left, and Escape is its key.
    g.shield(8, Shield::WHITE_BLUE);
    EXPECT_FALSE(g.key("Enter"));  // left to others
    EXPECT_TRUE(g.key("Escape"));
    EXPECT_EQ(g.protocol.take(), (std::vector<std::string>{"revoke_group_invitation 8"}));
    EXPECT_EQ(g.card.buttons().size(), 1u);
}

// Builds the parts by hand, because Group joins the action before any shield changes and here the
// invitation must come first. use_group alone does not bring the card up; the place after it does.
TEST(GroupCard, NotShownBeforeTheActionUntilTheNextChange) {
    engine::Canvas canvas{640, 480};
    GameState state;
    RecordingProtocol protocol{&state};
    GroupAction action{state, protocol};
    GroupCardView card;
    auto texts = HudTexts::load_from(tab_fixture::paths());
    card.setup(state, *tab_fixture::content().theme, texts->section("group_card"), canvas.root());
    auto c = state.get_or_add_creature(8);
    c->shield = Shield::WHITE_YELLOW;
    state.creature_changed.emit(c);
    card.use_group(action);
    EXPECT_FALSE(card.shown());
    card.place({0, 0, 640, 480}, 1.0);
    EXPECT_TRUE(card.shown());
}

// Counts the window's two outcomes. The slots capture this, so a Death must stay where it was
// built.
struct Death {
    Death() {
        auto texts = HudTexts::load_from(tab_fixture::paths());
        window.setup(*tab_fixture::content().theme, texts->section("death_window"), canvas.root());
        window.place({0, 0, 640, 480}, 1.0);
        window.respawn_chosen.connect([this] { ++respawns; });
        window.characters_chosen.connect([this] { ++lists; });
    }
    engine::Canvas canvas{640, 480};
    DeathWindowView window;
    int respawns = 0, lists = 0;
};

TEST(DeathWindow, CountsDownAndLeadsToTheCharacters) {
    Death d;
    // The test supplies the clock in milliseconds. The number shown is 15 less the whole seconds
    // since 1000: at 1999 none has passed, at 15999 fourteen have and 1 is left, and at 16000 the
    // window hides and emits characters_chosen.
    d.window.show_death(1000);
    d.window.tick(1999);
    EXPECT_EQ(d.window.seconds_shown(), 15);
    d.window.tick(2000);
    EXPECT_EQ(d.window.seconds_shown(), 14);
    d.window.tick(15999);
    EXPECT_EQ(d.window.seconds_shown(), 1);
    EXPECT_EQ(d.lists, 0);
    d.window.tick(16000);
    EXPECT_FALSE(d.window.shown());
    EXPECT_EQ(d.lists, 1);
    EXPECT_EQ(d.respawns, 0);
}

TEST(DeathWindow, TakesEveryEventAndPressesOnce) {
    Death d;
    d.window.show_death(0);
    InputEvent key;
    key.type = InputType::KEY_DOWN;
    key.key = "A";
    EXPECT_TRUE(d.window.handle(key));
    InputEvent click;
    click.type = InputType::MOUSE_DOWN;
    click.button = engine::MouseButton::LEFT;
    click.x = 5;
    click.y = 5;
    EXPECT_TRUE(d.window.handle(click));  // outside the button: taken, nothing happens
    EXPECT_TRUE(d.window.shown());
    key.key = "Enter";
    // A held key must not choose for the player, so only a fresh Enter counts.
    key.repeat = true;
    d.window.handle(key);
    EXPECT_EQ(d.respawns, 0);
    key.repeat = false;
    d.window.handle(key);
    EXPECT_EQ(d.respawns, 1);
    EXPECT_FALSE(d.window.handle(key));  // hidden now

    // This form has no countdown, so even a very late tick leaves it open, and its button leads to
    // the characters instead of a respawn.
    d.window.show_connection_lost();
    d.window.tick(1000000);
    EXPECT_TRUE(d.window.shown());
    click.x = 320;  // the button's middle: card corner (150, 165) + (170, 110)
    click.y = 275;
    d.window.handle(click);
    EXPECT_EQ(d.lists, 1);
}

}  // namespace
