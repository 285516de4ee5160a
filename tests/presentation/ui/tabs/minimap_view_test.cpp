// The minimap's geometry, zoom and floors, clicks and drags, and its zoom in the settings.

#include "presentation/ui/tabs/minimap_view.h"

#include <gtest/gtest.h>

#include "../../../engine/temp_dir.h"
#include "engine/files.h"
#include "engine/log.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;

TEST(MinimapGeometry, RectOverflowAndPoints) {
    const Position camera = {1000, 1000, 7};
    EXPECT_EQ(MinimapView::map_rect(108, camera, 8), (MinimapView::TileRect{994, 994, 13, 14}));
    EXPECT_EQ(MinimapView::tile_point(camera, 108, camera, 8), (engine::Vec2{54, 50}));
    const MinimapView::TileRect r = MinimapView::map_rect(108, camera, 16);
    EXPECT_EQ(r, (MinimapView::TileRect{998, 997, 6, 7}));
    EXPECT_EQ(MinimapView::overflow(108, r, 16), (engine::Vec2{-6, 2}));
    EXPECT_EQ(MinimapView::tile_position({0, 0}, 108, camera, 16), (Position{997, 997, 7}));
    // Far out near the origin at the smallest zoom the tiles round toward minus infinity.
    EXPECT_EQ(MinimapView::tile_position({0, 0}, 108, {10, 10, 7}, 1.0 / 32),
              (Position{10 - 1727, 10 - 1727, 7}));
}

struct Map {
    Map() : style(MinimapStyle::load_from(tab_fixture::paths())), pictures(state.map.minimap, *style) {
        EXPECT_EQ(style->problem, "");
        view.setup(state, pictures, *tab_fixture::content().theme, canvas.root());
        std::string problem;
        layout = *engine::Json::parse(R"({"map": [10, 10, 108, 108], "north": [10, 10, 14, 14],
            "buttons": {"centres": [[130, 14], [130, 34], [130, 54], [130, 74], [130, 94], [130, 114]],
                        "radius": 8}})",
                                      &problem);
        view.place(layout, 1.0);
        view.out_of_range.connect([this] { ++far; });
        view.map_requested.connect([this] { ++globes; });
    }
    void stand(Position at) {
        state.player.id = 1;
        state.add_thing(at, state.get_or_add_creature(1));
        view.update(0);
    }
    bool send(InputType type, float x, float y, MouseButton button = MouseButton::LEFT,
              bool ctrl = false) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.button = button;
        e.modifiers.ctrl = ctrl;
        return view.handle(e, 0);
    }

    engine::Canvas canvas{400, 300};
    GameState state;
    std::unique_ptr<MinimapStyle> style;
    MinimapPictures pictures;
    MinimapView view;
    engine::Json layout;
    int far = 0;
    int globes = 0;
};

TEST(MinimapView, ZoomAndFloors) {
    Map m;
    EXPECT_FALSE(m.view.floor_up());
    EXPECT_FALSE(m.view.floor_down());
    EXPECT_FALSE(m.view.set_zoom(6));
    EXPECT_FALSE(m.view.set_zoom(-6));
    EXPECT_TRUE(m.view.set_zoom(5));
    EXPECT_FALSE(m.view.zoom_in());
    EXPECT_EQ(m.view.zoom(), 5);
    m.stand({100, 100, 0});
    EXPECT_FALSE(m.view.floor_up());
    m.send(InputType::MOUSE_DOWN, 50, 50, MouseButton::WHEEL_UP, true);  // Ctrl: one deeper
    EXPECT_EQ(m.view.camera(), (Position{100, 100, 1}));
    m.stand({100, 100, 15});
    EXPECT_FALSE(m.view.floor_down());
    m.send(InputType::MOUSE_DOWN, 50, 50, MouseButton::WHEEL_DOWN);
    EXPECT_EQ(m.view.zoom(), 4);
    // The buttons: the last three centres zoom in, zoom out and reset; centre 2 is the globe.
    m.send(InputType::MOUSE_UP, 130, 74);
    EXPECT_EQ(m.view.zoom(), 5);
    m.send(InputType::MOUSE_UP, 130, 54);
    EXPECT_EQ(m.globes, 1);
}

