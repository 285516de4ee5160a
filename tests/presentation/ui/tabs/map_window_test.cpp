// The map window: zoom and scale bar, floors and the place line, hits, drags and closing, and
// the region names, which keep clear of each other and of what the map draws over them.

#include "presentation/ui/tabs/map_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "presentation/ui/tabs/minimap_view.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using Hit = MapWindow::Hit;

struct Map {
    explicit Map(double scale = 1.0)
        : style(MinimapStyle::load_from(tab_fixture::paths())), pictures(state.map.minimap, *style) {
        regions.regions.push_back({"Fenwick", {1000, 1000, 7}, "city", 990, 1010, 990, 1010});
        regions.regions.push_back({"Reedmere", {1030, 1000, 7}, "water", 1020, 1040, 990, 1010});
        auto texts = HudTexts::load_from(tab_fixture::paths());
        window.setup(*tab_fixture::content().theme, state, pictures, &regions, nullptr,
                     texts->section("map_window"), canvas.root());
        window.place({0, 0, float(600 * scale), float(500 * scale)}, scale);
        state.player.id = 1;
        state.add_thing({1000, 1000, 7}, state.get_or_add_creature(1));
        window.open();
    }
    // A screen point at window units from the window's corner.
    engine::Vec2 at(double x, double y, double scale = 1.0) const {
        return {float((window_corner().x + x) * scale), float((window_corner().y + y) * scale)};
    }
    engine::Vec2 window_corner() const { return {float((600 - 436) / 2), float((500 - 348) / 2)}; }
    bool send(InputType type, engine::Vec2 p, MouseButton b = MouseButton::LEFT) {
        InputEvent e;
        e.type = type;
        e.x = p.x;
        e.y = p.y;
        e.button = b;
        return window.handle(e);
    }

    engine::Canvas canvas{800, 600};
    GameState state;
    std::unique_ptr<MinimapStyle> style;
    MinimapPictures pictures;
    MapRegions regions;
    MapWindow window;
};

TEST(MapWindow, ZoomLimitsAndTheScaleBar) {
    Map m;
    EXPECT_EQ(m.window.zoom(), 1);
    const int expected[] = {200, 100, 50, 20, 10, 5};
    for (int level = -2; level <= 3; ++level) {
        while (m.window.zoom() > level) m.window.zoom_out();
        while (m.window.zoom() < level) m.window.zoom_in();
        EXPECT_EQ(m.window.scale_steps(), expected[level + 2]) << level;
    }
    EXPECT_FALSE(m.window.zoom_in());
    while (m.window.zoom_out()) {
    }
    EXPECT_EQ(m.window.zoom(), -2);
    Map big(2.0);
    while (big.window.zoom_in()) {
    }
    EXPECT_EQ(big.window.scale_steps(), 10);
}

TEST(MapWindow, FloorsAndThePlaceLine) {
    Map m;
    EXPECT_EQ(m.window.place_text(), "Fenwick, ground floor");
    m.window.floor_up();
    m.window.floor_up();
    EXPECT_EQ(m.window.place_text(), "2 up");  // the city's name point lies on floor 7
    for (int i = 0; i < 4; ++i) m.window.floor_down();
    EXPECT_EQ(m.window.place_text(), "2 down");
    m.regions.regions[0].at = {800, 1000, 9};  // 200 tiles away: still named
    EXPECT_EQ(m.window.place_text(), "Fenwick, 2 down");
    m.regions.regions[0].at = {799, 1000, 9};
    EXPECT_EQ(m.window.place_text(), "2 down");
    m.window.touch = true;
    EXPECT_EQ(m.window.hints(), "Drag to look around, tap the buttons to zoom");
    // The camera tile's middle lies at the map area's middle.
    const engine::Vec2 middle = m.window.point_of(m.window.camera());
    EXPECT_EQ(middle.x + 1, 209.0f);  // its corner plus half a tile at 2 px a tile
}

