// The bank window: the grid's slots and scrolling, the amount buttons and the typed amount,
// clicks and right clicks on cells, drags and phone swipes, the search, and a damaged capacity.

#include "presentation/ui/tabs/bank_window_view.h"

#include <gtest/gtest.h>

#include "../../../actions/action_fixture.h"
#include "engine/canvas.h"
#include "presentation/frame_theme.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using T = ActionTypes;
using Calls = std::vector<std::string>;
using Hit = BankWindowView::Hit;

// An open bank with real actions behind the view. The capacity and the number of items are set
// apart, so a test can leave slots empty or give a capacity that does not match the contents. What
// the actions send is read with protocol.take(), which also empties the record.
struct Banking : ActionWorld {
    ContainerAction containers{state, protocol};
    LookAction look{state, protocol};
    BankAction bank{state, protocol, containers, look};
    std::unique_ptr<Theme> theme = FrameTheme::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    engine::Canvas canvas{1000, 700};
    BankWindowView view;
    std::vector<std::string> drags;

    explicit Banking(int capacity = 30, int items = 20, bool phone = false) {
        auto texts = HudTexts::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
        view.setup(state, *theme, nullptr, texts->section("bank_window"), canvas.root());
        view.use_bank(bank);
        // Starts and drops go into one list, so a test can compare their order as well as their
        // number.
        view.drag_started.connect([this](const Item& i, engine::Vec2) {
            drags.push_back("start " + std::to_string(i.type->id));
        });
        view.drag_dropped.connect(
            [this](int cell, engine::Vec2) { drags.push_back("drop " + std::to_string(cell)); });
        view.place({0, 0, 1000, 700}, 1.0, phone);
        open(0, T::BACKPACK, 8, {});
        containers.backpack_window = 0;
        std::vector<ItemPtr> chest;
        // Cell 1 is a bag and the other cells are coins, cell 0 holding a single one. The click
        // tests rely on this to have a container and a plain item side by side.
        for (int i = 0; i < items; ++i)
            chest.push_back(i == 1 ? item(T::BAG) : item(T::COINS, i + 1));
        // Container 1 is first the locker with a chest in it and then, under the same number, the
        // chest itself. Each step is announced after the state has changed, because the signal
        // carries only the number.
        open(1, T::LOCKER, 4, {item(T::CHEST)});
        state.container_changed.emit(1);
        open(1, T::CHEST, capacity, chest, true);
        state.container_changed.emit(1);
        // Drops whatever was sent while opening, so a test sees only its own calls.
        protocol.take();
    }
    engine::Vec2 at(const engine::RectF& r) const {  // a window rect's centre on the screen
        // Window rectangles are relative to the window's corner and unscaled, so the corner is
        // added before multiplying by the pen's scale.
        const double k = view.pen_scale();
        return {float((view.corner().x + r.x + r.w / 2) * k),
                float((view.corner().y + r.y + r.h / 2) * k)};
    }
    void mouse(InputType type, engine::Vec2 p, MouseButton b = MouseButton::LEFT,
               bool shift = false) {
        InputEvent e;
        e.type = type;
        e.button = b;
        e.x = p.x;
        e.y = p.y;
        e.modifiers.shift = shift;
        view.handle(e);
    }
    void click(engine::Vec2 p, MouseButton b = MouseButton::LEFT, bool shift = false) {
        // A right click is sent as a release alone, while a left one needs its press first, since
        // press and travel decide between a choice and a drag.
        if (b == MouseButton::LEFT) mouse(InputType::MOUSE_DOWN, p, b, shift);
        mouse(InputType::MOUSE_UP, p, b, shift);
    }
    void type(const std::string& text) {
        for (char c : text) {
            InputEvent e;
            e.type = InputType::TEXT;
            // Each byte becomes one character, so this helper serves ASCII text only. The cast
            // keeps a char above 127 from turning negative.
            e.code_point = uint8_t(c);
            view.handle(e);
        }
    }
    void key(const std::string& name) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = name;
        view.handle(e);
    }
};

