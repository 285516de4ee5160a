// The frame's views in the game frame: they join with one line each, open for the command
// line's options, answer the hotkey bar's menus and hand the options window's changes on.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../../actions/action_fixture.h"
#include "engine/worker_pool.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/frame_views.h"
#include "presentation/ui/frame/game_frame.h"
#include "session/player_actions.h"

namespace {

using engine::Json;
using engine::Vec2;
using Layer = GameFrame::Layer;

FrameLayout shipped_layout(bool phone) {
    std::string problem;
    FrameLayout layout(
        *Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json", &problem));
    layout.phone = phone;
    return layout;
}

const HudIcons& icons() {
    static std::unique_ptr<HudIcons> shipped = HudIcons::load_from(kit_test::source_paths());
    return *shipped;
}

struct Framed : ActionWorld {
    engine::Canvas canvas{1280, 720};
    FrameLayout layout;
    GameFrame frame{canvas.root()};
    ClientSettings settings;
    engine::FakeClock clock;
    std::unique_ptr<PlayerActions> actions;
    int options_changed = 0;

    explicit Framed(bool phone = false) : layout(shipped_layout(phone)) {
        state.player.server_position = HOME;
        state.player.has_position = true;
        GameFrame::Inputs in;
        in.theme = &frame_test::theme();
        in.layout = &layout;
        in.icons = &icons();
        in.state = &state;
        in.texts = &frame_test::texts();
        EXPECT_TRUE(frame.setup(in, {1280, 720}));
        engine::Image strip;
        ConditionsView::load_strip(kit_test::source_paths(), strip);
        EXPECT_TRUE(
            frame.add(std::make_unique<ConditionsHud>(std::move(strip)), Layer::OVER_WORLD));
        EXPECT_TRUE(frame.add(std::make_unique<DismountHud>(), Layer::OVER_WORLD));
        EXPECT_TRUE(frame.add(std::make_unique<ScreenMessagesHud>(clock), Layer::OVER_WORLD));
        EXPECT_TRUE(frame.add(std::make_unique<WalkPadHud>(), Layer::WALK_PAD));
        EXPECT_TRUE(frame.add(std::make_unique<OptionsHud>(settings), Layer::WINDOWS));
        EXPECT_TRUE(frame.add(std::make_unique<HotkeyWindowHud>(), Layer::WINDOWS));
        EXPECT_TRUE(frame.add(std::make_unique<HotkeyPickerHud>(), Layer::PICKER));
        EXPECT_TRUE(frame.add(std::make_unique<FrameMenusHud>(), Layer::WORLD));
        frame.options_changed.connect([this] { ++options_changed; });
    }
    void enter() {
        PlayerActions::Setup s;
        s.state = &state;
        s.protocol = &protocol;
        s.pool = engine::WorkerPool::synchronous();
        s.catalog = catalog.get();
        s.clock = &clock;
        s.hotkey_cells = frame.hotkey_cells();
        actions = std::make_unique<PlayerActions>(s);
        frame.entered(*actions);
    }
    std::vector<std::string> menu_labels() {
        std::vector<std::string> out;
        for (const MenuView::Entry& e : frame.menu().entries) out.push_back(e ? e->label : "-");
        return out;
    }
    bool key(const std::string& combo) { return frame.input(frame_test::key(combo), 0); }
};

TEST(FrameViews, TheCommandLinesViewsOpenThroughTheFrame) {
    Framed f;
    EXPECT_FALSE(f.frame.open_scripted("creature_menu"));  // before the world is entered
    f.enter();
    ASSERT_TRUE(f.frame.open_scripted("creature_menu"));
    EXPECT_EQ(f.menu_labels(), std::vector<std::string>{"Copy name"});
    f.frame.menu().close();

    ASSERT_TRUE(f.frame.open_scripted("options_window"));
    OptionsWindow& options = f.frame.find<OptionsHud>()->window;
    EXPECT_TRUE(options.is_open());
    // Modal: a key goes to the window, not to the chat line or the hotkeys.
    const engine::RectF row = OptionsWindow::row_rect(0);
    const Vec2 at = {float((options.corner().x + row.x + 5) * f.frame.frame_scale),
                     float((options.corner().y + row.y + 5) * f.frame.frame_scale)};
    EXPECT_TRUE(f.frame.input(frame_test::pointer(engine::InputType::MOUSE_DOWN, at.x, at.y), 0));
    EXPECT_TRUE(f.settings.smart_walk);
    EXPECT_EQ(f.options_changed, 1);
    EXPECT_TRUE(f.key("Escape"));
    EXPECT_FALSE(options.is_open());

    f.open(0, ActionTypes::BACKPACK, 8, {f.item(ActionTypes::FOOD)});
    ASSERT_TRUE(f.frame.open_scripted("hotkey_picker_item"));
    HotkeyPicker& picker = f.frame.find<HotkeyPickerHud>()->picker;
    EXPECT_EQ(picker.title(), "Pick an item");
    EXPECT_TRUE(picker.choices().empty());  // this frame has no item pictures
    // Every pointer event goes to the picker while it is shown.
    EXPECT_TRUE(f.frame.input(frame_test::pointer(engine::InputType::MOUSE_DOWN, 5, 5), 0));
    EXPECT_FALSE(picker.visible());  // a press outside its panel closed it
}

TEST(FrameViews, TheHotkeyBarsMenusAndTheExitMenusOptions) {
    Framed f(true);  // a phone: every cell has a menu
    f.enter();
    f.frame.hotkey_bar().menu_requested.emit(0, {100, 100});
    EXPECT_EQ(f.menu_labels(), (std::vector<std::string>{"Pick a spell", "Pick an item"}));
    f.frame.menu().entries[0]->run();
    EXPECT_TRUE(f.frame.find<HotkeyPickerHud>()->picker.visible());
    f.frame.find<HotkeyPickerHud>()->picker.hide();
    f.frame.open_exit_menu({100, 100});
    for (const MenuView::Entry& e : f.frame.menu().entries)
        if (e && e->label == "Options") {
            e->run();
            break;
        }
    EXPECT_TRUE(f.frame.find<OptionsHud>()->window.is_open());
    EXPECT_EQ(f.frame.find<OptionsHud>()->window.rows(OptionsWindow::Tab::GENERAL).size(), 6u);
}

TEST(FrameViews, TheCornerViewsStandInTheWorldArea) {
    Framed f;
    f.enter();
    f.state.player.set_conditions(LocalPlayer::POISONED);
    const ConditionsView& conditions = f.frame.find<ConditionsHud>()->view;
    ASSERT_TRUE(conditions.visible());
    const engine::RectF world = f.frame.shown();
    EXPECT_LE(conditions.area().x + conditions.area().w, world.x + world.w);
    EXPECT_GE(conditions.area().y, world.y);
    f.state.riders[77] = ActionWorld::OWN_ID;
    f.state.ride_changed.emit(77, ActionWorld::OWN_ID);
    const DismountButton& button = f.frame.find<DismountHud>()->button;
    ASSERT_TRUE(button.visible());
    const engine::RectF b = button.area();
    f.protocol.take();
    EXPECT_TRUE(f.frame.input(
        frame_test::pointer(engine::InputType::MOUSE_DOWN, b.x + b.w / 2, b.y + b.h / 2), 0));
    EXPECT_EQ(f.protocol.take(), std::vector<std::string>{"dismount"});
    EXPECT_FALSE(f.frame.find<WalkPadHud>()->pad.visible());  // no pad on a desktop
}

// The frame holds one copy of its menus: the exit menu, the logout keys and the pointing all
// answer once with every view added, and the pointed creature outlives a change of target.
TEST(FrameViews, OneCopyOfTheMenusLogoutKeysAndPointing) {
    Framed f;
    int logouts = 0;
    engine::ScopedConnection counting = f.frame.logout_requested.connect([&] { ++logouts; });
    EXPECT_FALSE(f.key("Ctrl+L"));  // before the world is entered
    EXPECT_FALSE(f.frame.open_scripted("exit_menu"));
    f.enter();
    EXPECT_TRUE(f.key("Ctrl+L"));
    EXPECT_EQ(logouts, 1);
    ASSERT_TRUE(f.frame.open_scripted("exit_menu"));
    EXPECT_EQ(f.menu_labels(), (std::vector<std::string>{"Options", "Log out"}));
    f.frame.menu().entries[1]->run();
    EXPECT_EQ(logouts, 2);

    f.add_creature(20, {101, 100, 7}, Creature::Kind::MONSTER, "Rat");
    f.frame.point_at(ActionText::Click::ATTACK, 20);
    const ActionSpans pointed = f.frame.action_text().shown();
    ASSERT_GE(pointed.size(), 2u);
    EXPECT_EQ(pointed[0].text, "Attack");
    EXPECT_EQ(pointed[1].text, " Rat");
    f.state.targets.set_attacking(20);  // the same creature, now attacked
    ASSERT_GE(f.frame.action_text().shown().size(), 2u);
    EXPECT_EQ(f.frame.action_text().shown()[0].text, "Stop attacking");
    EXPECT_EQ(f.frame.action_text().shown()[1].text, " Rat");
    f.frame.point_at(ActionText::Click::NONE, 0);
    EXPECT_TRUE(f.frame.action_text().shown().empty());
}

// A spell or a hotkey that wants a choice opens the choice picker once the world is entered.
TEST(FrameViews, AWantedChoiceOpensTheChoicePicker) {
    Framed f;
    f.enter();
    HotkeyPicker& picker = f.frame.find<HotkeyPickerHud>()->picker;
    f.actions->spells.choice_wanted.emit(std::string("Shapeshift"));
    EXPECT_TRUE(picker.visible());
    EXPECT_EQ(picker.title(), "Choose a form");
    picker.hide();
    f.actions->hotkeys.choice_wanted.emit(0);
    EXPECT_TRUE(picker.visible());
    EXPECT_EQ(picker.title(), "Choose a form");
}

// The exit button stands in the frame's bottom right corner: the exit menu opened there lies
// wholly inside the window, the groove drawn around it too, at every window size.
TEST(FrameViews, TheExitMenuLiesWhollyInsideTheWindow) {
    Framed f;
    f.enter();
    for (const Vec2 window : {Vec2{1280, 720}, Vec2{800, 600}, Vec2{1920, 1080}, Vec2{1366, 768}}) {
        SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
        ASSERT_TRUE(f.frame.resize(window));
        ASSERT_TRUE(f.frame.open_scripted("exit_menu"));
        // The groove's outer line, in interface px, rounded to the screen as the pen does.
        const engine::RectF b = f.frame.menu().box();
        const double g = ScreenPen::GROOVE, k = f.frame.frame_scale;
        EXPECT_GE(std::round((b.x - g) * k), 0);
        EXPECT_GE(std::round((b.y - g) * k), 0);
        EXPECT_LE(std::round((b.x + b.w + g) * k), window.x);
        EXPECT_LE(std::round((b.y + b.h + g) * k), window.y);
        f.frame.menu().close();
    }
}

}  // namespace
