// The game frame without a display: setting up at zero size, placement and the dragged chat
// and battle heights across resizes, the phone's battle key, the exit button before the world
// is entered, a theme that lacks a colour, and views added beside the frame's own parts.

#include <gtest/gtest.h>

#include <memory>

#include "../../../actions/action_fixture.h"
#include "engine/worker_pool.h"
#include "frame_fixture.h"
#include "session/player_actions.h"
#include "model/game_state.h"
#include "presentation/ui/frame/game_frame.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::Json;
using engine::RectF;
using engine::Vec2;

FrameLayout shipped_layout(bool phone) {
    std::string problem;
    FrameLayout layout(*Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json",
                                        &problem));
    layout.phone = phone;
    return layout;
}

const HudIcons& icons() {
    static std::unique_ptr<HudIcons> shipped = HudIcons::load_from(kit_test::source_paths());
    return *shipped;
}

struct Framed {
    engine::Canvas canvas{1280, 720};
    GameState state;
    FrameLayout layout;
    GameFrame frame{canvas.root()};
    RectF world{};

    explicit Framed(bool phone = false, const Theme* theme = nullptr) : layout(shipped_layout(phone)) {
        state.player.name = "Tessaly Wren";
        frame.world_placed = [this](const RectF& r) { world = r; };
        inputs.theme = theme ? theme : &frame_test::theme();
        inputs.layout = &layout;
        inputs.icons = &icons();
        inputs.state = &state;
        inputs.texts = &frame_test::texts();
        inputs.paths = &paths;
    }
    engine::Paths paths = kit_test::source_paths();
    bool set_up(Vec2 window) { return frame.setup(inputs, window); }
    GameFrame::Inputs inputs;
};

InputEvent mouse(InputType type, Vec2 at) {
    return frame_test::pointer(type, at.x, at.y, engine::MouseButton::LEFT);
}

Vec2 centre_of(const Json& rect, double scale) {
    const engine::Rect r = FrameLayout::on_window(FrameLayout::rect(rect), scale);
    return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
}

TEST(GameFrame, AFrameOfZeroSizeIsLaidOutAtItsFirstSize) {
    Framed f;
    ASSERT_TRUE(f.set_up({0, 0}));
    EXPECT_EQ(f.frame.placements(), 0);
    EXPECT_EQ(f.frame.frame_scale, 0);
    ASSERT_TRUE(f.frame.resize({800, 600}));
    EXPECT_EQ(f.frame.placements(), 1);
    EXPECT_DOUBLE_EQ(f.frame.frame_scale, 800.0 / 1024);
    EXPECT_EQ(f.frame.frame_size, (Vec2{1024, 768}));
    EXPECT_EQ(f.frame.hotkey_cells(), 12);
    EXPECT_EQ(f.frame.hotkey_bar().cell_count(), 12);
    EXPECT_GT(f.world.w, 0);
    // The same size again places nothing.
    ASSERT_TRUE(f.frame.resize({800, 600}));
    ASSERT_TRUE(f.frame.place());
    EXPECT_EQ(f.frame.placements(), 1);
}

