#pragma once
// The large map: a window centred over the world view, dimming it, that shows the explored map
// from the minimap's block pictures with the names of cities, areas and waters, a compass, a
// scale bar, a ring and cross on the player, and buttons to zoom, centre and change floors. It
// is panned by dragging (a drag ends on release, on focus loss or when no button is held any
// more) and zoomed by the wheel. Measures are interface px from the window's corner.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "content/map_regions.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "model/game_state.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/minimap_pictures.h"

class MapWindow {
public:
    static constexpr double WIDTH = 436, HEIGHT = 348, PAD = 9;
    static constexpr engine::RectF MAP = {9, 24, 418, 293};
    static constexpr double TITLE_MIDDLE = 13, PLACE_MIDDLE_X = 240, HINT_MIDDLE = 332;
    static constexpr engine::Vec2 CLOSE_CENTRE = {421, 13};
    static constexpr double CLOSE_RADIUS = 8;
    static constexpr double BUTTON_IN = 17, BUTTON_RADIUS = 12;
    static constexpr std::array<double, 6> BUTTON_HEIGHTS = {17, 45, 73, 107, 129, 151};
    static constexpr std::string_view ZOOM_ICONS[] = {"mais", "menos", "centrar"};
    static constexpr engine::Vec2 COMPASS = {14, 13};
    static constexpr double SCALE_BAR = 9, PLAYER_RING = 7, SCALE_BAR_MIN = 30;
    static constexpr std::array<int, 7> SCALE_STEPS = {5, 10, 20, 50, 100, 200, 500};
    static constexpr engine::Color DIM = {0, 0, 0, 166};
    static constexpr int MIN_ZOOM = -2, MAX_ZOOM = 3, START_ZOOM = 1, GROUND_FLOOR = 7;
    static constexpr double DRAG_START = 4.0;
    enum class Hit { NONE, CLOSE, ZOOM_IN, ZOOM_OUT, CENTRE, FLOOR_UP, FLOOR_DOWN, MAP };

    bool touch = false;

    void setup(const Theme& theme, GameState& state, MinimapPictures& pictures, const MapRegions* regions,
               const HudIcons* icons, HudTextSection texts, engine::CanvasItem& parent);
    void open();
    void close();
    void toggle() { _open ? close() : open(); }
    bool is_open() const { return _open; }
    void place(const engine::RectF& world, double scale);
    bool zoom_in() { return set_zoom(_zoom + 1); }
    bool zoom_out() { return set_zoom(_zoom - 1); }
    void reset();
    bool floor_up();
    bool floor_down();
    Position camera() const { return _camera; }
    // The region names of the last painting and their boxes (outline and air included), in the
    // map area's screen px; a name with no room is not among them.
    const std::vector<std::pair<std::string, engine::RectF>>& labels() const { return _labels; }
    int zoom() const { return _zoom; }
    std::string hints() const;
    std::string place_text() const;
    engine::Vec2 point_of(const Position& position) const;  // in the map area, screen px
    int scale_steps() const;
    Hit hit_at(engine::Vec2 screen_point) const;
    bool handle(const engine::InputEvent& event);  // true when taken
    void cancel_drag();
    void update();  // once a frame while open

private:
    bool set_zoom(int level);
    void paint();
    void paint_map();
    engine::Vec2 shift() const;
    double k() const;
    void label(double cx, double cy, const std::string& text, std::string_view role, std::string_view ink);
    // The region names over the map area, cities first, each where it finds room (none over
    // another name nor over the `kept` rectangles).
    void label_regions(const std::vector<engine::RectF>& kept);
    std::vector<std::pair<std::string, engine::RectF>> _labels;

    std::unique_ptr<ScreenPen> _pen;
    GameState* _state = nullptr;
    MinimapPictures* _pictures = nullptr;
    const MapRegions* _regions = nullptr;
    const HudIcons* _icons = nullptr;
    HudTextSection _texts;
    engine::CanvasItem* _frame = nullptr;  // dim, panel and texts
    engine::CanvasItem* _map = nullptr;    // the blocks, through the terrain shader
    engine::CanvasItem* _overlay = nullptr;
    std::unique_ptr<engine::Material> _material;
    std::map<const engine::Image*, std::unique_ptr<engine::Texture>> _icon_textures;
    bool _open = false;
    int _zoom = START_ZOOM;
    Position _camera = {0, 0, 0};
    engine::RectF _world;
    engine::Vec2 _corner = {0, 0};
    bool _pressed = false, _dragging = false;
    engine::Vec2 _press = {0, 0}, _last = {0, 0}, _reference = {0, 0};
    Position _drag_camera;
    int64_t _painted_revision = -1;
};
