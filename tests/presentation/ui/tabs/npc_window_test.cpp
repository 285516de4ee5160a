// The NPC window: counts by steps, keys and typed digits, pages, selection and scrolling, the
// choice handed to the NPC action, closing, and a window without pages.

#include "presentation/ui/tabs/npc_window_view.h"

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using Kind = NpcWindow::Kind;

// Puts a player (creature 1) and an NPC (creature 50) two tiles apart, builds a window model with
// numbered pages and opens the view on it, so a test starts with the window showing. Money is 1234
// and the bank balance 5000, which the bank test meets as its two limits. Input goes in through
// key, type and click; requests come out of the protocol as text lines.
struct Npc {
    explicit Npc(Kind kind, int pages = 2, int per_page = 12) {
        state.player.id = 1;
        auto own = state.get_or_add_creature(1);
        own->health_percent = 100;
        own->kind = Creature::Kind::PLAYER;
        state.add_thing({100, 100, 7}, own);
        auto npc = state.get_or_add_creature(50);
        npc->kind = Creature::Kind::NPC;
        npc->health_percent = 100;
        state.add_thing({102, 100, 7}, npc);
        state.npc_window = std::make_unique<NpcWindow>(50, kind, "Tilda's goods", 1234, 5000);
        for (int p = 0; p < pages; ++p) {
            NpcWindow::Page page{p == 0 ? "Buy" : "Sell", {}};
            // Ids run from 1 while list positions run from 0, and prices rise by 10: position 11
            // is id 12 at 110 gold. A test that mixed up position and id would therefore show.
            for (int e = 0; e < per_page; ++e)
                page.entries.push_back({e + 1, "thing " + std::to_string(e), 10 * e,
                                        tab_fixture::content().items->get_type(652)});
            state.npc_window->pages.push_back(page);
        }
        auto texts = HudTexts::load_from(tab_fixture::paths());
        view.setup(*tab_fixture::content().theme, *tab_fixture::content().pictures,
                   texts->section("npc_window"), canvas.root());
        view.use_npc(action);
        // Scale 1.0 matters to click, which adds a control's local rectangle to the corner without
        // scaling it.
        view.place({800, 600}, 1.0);
        view.open(*state.npc_window);
    }
    void key(const std::string& name) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = name;
        view.handle(e);
    }
    // Sends one key press per character, so the view passes through each shorter count on the way,
    // with its limits applied at each step.
    void type(const std::string& digits) {
        for (char c : digits) key(std::string(1, c));
    }
    // Aims at the middle of a rectangle given relative to the window's corner. No release follows,
    // so the tests using it expect the view to act on the press itself.
    void click(engine::RectF local) {
        InputEvent e;
        e.type = InputType::MOUSE_DOWN;
        e.button = engine::MouseButton::LEFT;
        e.x = view.corner().x + local.x + local.w / 2;
        e.y = view.corner().y + local.y + local.h / 2;
        view.handle(e);
    }

    // Members are built in this order: the protocol and the action take the state, so it must come
    // before them. The view stands last and is destroyed first, while the canvas and the action it
    // was given still exist.
    engine::Canvas canvas{800, 600};
    GameState state;
    RecordingProtocol protocol{&state};
    NpcAction action{state, protocol};
    NpcWindowView view;
};

TEST(NpcWindow, ShopCountsTypedFromTheirFirstDigit) {
    struct Case {
        const char* typed;
        int64_t count;
    };
    // The first digit replaces the starting count of 1, so "7" gives 7 and not 17. "105" passes 1
    // and 10, and then 105 is brought down to the shop's limit of 100.
    for (const Case& c : {Case{"100", 100}, Case{"105", 100}, Case{"111", 11}, Case{"7", 7}}) {
        Npc n(Kind::SHOP);
        EXPECT_EQ(n.view.count(), 1);
        n.type(c.typed);
        EXPECT_EQ(n.view.count(), c.count) << c.typed;
    }
    Npc n(Kind::SHOP);
    // Keypad digits count like the main ones: 4, then 42. Backspace drops the last digit and
    // leaves 4, which four steps of one bring to 0.
    n.key("Kp 4");
    n.key("Kp 2");
    EXPECT_EQ(n.view.count(), 42);
    n.key("Backspace");
    EXPECT_EQ(n.view.count(), 4);
    n.click(NpcWindowView::MINUS);
    n.click(NpcWindowView::MINUS);
    n.click(NpcWindowView::MINUS);
    n.click(NpcWindowView::MINUS);
    EXPECT_EQ(n.view.count(), 0);
    n.key("Down");
    // An entry is selected here, but a count of 0 still blocks the choice, and Enter must send
    // nothing.
    EXPECT_FALSE(n.view.choosable());
    n.key("Enter");
    EXPECT_TRUE(n.protocol.take().empty());
    // One step up from 0 makes the same selected entry choosable. In the line sent, 50 is the NPC
    // and the last 1 is this count.
    n.click(NpcWindowView::PLUS);
    n.key("Enter");
    // The page counted from 1 and the entry's id go out.
    EXPECT_EQ(n.protocol.take(), (std::vector<std::string>{"choose_npc_entry 50 1 1 1"}));
    // A refreshed shop keeps its count, page and selection.
    n.view.set_count(30);
    n.view.show_page(1);
    // Down lands on position 0 although an entry was already selected on the first page, so
    // changing the page clears the selection.
    n.key("Down");
    n.view.open(*n.state.npc_window);
    EXPECT_EQ(n.view.count(), 30);
    EXPECT_EQ(n.view.page(), 1);
    EXPECT_EQ(n.view.selected(), 0);
}