TEST(GameFrame, DraggedHeightsFollowTheBandsAndSurviveResizes) {
    Framed f;
    ASSERT_TRUE(f.set_up({1024, 768}));
    const int chat = f.frame.chat_height;
    const int battle = f.frame.battle_height;
    const Vec2 band = centre_of(f.frame.record()["splitter"], f.frame.frame_scale);
    // Dragging the splitter 40 px up: many moves in one frame give one placement.
    ASSERT_TRUE(f.frame.input(mouse(InputType::MOUSE_DOWN, band), 0));
    for (float rise = 5; rise <= 40; rise += 5)
        f.frame.input(mouse(InputType::MOUSE_MOTION, {band.x, band.y - rise}), 0);
    const int before = f.frame.placements();
    f.frame.frame(16);
    EXPECT_EQ(f.frame.placements(), before + 1);
    EXPECT_EQ(f.frame.chat_height, chat + 40);
    // Past the most height it stops there.
    f.frame.input(mouse(InputType::MOUSE_MOTION, {band.x, band.y - 2000}), 0);
    f.frame.frame(32);
    const int most = f.layout.chat_heights(f.frame.frame_size).second;
    EXPECT_EQ(f.frame.chat_height, most);
    f.frame.input(mouse(InputType::MOUSE_UP, {band.x, band.y - 2000}), 0);
    // A new drag starts from the clamped height.
    const Vec2 top = centre_of(f.frame.record()["splitter"], f.frame.frame_scale);
    f.frame.input(mouse(InputType::MOUSE_DOWN, top), 0);
    f.frame.input(mouse(InputType::MOUSE_MOTION, {top.x, top.y + 100}), 0);
    f.frame.input(mouse(InputType::MOUSE_UP, {top.x, top.y + 100}), 0);
    f.frame.frame(48);
    EXPECT_EQ(f.frame.chat_height, most - 100);
    // The battle band, dragged up, makes the list lower.
    const Vec2 battle_band = centre_of(f.frame.record()["battle_band"], f.frame.frame_scale);
    f.frame.input(mouse(InputType::MOUSE_DOWN, battle_band), 0);
    f.frame.input(mouse(InputType::MOUSE_MOTION, {battle_band.x, battle_band.y - 30}), 0);
    f.frame.input(mouse(InputType::MOUSE_UP, {battle_band.x, battle_band.y - 30}), 0);
    f.frame.frame(64);
    EXPECT_EQ(f.frame.battle_height, battle - 30);
    // Shrinking and growing the window gives the same heights back.
    const int dragged_chat = f.frame.chat_height, dragged_battle = f.frame.battle_height;
    ASSERT_TRUE(f.frame.resize({1024, 700}));
    ASSERT_TRUE(f.frame.resize({1024, 768}));
    EXPECT_EQ(f.frame.chat_height, dragged_chat);
    EXPECT_EQ(f.frame.battle_height, dragged_battle);
}

TEST(GameFrame, ThePhoneShowsTheBattleListByItsKey) {
    Framed phone(true);
    ASSERT_TRUE(phone.set_up({1280, 600}));
    EXPECT_TRUE(phone.frame.record()["over_world"].as_bool());
    EXPECT_EQ(phone.frame.hotkey_cells(), 8);
    EXPECT_TRUE(phone.frame.hotkey_bar().every_cell_has_a_menu);
    EXPECT_TRUE(phone.frame.loot_key().shown());
    EXPECT_FALSE(phone.frame.battle_shown());
    const Vec2 key = centre_of(phone.frame.record()["battle_key"], phone.frame.frame_scale);
    phone.frame.input(mouse(InputType::MOUSE_DOWN, key), 0);
    phone.frame.input(mouse(InputType::MOUSE_UP, key), 0);
    EXPECT_TRUE(phone.frame.battle_shown());
    phone.frame.input(mouse(InputType::MOUSE_DOWN, key), 0);
    phone.frame.input(mouse(InputType::MOUSE_UP, key), 0);
    EXPECT_FALSE(phone.frame.battle_shown());
    // A touch on the loot key tells it once.
    int pressed = 0;
    engine::ScopedConnection counting = phone.frame.loot_key().pressed.connect([&] { ++pressed; });
    const engine::Rect loot = phone.frame.loot_key().area();
    InputEvent touch;
    touch.type = InputType::TOUCH_DOWN;
    touch.x = float(loot.x + 2);
    touch.y = float(loot.y + 2);
    EXPECT_TRUE(phone.frame.input(touch, 0));
    InputEvent emulated = mouse(InputType::MOUSE_DOWN, {touch.x, touch.y});
    emulated.from_touch = true;
    phone.frame.input(emulated, 0);
    EXPECT_EQ(pressed, 1);

    Framed desk;
    ASSERT_TRUE(desk.set_up({1024, 768}));
    EXPECT_TRUE(desk.frame.battle_shown());
    EXPECT_FALSE(desk.frame.loot_key().shown());
    EXPECT_FALSE(desk.frame.attack_key().shown());
}