TEST(BankWindow, TheGridShowsTheCapacityAndScrollsWithTheWheel) {
    Banking b(30, 20);
    ASSERT_TRUE(b.view.shown());
    EXPECT_EQ(b.view.size().x, 476);
    EXPECT_EQ(b.view.size().y, 344);
    EXPECT_EQ(b.view.slot_count(), 30);
    // With eight slots a row, 30 slots take four rows and all of them are in view, so there is no
    // row to scroll to and no knob.
    EXPECT_EQ(b.view.last_row(), 0);
    EXPECT_FALSE(b.view.knob_rect());
    EXPECT_EQ(b.view.hit_at(b.at(b.view.slot_rect(25))).kind, Hit::NONE);  // an empty slot
    b.mouse(InputType::MOUSE_DOWN, b.at(b.view.slot_rect(0)), MouseButton::WHEEL_DOWN);
    EXPECT_EQ(b.view.first_row(), 0);

    Banking big(40, 40);
    EXPECT_EQ(big.view.last_row(), 1);
    ASSERT_TRUE(big.view.knob_rect());
    // 40 slots make five rows, of which four are in view.
    EXPECT_FLOAT_EQ(big.view.knob_rect()->h, big.view.grid_rect().h * 4 / 5);
    big.mouse(InputType::MOUSE_DOWN, big.at(big.view.slot_rect(0)), MouseButton::WHEEL_DOWN);
    big.mouse(InputType::MOUSE_DOWN, big.at(big.view.slot_rect(0)), MouseButton::WHEEL_DOWN);
    // Two turns of the wheel but only one row to go: scrolling stops at the last row.
    EXPECT_EQ(big.view.first_row(), 1);
    // slot_rect counts places in view while the hit names the chest's cell, so after one row the
    // first place is cell 8.
    EXPECT_EQ(big.view.hit_at(big.at(big.view.slot_rect(0))),
              (BankWindowView::HitAt{Hit::CELL, 8}));

    // A damaged capacity: nothing negative, nothing beyond the cut.
    Banking broken(-5, 3);
    EXPECT_EQ(broken.view.slot_count(), 0);
    EXPECT_EQ(broken.view.last_row(), 0);
}

TEST(BankWindow, AmountsAndTheTypedAmount) {
    Banking b;
    // The argument is the button's index, not an amount: button 0 stands for 1, and button 1,
    // further down, for 5.
    EXPECT_TRUE(b.view.amount_chosen(0));
    EXPECT_EQ(BankWindowView::read_number("007"), 7);
    // A letter is skipped and the digits after it still count, while a decimal point ends the
    // number: 4.9 reads as 4, not 49.
    EXPECT_EQ(BankWindowView::read_number("12a3"), 123);
    EXPECT_EQ(BankWindowView::read_number("-5"), -5);
    EXPECT_EQ(BankWindowView::read_number("4.9"), 4);
    EXPECT_GT(BankWindowView::read_number("99999999999999999999999"),
              0);  // stops growing, never wraps
    // No digits at all, zero, a negative number and one of eleven digits are all turned down, and
    // the amount stays at 1.
    for (const char* bad : {"abc", "0", "-5", "99999999999"}) {
        b.view.apply_amount(bad);
        EXPECT_EQ(b.bank.amount, 1) << bad;
    }
    b.click(b.at(b.view.amount_rect(BankWindowView::AMOUNT_X)));
    EXPECT_EQ(b.view.focus(), BankWindowView::Focus::AMOUNT);
    b.type("12345678");  // six digits at most
    EXPECT_EQ(b.view.amount_field().text(), "123456");
    b.key("Escape");  // applies, as Enter does
    EXPECT_EQ(b.bank.amount, 123456);
    EXPECT_EQ(b.view.amount_label(BankWindowView::AMOUNT_X), "123456");
    EXPECT_TRUE(b.view.amount_chosen(BankWindowView::AMOUNT_X));
    b.view.apply_amount("5");
    // 5 has a button of its own, so that one is marked and not the typed amount's, which still
    // shows the 5 as its label.
    EXPECT_TRUE(b.view.amount_chosen(1));
    EXPECT_FALSE(b.view.amount_chosen(BankWindowView::AMOUNT_X));
    EXPECT_EQ(b.view.amount_label(BankWindowView::AMOUNT_X), "5");
    b.click(b.at(b.view.amount_rect(BankWindowView::AMOUNT_ALL)));
    EXPECT_EQ(b.bank.amount, BankAction::ALL);
}