TEST(MinimapView, ClicksDragsAndTheWalkingLimit) {
    Map m;
    m.stand({1000, 1000, 7});
    // A press, 3 px of motion and a release is a click. At 4 tiles a px the square's left
    // edge lies 203 tiles west of the player, at 8 tiles a px 431: too far to walk.
    m.view.set_zoom(-2);
    m.send(InputType::MOUSE_DOWN, 10, 64);
    m.send(InputType::MOUSE_MOTION, 13, 64);
    m.send(InputType::MOUSE_UP, 13, 64);
    EXPECT_EQ(m.far, 0);
    m.view.set_zoom(-3);
    m.send(InputType::MOUSE_DOWN, 10, 64);
    m.send(InputType::MOUSE_UP, 10, 64);
    EXPECT_EQ(m.far, 1);
    // A drag moves the camera from the point before it started and its release walks nowhere.
    m.view.set_zoom(0);
    m.send(InputType::MOUSE_DOWN, 60, 60);
    m.send(InputType::MOUSE_MOTION, 64, 60);
    m.send(InputType::MOUSE_MOTION, 74, 60);
    EXPECT_EQ(m.view.camera(), (Position{986, 1000, 7}));
    m.view.set_zoom(-4);
    m.send(InputType::MOUSE_UP, 10, 10);
    EXPECT_EQ(m.far, 1);
    // A drag cut short by a focus loss: the next motion moves nothing.
    m.send(InputType::MOUSE_DOWN, 60, 60);
    m.send(InputType::MOUSE_MOTION, 70, 60);
    m.view.cancel_drag();
    const Position held = m.view.camera();
    m.send(InputType::MOUSE_MOTION, 90, 60);
    EXPECT_EQ(m.view.camera(), held);
    // The player's next step brings the camera back.
    m.stand({1001, 1000, 7});
    EXPECT_EQ(m.view.camera(), (Position{1001, 1000, 7}));
}

TEST(MinimapView, ZoomInTheSettings) {
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    Map m;
    m.view.load_settings(path);  // missing: unchanged
    EXPECT_EQ(m.view.zoom(), 0);
    m.view.set_zoom(3);
    EXPECT_EQ(m.view.save_settings(path), "");
    Map again;
    again.view.load_settings(path);
    EXPECT_EQ(again.view.zoom(), 3);
    // A value the view cannot take keeps the zoom and names itself in the log.
    const struct {
        const char* stored;
        const char* logged;
    } bad[] = {{"9", "9"}, {"\"far\"", "\"far\""}, {"1.5", "1.5"}};
    for (const auto& c : bad) {
        ASSERT_EQ(
            engine::Files::write_atomic(path, std::string("[minimap]\nzoom = ") + c.stored + "\n"),
            "");
        engine::LogCapture log;
        again.view.load_settings(path);
        EXPECT_EQ(again.view.zoom(), 3) << c.stored;
        ASSERT_EQ(log.errors().size(), 1u) << c.stored;
        EXPECT_EQ(log.errors()[0], "Minimap: " + path + " holds zoom = " + c.logged +
                                       ", not a whole number from -5 to 5");
    }
}

TEST(MinimapView, DrawsTheBlocksOfTheShippedMap) {
    Map m;
    ASSERT_TRUE(m.state.map.minimap.load_file(tab_fixture::paths().data("data/world_minimap.mmf")).ok());
    m.stand({1010, 1010, 7});
    EXPECT_GE(m.view.blocks_drawn(), 1u);
    m.view.set_zoom(-5);
    EXPECT_GE(m.view.blocks_drawn(), 1u);
    EXPECT_EQ(m.pictures.built(), m.pictures.kept());
}

}  // namespace