TEST(GameFrame, TheExitButtonOpensNothingBeforeTheWorldIsEntered) {
    Framed f;
    ASSERT_TRUE(f.set_up({1024, 768}));
    const Vec2 exit = f.frame.exit_button_centre();
    EXPECT_GT(exit.x, 0);
    f.frame.input(mouse(InputType::MOUSE_DOWN, exit), 0);
    f.frame.input(mouse(InputType::MOUSE_UP, exit), 0);
    EXPECT_FALSE(f.frame.menu().is_open());
    EXPECT_FALSE(f.frame.open_scripted("exit_menu"));
    EXPECT_FALSE(f.frame.open_scripted("no such view"));
}

TEST(GameFrame, AThemeLackingAColourFailsTheSetup) {
    std::string problem;
    Json material = *Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/ui/theme.json", &problem);
    Json colours = Json::object();
    for (const Json::Member& m : material["colours"].members())
        if (m.first != "frame_top") colours.set(m.first, m.second);
    material.set("colours", colours);
    const std::unique_ptr<Theme> lacking =
        FrameTheme::build(material, kit_test::source_paths(), FrameTheme::Names{});
    ASSERT_TRUE(lacking);
    Framed f(false, lacking.get());
    EXPECT_FALSE(f.set_up({1024, 768}));
    EXPECT_FALSE(f.frame.painter().problems.empty());
}

// A view beside the frame's own: set up, placed, offered input before the bands when above them.
class Probe : public HudView {
public:
    int setups = 0, places = 0, inputs = 0;
    bool take = false;
    bool setup(GameFrame&, engine::CanvasItem&) override {
        ++setups;
        return true;
    }
    void place(const FramePlacement& p) override {
        ++places;
        last_world = p.shown;
    }
    bool input(const InputEvent&, int64_t) override {
        ++inputs;
        return take;
    }
    RectF last_world{};
};

TEST(GameFrame, AddedViewsAreSetUpPlacedAndOfferedInputFromTheTop) {
    Framed f;
    auto probe = std::make_unique<Probe>();
    Probe* seen = probe.get();
    ASSERT_TRUE(f.frame.add(std::move(probe), GameFrame::Layer::WINDOWS));
    ASSERT_TRUE(f.set_up({1024, 768}));
    EXPECT_EQ(seen->setups, 1);
    EXPECT_EQ(seen->places, 1);
    EXPECT_EQ(seen->last_world, f.frame.shown());
    EXPECT_EQ(f.frame.find<Probe>(), seen);
    // Above the bands it sees a press on the splitter first, and may take it.
    seen->take = true;
    const Vec2 band = centre_of(f.frame.record()["splitter"], f.frame.frame_scale);
    EXPECT_TRUE(f.frame.input(mouse(InputType::MOUSE_DOWN, band), 0));
    f.frame.input(mouse(InputType::MOUSE_MOTION, {band.x, band.y - 50}), 0);
    f.frame.frame(16);
    EXPECT_EQ(f.frame.chat_height, f.layout.opening_chat(f.frame.frame_size));
    // One added after setup is set up and placed at once.
    auto late = std::make_unique<Probe>();
    Probe* late_seen = late.get();
    ASSERT_TRUE(f.frame.add(std::move(late), GameFrame::Layer::OVER_WORLD));
    EXPECT_EQ(late_seen->setups, 1);
    EXPECT_EQ(late_seen->places, 1);
}

// The death window tops every part, the appearance window too, though the appearance window is
// added after the frame is set up (the game adds it once the world view has its figure stage).
TEST(GameFrame, TheDeathWindowStandsAboveTheAppearanceWindow) {
    Framed f;
    auto death = std::make_unique<Probe>();
    Probe* death_seen = death.get();
    ASSERT_TRUE(f.frame.add(std::move(death), GameFrame::Layer::TOP));
    ASSERT_TRUE(f.set_up({1024, 768}));
    auto appearance = std::make_unique<Probe>();
    Probe* appearance_seen = appearance.get();
    ASSERT_TRUE(f.frame.add(std::move(appearance), GameFrame::Layer::APPEARANCE));
    death_seen->take = appearance_seen->take = true;
    EXPECT_TRUE(f.frame.input(mouse(InputType::MOUSE_DOWN, {500, 400}), 0));
    EXPECT_EQ(death_seen->inputs, 1);
    EXPECT_EQ(appearance_seen->inputs, 0);
}

