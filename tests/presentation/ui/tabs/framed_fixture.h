#pragma once
// The game frame from the shipped layout at 1280 x 720 with every tab view, the trade and bank
// windows, the frame's menus and pickers and the shipped spell table, entered with real player
// actions over a recording protocol: the character at (100, 100, 7) and a bag of one gold coin
// open as the backpack.

#include <gtest/gtest.h>

#include <memory>

#include "../../../actions/recording_protocol.h"
#include "../frame/frame_fixture.h"
#include "engine/clock.h"
#include "engine/worker_pool.h"
#include "presentation/ui/frame/frame_views.h"
#include "presentation/ui/tabs/tab_kit.h"
#include "presentation/ui/tabs/tab_views.h"
#include "session/player_actions.h"
#include "tab_fixture.h"

namespace framed_test {

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;

// The frame's inputs from the shipped content: its theme, texts and item pictures, with the
// layout, icons and state of the test.
inline GameFrame::Inputs shipped_inputs(FrameLayout& layout, const HudIcons* icons,
                                        GameState& state) {
    GameFrame::Inputs in;
    in.theme = tab_fixture::content().theme.get();
    in.layout = &layout;
    in.icons = icons;
    in.state = &state;
    in.texts = &frame_test::texts();
    in.pictures = tab_fixture::content().pictures.get();
    return in;
}

struct Framed {
    engine::Canvas canvas{1280, 720};
    GameState state;
    RecordingProtocol protocol{&state};
    engine::FakeClock clock{0};
    FrameLayout layout;
    GameFrame frame{canvas.root()};
    TabsContent content;
    std::unique_ptr<HudIcons> icons = HudIcons::load_from(tab_fixture::paths());
    std::unique_ptr<PlayerActions> actions;

    // `phone`: the phone layout, with the walk pad beside the tab views. `on`: the item the
    // frame is made under (a display's canvas, to be drawn); none: the fixture's own canvas.
    explicit Framed(bool phone = false, engine::Vec2 window = {1280, 720}, engine::CanvasItem* on = nullptr)
        : layout(*engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"),
                                          nullptr)),
          frame(on ? *on : canvas.root()) {
        layout.phone = phone;
        if (phone) {
            EXPECT_TRUE(frame.add(std::make_unique<WalkPadHud>(), GameFrame::Layer::WALK_PAD));
        }
        EXPECT_EQ(content.load(tab_fixture::paths(), ContentPart::Stage::TABS), "");
        GameFrame::Inputs in = shipped_inputs(layout, icons.get(), state);
        in.spells = content.spell_looks();
        const SpellsArt* spells = content.spells ? &*content.spells : nullptr;
        in.wand_of = [spells](const GameState& s) { return spells ? spells->wand_of(s.player) : std::string(); };
        EXPECT_TRUE(add_tab_views(frame, content, state, tab_fixture::paths()));
        EXPECT_TRUE(frame.setup(in, window));
        EXPECT_TRUE(frame.add(std::make_unique<HotkeyPickerHud>(), GameFrame::Layer::PICKER));
        EXPECT_TRUE(frame.add(std::make_unique<FrameMenusHud>(), GameFrame::Layer::WORLD));
        state.player.id = 1;
        auto own = state.get_or_add_creature(1);
        own->health_percent = 100;
        own->kind = Creature::Kind::PLAYER;
        state.add_thing({100, 100, 7}, own);
        const ItemType& coins = *tab_fixture::content().items->get_type(652);
        state.containers[0] =
            std::make_unique<ItemContainer>(0, std::make_shared<Item>(coins, 1), "bag", 20, false,
                                            std::vector<ItemPtr>{std::make_shared<Item>(coins, 1)});
        PlayerActions::Setup s;
        s.state = &state;
        s.protocol = &protocol;
        s.pool = engine::WorkerPool::synchronous();
        s.catalog = tab_fixture::content().items.get();
        s.clock = &clock;
        s.hotkey_cells = frame.hotkey_cells();
        actions = std::make_unique<PlayerActions>(s);
        actions->containers.backpack_window = 0;
        frame.entered(*actions);
        state.container_changed.emit(0);
    }
    void mouse(InputType type, engine::Vec2 p, MouseButton button = MouseButton::LEFT) {
        InputEvent e;
        e.type = type;
        e.button = button;
        e.x = p.x;
        e.y = p.y;
        frame.input(e, 0);
    }
    // Drags the first bag cell and lets it go at a point.
    void drag_first_cell_to(engine::Vec2 to) {
        const engine::RectF cell = TabKit::cell_rect(frame.record()["inventory"], 0);
        const double k = frame.frame_scale;
        const engine::Vec2 from = {float((cell.x + cell.w / 2) * k),
                                   float((cell.y + cell.h / 2) * k)};
        mouse(InputType::MOUSE_DOWN, from);
        mouse(InputType::MOUSE_MOTION, {from.x - 20, from.y});
        mouse(InputType::MOUSE_MOTION, to);
        mouse(InputType::MOUSE_UP, to);
    }
};

}  // namespace framed_test