// The open amount field is twice a button's least width and covers part of the "all" button: a
// press there stays in the field and chooses nothing.
TEST(BankWindow, TheOpenAmountFieldCoversTheButtonBesideIt) {
    Banking b;
    b.click(b.at(b.view.amount_rect(BankWindowView::AMOUNT_X)));
    ASSERT_EQ(b.view.focus(), BankWindowView::Focus::AMOUNT);
    const engine::RectF field = b.view.amount_field_rect();
    const engine::RectF all = b.view.amount_rect(BankWindowView::AMOUNT_ALL);
    ASSERT_GT(field.x + field.w, all.x + 4);  // the overlap this case is about
    b.type("42");
    // The strip from the button's left edge to the field's right edge; its centre lies in both
    // rectangles, so the hit shows which of them wins.
    const engine::RectF covered{all.x, all.y, field.x + field.w - all.x, all.h};
    EXPECT_EQ(b.view.hit_at(b.at(covered)).kind, Hit::NONE);
    b.click(b.at(covered));
    EXPECT_EQ(b.view.focus(), BankWindowView::Focus::AMOUNT);
    EXPECT_EQ(b.view.amount_field().text(), "42");
    // Typed digits stay in the field until it is closed, so the bank still has its first amount.
    EXPECT_EQ(b.bank.amount, 1);
    b.key("Enter");
    EXPECT_EQ(b.bank.amount, 42);
    // Closed again, the same point is the "all" button's.
    b.click(b.at(covered));
    EXPECT_EQ(b.bank.amount, BankAction::ALL);
}