TEST(GameFrame, TheBattleListsPicturesAreCheckedAtSetup) {
    Framed f;
    ASSERT_TRUE(f.set_up({1024, 768}));
    EXPECT_EQ(f.frame.filter_icons().size(), 7u);
    EXPECT_TRUE(f.frame.marks().count("skull_white"));
    EXPECT_TRUE(f.frame.marks().count("shield_white_yellow"));
    EXPECT_TRUE(f.frame.marks().count(std::string(GameFrame::TALK_MARK)));
    EXPECT_EQ(GameFrame::skull_name(Creature::Skull::WHITE), "skull_white");
    EXPECT_EQ(GameFrame::shield_name(Creature::Shield::WHITE_YELLOW), "shield_white_yellow");
    // A mark picture of the wrong size empties its whole set and fails the setup.
    std::string problem;
    Json file = *Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json", &problem);
    Json battle = file["battle"];
    Json talk = Json::object();
    talk.set("pixels", Json::integer(20));
    battle.set("talk", talk);
    file.set("battle", battle);
    FrameLayout wrong(file);
    EXPECT_TRUE(GameFrame::mark_pictures(wrong, kit_test::source_paths()).empty());
    Framed g;
    g.inputs.layout = &wrong;
    EXPECT_FALSE(g.set_up({1024, 768}));
}

// After entering: the exit menu's logout, the hotkey menu of a filled cell and the logout keys.
TEST(GameFrame, MenusAndLogoutKeysOnceTheWorldIsEntered) {
    ActionWorld world;
    Framed f;
    PlayerActions::Setup setup;
    setup.state = &f.state;
    setup.protocol = &world.protocol;
    setup.pool = engine::WorkerPool::synchronous();
    setup.catalog = world.catalog.get();
    setup.clock = &world.clock;
    setup.hotkey_cells = f.frame.hotkey_cells();
    ASSERT_TRUE(f.set_up({1024, 768}));
    setup.hotkey_cells = f.frame.hotkey_cells();
    PlayerActions actions(setup);
    EXPECT_EQ(actions.hotkeys.cell_count(), 12);
    f.frame.entered(actions);
    int logouts = 0;
    engine::ScopedConnection counting = f.frame.logout_requested.connect([&] { ++logouts; });

    ASSERT_TRUE(f.frame.open_scripted("exit_menu"));
    ASSERT_TRUE(f.frame.menu().is_open());
    ASSERT_EQ(f.frame.menu().entries.size(), 2u);
    EXPECT_EQ(f.frame.menu().entries[1]->label, frame_test::texts().section("exit_menu").text("logout"));
    f.frame.menu().entries[1]->run();
    EXPECT_EQ(logouts, 1);
    f.frame.menu().close();

    // A right click on an empty cell opens nothing on a desktop; on a filled one, "clear".
    const RectF cell = f.frame.hotkey_bar().hit_area(0);
    const Vec2 at{cell.x + 5, cell.y + 5};
    auto right_click = [&] {
        f.frame.input(frame_test::pointer(InputType::MOUSE_DOWN, at.x, at.y, engine::MouseButton::RIGHT), 0);
        f.frame.input(frame_test::pointer(InputType::MOUSE_UP, at.x, at.y, engine::MouseButton::RIGHT), 0);
    };
    right_click();
    EXPECT_FALSE(f.frame.menu().is_open());
    actions.hotkeys.put_item(0, *world.catalog->get_type(ActionTypes::FOOD), 0);
    right_click();
    ASSERT_TRUE(f.frame.menu().is_open());
    ASSERT_EQ(f.frame.menu().entries.size(), 1u);
    f.frame.menu().entries[0]->run();
    EXPECT_EQ(actions.hotkeys.item_in(0), nullptr);

    // Ctrl+L logs out once; its repeat and Ctrl+Shift+L do not.
    f.frame.menu().close();
    f.frame.input(frame_test::key("Ctrl+L"), 0);
    f.frame.input(frame_test::key("Ctrl+L", true), 0);
    f.frame.input(frame_test::key("Ctrl+Shift+L"), 0);
    EXPECT_EQ(logouts, 2);
}

}  // namespace
