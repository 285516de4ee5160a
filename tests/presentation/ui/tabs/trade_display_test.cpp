// The trade window (both offers, the partner accepted, the confirmation card shown), the bank
// window (a chest with items, a typed amount, a scroll knob) and the quests tab drawn off-screen
// and compared with golden pictures in golden/ (tolerant). GAME_WRITE_GOLDEN=1 writes them anew
// after a deliberate change of the look.

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include "../../../engine/display_fixture.h"
#include "../frame/frame_fixture.h"
#include "content/outfit_catalog.h"
#include "engine/png.h"
#include "framed_fixture.h"
#include "presentation/atlas/atlas.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/bank_window_view.h"
#include "presentation/ui/tabs/tab_views.h"
#include "presentation/ui/tabs/tasks_painter.h"
#include "presentation/ui/tabs/trade_window_view.h"
#include "tab_fixture.h"

namespace {

// Tests hand over the bare picture name; the folder and the .png ending are added here, so
// "trade_window" is compared with golden/trade_window.png.
void expect_like_golden(const engine::Image& image, const std::string& name) {
    test_display::expect_like_golden_at(image,
                                        "tests/presentation/ui/tabs/golden/" + name + ".png");
}

// Each call makes a new item from the catalogue's type. An id the catalogue lacks gives null
// instead of reading through a null type, and the callers store the result unchecked, so the list
// keeps its length.
ItemPtr item(int id, int count = 1) {
    const ItemType* type = tab_fixture::content().items->get_type(id);
    return type ? std::make_shared<Item>(*type, count) : nullptr;
}

// The creature is made under the same id as the player, 1; the two must agree for it to count as
// the player's own.
void own_creature(GameState& state) {
    state.player.id = 1;
    state.player.name = "Mira";
    auto own = state.get_or_add_creature(1);
    own->health_percent = 100;
    own->kind = Creature::Kind::PLAYER;
    state.add_thing({100, 100, 7}, own);
}

// Builds a new state on each call, since the caller moves it into its game state. The three
// dailies are in three different states (ready, active, choosing), so one picture shows each kind
// of card.
std::unique_ptr<TasksState> sample_tasks() {
    using TS = TasksState;
    auto t = std::make_unique<TS>();
    // 18125 seconds, that is 5 hours, 2 minutes and 5 seconds.
    t->daily_reset_seconds = 5 * 3600 + 125;
    t->streak = 4;
    t->streak_bonus = 10;
    t->selos = 12;
    // Seven entries with today as the fourth: the days before it are played or lost, the ones
    // after it still ahead.
    t->days = {TS::DayState::PLAYED, TS::DayState::LOST,  TS::DayState::PLAYED, TS::DayState::TODAY,
               TS::DayState::AHEAD,  TS::DayState::AHEAD, TS::DayState::AHEAD};
    t->kingdom_percent = 40;
    TS::Task ready(0, TS::TaskState::READY);
    ready.name = "Rats in the cellar";
    // A ready task is a full one, 10 of 10; the active one below stands at 3 of 8.
    ready.current = ready.total = 10;
    ready.item = tab_fixture::content().items->get_type(652);
    TS::Task active(1, TS::TaskState::ACTIVE);
    active.name = "Herbs by the river";
    active.current = 3;
    active.total = 8;
    active.item = tab_fixture::content().items->get_type(781);
    TS::Task choosing(2, TS::TaskState::CHOOSING);
    // The choosing task gets options in place of a name, an item and a count.
    choosing.options = {{0, tab_fixture::content().items->get_type(907), "Swords", 5},
                        {0, tab_fixture::content().items->get_type(901), "Helmets", 3}};
    t->dailies = {ready, active, choosing};
    t->free_rerolls = 2;
    t->daily_chest = TS::ChestState::CLOSED;
    // The quest's id, 7, is the one the daily and quest page test selects in its panel; changed
    // here alone, that page would have no matching quest.
    TS::Quest quest(7, "The miller's well", 12, "Hamlet", TS::QuestState::ACTIVE, true, true);
    quest.steps = {{"Find the old well", true},
                   {"Speak to the miller about the water", false},
                   {"Return to the square", false}};
    quest.reward = "100 gold and a lantern";
    t->quests.push_back(quest);
    return t;
}

TEST(TradeDisplay, BothOffersAndTheConfirmationCard) {
    auto display = test_display::open_offscreen(520, 440);
    ASSERT_TRUE(display);
    GameState state;
    own_creature(state);
    RecordingProtocol protocol(&state);
    TradeAction action(state, protocol);
    auto texts = HudTexts::load_from(tab_fixture::paths());
    TradeWindowView view;
    view.setup(state, *tab_fixture::content().theme, tab_fixture::content().pictures.get(),
               texts->section("trade_window"), display->canvas().root());
    // The action has to be given before the trade is announced: a view without one stays hidden on
    // a trade state, and the check of shown() below would fail.
    view.use_trade(action);
    view.place({0, 0, 520, 440}, 1.0);
    auto trade = std::make_unique<Trade>("Bren");
    trade->money = 25000;
    trade->balance = 400000;
    for (int id : {652, 781, 907}) trade->own_offer.items.push_back(item(id));
    trade->own_offer.gold = 1500;
    for (int id : {901, 915}) trade->partner_offer.items.push_back(item(id));
    trade->partner_offer.bank = 12000;
    // Only the partner has accepted. The player must still be offering, because Enter opens no
    // card once the own side has accepted.
    trade->partner_state = Trade::State::ACCEPTED;
    state.trade = std::move(trade);
    // The local pointer is empty after the move, so the signal passes the trade now owned by the
    // state.
    state.trade_changed.emit(*state.trade);
    ASSERT_TRUE(view.shown());
    expect_like_golden(display->screenshot(), "trade_window");
    // One Enter only opens the card and sends nothing; a second one would accept the trade. The
    // same display is then captured again with the card over the offers.
    engine::InputEvent enter;
    enter.type = engine::InputType::KEY_DOWN;
    enter.key = "Enter";
    view.handle(enter);
    ASSERT_TRUE(view.confirming());
    expect_like_golden(display->screenshot(), "trade_confirm");
}

// A bank window on a 560 x 400 screen, opened on a chest of 36 items inside the locker.
struct Bank {
    // An ASSERT cannot be used in a constructor, so a missing display just ends the setup early
    // and the tests check b.display themselves before they use anything else.
    Bank()
        : protocol(&state),
          containers(state, protocol),
          look(state, protocol),
          bank(state, protocol, containers, look) {
        if (!display) return;
        own_creature(state);
        view.setup(state, *tab_fixture::content().theme, tab_fixture::content().pictures.get(),
                   texts->section("bank_window"), display->canvas().root());
        view.use_bank(bank);
        view.place({0, 0, 560, 400}, 1.0, false);
        // The locker, then its chest in the same window.
        const ItemType* locker = nullptr;
        const ItemType* chest = nullptr;
        // Takes the first depot type and the first container that is not a depot. The second
        // condition matters because a depot may be a container too, and the locker would then
        // stand in for its own chest.
        for (const ItemType* type : tab_fixture::content().items->get_types_by_id()) {
            if (!type) continue;
            if (!locker && type->has(ItemType::DEPOT)) locker = type;
            if (!chest && type->has(ItemType::CONTAINER) && !type->has(ItemType::DEPOT))
                chest = type;
        }
        // Without both types no container is announced, which the tests that check shown() report.
        if (!locker || !chest) return;
        state.containers[1] =
            std::make_unique<ItemContainer>(1, std::make_shared<Item>(*locker), "locker", 4, false,
                                            std::vector<ItemPtr>{std::make_shared<Item>(*chest)});
        // The locker has to be announced before the chest overwrites it: both live under id 1, and
        // without this signal the listeners would only ever see the chest.
        state.container_changed.emit(1);
        std::vector<ItemPtr> stored;
        const int ids[] = {652, 781, 907, 901, 915, 653, 656, 751, 903};
        // Nine ids repeated four times fill 36 places: index 9 is 652 again, index 35 is 903.
        for (int i = 0; i < 36; ++i) stored.push_back(item(ids[i % 9]));
        state.containers[1] = std::make_unique<ItemContainer>(1, std::make_shared<Item>(*chest),
                                                              "chest", 48, true, stored);
        state.container_changed.emit(1);
    }
    // The screen point of a window rectangle's interface px (scale 1).
    engine::Vec2 on_screen(float x, float y) const {
        return {view.corner().x + x, view.corner().y + y};
    }
    // Sends a press and a release at the same screen point, as a real click does, so that code
    // acting on either of them runs.
    void click(engine::Vec2 at) {
        for (engine::InputType type :
             {engine::InputType::MOUSE_DOWN, engine::InputType::MOUSE_UP}) {
            engine::InputEvent e;
            e.type = type;
            e.button = engine::MouseButton::LEFT;
            e.x = at.x;
            e.y = at.y;
            view.handle(e);
        }
    }
    // Members are built in this order and destroyed in reverse. The display comes first because
    // the constructor's body draws on its canvas, and the state and protocol come before the
    // actions that are handed references to them.
    std::unique_ptr<engine::VideoDisplay> display = test_display::open_offscreen(560, 400);
    GameState state;
    RecordingProtocol protocol;
    ContainerAction containers;
    LookAction look;
    BankAction bank;
    std::unique_ptr<HudTexts> texts = HudTexts::load_from(tab_fixture::paths());
    // Last, so that it is destroyed first, while the display, state and bank action it was given
    // still exist.
    BankWindowView view;
};

TEST(BankDisplay, AChestWithATypedAmount) {
    Bank b;
    ASSERT_TRUE(b.display);
    ASSERT_TRUE(b.view.shown());
    b.view.apply_amount("25");
    expect_like_golden(b.display->screenshot(), "bank_window");
}

// A stack's count over its picture, which fills the slot: a hundred gold coins in the first slot,
// the count ringed in the shadow colour so that it reads over the coins.
TEST(BankDisplay, AStacksCountReadsOverItsPicture) {
    Bank b;
    ASSERT_TRUE(b.display);
    // A copy of the list, not of the items: the other 35 places keep pointing at the same items
    // and only the first is replaced.
    std::vector<ItemPtr> stored = b.state.containers[1]->items;
    stored[0] = item(652, 100);
    // The new container is complete before the assignment destroys the old one, so its item can
    // still be read on the right-hand side.
    b.state.containers[1] = std::make_unique<ItemContainer>(1, b.state.containers[1]->item, "chest", 48, true, stored);
    b.state.container_changed.emit(1);
    expect_like_golden(b.display->screenshot(), "bank_count");
}

// The open amount field is wider than its button: it is drawn over the "all" button beside it,
// which must not show through.
TEST(BankDisplay, TheOpenAmountFieldLiesOverTheButtonBesideIt) {
    Bank b;
    ASSERT_TRUE(b.display);
    ASSERT_TRUE(b.view.shown());
    const engine::RectF x = b.view.amount_rect(BankWindowView::AMOUNT_X);
    // The rectangles are in the window's own pixels, while the view takes events in screen pixels,
    // hence the conversion of the button's middle.
    b.click(b.on_screen(x.x + x.w / 2, x.y + x.h / 2));
    ASSERT_EQ(b.view.focus(), BankWindowView::Focus::AMOUNT);
    const engine::RectF field = b.view.amount_field_rect();
    const engine::RectF all = b.view.amount_rect(BankWindowView::AMOUNT_ALL);
    // Guards the loop below: with little or no overlap it would compare no pixels and pass without
    // proving anything. If the button starts at x 100 and the field ends at 111, columns 103 to
    // 106 are compared.
    ASSERT_GT(field.x + field.w, all.x + 10);
    const engine::Image shot = b.display->screenshot();
    // The field's fill, taken inside its left margin, fills every pixel of the covered part.
    const engine::Vec2 inside = b.on_screen(field.x + 4, field.y + field.h / 2);
    const engine::Color fill = shot.pixel(int(inside.x), int(inside.y));
    int other = 0;
    // The insets of 3 and 4 px keep the edges of the button and the field out of the comparison,
    // so only the fill is expected here.
    for (int y = int(all.y) + 4; y < int(all.y + all.h) - 4; ++y)
        for (int px = int(all.x) + 3; px < int(field.x + field.w) - 4; ++px) {
            const engine::Vec2 at = b.on_screen(float(px), float(y));
            other += !test_display::near(shot.pixel(int(at.x), int(at.y)), fill, 6);
        }
    EXPECT_EQ(other, 0) << "the all button shows through the field";
}

TEST(TasksDisplay, TheDailyViewAndAQuestPage) {
    auto display = test_display::open_offscreen(470, 330);
    ASSERT_TRUE(display);
    std::string problem;
    // The layout is written out here instead of loaded from the shipped data, so a change to the
    // game's own layout does not alter this picture.
    const engine::Json layout = *engine::Json::parse(
        R"({"area": [0, 0, 180, 256], "row": 18, "pad": 4, "segment": 18, "gap": 4, "line": 14,
            "day": 12, "day_gap": 2, "card": 36, "chest": 26, "icon": 26, "bar": 4,
            "button": [46, 16], "shop": [36, 14], "option": 28, "option_picture": 18, "star": 5,
            "quest_button": [62, 18]})",
        &problem);
    GameState state;
    state.tasks = sample_tasks();
    auto texts = HudTexts::load_from(tab_fixture::paths());
    FramePainter painter(*tab_fixture::content().theme);
    TasksPainter tasks(painter, tab_fixture::content().pictures.get(), nullptr,
                       texts->section("tasks"));
    TasksPanel panel;
    panel.setup(state);
    // Declared outside the loop so that both textures are still alive when the screenshot is
    // taken.
    std::vector<std::unique_ptr<engine::Texture>> shown;
    for (int page = 0; page < 2; ++page) {
        // The 180 x 256 area at scale 1.25 gives exactly 225 x 320 px, the size at which the page
        // is drawn below.
        painter.start_frame(225, 320, 1.25);
        ASSERT_TRUE(painter.begin({0, 0, 180, 256}));
        painter.fill_rect({0, 0, 180, 256}, painter.colour_of("panel"));
        // The second pass changes only the panel's state; layout, tasks and painter stay the same.
        // It shows quest 7 while it is being abandoned.
        if (page == 1) {
            panel.section = TasksPanel::Section::QUESTS;
            panel.quest = 7;
            panel.abandoning = true;
        }
        tasks.paint(layout, state.tasks.get(), panel, 0);
        shown.push_back(engine::Texture::from_image(painter.finish()));
        // The pages lie side by side at x 6 and x 241; the second ends at 466, inside the 470 px
        // screen.
        display->canvas().root().whole_texture(*shown.back(), {float(6 + 235 * page), 4, 225, 320});
    }
    EXPECT_TRUE(tasks.problems.empty());
    expect_like_golden(display->screenshot(), "tasks_tab");
}