TEST(BankWindow, ClicksDragsAndSwipes) {
    Banking b;
    const engine::Vec2 bag = b.at(b.view.slot_rect(1)), coins = b.at(b.view.slot_rect(0));
    b.click(bag, MouseButton::RIGHT);  // withdraws even a container
    // The bank is given a much later time before its calls are read, so a withdrawal waiting for
    // its turn would show. The times only grow through the test.
    b.bank.update(10000);
    EXPECT_EQ(b.protocol.take(), (Calls{"store_container_item 1 1 301 1 0"}));
    b.click(coins, MouseButton::LEFT, true);
    EXPECT_EQ(b.protocol.take(), (Calls{"look_container_item 1 0 400"}));
    // A 3 px travel still chooses; 4 px starts a drag that drops wherever it ends.
    b.mouse(InputType::MOUSE_DOWN, coins);
    b.mouse(InputType::MOUSE_MOTION, {coins.x + 3, coins.y});
    b.mouse(InputType::MOUSE_UP, {coins.x + 3, coins.y});
    EXPECT_TRUE(b.drags.empty());
    b.bank.update(20000);
    EXPECT_EQ(b.protocol.take().size(), 1u);  // the coins withdrawn
    b.mouse(InputType::MOUSE_DOWN, coins);
    b.mouse(InputType::MOUSE_MOTION, {coins.x + 4, coins.y});
    b.mouse(InputType::MOUSE_UP, {900, 20});
    // The drop names the cell the drag began on, not the place where the button was released.
    EXPECT_EQ(b.drags, (std::vector<std::string>{"start 400", "drop 0"}));
    b.bank.update(30000);
    // A drag is only announced; it must not also count as a click and withdraw the coins.
    EXPECT_TRUE(b.protocol.take().empty());
    // Focus lost under a drag, or the bank closing, ends it nowhere: the drop names no cell.
    b.mouse(InputType::MOUSE_DOWN, coins);
    b.mouse(InputType::MOUSE_MOTION, {coins.x + 10, coins.y});
    // Forgets the drag's start, so the list holds only what the cancelling adds.
    b.drags.clear();
    b.view.cancel_drag();
    EXPECT_EQ(b.drags, (std::vector<std::string>{"drop -1"}));
    EXPECT_FALSE(b.view.dragging());
    Banking closing;
    const engine::Vec2 first = closing.at(closing.view.slot_rect(0));
    closing.mouse(InputType::MOUSE_DOWN, first);
    closing.mouse(InputType::MOUSE_MOTION, {first.x + 10, first.y});
    // The container leaves the state before the signal is sent, so whoever hears it finds the bank
    // already gone.
    closing.state.containers.erase(1);
    closing.state.container_changed.emit(1);
    EXPECT_FALSE(closing.view.shown());
    EXPECT_EQ(closing.drags, (std::vector<std::string>{"start 400", "drop -1"}));
    // A left click on a container opens it in the bank window.
    b.click(bag);
    EXPECT_EQ(b.protocol.take(), (Calls{"use_container_item 1 1 301 1"}));

    Banking phone(60, 60, true);
    const engine::Vec2 p = phone.at(phone.view.slot_rect(25));
    const double slot = phone.view.metrics().cell * phone.view.pen_scale();
    phone.mouse(InputType::MOUSE_DOWN, p);
    // The finger moves up by two slots' height in screen px, which brings the rows two further
    // down into view. With a mouse the same travel would have started a drag.
    phone.mouse(InputType::MOUSE_MOTION, {p.x, float(p.y - 2 * slot)});
    phone.mouse(InputType::MOUSE_UP, {p.x, float(p.y - 2 * slot)});
    EXPECT_EQ(phone.view.first_row(), 2);
    EXPECT_TRUE(phone.drags.empty());
    phone.bank.update(10000);
    EXPECT_TRUE(phone.protocol.take().empty());  // a swipe chooses nothing
}

TEST(BankWindow, TheSearchFiltersAndReturnsToTheTop) {
    Banking b(40, 40);
    // Scrolls away first, so that the return to the top can be seen.
    b.mouse(InputType::MOUSE_DOWN, b.at(b.view.slot_rect(0)), MouseButton::WHEEL_DOWN);
    EXPECT_EQ(b.view.first_row(), 1);
    b.click(b.at(b.view.search_rect()));
    EXPECT_EQ(b.view.focus(), BankWindowView::Focus::SEARCH);
    b.type(" ba ");
    // The spaces around the word are dropped, so they cannot spoil a match.
    EXPECT_EQ(b.bank.search.text(), "ba");
    EXPECT_EQ(b.view.first_row(), 0);
    EXPECT_EQ(b.view.slot_count(), 0);  // no names learned yet
    // The name comes with a newly made bag, not the one in the chest, yet the chest's bag is found
    // by it: names belong to the item's type.
    b.state.item_named.emit(b.item(T::BAG), "a bag");
    b.view.search_for("BAG");
    // Case is ignored, and the result holds the chest's own cell number, 1, not the position in
    // the filtered grid.
    EXPECT_EQ(b.view.shown_cells(), (std::vector<int>{1}));
    b.key("Escape");  // the field gives up the focus; the bank stays open
    EXPECT_EQ(b.view.focus(), BankWindowView::Focus::NONE);
    EXPECT_TRUE(b.view.shown());
    // With no field focused, the same key now closes the bank's container.
    b.key("Escape");
    EXPECT_EQ(b.protocol.take().back(), "close_container 1");
}

}  // namespace