// The model announces a window by a copy that is gone after the call: the view keeps its own.
TEST(NpcWindow, KeepsTheWindowItWasShown) {
    Npc n(Kind::SHOP);
    NpcWindow passing = *n.state.npc_window;
    n.view.open(passing);
    passing = NpcWindow(77, Kind::TRAVEL, "", 0, 0);  // the announcement's storage, used again
    // The NPC still stands two tiles away, so the update has no reason to close the window. A view
    // reading the overwritten object would have no pages and an empty button label.
    n.view.update();
    EXPECT_TRUE(n.view.is_open());
    EXPECT_EQ(n.view.button_label(), "Buy");
    n.key("Down");
    EXPECT_EQ(n.view.selected(), 0);
}

// A bank starts at 0 and steps by 100, where a shop starts at 1 and steps by 1. The first page is
// limited by the money, 1234, the second by the balance, 5000.
TEST(NpcWindow, BankCountsToTheMoneyOrTheBalance) {
    Npc n(Kind::BANK);
    EXPECT_EQ(n.view.count(), 0);
    n.click(NpcWindowView::PLUS);
    EXPECT_EQ(n.view.count(), 100);
    n.view.set_count(0);
    // The count passes 1, 12 and 123; 1239 is more than the money, so it becomes 1234.
    n.type("1239");
    EXPECT_EQ(n.view.count(), 1234);
    n.view.show_page(1);
    // Unlike in a shop, where 30 survives a refresh, a bank's count goes back to 0 both on a page
    // change and on a refresh.
    EXPECT_EQ(n.view.count(), 0);
    EXPECT_EQ(n.view.most(), 5000);
    n.view.set_count(300);
    n.view.open(*n.state.npc_window);  // a refresh by the same NPC
    EXPECT_EQ(n.view.count(), 0);
    EXPECT_EQ(n.view.footer_line(), "Bank: 5.000");
}

TEST(NpcWindow, TravelSelectionScrollingAndClosing) {
    Npc n(Kind::TRAVEL, 1, 12);
    // The fixture names its first page "Buy" for each kind of window, so this label cannot be that
    // page's name.
    EXPECT_EQ(n.view.button_label(), "Travel");
    EXPECT_FALSE(n.view.choosable());
    // With nothing selected, Up picks the first entry and does not stay at -1.
    n.key("Up");
    EXPECT_EQ(n.view.selected(), 0);
    for (int i = 0; i < 9; ++i) n.key("Down");
    EXPECT_EQ(n.view.selected(), 9);
    // Seven rows fit, so showing position 9 at the bottom needs the list to start at 9 - 7 + 1 =
    // 3.
    EXPECT_EQ(n.view.scroll(), 3);
    // Five more steps from 9 would reach 14; the selection stops at 11, the last of twelve
    // entries.
    for (int i = 0; i < 5; ++i) n.key("Down");
    EXPECT_EQ(n.view.selected(), 11);
    n.key("Kp Enter");
    EXPECT_EQ(n.protocol.take(), (std::vector<std::string>{"choose_npc_entry 50 1 12 1"}));
    EXPECT_EQ(n.view.footer_line(), "110 gold");

    // A closing meant for another NPC's id leaves this window open.
    n.view.on_closed(77);
    EXPECT_TRUE(n.view.is_open());
    n.state.add_thing({106, 100, 7}, n.state.get_creature(1));  // 4 tiles from the NPC
    // The distance is looked at in update, so the move alone is not enough to close the window.
    // Closing this way sends nothing to the server.
    n.view.update();
    EXPECT_FALSE(n.view.is_open());
    EXPECT_TRUE(n.protocol.take().empty());
}

// Page 0 does not exist here, so each input that would read the current page or its entries has to
// cope with there being none. Escape still closes the window.
TEST(NpcWindow, AWindowWithoutPagesOffersNothing) {
    Npc n(Kind::SHOP, 0);
    EXPECT_TRUE(n.view.is_open());
    EXPECT_EQ(n.view.button_label(), "");
    n.key("Down");
    n.key("Up");
    EXPECT_EQ(n.view.selected(), -1);
    n.type("5");
    n.key("Enter");
    n.click(NpcWindowView::BUTTON);
    n.click(NpcWindowView::LIST);
    EXPECT_FALSE(n.view.choosable());
    EXPECT_TRUE(n.protocol.take().empty());
    n.key("Escape");
    EXPECT_FALSE(n.view.is_open());
}

TEST(NpcWindow, HitsAndTheWheel) {
    Npc n(Kind::SHOP, 2, 7);
    const engine::Vec2 c = n.view.corner();
    EXPECT_EQ(n.view.hit_at({c.x + 280, c.y + 15}).hit, NpcWindowView::Hit::CLOSE);
    EXPECT_EQ(n.view.hit_at({c.x + 20, c.y + 45}), (NpcWindowView::HitAt{NpcWindowView::Hit::TAB, 0}));
    // The list begins 63 below the corner and its rows are 18 high, so this point, 5 into the
    // third row, gives index 2.
    EXPECT_EQ(n.view.hit_at({c.x + 50, c.y + 63 + 18 * 2 + 5}),
              (NpcWindowView::HitAt{NpcWindowView::Hit::ROW, 2}));
    EXPECT_EQ(n.view.hit_at({c.x + 160, c.y + 215}).hit, NpcWindowView::Hit::FIELD);
    InputEvent wheel;
    wheel.type = InputType::MOUSE_DOWN;
    wheel.button = engine::MouseButton::WHEEL_DOWN;
    wheel.x = c.x + 50;
    // 80 below the corner lies in the first row, which spans 63 to 81, so the wheel does reach the
    // list.
    wheel.y = c.y + 80;
    n.view.handle(wheel);
    EXPECT_EQ(n.view.scroll(), 0);  // seven entries never scroll
}

}  // namespace