// The quests tab open in the whole frame, after the tasks state arrived.
TEST(TasksDisplay, TheQuestsTabInTheFrame) {
    auto display = test_display::open_offscreen(1280, 720);
    ASSERT_TRUE(display);
    GameState state;
    FrameLayout layout(
        *engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"), nullptr));
    GameFrame frame(display->canvas().root());
    TabsContent content;
    // An empty string means that loading succeeded; otherwise the failed check prints the text
    // returned.
    ASSERT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
    auto icons = HudIcons::load_from(tab_fixture::paths());
    GameFrame::Inputs in = framed_test::shipped_inputs(layout, icons.get(), state);
    ASSERT_TRUE(add_tab_views(frame, content, state, tab_fixture::paths()));
    ASSERT_TRUE(frame.setup(in, {1280, 720}));
    state.player.id = 1;
    state.add_thing({1010, 1010, 7}, state.get_or_add_creature(1));
    frame.frame(0);
    ASSERT_TRUE(frame.find<TabPanelHud>()->select("quests"));
    // The tasks arrive only after the tab was selected and a frame had run, so the open tab has to
    // take them up from the signal. The next frame, at 16 ms, draws them for the picture.
    state.tasks = sample_tasks();
    state.tasks_changed.emit(*state.tasks);
    frame.frame(16);
    expect_like_golden(display->screenshot(), "frame_quests");
}

// A task card's creature square shows the creature's still figure when the game has outfits;
// without them the square stays empty and the rest of the tab is the same.
TEST(TasksDisplay, ATaskCardShowsItsCreature) {
    FrameLayout layout(
        *engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"), nullptr));
    auto icons = HudIcons::load_from(tab_fixture::paths());
    std::vector<engine::Image> shots;
    // The order fixes the indices used below: shots[0] is without outfits, shots[1] with them.
    for (bool with_outfits : {false, true}) {
        auto display = test_display::open_offscreen(1280, 720);
        ASSERT_TRUE(display);
        // Declared before the catalogue that gets a pointer to it, so it is destroyed after it.
        Atlas atlas;
        std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(tab_fixture::paths());
        ASSERT_TRUE(outfits);
        outfits->use_atlas(&atlas);
        // If this look had no sheet, the two pictures could not differ, and the pixel count at the
        // end would fail without telling why.
        ASSERT_NE(outfits->sheet_of(21), nullptr);
        GameState state;
        GameFrame frame(display->canvas().root());
        TabsContent content;
        ASSERT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
        GameFrame::Inputs in = framed_test::shipped_inputs(layout, icons.get(), state);
        // The one difference between the two runs; everything else is built anew in the same way.
        in.outfits = with_outfits ? outfits.get() : nullptr;
        ASSERT_TRUE(add_tab_views(frame, content, state, tab_fixture::paths()));
        ASSERT_TRUE(frame.setup(in, {1280, 720}));
        state.player.id = 1;
        state.add_thing({1010, 1010, 7}, state.get_or_add_creature(1));
        frame.frame(0);
        ASSERT_TRUE(frame.find<TabPanelHud>()->select("quests"));
        state.tasks = sample_tasks();
        // The sample's first task has an item; it is cleared so that the card is left with a
        // creature to show, the look checked above.
        state.tasks->dailies[0].item = nullptr;
        state.tasks->dailies[0].look_type = 21;  // a rat hunt
        state.tasks_changed.emit(*state.tasks);
        frame.frame(16);
        shots.push_back(display->screenshot());
    }
    if (const char* keep = std::getenv("GAME_TASK_SHOT")) {  // a path to keep the picture at
        std::string problem;
        EXPECT_TRUE(engine::Png::save(shots[1], keep, &problem)) << problem;
    }
    // The figure fills part of one square: some dozens of pixels differ, all close together.
    int differing = 0, left = 1280, right = 0, top = 720, bottom = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (!test_display::near(shots[0].pixel(x, y), shots[1].pixel(x, y), 8)) {
                ++differing;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_GT(differing, 40);
    // One stray difference elsewhere stretches the box: pixels at x 100 and x 900 would make it
    // 800 wide.
    EXPECT_LT(right - left, 64);
    EXPECT_LT(bottom - top, 64);
}

}  // namespace