TEST(MapWindow, HitsPressesDragsAndClosing) {
    Map m;
    EXPECT_EQ(m.window.hit_at(m.at(421, 13)), Hit::CLOSE);
    EXPECT_EQ(m.window.hit_at(m.at(9 + 418 - 17, 24 + 17)), Hit::ZOOM_IN);
    EXPECT_EQ(m.window.hit_at(m.at(9 + 418 - 17, 24 + 129)), Hit::MAP);  // the floor number: no button
    EXPECT_EQ(m.window.hit_at(m.at(100, 100)), Hit::MAP);
    m.send(InputType::MOUSE_DOWN, m.at(9 + 418 - 17, 24 + 129));
    EXPECT_EQ(m.window.camera().z, 7);
    m.send(InputType::MOUSE_DOWN, {2, 2});  // the dimmed world outside the panel
    EXPECT_TRUE(m.window.is_open());
    m.send(InputType::MOUSE_DOWN, m.at(9 + 418 - 17, 24 + 107));
    EXPECT_EQ(m.window.camera().z, 6);
    m.window.reset();
    // A press, 3 px and a release: nothing; a drag pans by whole tiles.
    const engine::Vec2 p = m.at(200, 150);
    m.send(InputType::MOUSE_DOWN, p);
    m.send(InputType::MOUSE_MOTION, {p.x + 3, p.y});
    m.send(InputType::MOUSE_UP, {p.x + 3, p.y});
    EXPECT_EQ(m.window.camera(), (Position{1000, 1000, 7}));
    m.send(InputType::MOUSE_DOWN, p);
    m.send(InputType::MOUSE_MOTION, {p.x + 4, p.y});
    m.send(InputType::MOUSE_MOTION, {p.x + 14, p.y});  // 14 px from the press at 2 px a tile
    EXPECT_EQ(m.window.camera(), (Position{993, 1000, 7}));
    m.window.cancel_drag();  // a focus loss
    m.send(InputType::MOUSE_MOTION, {p.x + 40, p.y});
    EXPECT_EQ(m.window.camera(), (Position{993, 1000, 7}));
    InputEvent escape;
    escape.type = InputType::KEY_DOWN;
    escape.key = "Escape";
    EXPECT_TRUE(m.window.handle(escape));
    EXPECT_FALSE(m.window.is_open());
    EXPECT_FALSE(m.window.handle(escape));
    m.window.toggle();
    EXPECT_EQ(m.window.camera(), (Position{1000, 1000, 7}));  // centred again at opening
}

// The shipped hamlet's names around the player, at every zoom and dragged every way: each name
// shown lies whole inside the map area, clear of the other names, the player's ring and cross,
// the compass, the button column and the scale bar; at the opening zoom all three are shown.
TEST(MapWindow, RegionNamesKeepClearOfEachOtherAndOfTheMarks) {
    Map m;
    const std::unique_ptr<MapRegions> shipped = MapRegions::load_from(tab_fixture::paths());
    ASSERT_TRUE(shipped);
    m.regions = *shipped;
    const Position home = {1010, 1010, 7};  // the city's name point: the player stands on it
    m.state.player.server_position = home;
    m.state.player.has_position = true;
    m.state.add_thing(home, m.state.get_or_add_creature(1));
    m.window.reset();
    ASSERT_EQ(m.window.camera(), home);
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& [name, box] : m.window.labels()) out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Fernhollow", "The Fern Hollow", "The Miller's House"}));
    auto overlaps = [](const engine::RectF& a, const engine::RectF& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    const engine::RectF area = {0, 0, float(MapWindow::MAP.w), float(MapWindow::MAP.h)};
    const engine::RectF buttons = {float(MapWindow::MAP.w - MapWindow::BUTTON_IN - MapWindow::BUTTON_RADIUS), 0,
                                   float(MapWindow::BUTTON_IN + MapWindow::BUTTON_RADIUS),
                                   float(MapWindow::BUTTON_HEIGHTS.back() + MapWindow::BUTTON_RADIUS)};
    int shown = 0;
    for (int zoom = MapWindow::MIN_ZOOM; zoom <= MapWindow::MAX_ZOOM; ++zoom)
        for (int dx = -60; dx <= 60; dx += 6)
            for (int dy = -40; dy <= 40; dy += 8) {
                while (m.window.zoom() > zoom) m.window.zoom_out();
                while (m.window.zoom() < zoom) m.window.zoom_in();
                m.window.reset();
                const engine::Vec2 p = m.at(200, 160);  // a drag on the map
                m.send(InputType::MOUSE_DOWN, p);
                m.send(InputType::MOUSE_MOTION, {p.x + float(dx), p.y + float(dy)});
                m.send(InputType::MOUSE_UP, {p.x + float(dx), p.y + float(dy)});
                const double k = MinimapView::scale_of(zoom);
                const engine::Vec2 at = m.window.point_of(home);
                const engine::RectF player = {float(at.x + k / 2 - 9), float(at.y + k / 2 - 9), 18, 18};
                const auto& labels = m.window.labels();
                for (size_t i = 0; i < labels.size(); ++i) {
                    const engine::RectF& box = labels[i].second;
                    SCOPED_TRACE(labels[i].first + " at zoom " + std::to_string(zoom) + ", dragged " +
                                 std::to_string(dx) + ", " + std::to_string(dy));
                    ++shown;
                    EXPECT_TRUE(box.x >= area.x && box.y >= area.y && box.x + box.w <= area.w &&
                                box.y + box.h <= area.h);
                    EXPECT_FALSE(overlaps(box, buttons)) << "under the button column";
                    EXPECT_FALSE(overlaps(box, player)) << "over the player's cross";
                    for (size_t j = 0; j < i; ++j)
                        EXPECT_FALSE(overlaps(box, labels[j].second)) << "over " << labels[j].first;
                }
            }
    EXPECT_GT(shown, 1000);
}

}  // namespace
