// The look card: its contents for items, runes and players, placing beside the pointer, the
// reading time, the switch to the server's rarity lines, and closing on a press.

#include "presentation/ui/tabs/look_card_view.h"

#include <gtest/gtest.h>

#include "tab_fixture.h"

namespace {

using Category = LookDescription::Category;

// Sets a look card on an 800x600 canvas with the shipped theme, pictures and texts. A test either
// opens the card through the state, as a look from the server would, or asks it directly what it
// makes of a description, which needs no open card. The card is declared after the canvas and the
// state it works on, so it is destroyed before them.
struct Card {
    Card() {
        auto texts = HudTexts::load_from(tab_fixture::paths());
        card.setup(state, *tab_fixture::content().theme, *tab_fixture::content().pictures,
                   texts->section("look_card"), canvas.root());
        card.place({800, 600}, 1.0);
    }
    // Only the item's type comes from the shipped content; name and category are fixed here,
    // whatever the id. The CONTAINER place is what the foot later words as "In a container".
    LookDescription item(int id, Category category = Category::WEAPON) {
        LookDescription d;
        d.subject = LookSubject::of_item(
            std::make_shared<Item>(*tab_fixture::content().items->get_type(id), 1),
            LookSubject::Place::CONTAINER);
        d.name = "a short sword";
        d.category = category;
        return d;
    }
    // The card opens on a message that carries a look. The text matters too, since its length sets
    // how long the card stays.
    void look(const LookDescription& d, std::string text = "You see a short sword.") {
        GameMessage message(GameMessage::Kind(0), "", std::move(text));
        message.look = d;
        state.add_message(message);
    }

    engine::Canvas canvas{800, 600};
    GameState state;
    LookCardView card;
};

TEST(LookCard, TitleCaseAndReadingTime) {
    // Spaces are kept as they are, doubled, leading or trailing; only the first letter of each
    // word changes.
    EXPECT_EQ(LookCardView::title_case("short  sword"), "Short  Sword");
    EXPECT_EQ(LookCardView::title_case(" a b "), " A B ");
    EXPECT_EQ(LookCardView::title_case(""), "");
    // 100 characters give 5000 ms, or 50 ms each. At that rate 30 would give 1500, but a short
    // text still gets 4000.
    EXPECT_EQ(LookCardView::reading_msec(std::string(100, 'x')), 5000);
    EXPECT_EQ(LookCardView::reading_msec(std::string(30, 'x')), 4000);
}

TEST(LookCard, OpensBesideThePressAndFlipsAtTheEdges) {
    Card c;
    engine::InputEvent press;
    press.type = engine::InputType::MOUSE_DOWN;
    press.x = 10;
    press.y = 10;
    EXPECT_FALSE(c.card.handle(press));  // every event passes through
    c.look(c.item(907));
    ASSERT_TRUE(c.card.shown());
    // The card stands 16 px right of and below the press: 10 + 16 = 26. No update has run, so the
    // clock is at 0 and the short text hides the card at 4000.
    EXPECT_EQ(c.card.corner(), (engine::Vec2{26, 26}));
    EXPECT_EQ(c.card.hide_at(), 4000);
    press.x = 790;
    press.y = 590;
    // The same press is also remembered as the place for the next card.
    c.card.handle(press);  // closes the card
    EXPECT_FALSE(c.card.shown());
    c.look(c.item(907));
    // Near the far corner the card flips to the other side of the pointer, so its right and bottom
    // edges lie 16 px before the press, at 774 and 574.
    const double w = c.card.width_of(c.item(907)), h = c.card.height_of(c.item(907));
    EXPECT_EQ(c.card.corner(), (engine::Vec2{float(790 - 16 - w), float(590 - 16 - h)}));
    // The end time is inclusive: at 3999 the card still stands, at 4000 it is gone.
    c.card.update(3999);
    EXPECT_TRUE(c.card.shown());
    c.card.update(4000);
    EXPECT_FALSE(c.card.shown());
}

TEST(LookCard, ItemsRunesAndPlayers) {
    Card c;
    c.state.player.stats.level = 19;
    LookDescription sword = c.item(907);
    sword.attack = 14;
    sword.defense = 10;
    sword.magic_bonus = 2;
    sword.level = 20;
    sword.vocations = "knights and paladins";
    // A negative weight counts as not told, so the foot keeps its place but leaves the weight
    // empty.
    sword.weight = -1;
    EXPECT_EQ(c.card.kind_of(sword), "Weapon");
    const auto stats = c.card.stats_of(sword);
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[2].value, "+2");
    EXPECT_EQ(c.card.need_of(sword), "Knights And Paladins \xC2\xB7 level 20");
    // The ink compares the needed level with the player's: 19 against 20 is an error, 20 against
    // 20 is enough, and with no level told the line is dim.
    EXPECT_EQ(c.card.need_ink(sword), "text_page_error");
    c.state.player.stats.level = 20;
    EXPECT_EQ(c.card.need_ink(sword), "text_page_ok");
    sword.level = LookDescription::UNSAID;
    EXPECT_EQ(c.card.need_ink(sword), "text_page_dim");
    const auto foot = c.card.foot_of(sword);
    ASSERT_TRUE(foot);
    EXPECT_EQ(foot->weight, "");
    EXPECT_EQ(foot->place, "In a container");

    LookDescription rune = c.item(751, Category::RUNE);
    rune.charges = 3;
    rune.level = 12;
    rune.magic_level = 4;
    // A rune's charges, level and magic level are all stats, so its need line stays empty.
    EXPECT_EQ(c.card.stats_of(rune).size(), 3u);
    EXPECT_EQ(c.card.need_of(rune), "");

    LookDescription player;
    auto other = c.state.get_or_add_creature(9);
    other->kind = Creature::Kind::PLAYER;
    player.subject = LookSubject::of_creature(other);
    player.name = "hedda";
    player.vocation = "elder druid";
    player.level = 33;
    player.lore = "She is a druid.";
    EXPECT_EQ(c.card.title_of(player), "Hedda");
    EXPECT_EQ(c.card.subtitle_of(player), "Elder Druid");
    ASSERT_EQ(c.card.stats_of(player).size(), 1u);
    EXPECT_EQ(c.card.stats_of(player)[0].value, "33");
    EXPECT_EQ(c.card.need_of(player), "");
    EXPECT_FALSE(c.card.foot_of(player));
    ASSERT_EQ(c.card.lore_lines(player).size(), 1u);
    EXPECT_EQ(c.card.lore_lines(player)[0], "She is a druid.");
    // Once the creature looked at is the player's own, the level comes from the player's stats,
    // 41, and no longer from the 33 in the description.
    c.state.player.id = 9;
    c.state.player.stats.level = 41;
    EXPECT_EQ(c.card.stats_of(player)[0].value, "41");
}

// A hostile look, a 60 kB name and a 60 kB lore (one unbroken word, then many short words):
// the card opens no wider and no taller than the 800x600 screen, and every lore line fits the
// card.
TEST(LookCard, AHugeNameAndLoreStayOnTheScreen) {
    Card c;
    auto other = c.state.get_or_add_creature(9);
    other->kind = Creature::Kind::PLAYER;
    LookDescription player;
    player.subject = LookSubject::of_creature(other);
    player.name = std::string(60000, 'n');
    player.vocation = std::string(60000, 'v');
    std::string words;
    while (words.size() < 60000) words += "lore ";
    PageInk ink(*tab_fixture::content().theme);
    // The unbroken word cannot wrap and is cut to one line with an ellipsis, while the short words
    // wrap into many lines. The second look replaces the card still open from the first.
    for (const std::string& lore : {std::string(60000, 'l'), words}) {
        player.lore = lore;
        c.look(player, "You see " + player.name + ".");
        ASSERT_TRUE(c.card.shown());
        const double w = c.card.width_of(player);
        EXPECT_LE(w, 800);
        EXPECT_GT(w, 700);  // the name takes what room there is
        EXPECT_LE(c.card.height_of(player), 600);
        const std::vector<std::string> lines = c.card.lore_lines(player);
        if (lore == words) {
            EXPECT_GT(lines.size(), 10u);
        } else {  // one word: one line, cut
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].ends_with(LookCardView::ELLIPSIS));
        }
        // Measured in the ink named page_note, each line must fit between the paddings on both
        // sides.
        for (const std::string& line : lines)
            EXPECT_LE(ink.width(line, "page_note"), w - 2 * LookCardView::PADDING_X);
        EXPECT_GE(c.card.corner().x, 0);
    }
}

TEST(LookCard, RarityLinesForTheShownItemOnly) {
    Card c;
    const LookDescription sword = c.item(907);
    ItemLook look;
    // Rarity lines are matched to the open card by item type, so the look for type 901 further
    // down changes nothing.
    look.type = sword.subject.item->type;
    look.rarity = Item::Rarity::MYTHIC;
    look.lines = {{ItemLook::Kind::NAME, "an old blade"}, {ItemLook::Kind::DETAIL, "one-handed"},
                  {ItemLook::Kind::STAT, "attack 20"}, {ItemLook::Kind::UNIQUE, "sings at night"}};
    c.state.item_looked.emit(look);  // before any card: nothing
    c.look(sword);
    EXPECT_FALSE(c.card.rarity_form());
    ItemLook other = look;
    other.type = c.item(901).subject.item->type;
    c.state.item_looked.emit(other);
    EXPECT_FALSE(c.card.rarity_form());
    c.state.item_looked.emit(look);
    ASSERT_TRUE(c.card.rarity_form());
    // The NAME line loses its article and gets title case, while the DETAIL line becomes the
    // subtitle as it stands. STAT and UNIQUE lines make up the body, in place of the plain card's
    // stats and foot.
    EXPECT_EQ(c.card.title_of(sword), "Old Blade");
    EXPECT_EQ(c.card.subtitle_of(sword), "one-handed");
    EXPECT_TRUE(c.card.stats_of(sword).empty());
    EXPECT_FALSE(c.card.foot_of(sword));
    const auto lines = c.card.body_lines(sword);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].ink, "text_page_look_unique");
    const Theme& theme = *tab_fixture::content().theme;
    EXPECT_EQ(c.card.edge_colour(), theme.colour("rarity_3"));
    // A common item's lines keep the plain card's edge and gold title.
    look.rarity = Item::Rarity::COMMON;
    // A later look for the same type replaces the earlier one while the card is open.
    c.state.item_looked.emit(look);
    EXPECT_EQ(c.card.edge_colour(), theme.colour("page_card_edge"));
    EXPECT_EQ(c.card.title_colour(), theme.colour("gold_light"));
}

}  // namespace
